// Projecting the points of a list onto a mesh: within a radius, along one direction, the
// rejection of feet on the border with their marker lines, the nudge off the edges and the
// failure when one foot or none is found.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/services/CQNLViewMarkers.h"
#include "geometry/projection/CQNLProjectCurve.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/CloudFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

using namespace cloud_fixtures;

namespace {

// Records the marker lines the projection leaves.
class CMarkerLines : public CQNLViewMarkers {
public:
    CMarkerLines() { SetQnlViewMarkers(this); }
    ~CMarkerLines() override { SetQnlViewMarkers(nullptr); }
    void AddMarkerLine(const float*, const float* end, float, int colorIndex) override
    {
        m_Colours.push_back(colorIndex);
        m_Ends.push_back({end[0], end[1], end[2]});
    }
    std::vector<int> m_Colours;
    std::vector<std::array<float, 3>> m_Ends;
};

CObjPtCloud Points(const std::vector<std::array<float, 3>>& xyz)
{
    CObjPtCloud pl;
    for (const auto& p : xyz)
        pl.AddPoint(Pt(p[0], p[1], p[2]));
    pl.CalcBoundingBox();
    return pl;
}

} // namespace

TEST(ProjectCurve, RadiusFeetInsideAreKeptFeetOnTheBorderAreDropped)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4); // [0, 4]^2 on z = 0, facing +z
    const CObjPtCloud pts = Points({{1.3f, 1.6f, 0.5f}, {2.4f, 2.2f, -0.3f}, {-0.5f, 2.0f, 0.2f}, {2.7f, 3.2f, 0.0f}});
    CMarkerLines markers;
    CMonitorLogCapture log;
    CQNLProjectCurve projection;
    CObjPtCloud out;
    ASSERT_EQ(projection.ProjectPoints(&pts, 0, &sheet, &out, 2.0f, nullptr), 0);
    EXPECT_TRUE(log.Has("#points = 4, #foot points = 3\n")) << log.Text();
    ASSERT_EQ(out.GetNumPoints(), 3);
    // Above: foot below with the offset as normal; below: the normal turned to the front side;
    // on the surface: the triangle's normal.
    EXPECT_FLOAT_EQ(out.m_Points[0].x, 1.3f);
    EXPECT_FLOAT_EQ(out.m_Points[0].y, 1.6f);
    EXPECT_EQ(out.m_Points[0].z, 0.0f);
    for (const CQNLPt& p : out.m_Points)
        EXPECT_NEAR(p.nz, 1.0f, 1e-6f);
    for (const CQNLPt& p : out.m_Points) {
        ASSERT_GE(p.state, 0);
        EXPECT_EQ(p.state % 3, 0);
        const CQNLMeshTri& t = sheet.m_Triangles[p.state / 3];
        float lo = 1e9f, hi = -1e9f;
        for (int k = 0; k < 3; ++k)
            lo = std::min(lo, sheet.m_Points[t.v[k]].x), hi = std::max(hi, sheet.m_Points[t.v[k]].x);
        EXPECT_TRUE(p.x >= lo && p.x <= hi) << "the state names the foot's triangle";
    }
    // The point beside the sheet finds its foot on the border edge x = 0: no foot, a marker
    // line of colour 0 to it; the kept feet have lines of colour 2.
    ASSERT_EQ(markers.m_Colours.size(), 4u);
    EXPECT_EQ(markers.m_Colours[2], 0);
    EXPECT_EQ(markers.m_Ends[2][0], 0.0f);
    EXPECT_EQ(markers.m_Colours[0], 2);
    EXPECT_EQ(projection.m_bMarkerLines, 1);
}

TEST(ProjectCurve, FeetNearAnEdgeLineMoveIntoTheTriangle)
{
    CQNLProjectCurve projection;
    const float A[3] = {0, 0, 0}, B[3] = {3, 0, 0}, C[3] = {0, 3, 0};
    float nearEdge[3] = {1.0f, 0.0005f, 0.0f};
    projection.NudgeIntoTriangle(nearEdge, A, B, C);
    // 0.001 towards the centroid (1, 1, 0).
    EXPECT_NEAR(nearEdge[1], 0.0005f + 0.001f * 0.9995f / std::sqrt(0.9995f * 0.9995f), 2e-5f);
    EXPECT_NEAR(std::hypot(nearEdge[0] - 1.0f, nearEdge[1] - 0.0005f), 0.001f, 1e-6f);
    float deep[3] = {1.0f, 0.5f, 0.0f};
    projection.NudgeIntoTriangle(deep, A, B, C);
    EXPECT_EQ(deep[0], 1.0f);
    EXPECT_EQ(deep[1], 0.5f);
    // A tiny triangle: the point goes onto its centroid.
    const float a[3] = {0, 0, 0}, b[3] = {0.0015f, 0, 0}, c[3] = {0, 0.0015f, 0};
    float tiny[3] = {0.0005f, 0.0f, 0.0f};
    projection.NudgeIntoTriangle(tiny, a, b, c);
    EXPECT_FLOAT_EQ(tiny[0], 0.0005f);
    EXPECT_FLOAT_EQ(tiny[1], 0.0005f);
}

TEST(ProjectCurve, OneFootIsAFailure)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 4, 4);
    const CObjPtCloud pts = Points({{1.5f, 1.5f, 0.5f}, {20.0f, 20.0f, 0.5f}});
    CQNLProjectCurve projection;
    CObjPtCloud out;
    EXPECT_EQ(projection.ProjectPoints(&pts, 0, &sheet, &out, 2.0f, nullptr), -1);
    EXPECT_EQ(out.GetNumPoints(), 0);
}

TEST(ProjectCurve, AlongADirectionTheFirstFrontFacingTriangleIsTheFoot)
{
    // Two sheets, z = 0 facing +z and z = -2 facing -z: looking down (-z) every ray meets the
    // upper one first, from wherever the point is; looking up it meets the upper one from
    // behind, which gives no foot.
    CObjTriMesh mesh, lower;
    MakeSheet(mesh, 4, 4);
    MakeSheet(lower, 4, 4, 1.0f, -2.0f);
    for (CQNLMeshTri& t : lower.m_Triangles)
        std::swap(t.v[1], t.v[2]);
    mesh.Append(&lower);
    mesh.CalcBoundingBox();
    mesh.BuildEdges();
    mesh.CalcNormals();
    const CObjPtCloud pts = Points({{1.5f, 1.5f, 3.0f}, {2.5f, 1.2f, -1.0f}, {3.3f, 2.6f, -5.0f}});
    CQNLProjectCurve projection;
    CObjPtCloud down, up;
    const float lookDown[3] = {0, 0, -1}, lookUp[3] = {0, 0, 1};
    ASSERT_EQ(projection.ProjectPoints(&pts, 0, &mesh, &down, -1.0f, lookDown), 0);
    ASSERT_EQ(down.GetNumPoints(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(down.m_Points[i].z, 0.0f, 1e-5f);
        EXPECT_NEAR(down.m_Points[i].x, pts.m_Points[i].x, 1e-3f);
        EXPECT_EQ(down.m_Points[i].nz, 1.0f) << "the normal is the way back along the ray";
    }
    EXPECT_EQ(projection.ProjectPoints(&pts, 0, &mesh, &up, -1.0f, lookUp), 0);
    for (const CQNLPt& p : up.m_Points)
        EXPECT_NEAR(p.z, -2.0f, 1e-5f) << "only the lower sheet faces a ray going up";
}
