// Import Crown in the real program: the upper intra-oral scan laid base down is "FixedModel", a
// crown made for one of its molars is read from a file the user picks in the file dialog, seated
// with SHIFT + LMB on the tooth's cusp tip, and OK keeps it in the construction with its hidden
// "GapNoGo".
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPushButton>

#include <cmath>
#include <filesystem>

#include "app/CQNLDoc.h"
#include "app/CQNLDocCommandSupport.h"
#include "app/CQNLView.h"
#include "casting/commands/CCastImportCrownDlg.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/io/CQNLExportData.h"
#include "tests/casting/ImportedCrownScene.h"
#include "tests/qt/ProgramRun.h"

TEST(ImportCrownInProgram, PickAndOkSeatTheCrownWithItsGapNoGo)
{
    const std::string scan = SharedDataPath("dental/upper_ios_100k.stl");
    ImportedCrownScene scene;
    if (!std::filesystem::exists(scan) || !MakeImportedCrownScene(scene))
        GTEST_SKIP() << "shared scan folder absent";
    UseFreshSettings("qt-import-crown", 0);
    const std::filesystem::path folder = TestTempDir("qt-import-crown-orders");
    QnlProfile().WriteProfileString("Settings", "ArchivePath", folder.string());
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
    CObjTriMesh* model = OpenScanMesh(run, scan, "upper_ios_100k");
    ASSERT_NE(model, nullptr);
    model->SetName("FixedModel");
    ASSERT_TRUE(TurnBaseDown(*model));
    CQtViewPane* pane = run.window->Pane(kLeftPane);
    auto* view = dynamic_cast<CQNLView*>(pane->Client());
    ASSERT_NE(view, nullptr);
    doc.UpdateAllViews(0);
    view->m_OpenGLFunc.SetTopView();
    view->Redraw();
    QApplication::processEvents();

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
    float seated[6], box[6];
    scene.crown.GetBoundingBox(seated[0], seated[1], seated[2], seated[3], seated[4], seated[5]);
    crown->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // A pixel pick lands beside the exact tip: the crown's box centre comes back within 0.5 mm.
    const float dx = (box[0] + box[1] - seated[0] - seated[1]) / 2, dy = (box[2] + box[3] - seated[2] - seated[3]) / 2,
                dz = (box[4] + box[5] - seated[4] - seated[5]) / 2;
    EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 0.5f);

    QTest::mouseClick(ControlOf<QPushButton>(*dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QnlActiveElement(), nullptr);
    EXPECT_EQ(crown->GetGroupName(), "CastConst");
    CQNLObject* gap = doc.m_Objects.FindByName("GapNoGo");
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->IsVisible(), 0);
    EXPECT_EQ(gap->GetLinkTag(), crown->GetLinkTag());
    EXPECT_EQ(doc.m_Objects.FindByName("ZoneLine1"), nullptr);
}
