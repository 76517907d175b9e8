// The measuring and information tools on the hidden template 357, driven by picks as the view
// hands them over: their banner texts, log lines, pair cycle and closing by ESC.
#include "tests/app/ViewTestSupport.h"

#include "app/dispatch/CQNLCommandRows.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/QnlVirtualKeys.h"
#include "tests/support/LogCapture.h"
#include "tools/measuring/CEdit2DDistanceMeasureDlg.h"
#include "tools/measuring/CEditDistanceMeasureDlg.h"
#include "tools/measuring/CEditPointInfoDlg.h"
#include "tools/editing/CEditTriInfoDlg.h"
#include "tools/editing/EditToolRows.h"

namespace {

// Adds a log capture to the view fixture, since these tools report results both in m_Text and in
// the log.
class EditTools : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_pLog = std::make_unique<CMonitorLogCapture>();
    }
    void TearDown() override
    {
        // Released in reverse order of SetUp, so the capture ends while what the base fixture set
        // up still exists.
        m_pLog.reset();
        ViewFixture::TearDown();
    }
    // Opens a tool directly on the given objects, without the dispatcher. The cast gives null if
    // opening failed or returned another type; EXPECT_NE does not stop the test, so callers assert
    // on the result before using it.
    template <class Tool>
    Tool* Open(std::vector<CQNLObject*> objects)
    {
        auto* tool = dynamic_cast<Tool*>(QnlOpenEditTool(new Tool, objects));
        EXPECT_NE(tool, nullptr);
        return tool;
    }
    std::unique_ptr<CMonitorLogCapture> m_pLog;
};

TEST_F(EditTools, PointDistance3DMeasuresPairsAndLogsCompletedOnes)
{
    auto* mesh = new CObjTriMesh;
    mesh->SetName("Model");
    Doc().AddObject(nullptr, mesh, 0);
    auto* tool = Open<CEditDistanceMeasureDlg>({mesh});
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetTemplateId(), 357);
    EXPECT_FALSE(tool->IsWindowVisible());
    // The document counts as taken by the tool from here until the tool ends, which the ESC step
    // at the end checks.
    EXPECT_EQ(Doc().m_nToolActive, 1);
    EXPECT_EQ(tool->m_nInteractionKind, 1);

    // The first two points differ by (3, 4, 0), so their distance is sqrt(9 + 16) = 5 and the
    // expected text has round numbers.
    float a[3] = {0, 0, 0}, b[3] = {3, 4, 0}, c[3] = {1, 1, 1};
    tool->OnPick(mesh, 0, 0, a, 4);
    EXPECT_EQ(tool->m_Text, "Object Name: Model,  X: 0.00000 mm, Y: 0.00000 mm, Z: 0.00000 mm");
    // The first pick of a pair updates the banner, but a distance is logged only once the second
    // point is known.
    EXPECT_FALSE(m_pLog->Has("Point Distance"));
    tool->OnPick(mesh, 0, 0, b, 4);
    const std::string distance = "Point Distance: 5.00000 mm (X: 3.00000 mm, Y: 4.00000 mm, Z: 0.00000 mm)";
    EXPECT_EQ(tool->m_Text, distance);
    EXPECT_EQ(tool->m_nPickState, 2);
    EXPECT_TRUE(m_pLog->Has(distance + "\n"));
    // The third pick starts a new pair.
    tool->OnPick(mesh, 0, 0, c, 4);
    EXPECT_EQ(tool->m_nPickState, 1);
    EXPECT_EQ(tool->m_Text, "Object Name: Model,  X: 1.00000 mm, Y: 1.00000 mm, Z: 1.00000 mm");

    // ESC ends the tool, which gives the document back.
    tool->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(Doc().m_nToolActive, 0);
}

TEST_F(EditTools, TriangleInfoLogsMeasuresOfTheTriangle)
{
    auto* mesh = new CObjTriMesh;
    // A right triangle with legs of length 1: its area is 1 * 1 / 2 = 0.5 and its angles are 90,
    // 45 and 45 degrees.
    const float corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (const auto& c : corners) {
        CQNLPt p;
        p.x = c[0], p.y = c[1], p.z = c[2];
        mesh->AddPoint(p);
    }
    CQNLMeshTri t;
    t.v[0] = 0, t.v[1] = 1, t.v[2] = 2;
    t.flag = 7;
    mesh->AddTriangle(t);
    Doc().AddObject(nullptr, mesh, 0);
    auto* tool = Open<CEditTriInfoDlg>({mesh});
    ASSERT_NE(tool, nullptr);
    float hit[3] = {0.2f, 0.2f, 0};
    tool->OnPick(mesh, 0, 0, hit, 4);
    EXPECT_EQ(tool->m_Text, "triangle 0, vertices: 0  1  2");
    EXPECT_TRUE(m_pLog->Has("triangle 0, vertices: 0  1  2\n"));
    // The match stops before the height values, so this checks the area and the layout but not the
    // heights.
    EXPECT_TRUE(m_pLog->Has("area = 0.500000, heights = "));
    // The bytes C2 B0 are the degree sign in UTF-8, written as escapes so the result does not
    // depend on the source file's encoding.
    EXPECT_TRUE(m_pLog->Has("Angles = 90.00\xC2\xB0, 45.00\xC2\xB0, 45.00\xC2\xB0\n"));
    EXPECT_TRUE(m_pLog->Has("Flag = 7\n"));
    tool->OnCancel();
}

