// Import Crown and the telescopic crown wizard in the real program: the upper intra-oral scan
// laid base down is "FixedModel", a crown made for one of its molars is read from a file the
// user picks in the file dialog, seated with SHIFT + LMB on the tooth's cusp tip, and OK keeps it
// in the construction with its hidden "GapNoGo". Then "Telescopic Crown" on the molar at the
// other end of the arch: its margin line clicked round the tooth in the curve definition, the
// wizard's offset run by its buttons and mode tab to Finish.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "app/document/CQNLDocCommandSupport.h"
#include "app/view/CQNLView.h"
#include "casting/commands/crowns/CCastImportCrownDlg.h"
#include "casting/commands/crowns/CCastTelCrownWizardDlg.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/io/CQNLExportData.h"
#include "tests/casting/ImportedCrownScene.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/ScanInProgram.h"
#include "tests/qt/TelCrownWizardRun.h"
#include "tests/support/RangedFields.h"
#include "tools/curves/CPreplineDlg.h"

namespace {

// Points of a margin line round the molar at the +x end of the arch, as the user clicks them
// seeing the model from above: in 24 directions from the tooth's middle, the farthest point
// (up to 6 mm out) still met from above within 2.5 mm of the tooth's highest point.
std::vector<std::array<float, 3>> MarginClicks(CObjTriMesh& model)
{
    std::vector<std::array<float, 3>> points;
    float box[6];
    model.CalcBoundingBox();
    model.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const CQNLPt* top = nullptr;
    for (const CQNLPt& p : model.m_Points)
        if (p.x > box[1] - 0.2f * (box[1] - box[0]) && (!top || p.z > top->z))
            top = &p;
    if (!top)
        return points;
    model.UpdateMeshGrid(model.GetAverageEdgeLength());
    const CQNLMeshGrid* grid = model.GetMeshGrid();
    const float down[3] = {0, 0, -1};
    auto fromAbove = [&](float x, float y, float* hit) {
        const float from[3] = {x, y, box[5] + 10};
        int triangle = -1;
        grid->FirstHitOnRay(from, down, triangle, hit);
        return triangle >= 0;
    };
    for (int i = 0; i < 24; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / 24;
        std::array<float, 3> last{};
        bool found = false;
        for (float r = 0.5f; r <= 6.0f; r += 0.1f) {
            float hit[3];
            if (!fromAbove(top->x + r * std::cos(a), top->y + r * std::sin(a), hit) || hit[2] < top->z - 2.5f)
                break;
            last = {hit[0], hit[1], hit[2]};
            found = true;
        }
        if (found)
            points.push_back(last);
    }
    return points;
}

} // namespace

