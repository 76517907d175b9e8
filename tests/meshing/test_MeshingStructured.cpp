// Strips between two polylines by a cost-matrix correspondence.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <string>

#include "meshing/CQNLMeshingStructured.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/geometry/PolylineFixtures.h"
#include "tests/meshing/MeshingChecks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SectionContours.h"

using namespace fixtures;
using namespace meshing_checks;

namespace {
// A closed ring: every edge of both lines once, every rung twice.
void ExpectClosedRing(const CObjTriMesh& mesh, int n, int m)
{
    // No vertex is doubled where the ring closes, so 7 and 23 points give exactly 30 vertices.
    ASSERT_EQ(mesh.GetNumPoints(), n + m);
    // Each step along either line adds one triangle, and a closed ring takes n steps on one line
    // and m on the other. With 8 and 8 points that is 16 triangles.
    ASSERT_EQ(mesh.GetNumTriangles(), n + m);
    ASSERT_TRUE(CornersValid(mesh));
    for (const auto& [edge, count] : Edges(mesh))
        EXPECT_LE(count, 2) << edge.first << "-" << edge.second;
    // An edge used by one triangle only is a border edge. For 8 x 8 the 16 triangles have 48
    // sides: 16 border edges once and 16 rungs twice.
    int once = 0;
    for (const auto& [edge, count] : Edges(mesh))
        once += count == 1;
    EXPECT_EQ(once, n + m);
}

// The search resumes one character after each hit, so overlapping hits would count separately.
size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(MeshingStructured, ClosedLinesGiveARingWithTheSourceMarks)
{
    struct Case {
        int n;
        // Equal counts, strong imbalance in both directions, and two triangles as the smallest
        // closed lines.
        int m;
    } cases[] = {{8, 8}, {7, 23}, {40, 5}, {3, 3}};
    for (const Case& c : cases) {
        CMonitorLogCapture log;
        CObjPtCloud outer;
        CObjPtCloud inner;
        Circle(outer, c.n, 3.0f);
        Circle(inner, c.m, 2.0f, 0.2f, -0.1f);
        for (CQNLPt& p : inner.m_Points)
            p.z = 1.0f;
        // The outer points carry their index and the inner ones -1, so a vertex with a state of 0
        // or more can only come from the outer line. Finding exactly c.n of them below shows that
        // the mesh keeps the marks of its source points.
        for (int k = 0; k < c.n; ++k)
            outer.m_Points[k].state = k;
        for (CQNLPt& p : inner.m_Points)
            p.state = -1;
        CObjTriMesh mesh;
        ASSERT_EQ(CQNLMeshingStructured().MeshBetweenPolylines(&outer, &inner, &mesh, 1, 0), 0);
        SCOPED_TRACE(std::to_string(c.n) + " x " + std::to_string(c.m));
        ExpectClosedRing(mesh, c.n, c.m);
        int marked = 0;
        for (const CQNLPt& p : mesh.m_Points)
            marked += p.state >= 0;
        EXPECT_EQ(marked, c.n);
        // The matrix has one row and one column more than the lines have points: 7 and 23 points
        // give 8 x 24.
        EXPECT_TRUE(log.Has("Matrix entries = " + std::to_string(c.n + 1) + " x " + std::to_string(c.m + 1)))
            << log.Text();
        EXPECT_EQ(Count(log.Text(), "Pair "), static_cast<size_t>(std::min(c.n, 20)));
        EXPECT_TRUE(log.Has("Pair 0, shift = 0,")) << log.Text();
        EXPECT_TRUE(log.Has("Shift = ")) << log.Text();
        EXPECT_TRUE(log.Has("Meshing polylines: ")) << log.Text();
        // Both lines now carry unit tangents as normals.
        for (const CQNLPt& p : outer.m_Points)
            EXPECT_NEAR(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz, 1.0f, 1e-5f);
    }
}

TEST(MeshingStructured, PairLinesAreLoggedInCandidateOrder)
{
    CMonitorLogCapture log;
    CObjPtCloud a;
    CObjPtCloud b;
    Circle(a, 30, 3.0f);
    Circle(b, 25, 2.0f);
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLMeshingStructured().MeshBetweenPolylines(&a, &b, &mesh, 1, 0), 0);
    size_t last = 0;
    for (int c = 0; c < 20; ++c) {
        // The comma after the number keeps "Pair 1" from matching "Pair 10". Each search starts at
        // the front of the text, so a line logged ahead of its predecessor gives a smaller
        // position and fails the comparison.
        const size_t at = log.Text().find("Pair " + std::to_string(c) + ", shift = ");
        ASSERT_NE(at, std::string::npos) << c;
        EXPECT_GE(at, last);
        last = at;
    }
    EXPECT_EQ(log.Text().find("Pair 20,"), std::string::npos);
}