TEST_F(EditTools, PointInfoLogsTheGridPositionOfAGridScanPoint)
{
    auto* cloud = new CObjPtCloud;
    cloud->SetName("Grid");
    CQNLPt p;
    p.x = 1.5f, p.y = 2, p.z = 3;
    // The grid position is packed into state: the low 16 bits give CX = 3 and the high 16 bits
    // give CY = 5.
    p.state = 0x00050003;
    cloud->AddPoint(p);
    // A state of -1 stands for a point without a grid position. Its log line must end right after
    // Z, which the newline in the expected text below enforces.
    p.state = -1;
    cloud->AddPoint(p);
    cloud->CalcBoundingBox();
    Doc().AddObject(nullptr, cloud, 0);
    auto* tool = Open<CEditPointInfoDlg>({cloud});
    ASSERT_NE(tool, nullptr);
    // The hit lies at the origin, away from the point, so the coordinates in the text must come
    // from the stored point that the index names.
    float hit[3] = {0, 0, 0};
    tool->OnPick(cloud, 0, -1, hit, 4);
    // The banner leaves out CX and CY; they are added to the log line only.
    EXPECT_EQ(tool->m_Text, "Cloud name: Grid,  Point Idx: 0  X: 1.500000  Y: 2.000000  Z: 3.000000");
    EXPECT_TRUE(m_pLog->Has("Cloud name: Grid,  Point Idx: 0  X: 1.500000  Y: 2.000000  Z: 3.000000 CX: 3 CY: 5\n"));
    tool->OnPick(cloud, 1, -1, hit, 4);
    EXPECT_TRUE(m_pLog->Has("Cloud name: Grid,  Point Idx: 1  X: 1.500000  Y: 2.000000  Z: 3.000000\n"));
    tool->OnCancel();
}

TEST_F(EditTools, PointDistance2DTakesTheScaleAtEachClick)
{
    AddQuad("Q", -1, 1, -1, 1);
    Fit();
    // This tool measures on the screen and needs no object, hence the empty list.
    auto* tool = Open<CEdit2DDistanceMeasureDlg>({});
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->m_nInteractionKind, 0);
    // A move before the first click changes nothing.
    tool->OnMouseMove(30, 30, 0);
    EXPECT_EQ(tool->m_Text, "");
    tool->OnScreenClick(10, 10, 0);
    tool->OnMouseMove(13, 14, 0);
    // The size of a pixel depends on the fitted view, so it is read from the tool and the expected
    // text is built from it.
    const float px = tool->m_fPixelX;
    ASSERT_GT(px, 0.0f);
    EXPECT_NEAR(tool->m_fPixelY, px, px * 1e-3f);
    // 3 and 4 pixels: 5 pixel lengths.
    char expected[128];
    std::snprintf(expected, sizeof expected, "Point Distance: %.5f mm (X: %.5f mm, Y: %.5f mm)", 5.0 * px, 3.0 * px,
                  4.0 * px);
    EXPECT_EQ(tool->m_Text, expected);
    // After a zoom the next click measures with the new scale (a zoom value twice as large shows
    // twice as much of the scene).
    View().m_OpenGLFunc.SetZoom(View().m_OpenGLFunc.GetZoom() * 2.0f, true);
    // The end of a view interaction drops the running measurement and its text, so a pair cannot
    // mix two scales.
    tool->OnInteractionStateEnd(1);
    EXPECT_EQ(tool->m_Text, "");
    tool->OnScreenClick(10, 10, 0);
    EXPECT_NEAR(tool->m_fPixelX, px * 2.0f, px * 1e-3f);
    tool->OnCancel();
}

TEST_F(EditTools, DispatcherRowsOpenTheTools)
{
    auto* cloud = new CObjPtCloud;
    Doc().AddObject(nullptr, cloud, 0);
    // Has to come before the loop, because ExecutePendingCommand can open a tool only for a
    // command id that has an opener.
    RegisterEditToolOpeners();
    for (int id : {32926, 33500, 32928, 33231, 32930}) {
        SCOPED_TRACE(id);
        // Selection and command id are set afresh in each round, so no round depends on what the
        // previous command left in them. The cloud has no points, which is enough for these tools
        // to open.
        Doc().m_Selection1 = {cloud};
        Doc().m_nPendingCommand = id;
        Doc().ExecutePendingCommand();
        auto* tool = dynamic_cast<CInteractionDlg*>(View().GetActiveElement());
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetObjects(), std::vector<CQNLObject*>{cloud});
        // Closes the tool before the next id, so that the active element found in the next round
        // belongs to that command.
        tool->OnCancel();
    }
}

} // namespace
