// The Velt pipelines in the real program with its Qt windows: ten ".3d" shots of a real scan
// (each pose off by about 1 degree and 0.3 mm) are imported by the module's scan import,
// "Matching" (33146) goes through the main window's command route with all scans chosen, and
// "Meshing" (33147) meshes the matched cloud it is offered: one Gouraud-shaded mesh in
// "Meshed", within 0.05 mm (mean) of the scanned model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program/CQNLApp.h"
#include "objects/io/CQNLImportData.h"
#include "scanmodules/velt/CVeltMain.h"
#include "tests/qt/DocumentGroups.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/MeshDeviation.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VeltScanSeries.h"

using namespace velt_series;

TEST(VeltPipelineInProgram, ImportedSeriesThroughMatchingAndMeshing)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-velt-pipeline");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;
    CQNLApp* app = QnlGetApp();
    ASSERT_NE(app, nullptr);
    // The module's options as the user would confirm them, with a scan cylinder that holds the
    // whole model wherever the file puts it.
    VeltOptions& options = app->m_VeltOptions;
    options.Borderfilter = 5;
    options.CylBottom = -1000.0f;
    options.CylRad = 1000.0f;
    options.MergeRadius = 0.24f;
    options.Smoothing = 2;
    options.EnlHoles = 0.3f;

    CObjTriMesh model;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(file, &model), 0);
    const std::vector<Shot> shots = ShootSeries(model, kTenPositions);
    const std::filesystem::path dir = TestTempDir("qt-velt-pipeline");
    Pose gauge;
    for (size_t i = 0; i < shots.size(); ++i) {
        const Pose written = ErrorOf(static_cast<int>(i)).After(shots[i].pose);
        if (i == 0)
            gauge = written.After(shots[0].pose.Inverse());
        const std::string name = "tilt_rot_" + std::to_string(i);
        const std::string path = (dir / (name + ".3d")).string();
        WriteShot(path, shots[i], written);
        auto* scan = new CObjPtCloud;
        ASSERT_EQ(CVeltMain().ImportScan(path, name, scan, 1), 0) << path;
        scan->SetName(name);
        scan->SetDisplayMode(CQNLObject::kPoints);
        run.Doc().AddObject(nullptr, scan, 0);
    }
    QApplication::processEvents();

    ASSERT_TRUE(SendFrameCommand(33146)) << "the frame offers the matching";
    CObjectSelectionDlg* selection = ShownSelectionDialog();
    ASSERT_NE(selection, nullptr) << "ten scans: the user chooses";
    QTest::mouseClick(ControlOf<QPushButton>(*selection, IDC_SEL_SELECT_ALL), Qt::LeftButton);
    QTest::mouseClick(ControlOf<QPushButton>(*selection, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    const std::vector<CQNLObject*> matched = ObjectsInGroup(run.Doc(), "Matched");
    ASSERT_EQ(matched.size(), 1u);
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), 1u) << "the scans are gone";
    EXPECT_EQ(matched[0]->GetName(), "tilt_rot_0");

    ASSERT_TRUE(SendFrameCommand(33147)) << "the frame offers the meshing";
    if (CObjectSelectionDlg* one = ShownSelectionDialog())
        QTest::mouseClick(ControlOf<QPushButton>(*one, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    const std::vector<CQNLObject*> meshed = ObjectsInGroup(run.Doc(), "Meshed");
    ASSERT_EQ(meshed.size(), 1u);
    auto* mesh = dynamic_cast<CObjTriMesh*>(meshed[0]);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetDisplayMode(), 12);
    for (CQNLPt& p : model.m_Points) {
        float q[3];
        gauge.Apply(&p.x, q);
        p.x = q[0], p.y = q[1], p.z = q[2];
    }
    model.CalcBoundingBox();
    EXPECT_LT(DeviationOf(mesh->m_Points, model).mean, 0.05);
}
