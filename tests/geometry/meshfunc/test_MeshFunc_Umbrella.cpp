// The mesh toolbox's umbrella sampling: chosen vertices form a maximal set of which no two
// share an edge; the mesh's point states come back unchanged.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Closed octahedron: 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z.
void MakeOctahedron(CObjTriMesh& mesh)
{
    const float p[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& q : p)
        AddTestPoint(mesh, q[0], q[1], q[2]);
    const int t[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (const auto& f : t)
        AddTestTriangle(mesh, f[0], f[1], f[2]);
}

// Gives every point a distinct state, samples, and checks the sample against the mesh: copies
// of mesh points with their index as state, no two joined by an edge, every point chosen or
// next to a chosen one, states restored. Returns the chosen indices in output order.
std::vector<int> SampleAndCheck(CObjTriMesh& mesh)
{
    for (int i = 0; i < mesh.GetNumPoints(); ++i)
        mesh.m_Points[i].state = 1000 + 7 * i;
    CQNLMeshFunc func;
    CObjPtCloud out;
    func.UmbrellaSampling(&mesh, &out);

    const int n = mesh.GetNumPoints();
    std::vector<int> chosen;
    std::vector<bool> isChosen(n, false);
    for (const CQNLPt& p : out.m_Points) {
        EXPECT_GE(p.state, 0);
        EXPECT_LT(p.state, n);
        if (p.state < 0 || p.state >= n)
            return chosen;
        const CQNLPt& src = mesh.m_Points[p.state];
        EXPECT_EQ(p.x, src.x);
        EXPECT_EQ(p.y, src.y);
        EXPECT_EQ(p.z, src.z);
        EXPECT_EQ(p.nz, src.nz);
        EXPECT_EQ(p.colour, src.colour);
        EXPECT_FALSE(isChosen[p.state]) << "vertex " << p.state << " chosen twice";
        isChosen[p.state] = true;
        chosen.push_back(p.state);
    }
    std::vector<bool> covered = isChosen;
    int touching = 0;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.v[k], b = t.v[(k + 1) % 3];
            if (a == b)
                continue;
            touching += isChosen[a] && isChosen[b];
            if (isChosen[a])
                covered[b] = true;
            if (isChosen[b])
                covered[a] = true;
        }
    EXPECT_EQ(touching, 0) << "chosen vertices joined by an edge";
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(covered[i]) << "vertex " << i << " neither chosen nor next to a chosen one";
        EXPECT_EQ(mesh.m_Points[i].state, 1000 + 7 * i) << "state of vertex " << i << " not restored";
    }
    EXPECT_NE(mesh.GetEdges(), nullptr) << "the edge topology stays built";
    return chosen;
}

} // namespace

TEST(MeshFuncUmbrella, SmallMeshesChooseTheExpectedVertices)
{
    MeshTestApp();
    CObjTriMesh triangle;
    AddTestPoint(triangle, 0, 0, 0);
    AddTestPoint(triangle, 1, 0, 0);
    AddTestPoint(triangle, 0, 1, 0);
    AddTestTriangle(triangle, 0, 1, 2);
    EXPECT_EQ(SampleAndCheck(triangle), (std::vector<int>{0}));

    CObjTriMesh octahedron;
    MakeOctahedron(octahedron);
    EXPECT_EQ(SampleAndCheck(octahedron), (std::vector<int>{0, 1}));

    // Points no triangle uses have no neighbours: each is chosen, in index order.
    CObjTriMesh loose;
    AddTestPoint(loose, 5, 5, 5);
    AddTestPoint(loose, 0, 0, 0);
    AddTestPoint(loose, 1, 0, 0);
    AddTestPoint(loose, 0, 1, 0);
    AddTestPoint(loose, 9, 9, 9);
    AddTestTriangle(loose, 1, 2, 3);
    EXPECT_EQ(SampleAndCheck(loose), (std::vector<int>{0, 1, 4}));

    CObjTriMesh empty;
    EXPECT_TRUE(SampleAndCheck(empty).empty());
}

TEST(MeshFuncUmbrella, SphereAndSheetAreThinnedToAnIndependentCover)
{
    MeshTestApp();
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 3, 2.0f);
    const std::vector<int> onSphere = SampleAndCheck(sphere);
    // Every chosen vertex covers at most itself and six neighbours.
    EXPECT_GE(onSphere.size() * 7, static_cast<size_t>(sphere.GetNumPoints()));
    EXPECT_LT(onSphere.size() * 2, static_cast<size_t>(sphere.GetNumPoints()));

    CObjTriMesh sheet;
    MakeSheet(sheet, 12, 9, 0.5f);
    SampleAndCheck(sheet);

    // The output is appended to; the same mesh always gives the same sample.
    CQNLMeshFunc func;
    CObjPtCloud out;
    CQNLPt first{};
    first.state = -5;
    out.AddPoint(first);
    func.UmbrellaSampling(&sphere, &out);
    ASSERT_EQ(out.GetNumPoints(), static_cast<int>(onSphere.size()) + 1);
    EXPECT_EQ(out.m_Points[0].state, -5);
    for (size_t i = 0; i < onSphere.size(); ++i)
        EXPECT_EQ(out.m_Points[i + 1].state, onSphere[i]);
}

TEST(MeshFuncUmbrella, DentalScan)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestApp();
    CObjTriMesh scan;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/lower_full_16k.stl"), &scan), 0);
    const std::vector<int> chosen = SampleAndCheck(scan);
    EXPECT_GT(chosen.size(), 0u);
    EXPECT_LT(chosen.size(), static_cast<size_t>(scan.GetNumPoints()));
}
