// The stump alignment "Jaw Align Scans" (33392) in the real program with its Qt windows: two jaw
// shots and two stump shots of the intra-oral scan (the stumps moved by known transforms) are
// chosen in the two selection dialogs, the alignment file in the file dialog, and the stumps
// land on the scanned surface beside the matched jaw scans.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "objects/io/CQNLImportData.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/MeshDeviation.h"
#include "tests/support/PlenkScenes.h"
#include "tests/support/TestSupport.h"

namespace {

// Clicks the list entries that start with the names (Ctrl held from the second on), then OK.
void ChooseSeveralAndOk(CObjectSelectionDlg& dlg, const std::vector<std::string>& names)
{
    auto* list = ControlOf<QListWidget>(dlg, IDC_SEL_LIST);
    ASSERT_NE(list, nullptr);
    for (size_t i = 0; i < names.size(); ++i) {
        const auto found = list->findItems(QString::fromStdString(names[i]), Qt::MatchStartsWith);
        ASSERT_EQ(found.size(), 1) << names[i];
        QTest::mouseClick(list->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          list->visualItemRect(found[0]).center());
    }
    QTest::mouseClick(ControlOf<QPushButton>(dlg, IDOK), Qt::LeftButton);
    QApplication::processEvents();
}

} // namespace

TEST(PlenkJawAlignInProgram, JawAlignScansPutsTheStumpsOntoTheJaw)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "shared scan folder absent: " << file;
    UseFreshSettings("qt-plenk-jaw-align");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;

    CObjTriMesh mesh;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(file, &mesh), 0);
    const plenk_scenes::CStumpScene scene = plenk_scenes::StumpScene(mesh);
    for (CObjPtCloud* cloud : scene.jaws)
        run.Doc().AddObject(nullptr, cloud, 0);
    for (CObjPtCloud* cloud : scene.stumps)
        run.Doc().AddObject(nullptr, cloud, 0);
    const std::filesystem::path aln = TestTempDir("qt-plenk-jaw-align-file") / "stumps.aln";
    std::ofstream(aln) << plenk_scenes::AlignmentText(scene.entries);
    QApplication::processEvents();

    ASSERT_TRUE(SendFrameCommand(33392)) << "the frame offers the stump alignment";
    CObjectSelectionDlg* jaws = ShownSelectionDialog();
    ASSERT_NE(jaws, nullptr) << "the user chooses the jaw scans";
    ChooseSeveralAndOk(*jaws, {"jaw 0", "jaw 1"});
    CObjectSelectionDlg* stumps = ShownSelectionDialog();
    ASSERT_NE(stumps, nullptr) << "then the stump scans";
    EXPECT_EQ(stumps->GetPrompt(), "Select Stump Scans");
    EXPECT_EQ(ListTexts(*stumps).size(), 2u) << "the jaw scans are not offered again";
    bool answered = false;
    AnswerFileDialog(aln.string(), answered);
    QTest::mouseClick(ControlOf<QPushButton>(*stumps, IDC_SEL_SELECT_ALL), Qt::LeftButton);
    QTest::mouseClick(ControlOf<QPushButton>(*stumps, IDOK), Qt::LeftButton);
    WaitFor(answered, 500);
    ASSERT_TRUE(answered) << "the alignment file is asked for";
    QApplication::processEvents();

    std::vector<CObjPtCloud*> stumpParts;
    int jawCount = 0;
    for (CQNLObject* object : DocumentObjects(run.Doc())) {
        EXPECT_EQ(object->GetGroupName(), "Jaw Aligned") << object->GetName();
        if (object->GetName().rfind("Stump ", 0) == 0)
            stumpParts.push_back(dynamic_cast<CObjPtCloud*>(object));
        else
            ++jawCount;
    }
    EXPECT_EQ(jawCount, 2);
    ASSERT_EQ(stumpParts.size(), 2u);
    for (CObjPtCloud* part : stumpParts) {
        ASSERT_NE(part, nullptr);
        EXPECT_LT(DeviationOf(part->m_Points, mesh).max, 0.05f) << part->GetName();
    }
}
