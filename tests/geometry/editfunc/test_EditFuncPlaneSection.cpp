// Plane sections of point lists, indexed clouds and triangle clouds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "objects/io/CSTLDuplexPoint.h"
#include "objects/io/CSTLDuplexTriangle.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/EditFuncScans.h"
#include "tests/support/TriMeshFixtures.h"
#include "geometry/editfunc/CQNLEditFunc.h"

namespace {

// Checks that cutting point sets and triangle clouds with a plane yields the right points, order
// and result code. Small hand-computed point sets go through SectionBoth, which feeds the same
// points to the list and the indexed variant and returns one output only after comparing it with
// the other. Triangle clouds are built by hand with Node and Tri, or copied from a mesh, and are
// cut at their edges without a distance d. The last test repeats the sections on scans, with the
// plane through the cloud's centre and d taken from its point spacing.
const float kPlanePoint[3] = {0, 0, 0};
const float kNormalZ[3] = {0, 0, 1};

struct P3 {
    float x, y, z;
};

// Runs the point-list and the indexed-cloud section on the same points and checks that both
// give the same points; returns them (x, y, z) in output order.
std::vector<P3> SectionBoth(const std::vector<P3>& points, float d, int& code)
{
    CObjPtCloud list, listOut;
    CObjPointCloud indexed(0, true), indexedOut(0, true);
    for (const P3& p : points) {
        CQNLPt r;
        r.x = p.x, r.y = p.y, r.z = p.z;
        list.AddPoint(r);
        indexed.AddPoint(p.x, p.y, p.z);
    }
    list.CalcBoundingBox();
    indexed.CalcBoundingBox();
    CQNLEditFunc edit;
    code = edit.PlaneSection(&list, &listOut, kPlanePoint, kNormalZ, d);
    const int codeIndexed = edit.PlaneSectionPointCloud(&indexed, &indexedOut, kPlanePoint, kNormalZ, d);
    EXPECT_EQ(code, codeIndexed);
    std::vector<P3> out;
    EXPECT_EQ(listOut.GetNumPoints(), indexedOut.GetNumPoints());
    // The size check above does not stop the test, so the smaller count keeps a mismatch from
    // indexing past the shorter output.
    for (int i = 0; i < std::min(listOut.GetNumPoints(), indexedOut.GetNumPoints()); ++i) {
        const CQNLPt& a = listOut.m_Points[i];
        // Exact comparison: the two variants must agree to the last bit, not merely within a
        // tolerance.
        EXPECT_EQ(a.x, indexedOut.m_Points[i]->x);
        EXPECT_EQ(a.y, indexedOut.m_Points[i]->y);
        EXPECT_EQ(a.z, indexedOut.m_Points[i]->z);
        EXPECT_EQ(a.colour, 0xC0C0C0);
        out.push_back({a.x, a.y, a.z});
    }
    return out;
}

CSTLDuplexPoint* Node(CObjTriangCloud& cloud, float x, float y, float z)
{
    return cloud.AddNewPoint(x, y, z);
}

// Links both ways: each corner lists the new triangle and the triangle holds its corners. The
// nodes must already belong to the cloud, and the order a, b, c fixes which edge is A-B, C-A or
// C-B.
void Tri(CObjTriangCloud& cloud, CSTLDuplexPoint* a, CSTLDuplexPoint* b, CSTLDuplexPoint* c)
{
    auto* t = new CSTLDuplexTriangle(a, b, c);
    a->triangles.push_back(t), b->triangles.push_back(t), c->triangles.push_back(t);
    cloud.AddTriangle(t);
}

} // namespace

