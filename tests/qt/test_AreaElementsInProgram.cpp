// The area elements of the border dialogs in the real program on a real order: "FixedModel" is
// upper_gap_16k (teeth down, its second molar missing) with lower_full_16k below it. A retention
// area is drawn around the edentulous gap with the curve definition, its hole pattern shifted
// with the right mouse button, one stop placed, and finished with OK; then an occlusal rest is
// drawn on a molar of lower_full_16k. Each element passes the mesh checks and Undo removes it.
#include <gtest/gtest.h>

#include <QPushButton>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "casting/commands/construction/CCastOccRestDlg.h"
#include "casting/commands/construction/CCastRetentionAreaDlg.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "resources/RetentionAndRestIds.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

void Press(CQtViewPane* pane, QPoint p, Qt::MouseButton button)
{
    SendMouse(pane, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    SendMouse(pane, QEvent::MouseButtonPress, p, button, button);
}

// Draws a closed border of the radius about (x, y) with the curve definition that the command
// opened: "Freehand", clicks on the surface points of the circle, the right button back on the
// first one, "Accept".
void DrawBorder(CQtViewPane* pane, CQNLView& view, CObjTriMesh& model, float x, float y, float radius, bool fromBelow,
                int mode)
{
    auto* curve = dynamic_cast<CPreplineDlg*>(QnlActiveElement());
    ASSERT_NE(curve, nullptr) << "the curve definition took over";
    ASSERT_EQ(curve->m_nMode, mode);
    QTest::mouseClick(ControlOf<QPushButton>(*curve, IDC_PL_FREEHAND), Qt::LeftButton);
    std::vector<QPoint> clicks;
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * std::numbers::pi * i / 12;
        float hit[3];
        if (SurfacePoint(model, x + radius * static_cast<float>(std::cos(a)), y + radius * static_cast<float>(std::sin(a)),
                         fromBelow, hit))
            clicks.push_back(PixelOf(view, hit));
    }
    ASSERT_GE(clicks.size(), 10u);
    for (const QPoint& p : clicks)
        Click(pane, p, Qt::LeftButton);
    Click(pane, clicks.front(), Qt::RightButton);
    ASSERT_NE(curve->m_pLine, nullptr);
    ASSERT_GT(curve->m_pLine->GetNumPoints(), 10) << "the border lies on the model";
    QTest::mouseClick(ControlOf<QPushButton>(*curve, IDOK), Qt::LeftButton);
    QApplication::processEvents();
}

CObjTriMesh* Named(CQNLDoc& doc, const char* name)
{
    return dynamic_cast<CObjTriMesh*>(doc.m_Objects.FindByName(name, 0));
}

} // namespace

