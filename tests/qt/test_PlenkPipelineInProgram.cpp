// The Plenk "Matching" pipeline (33213) in the real program with its Qt windows: the module's
// options are set to their usual values in dialog 377 ("Defaults", OK), then three overlapping
// shots of the intra-oral scan, placed by slightly wrong poses, become one cloud on the scanned
// surface, through the main window's command route.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "app/dispatch/CObjectSelectionDlg.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/io/CQNLImportData.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/PlenkDefaultsRun.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/MeshDeviation.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VeltScanSeries.h"

TEST(PlenkPipelineInProgram, DefaultsThenMatchingMergesThreeShotsIntoOneCloud)
{
    using namespace velt_series;
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-plenk-pipeline");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;

    SetPlenkDefaults();
    if (::testing::Test::HasFatalFailure())
        return;

    CObjTriMesh mesh;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(file, &mesh), 0);
    std::vector<Shot> shots = ShootSeries(mesh, {{40, 0}, {40, 36}, {40, 72}});
    for (size_t i = 0; i < shots.size(); ++i) {
        GridNormals(shots[i].local, shots[i].width, shots[i].height);
        for (CQNLPt& p : shots[i].local.m_Points)
            p.state = 10; // the scanner's confidence weight
        const Pose placed = i == 0 ? shots[i].pose : ErrorOf(static_cast<int>(i)).After(shots[i].pose);
        auto* scan = new CObjPtCloud;
        CQNLPtCloudFunc().TransformCloud(&shots[i].local, scan, placed.R, placed.t);
        scan->SetName("Shot " + std::to_string(i));
        run.Doc().AddObject(nullptr, scan, 0);
    }
    QApplication::processEvents();

    ASSERT_TRUE(SendFrameCommand(33213)) << "the frame offers the Plenk matching pipeline";
    CObjectSelectionDlg* selection = ShownSelectionDialog();
    ASSERT_NE(selection, nullptr) << "several scans: the user chooses";
    QTest::mouseClick(ControlOf<QPushButton>(*selection, IDC_SEL_SELECT_ALL), Qt::LeftButton);
    QTest::mouseClick(ControlOf<QPushButton>(*selection, IDOK), Qt::LeftButton);
    QApplication::processEvents();

    const std::vector<CQNLObject*> objects = DocumentObjects(run.Doc());
    ASSERT_EQ(objects.size(), 1u) << "the shots gave way to the result";
    EXPECT_EQ(objects[0]->GetGroupName(), "Matched");
    auto* cloud = dynamic_cast<CObjPtCloud*>(objects[0]);
    ASSERT_NE(cloud, nullptr);
    const MeshDeviationFigures deviation = DeviationOf(cloud->m_Points, mesh);
    EXPECT_LT(deviation.mean, 0.02) << "max " << deviation.max;
    EXPECT_LT(deviation.max, 0.1f);
}
