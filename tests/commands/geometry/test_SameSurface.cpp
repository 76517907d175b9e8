// Whether a result is its input again within a tolerance, on every shared scan: the scan's points
// in another order (each moved by less than the tolerance), its triangles renumbered over them,
// each starting at another corner and listed in another order, is the scan again; one point
// moved past the tolerance, one triangle turned over, or a point list's normal turned past its
// tolerance is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/SameSurface.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/SectionContours.h"
#include "tests/support/SharedScans.h"

namespace {

constexpr float kWithin = CQNLToolboxCommand::kUnchangedWithin;

// The permutation of n points by a fixed seed: new index of each old one.
std::vector<int> Shuffled(size_t n)
{
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    return order;
}

// The mesh's points moved to their shuffled places, each moved by a fraction of the tolerance
// along every axis (towards one of the eight corners of its box, by turns: as far from its place
// as a point within the tolerance can lie), the triangles renumbered, each starting at its
// second corner, in reverse order.
CObjTriMesh Reordered(const CObjTriMesh& mesh, float fraction)
{
    const std::vector<int> to = Shuffled(mesh.m_Points.size());
    CObjTriMesh out(mesh);
    for (size_t i = 0; i < mesh.m_Points.size(); ++i) {
        CQNLPt p = mesh.m_Points[i];
        for (int k = 0; k < 3; ++k)
            (&p.x)[k] += ((i >> k) & 1 ? 1.0f : -1.0f) * fraction * kWithin;
        out.m_Points[static_cast<size_t>(to[i])] = p;
    }
    out.m_Triangles.clear();
    for (auto t = mesh.m_Triangles.rbegin(); t != mesh.m_Triangles.rend(); ++t) {
        CQNLMeshTri r = *t;
        r.v[0] = to[static_cast<size_t>(t->v[1])];
        r.v[1] = to[static_cast<size_t>(t->v[2])];
        r.v[2] = to[static_cast<size_t>(t->v[0])];
        out.m_Triangles.push_back(r);
    }
    return out;
}

CObjPtCloud VerticesOf(const CObjTriMesh& mesh)
{
    CObjPtCloud cloud;
    cloud.m_Points = mesh.m_Points;
    return cloud;
}

} // namespace

TEST(SameSurface, AScanInAnotherOrderWithinTheToleranceIsItselfAndOneChangeBeyondItIsNot)
{
    for (const char* file : sections::kDentalScans) {
        SCOPED_TRACE(file);
        const CObjTriMesh* read = nullptr;
        QNL_LOAD_SHARED_SCANS((read = sections::Scan(file)) != nullptr, std::string("dental/") + file);
        const CObjTriMesh& scan = *read;
        ASSERT_GT(scan.m_Triangles.size(), 1000u);

        const CObjTriMesh again = Reordered(scan, 0.9f);
        EXPECT_FALSE(QnlSameTriangles(scan, again)) << "the fast path of the same order does not decide";
        EXPECT_TRUE(QnlSameGeometryWithin(scan, again, kWithin));
        EXPECT_TRUE(QnlSameGeometryWithin(again, scan, kWithin));
        EXPECT_TRUE(QnlSameGeometryWithin(scan, Reordered(scan, 0.0f), 0.0f)) << "exact positions, any order";
        EXPECT_FALSE(QnlSameGeometryWithin(scan, again, 0.0f)) << "moved points are not exact";

        CObjTriMesh moved = again;
        moved.m_Points[moved.m_Points.size() / 2].z += 2.0f * kWithin;
        EXPECT_FALSE(QnlSameGeometryWithin(scan, moved, kWithin)) << "one point beyond the tolerance";

        CObjTriMesh turned = again;
        std::swap(turned.m_Triangles[turned.m_Triangles.size() / 3].v[1],
                  turned.m_Triangles[turned.m_Triangles.size() / 3].v[2]);
        EXPECT_FALSE(QnlSameGeometryWithin(scan, turned, kWithin)) << "one triangle turned over";

        // The vertices as point lists: the normals count when asked.
        const CObjPtCloud points = VerticesOf(scan);
        const CObjPtCloud pointsAgain = VerticesOf(again);
        EXPECT_TRUE(QnlSameGeometryWithin(points, pointsAgain, kWithin, true));
        CObjPtCloud normalTurned = pointsAgain;
        normalTurned.m_Points[normalTurned.m_Points.size() / 4].nx += 0.01f;
        EXPECT_FALSE(QnlSameGeometryWithin(points, normalTurned, kWithin, true)) << "one normal turned";
        EXPECT_TRUE(QnlSameGeometryWithin(points, normalTurned, kWithin, false)) << "positions alone";
    }
}
