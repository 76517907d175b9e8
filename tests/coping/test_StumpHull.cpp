// The hull of the minimum wall over a stump (stump_fixtures::OffsetHull), the reference the
// coping tests correct onto and measure against: one sheet, open only where it ends over the
// stump's cut, at the minimum wall from the stump.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjTriMesh.h"
#include "tests/prepline/StumpFixtures.h"

namespace {

// The loops of the mesh's open edges.
int OpenLoops(CObjTriMesh& mesh)
{
    mesh.UpdateEdges();
    const CQNLMeshEdges* edges = mesh.GetEdges();
    stump_fixtures::JoinedSets loops(mesh.m_Points.size());
    std::vector<char> open(mesh.m_Points.size(), 0);
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                const int a = mesh.m_Triangles[static_cast<size_t>(t)].v[k];
                const int b = mesh.m_Triangles[static_cast<size_t>(t)].v[(k + 1) % 3];
                open[static_cast<size_t>(a)] = open[static_cast<size_t>(b)] = 1;
                loops.Join(a, b);
            }
    int count = 0;
    for (size_t v = 0; v < open.size(); ++v)
        count += open[v] && loops.Root(static_cast<int>(v)) == static_cast<int>(v);
    return count;
}

// A scanner's flaw: a sliver hanging on the edge between two wall triangles of the stump,
// folded back over the one beside it (the edge then has three triangles, the sliver faces into
// the stump and its other two edges are open).
void AddFoldedSliver(CObjTriMesh& stump, int segments, int ring, int s)
{
    const auto at = [segments](int r, int k) { return 1 + r * segments + k % segments; };
    const int a = at(ring, s), b = at(ring + 1, s + 1), over = at(ring + 1, s);
    const CQNLPt &A = stump.m_Points[static_cast<size_t>(a)], &B = stump.m_Points[static_cast<size_t>(b)],
                 &O = stump.m_Points[static_cast<size_t>(over)];
    CQNLPt c = A;
    c.x = 0.5f * (A.x + B.x) + 0.3f * (O.x - 0.5f * (A.x + B.x));
    c.y = 0.5f * (A.y + B.y) + 0.3f * (O.y - 0.5f * (A.y + B.y));
    c.z = 0.5f * (A.z + B.z) + 0.3f * (O.z - 0.5f * (A.z + B.z));
    CQNLMeshTri sliver;
    sliver.v[0] = a;
    sliver.v[1] = b;
    sliver.v[2] = stump.GetNumPoints();
    stump.AddPoint(c);
    stump.AddTriangle(sliver);
    stump.CalcNormals();
    stump.CalcBoundingBox();
}

} // namespace

TEST(StumpHull, AFoldedBackSliverOfTheScanLeavesNoHoleInTheHullOverIt)
{
    constexpr int kSegments = 48;
    CObjTriMesh stump;
    stump_fixtures::MakeStumpMesh(stump, kSegments, 0.3f);
    AddFoldedSliver(stump, kSegments, 12, 5);
    CObjTriMesh hull = stump_fixtures::OffsetHull(stump, 0.4f);
    ASSERT_GT(hull.GetNumTriangles(), 0);
    EXPECT_EQ(OpenLoops(hull), 1) << "the hull's only border is its end over the cut";
}