TEST(EditFuncPlaneSection, PointSetCases)
{
    struct Case {
        const char* what;
        std::vector<P3> points;
        float d;
        std::vector<P3> expected;
    };
    // Candidates lie strictly nearer to the plane than d, and a pair needs opposite sides and a
    // gap within 2d. In the first case the heights -0.1 and 0.3 put the crossing a quarter of the
    // way along, so x = 0.25 * 0.2 = 0.05. In the third, the two upper points are only 0.1 apart
    // but share a side, so they add no point between themselves.
    const Case cases[] = {
        {"a pair across the plane meets it between the two", {{0, 0, -0.1f}, {0.2f, 0, 0.3f}}, 1.0f, {{0.05f, 0, 0}}},
        {"a point on the plane is added once and pairs with nothing",
         {{1, 1, 0}, {5, 5, 0.2f}},
         1.0f,
         {{1, 1, 0}}},
        {"two candidates on one side both pair with the one on the other",
         {{0, 0, 0.2f}, {0.1f, 0, 0.2f}, {0, 0, -0.2f}},
         1.0f,
         {{0, 0, 0}, {0.05f, 0, 0}}},
        {"a candidate without a partner within 2d adds nothing", {{0, 0, 0.2f}, {3, 0, -0.2f}}, 1.0f, {}},
        {"points at d or farther from the plane are no candidates", {{0, 0, 1.0f}, {0, 0, -0.5f}}, 1.0f, {}},
        {"d of zero selects nothing, not even points on the plane", {{0, 0, 0}, {0, 0, 0.1f}}, 0.0f, {}},
        {"negative d selects nothing", {{0, 0, -0.1f}, {0, 0, 0.1f}}, -1.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither valid result is -1, so a code that was never set fails the check below.
        int code = -1;
        const std::vector<P3> out = SectionBoth(c.points, c.d, code);
        EXPECT_EQ(code, c.expected.empty() ? 0 : 1);
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].x, c.expected[i].x, 1e-6f);
            EXPECT_NEAR(out[i].y, c.expected[i].y, 1e-6f);
            EXPECT_NEAR(out[i].z, 0.0f, 1e-6f);
        }
    }
}

// With d = 0 the section adds nothing, yet the code is 1 because the output already held a point.
// The section therefore appends to its output, and the code alone does not prove that this call
// found something.
TEST(EditFuncPlaneSection, ResultCodeLooksAtTheWholeOutput)
{
    CObjPtCloud source, output;
    CQNLPt far;
    far.z = 10.0f;
    source.AddPoint(far);
    CQNLPt held;
    output.AddPoint(held);
    EXPECT_EQ(CQNLEditFunc().PlaneSection(&source, &output, kPlanePoint, kNormalZ, 0.0f), 1);
    EXPECT_EQ(output.GetNumPoints(), 1);
}

