// The Plenk matching through point files (33351) in the real program: six shots of the
// intra-oral scan lie as scan files in the data folder and as small clouds in the document; the
// options are set to "Defaults" in dialog 377, the scans chosen in the selection dialog, and the
// final cloud "fincloud.psc" beside the scan files lies on the scanned surface.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "objects/io/CQNLImportData.h"
#include "platform/CQNLProfile.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/PlenkDefaultsRun.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/MeshDeviation.h"
#include "tests/support/PlenkScenes.h"
#include "tests/support/ScopedDataFolder.h"
#include "tests/support/TestSupport.h"

TEST(PlenkOutOfCoreInProgram, DefaultsThenMatchingWritesTheFinalCloudBesideTheScanFiles)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    const std::filesystem::path dir = TestTempDir("qt-plenk-ooc-files");
    CScopedDataFolder data(dir / "data");
    UseFreshSettings("qt-plenk-ooc");
    QnlProfile().WriteProfileString("Settings", "DataPath", (dir / "scans").string());
    std::filesystem::create_directories(dir / "scans");
    CProgramRun run;
    ASSERT_TRUE(run.started);

    CObjTriMesh mesh;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(file, &mesh), 0);
    std::vector<CObjPtCloud*> full;
    plenk_scenes::Shots(mesh, plenk_scenes::kSixShots, full);
    for (size_t i = 0; i < full.size(); ++i) {
        CObjPtCloud* small = plenk_scenes::WriteScanFile(dir / "scans", static_cast<int>(i), *full[i]);
        ASSERT_NE(small, nullptr);
        run.Doc().AddObject(nullptr, small, 0);
        delete full[i];
    }
    QApplication::processEvents();

    SetPlenkDefaults();
    if (::testing::Test::HasFatalFailure())
        return;
    CMessageBoxesFail noMessages;

    ASSERT_TRUE(SendFrameCommand(33351)) << "the frame offers the matching through point files";
    CObjectSelectionDlg* selection = ShownSelectionDialog();
    ASSERT_NE(selection, nullptr) << "several scans: the user chooses";
    QTest::mouseClick(ControlOf<QPushButton>(*selection, IDC_SEL_SELECT_ALL), Qt::LeftButton);
    QTest::mouseClick(ControlOf<QPushButton>(*selection, IDOK), Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_TRUE(DocumentObjects(run.Doc()).empty()) << "the selected scans left the document";
    CObjPtCloud result;
    ASSERT_EQ(CPlenk_MainOOC::ReadPsc(dir / "scans" / "fincloud.psc", &result), 0);
    EXPECT_GT(result.GetNumPoints(), 1000);
    const MeshDeviationFigures deviation = DeviationOf(result.m_Points, mesh);
    EXPECT_LT(deviation.mean, 0.02) << "max " << deviation.max;
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(std::filesystem::exists(CPlenk_MainOOC::PscPath(dir / "scans", "scan", i))) << "scan files stay";
}