TEST(ImportCrownInProgram, PickAndOkSeatTheCrownThenTheWizardFinishesATelescopicCrown)
{
    const std::string scan = SharedDataPath("dental/upper_ios_100k.stl");
    ImportedCrownScene scene;
    if (!std::filesystem::exists(scan) || !MakeImportedCrownScene(scene))
        GTEST_SKIP() << "shared scan folder absent";
    const std::filesystem::path folder = UseFreshSettingsWithOrders("qt-import-crown");
    // The crown file: the crown 8 mm beside its tooth and turned 20 degrees about z.
    CObjTriMesh file(scene.crown);
    const float c = std::cos(0.35f), s = std::sin(0.35f);
    const float R[9] = {c, -s, 0, s, c, 0, 0, 0, 1}, t[3] = {8, 0, 3};
    CQNLMeshFunc().TransformMesh(&file, &file, R, t);
    const std::string crownPath = (folder / "crown.stl").string();
    ASSERT_EQ(CQNLExportData().WriteBinarySTL(crownPath, &file), 0);

    CProgramRun run;
    ASSERT_TRUE(run.started);
    CQNLDoc& doc = run.Doc();
    CObjTriMesh* model = OpenFixedModel(run, scan, "upper_ios_100k");
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(TurnBaseDown(*model));
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    CQNLView* view = ShowLeftView(run, EViewSide::kAbove);
    ASSERT_NE(view, nullptr);

    bool answered = false;
    WhenModalShown([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr) << "a file dialog";
        ChooseFile(files, crownPath);
        answered = true;
    });
    ASSERT_TRUE(run.Choose("Import Crown", "&Construction"));
    QApplication::processEvents();
    ASSERT_TRUE(answered);
    auto* dlg = dynamic_cast<CCastImportCrownDlg*>(QnlActiveElement());
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->IsWindowVisible()) << "hidden until the pick";
    CQNLObject* crown = doc.m_Objects.FindByName("Telescopic Crown");
    ASSERT_NE(crown, nullptr);

    // SHIFT + LMB on the cusp tip seen from above.
    int px = 0, py = 0;
    view->MakeCurrent();
    view->m_OpenGLFunc.Project(scene.tip[0], scene.tip[1], scene.tip[2], px, py);
    ShiftClick(pane, QPoint(px, py));
    QApplication::processEvents();
    ASSERT_TRUE(dlg->m_bZoneLinesDefined) << "the crown was seated and its zone lines made";
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(run.window->GetProgress(), 0) << "the alignment leaves the progress bar empty";
    float seated[6], box[6];
    scene.crown.GetBoundingBox(seated[0], seated[1], seated[2], seated[3], seated[4], seated[5]);
    crown->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // A pixel pick lands beside the exact tip: the crown's box centre comes back within 0.5 mm.
    const float dx = (box[0] + box[1] - seated[0] - seated[1]) / 2, dy = (box[2] + box[3] - seated[2] - seated[3]) / 2,
                dz = (box[4] + box[5] - seated[4] - seated[5]) / 2;
    EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 0.5f);

    // This molar's occlusal zone line does not go down to -1.5 mm over the tooth: typed, the
    // limit is refused with the range the line takes, and the field and the line keep theirs.
    ASSERT_FALSE(dlg->LimitTakes(false, -1.5f)) << "the occlusal line goes down to -1.5 mm";
    const std::string course = PointsPrint(dlg->m_pZoneLine1->m_Points);
    const std::string told = MessageOnLeaving(*dlg, IDC_CROWN_OCCLUSAL_LIMIT, "-1.5");
    const std::string what = "The line cannot be moved to -1.500 mm on this crown. ";
    ASSERT_EQ(told.rfind(what, 0), 0u) << told;
    double low = 0, high = 0;
    ASSERT_EQ(std::sscanf(told.c_str() + what.size(), "Please enter a number between %lf and %lf.", &low, &high), 2)
        << told;
    EXPECT_GT(low, -1.5) << told;
    EXPECT_LE(low, 0.0) << told;
    EXPECT_EQ(ControlOf<QLineEdit>(*dlg, IDC_CROWN_OCCLUSAL_LIMIT)->text().toStdString(), "0.000");
    EXPECT_EQ(dlg->m_fOcclusalLimit, 0.0f);
    EXPECT_EQ(PointsPrint(dlg->m_pZoneLine1->m_Points), course) << "the occlusal line stays";

    QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(crown->GetGroupName(), "CastConst");
    CQNLObject* gap = doc.m_Objects.FindByName("GapNoGo");
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->IsVisible(), 0);
    EXPECT_EQ(gap->GetLinkTag(), crown->GetLinkTag());
    EXPECT_EQ(doc.m_Objects.FindByName("ZoneLine1"), nullptr);

    // "Telescopic Crown": the margin line clicked round the other molar ("Freehand", the right
    // button back on the first point, "Accept").
    const std::vector<std::array<float, 3>> margin = MarginClicks(*model);
    ASSERT_GE(margin.size(), 20u);
    ASSERT_TRUE(run.Choose("Telescopic Crown", "&Construction"));
    QApplication::processEvents();
    auto* curve = dynamic_cast<CPreplineDlg*>(QnlActiveElement());
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->m_nMode, 10);
    QTest::mouseClick(ControlOf<QPushButton>(*curve, IDC_PL_FREEHAND), Qt::LeftButton);
    for (const std::array<float, 3>& p : margin)
        ClickInPane(pane, PixelOf(*view, p.data()), Qt::LeftButton);
    ClickInPane(pane, PixelOf(*view, margin.front().data()), Qt::RightButton);
    ASSERT_NE(curve->m_pLine, nullptr);
    ASSERT_GT(curve->m_pLine->GetNumPoints(), 20) << "the margin line lies on the model";
    QTest::mouseClick(ControlOf<QPushButton>(*curve, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    auto* wizard = dynamic_cast<CCastTelCrownWizardDlg*>(QnlActiveElement());
    ASSERT_NE(wizard, nullptr) << "the wizard follows the accepted margin line";
    ASSERT_TRUE(wizard->m_bZonesValid) << "zone lines on the primary crown";
    EXPECT_EQ(wizard->m_nPage, 0);
    // A page that fails shows its message box: the test names it and closes it.
    const CMessageBoxesFail failures;
    auto next = [&](int page) {
        QTest::mouseClick(ControlOf<QPushButton>(*wizard, IDC_TCW_NEXT), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(wizard->m_nPage, page);
    };
    next(1);
    next(2);
    // A notch over the wizard window does what a notch over the view does on this page (no
    // library tooth yet: the camera zooms by the same step).
    ASSERT_EQ(wizard->m_pLibraryCrown, nullptr);
    const float zoom0 = view->m_OpenGLFunc.GetZoom();
    SendWheel(pane, QPoint(pane->width() / 2, pane->height() / 2), 120);
    const float zoom1 = view->m_OpenGLFunc.GetZoom();
    ASSERT_NE(zoom1, zoom0);
    ASSERT_TRUE(SendWheelOverDialog(*wizard, 120));
    EXPECT_NEAR(view->m_OpenGLFunc.GetZoom() / zoom1, zoom1 / zoom0, 1e-5f);
    // The offset crown: the mode tab's second tab.
    auto* tabs = ControlOf<QTabBar>(*wizard, IDC_TCW_OUTER_TAB);
    ASSERT_EQ(tabs->count(), 2);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    QApplication::processEvents();
    ASSERT_FALSE(wizard->m_bAnatomic);
    EXPECT_TRUE(ControlOf<QPushButton>(*wizard, IDC_TCW_NEXT)->isEnabled());
    next(3);
    EXPECT_EQ(wizard->GetDlgItemText(IDC_TCW_NEXT), "Finish");
    ASSERT_NE(doc.m_Objects.FindByName("Lingual Band"), nullptr);
    QTest::mouseClick(ControlOf<QPushButton>(*wizard, IDC_TCW_NEXT), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(QnlActiveElement(), nullptr) << "Finish closes the wizard";

    // The new element with its two hidden companions under one tag; no work object is left.
    CQNLObject* element = nullptr;
    for (CQNLObject* o : DocumentObjects(doc))
        if (o->GetName() == "Telescopic Crown" && o != crown)
            element = o;
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetGroupName(), "CastConst");
    EXPECT_NE(element->GetLinkTag(), crown->GetLinkTag());
    int companions = 0;
    for (CQNLObject* o : DocumentObjects(doc)) {
        const std::string& name = o->GetName();
        EXPECT_TRUE(name != "TelCrownPL" && name != "ZoneLine1" && name != "InnerCrown" && name != "Outer Crown" &&
                    name != "Lingual Band" && name != "MinWallThickness")
            << name;
        if (o->GetLinkTag() == element->GetLinkTag() && o != element) {
            ++companions;
            EXPECT_TRUE(name == "MinWallThicknessDone" || name == "GapNoGo") << name;
            EXPECT_EQ(o->IsVisible(), 0) << name;
        }
    }
    EXPECT_EQ(companions, 2);
}