TEST(AreaElementsInProgram, RetentionAreaOverTheGapAndOcclusalRestOnALowerMolar)
{
    const std::string upper = SharedDataPath("dental/upper_gap_16k.ply");
    const std::string lower = SharedDataPath("dental/lower_full_16k.ply");
    if (!std::filesystem::exists(upper) || !std::filesystem::exists(lower))
        GTEST_SKIP() << "shared scan folder absent";
    const std::filesystem::path folder = UseFreshSettingsWithOrders("qt-area-elements");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    CObjTriMesh* model = OpenScanMesh(run, upper, "upper_gap_16k");
    CObjTriMesh* antagonist = OpenScanMesh(run, lower, "lower_full_16k");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(antagonist, nullptr);
    model->SetName("FixedModel");
    antagonist->SetName("Antagonist");
    PutIntoOcclusion(*model, antagonist, 0.5f);
    antagonist->SetVisible(0);
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = ShowLeftView(run, EViewSide::kBelow);
    ASSERT_NE(view, nullptr);

    // ---- Retention area over the gap of the missing second molar ---------------------------
    const float gapX = -24.5f, gapY = -26.0f;
    ASSERT_TRUE(run.Choose("Retention Area", "&Construction"));
    QApplication::processEvents();
    DrawBorder(pane, *view, *model, gapX, gapY, 3.0f, true, 3);
    auto* area = dynamic_cast<CCastRetentionAreaDlg*>(QnlActiveElement());
    ASSERT_NE(area, nullptr) << "the retention area dialog follows the accepted border";
    EXPECT_EQ(area->GetDlgItemText(IDC_AREA_OFFSET), "0.500");
    EXPECT_EQ(area->GetDlgItemText(IDC_AREA_THICKNESS), "0.600");
    EXPECT_EQ(area->GetDlgItemText(IDC_AREA_DIAMETER), "2.000");
    ASSERT_GT(area->m_Preview.GetNumPoints(), 0) << "the hole outlines are shown";

    // The right button shifts the pattern.
    float ridge[3];
    ASSERT_TRUE(SurfacePoint(*model, gapX, gapY, true, ridge));
    const QPoint over = PixelOf(*view, ridge);
    Press(pane, over, Qt::RightButton);
    for (int step = 1; step <= 4; ++step)
        SendMouse(pane, QEvent::MouseMove, over + QPoint(2 * step, step), Qt::NoButton, Qt::RightButton);
    SendMouse(pane, QEvent::MouseButtonRelease, over + QPoint(8, 4), Qt::RightButton, Qt::NoButton);
    const float shift = std::hypot(area->m_Start[0] - area->m_Anchor[0], area->m_Start[1] - area->m_Anchor[1]);
    EXPECT_GT(shift, 0.0f) << "the pattern moved";
    EXPECT_LT(shift, 2.0f) << "within one diameter of the patch centre";

    // One stop on the ridge.
    QTest::mouseClick(ControlOf<QPushButton>(*area, IDC_AREA_ADD_STOPS), Qt::LeftButton);
    ASSERT_TRUE(area->m_bStopMode);
    Click(pane, over, Qt::LeftButton);
    ASSERT_EQ(area->m_Stops.size(), 1u) << "a click on the patch places a stop";
    QTest::mouseClick(ControlOf<QPushButton>(*area, IDC_AREA_FINISH), Qt::LeftButton);
    ASSERT_FALSE(area->m_bStopMode);

    QTest::mouseClick(ControlOf<QPushButton>(*area, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr) << "OK closed the dialog";
    CObjTriMesh* grid = Named(doc, "RetentionArea");
    CObjTriMesh* body = Named(doc, "RetentionOffset");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(grid->GetGroupName(), "CastConst");
    EXPECT_EQ(body->GetGroupName(), "Calculated");
    EXPECT_FALSE(grid->GetLinkTag().empty());
    EXPECT_EQ(grid->GetLinkTag(), body->GetLinkTag());
    for (CObjTriMesh* mesh : {grid, body}) {
        CObjTriMesh copy(*mesh);
        const CCastMeshCheckResult check = CheckCastingMesh(&copy);
        EXPECT_EQ(check.openEdges + check.multiNeighbourEdges + check.inconsistentNormals, 0) << mesh->GetName();
    }
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    EXPECT_EQ(Named(doc, "RetentionArea"), nullptr) << "Undo removes the retention area";
    EXPECT_EQ(Named(doc, "RetentionOffset"), nullptr);

    // ---- Occlusal rest on a molar of lower_full_16k ------------------------------------------
    model->SetName("UpperJaw");
    model->SetVisible(0);
    antagonist->SetName("FixedModel");
    antagonist->SetVisible(1);
    ShowScene(doc, *view, EViewSide::kAbove);
    // The occlusal surface of the first molar of one side (from the scan's tooth labels).
    const float molarX = -17.9f, molarY = -25.1f;
    const int lowerTriangles = antagonist->GetNumTriangles();
    ASSERT_TRUE(run.Choose("Occlusal Rest", "&Construction"));
    QApplication::processEvents();
    DrawBorder(pane, *view, *antagonist, molarX, molarY, 1.5f, false, 8);
    auto* rest = dynamic_cast<CCastOccRestDlg*>(QnlActiveElement());
    ASSERT_NE(rest, nullptr) << "the occlusal rest dialog follows the accepted border";
    EXPECT_EQ(rest->GetDlgItemText(IDC_AREA_THICKNESS), "0.600");
    EXPECT_EQ(rest->GetDlgItemText(IDC_AREA_OFFSET), "0.000");
    QTest::mouseClick(ControlOf<QPushButton>(*rest, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr) << "OK closed the dialog";
    CObjTriMesh* plate = Named(doc, "Occlusal Rest");
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->GetGroupName(), "CastConst");
    EXPECT_EQ(antagonist->GetNumTriangles(), lowerTriangles) << "nothing is subtracted from the model";
    CObjTriMesh copy(*plate);
    const CCastMeshCheckResult check = CheckCastingMesh(&copy);
    EXPECT_EQ(check.openEdges + check.multiNeighbourEdges + check.inconsistentNormals, 0);
    ASSERT_TRUE(run.Choose("Undo", "&Edit"));
    EXPECT_EQ(Named(doc, "Occlusal Rest"), nullptr) << "Undo removes the occlusal rest";
}