TEST(MeshingStructured, OpenLinesAndAFan)
{
    CObjPtCloud a;
    CObjPtCloud b;
    SetPoints(a, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    SetPoints(b, {{0, 1, 0}, {1.5f, 1, 0}, {3, 1, 0}});
    CObjTriMesh strip;
    ASSERT_EQ(CQNLMeshingStructured().MeshBetweenPolylines(&a, &b, &strip, 0, 0), 0);
    EXPECT_EQ(strip.GetNumPoints(), 7);
    // An open strip has one step fewer than points on each line: (4 - 1) + (3 - 1) = 5.
    EXPECT_EQ(strip.GetNumTriangles(), 5);
    EXPECT_TRUE(CornersValid(strip));

    CObjPtCloud apex;
    SetPoints(apex, {{0, 0, 5}});
    CObjPtCloud row;
    SetPoints(row, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    CObjTriMesh fan;
    ASSERT_EQ(CQNLMeshingStructured().MeshBetweenPolylines(&apex, &row, &fan, 0, 0), 0);
    // A single point allows no step on its own line, which leaves the 5 - 1 = 4 steps along the
    // row. The apex is the one corner common to all four triangles, so it must be vertex 0.
    EXPECT_EQ(fan.GetNumTriangles(), 4);
    for (const CQNLMeshTri& t : fan.m_Triangles)
        EXPECT_EQ(t.v[0], 0);

    // A two-point open line: both points get the same tangent.
    CObjPtCloud two;
    SetPoints(two, {{0, 0, 0}, {0, 2, 0}});
    CObjTriMesh other;
    ASSERT_EQ(CQNLMeshingStructured().MeshBetweenPolylines(&two, &row, &other, 0, 0), 0);
    // The tangents are written into the input line itself; the direction (0, 2, 0) scaled to unit
    // length gives ny = 1.
    EXPECT_FLOAT_EQ(two.m_Points[0].ny, 1.0f);
    EXPECT_FLOAT_EQ(two.m_Points[1].ny, 1.0f);
}

TEST(MeshingStructured, EqualCostsStepAlongLineTwo)
{
    // Both ways into the last cell cost the same: the tie arrives by a step along line 2.
    CQNLMeshingStructured func;
    CObjPtCloud a;
    CObjPtCloud b;
    SetPoints(a, {{0, 0, 0}, {1, 0, 0}});
    SetPoints(b, {{0, 1, 0}, {1, 1, 0}});
    CQNLMeshingStructured::CostMatrix matrix;
    matrix.Resize(2, 2);
    std::vector<int> pairs;
    func.MatchByCostMatrix(&a, &b, matrix, pairs);
    const std::vector<int> expected = {0, 0, 1, 0, 1, 1};
    EXPECT_EQ(pairs, expected);
}

TEST(MeshingStructured, EmptyLinesAreRefused)
{
    CObjPtCloud empty;
    CObjPtCloud line;
    Circle(line, 6, 1.0f);
    CObjTriMesh mesh;
    // Either line being empty is enough for -1, closed or open, and the result mesh stays empty.
    EXPECT_EQ(CQNLMeshingStructured().MeshBetweenPolylines(&empty, &line, &mesh, 1, 0), -1);
    EXPECT_EQ(CQNLMeshingStructured().MeshBetweenPolylines(&line, &empty, &mesh, 0, 0), -1);
    EXPECT_EQ(mesh.GetNumPoints(), 0);
}

TEST(MeshingStructured, ThreeLinesShareTheMiddleVertices)
{
    CObjPtCloud a;
    CObjPtCloud b;
    CObjPtCloud c;
    Circle(a, 10, 3.0f);
    Circle(b, 12, 2.0f);
    Circle(c, 7, 1.0f);
    // A mark that must still be on the input points after meshing.
    for (CQNLPt& p : a.m_Points)
        p.state = 77;
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLMeshingStructured().MeshBetweenThreePolylines(&a, &b, &c, &mesh, 1), 0);
    // The 12 middle points appear once although both strips use them. The triangles add up per
    // strip: 22 + 19 = 41.
    EXPECT_EQ(mesh.GetNumPoints(), 10 + 12 + 7);
    EXPECT_EQ(mesh.GetNumTriangles(), (10 + 12) + (12 + 7));
    EXPECT_TRUE(CornersValid(mesh));
    for (const CQNLPt& p : a.m_Points)
        EXPECT_EQ(p.state, 77);
    int once = 0;
    for (const auto& [edge, count] : Edges(mesh)) {
        EXPECT_LE(count, 2);
        once += count == 1;
    }
    // Only the outer and the inner line are borders.
    EXPECT_EQ(once, 10 + 7);
}

// One thread gives the reference, and every other thread count must reproduce it corner by corner,
// not merely as an equivalent mesh.
TEST(MeshingStructured, TheSameStripOnAnyNumberOfThreads)
{
    QNL_REQUIRE_SHARED_DATA();
    const CObjTriMesh* scan = sections::Scan("lower_full_16k.ply");
    ASSERT_NE(scan, nullptr);
    CObjTriMesh model(*scan);
    CObjPtCloud contour;
    float normal[3];
    sections::ClosedContour(model, contour, normal);
    ASSERT_GE(contour.GetNumPoints(), 30);
    CObjPtCloud offset;
    const float move[3] = {1.5f * normal[0], 1.5f * normal[1], 1.5f * normal[2]};
    sections::Shrunk(contour, 0.85f, move, offset);
    // Equal costs in several candidates (a symmetric pair) must not depend on timing.
    CObjTriMesh reference;
    {
        // Meshing writes normals into its input lines, so each run gets fresh copies and starts
        // from the same data.
        CObjPtCloud a(contour);
        CObjPtCloud b(offset);
        omp_set_num_threads(1);
        ASSERT_EQ(CQNLMeshingStructured().MeshBetweenPolylines(&a, &b, &reference, 1, 0), 0);
    }
    ExpectClosedRing(reference, contour.GetNumPoints(), offset.GetNumPoints());
    for (int threads : {2, 5, 8}) {
        omp_set_num_threads(threads);
        CObjPtCloud a(contour);
        CObjPtCloud b(offset);
        CObjTriMesh mesh;
        ASSERT_EQ(CQNLMeshingStructured().MeshBetweenPolylines(&a, &b, &mesh, 1, 0), 0);
        // The counts must agree before the loop, which indexes the reference by this mesh's
        // triangles.
        ASSERT_EQ(mesh.GetNumTriangles(), reference.GetNumTriangles());
        for (int t = 0; t < mesh.GetNumTriangles(); ++t)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(mesh.m_Triangles[t].v[k], reference.m_Triangles[t].v[k]) << threads;
    }
    omp_set_num_threads(omp_get_num_procs());
    CObjPtCloud r1;
    CObjPtCloud r2;
    // Two regular rings of 16 points look the same after a turn by one point, so many candidates
    // tie; repeated runs must still settle on the same one.
    Circle(r1, 16, 2.0f);
    Circle(r2, 16, 1.0f);
    CObjTriMesh first;
    {
        CObjPtCloud a(r1), b(r2);
        ASSERT_EQ(CQNLMeshingStructured().MeshBetweenPolylines(&a, &b, &first, 1, 0), 0);
    }
    for (int run = 0; run < 5; ++run) {
        CObjPtCloud a(r1), b(r2);
        CObjTriMesh again;
        ASSERT_EQ(CQNLMeshingStructured().MeshBetweenPolylines(&a, &b, &again, 1, 0), 0);
        for (int t = 0; t < again.GetNumTriangles(); ++t)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(again.m_Triangles[t].v[k], first.m_Triangles[t].v[k]);
    }
}

TEST(MeshingStructured, DiagnosticOptionBuildsFromDensifiedCopies)
{
    CObjPtCloud a;
    CObjPtCloud b;
    Circle(a, 10, 3.0f);
    Circle(b, 6, 2.0f);
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLMeshingStructured().MeshBetweenPolylines(&a, &b, &mesh, 1, 1), 0);
    // The extra points go into copies, so the caller's line keeps its 10.
    EXPECT_EQ(a.GetNumPoints(), 10);
    EXPECT_GT(mesh.GetNumPoints(), 0);
    EXPECT_TRUE(CornersValid(mesh));
    // Only the low byte counts: 257 is the diagnostic option, 256 is not.
    CObjTriMesh plain;
    CObjPtCloud a2(a), b2(b);
    ASSERT_EQ(CQNLMeshingStructured().MeshBetweenPolylines(&a2, &b2, &plain, 1, 256), 0);
    // With the option off, the vertices are just the input points: 10 + 6.
    EXPECT_EQ(plain.GetNumPoints(), 16);
}