TEST(EditFuncPlaneSection, TriangleClouds)
{
    CQNLEditFunc edit;
    // One corner on the plane, the other two on opposite sides: one point, on the edge B-C.
    CObjTriangCloud one(0, true);
    // B at height 1 and C at height -1 meet the plane halfway, at (1, 1, 0). Corner A lies on the
    // plane but adds no point of its own. The Node calls may run in any order, so the checks
    // depend on corner roles and not on node indices.
    Tri(one, Node(one, 0, 0, 0), Node(one, 1, 0, 1), Node(one, 1, 2, -1));
    CObjPointCloud out(0, true);
    EXPECT_EQ(edit.PlaneSectionTriangCloud(&one, &out, kPlanePoint, kNormalZ), 1);
    ASSERT_EQ(out.GetNumPoints(), 1);
    EXPECT_NEAR(out.GetPoint(0)->x, 1.0f, 1e-6f);
    EXPECT_NEAR(out.GetPoint(0)->y, 1.0f, 1e-6f);
    EXPECT_NEAR(out.GetPoint(0)->z, 0.0f, 1e-6f);

    // Edge order A-B, C-A, C-B: A above, B and C below gives the A-B and C-A points.
    CObjTriangCloud order(0, true);
    // Both crossings are edge midpoints: A-B gives (1, 0, 0) and C-A gives (0, 2, 0). Checking x
    // of the first and y of the second tells them apart, so a swapped order fails.
    Tri(order, Node(order, 0, 0, 1), Node(order, 2, 0, -1), Node(order, 0, 4, -1));
    CObjPointCloud orderOut(0, true);
    edit.PlaneSectionTriangCloud(&order, &orderOut, kPlanePoint, kNormalZ);
    ASSERT_EQ(orderOut.GetNumPoints(), 2);
    EXPECT_NEAR(orderOut.GetPoint(0)->x, 1.0f, 1e-6f);
    EXPECT_NEAR(orderOut.GetPoint(1)->y, 2.0f, 1e-6f);

    // A closed surface: every crossing comes twice, once per triangle of its edge.
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 2, 1.0f);
    CObjTriangCloud closed(0, true);
    edit.CopyTriMeshToTriangCloud(&sphere, &closed);
    const float plane[3] = {0.0f, 0.0f, 0.123f};
    CObjPointCloud ring(0, true);
    EXPECT_EQ(edit.PlaneSectionTriangCloud(&closed, &ring, plane, kNormalZ), 1);
    ASSERT_GT(ring.GetNumPoints(), 0);
    for (const CQNLPoint* p : ring.m_Points) {
        EXPECT_NEAR(p->z, 0.123f, 1e-5f);
        // The two triangles of an edge compute its crossing from opposite ends.
        const long same = std::count_if(ring.m_Points.begin(), ring.m_Points.end(), [&](const CQNLPoint* q) {
            // Height was checked just above, so x and y are enough to match. The count includes p
            // itself, hence 2 means exactly one partner.
            return std::fabs(q->x - p->x) < 1e-5f && std::fabs(q->y - p->y) < 1e-5f;
        });
        EXPECT_EQ(same, 2);
    }

    // No crossing: result 0.
    CObjPointCloud none(0, true);
    // The sphere has radius 1 around the origin, so a plane at height 5 misses it.
    const float away[3] = {0, 0, 5};
    EXPECT_EQ(edit.PlaneSectionTriangCloud(&closed, &none, away, kNormalZ), 0);
}

// Sections through the middle of real jaws: every point lies on the plane, the list and the
// indexed variant agree, and the triangle-cloud section of the same scan crosses it too.
TEST(EditFuncPlaneSection, RealScans)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const char* file : kEditFuncScans) {
        SCOPED_TRACE(file);
        CObjTriMesh mesh;
        ASSERT_EQ(ReadEditFuncScan(file, mesh), 0);
        mesh.CalcBoundingBox();
        CQNLEditFunc edit;
        CObjPtCloud cloud, section;
        edit.CopyMeshVerticesToPtCloud(&mesh, &cloud);
        CObjPointCloud indexed(0, true), indexedSection(0, true);
        edit.CopyPtCloudToPointCloud(&cloud, &indexed);
        float c[3];
        cloud.GetCenter(c);
        // Taking d from the average spacing scales the candidate band and the 2d pairing range to
        // each scan's density. It must be positive, since a zero d selects nothing.
        const float d = cloud.GetAvgPointDistance();
        ASSERT_GT(d, 0.0f);
        ASSERT_EQ(edit.PlaneSection(&cloud, &section, c, kNormalZ, d), 1);
        ASSERT_EQ(edit.PlaneSectionPointCloud(&indexed, &indexedSection, c, kNormalZ, d), 1);
        EXPECT_GT(section.GetNumPoints(), 20);
        // Equal sizes are required here because the loop indexes both outputs with the same i.
        ASSERT_EQ(section.GetNumPoints(), indexedSection.GetNumPoints());
        for (int i = 0; i < section.GetNumPoints(); ++i) {
            EXPECT_NEAR(section.m_Points[i].z, c[2], 1e-3f);
            EXPECT_EQ(section.m_Points[i].x, indexedSection.m_Points[i]->x);
        }

        CObjTriangCloud triang(0, true);
        edit.CopyTriMeshToTriangCloud(&mesh, &triang);
        CObjPointCloud crossings(0, true);
        ASSERT_EQ(edit.PlaneSectionTriangCloud(&triang, &crossings, c, kNormalZ), 1);
        // Every seventh crossing is sampled rather than all of them.
        for (int i = 0; i < crossings.GetNumPoints(); i += 7)
            EXPECT_NEAR(crossings.GetPoint(i)->z, c[2], 1e-3f);
    }
}
