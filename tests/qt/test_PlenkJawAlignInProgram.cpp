// The stump alignments "Jaw Align Scans" (33392) and "Jaw Alignment" (33391) in the real program
// with its Qt windows: two jaw shots and two stump shots of the intra-oral scan (the stumps
// moved by known transforms) are chosen in the two selection dialogs, the alignment file in the
// file dialog; the stumps land on the scanned surface beside the matched jaw scans, or all of
// them merge into one cloud on it.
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
#include "tests/qt/PlenkDefaultsRun.h"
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

// The program with the stump scene in its document and the alignment file written.
struct CJawAlignProgram {
    CProgramRun run;
    CObjTriMesh mesh;
    std::filesystem::path aln;
};

// Runs the command on the scene as the user does: the jaw scans chosen in the first selection
// dialog, both stump scans in the second, the alignment file in the file dialog.
void AlignThroughTheDialogs(CJawAlignProgram& program, unsigned command)
{
    ASSERT_TRUE(SendFrameCommand(command)) << "the frame offers the stump alignment";
    CObjectSelectionDlg* jaws = ShownSelectionDialog();
    ASSERT_NE(jaws, nullptr) << "the user chooses the jaw scans";
    ChooseSeveralAndOk(*jaws, {"jaw 0", "jaw 1"});
    CObjectSelectionDlg* stumps = ShownSelectionDialog();
    ASSERT_NE(stumps, nullptr) << "then the stump scans";
    EXPECT_EQ(stumps->GetPrompt(), "Select Stump Scans");
    EXPECT_EQ(ListTexts(*stumps).size(), 2u) << "the jaw scans are not offered again";
    bool answered = false;
    AnswerFileDialog(program.aln.string(), answered);
    QTest::mouseClick(ControlOf<QPushButton>(*stumps, IDC_SEL_SELECT_ALL), Qt::LeftButton);
    QTest::mouseClick(ControlOf<QPushButton>(*stumps, IDOK), Qt::LeftButton);
    WaitFor(answered, 500);
    ASSERT_TRUE(answered) << "the alignment file is asked for";
    QApplication::processEvents();
}

// Starts the program with the scene; false (and the test skipped) without the shared scan.
bool StartWithScene(CJawAlignProgram& program, const char* settings)
{
    const std::string file = SharedDataPath("dental/upper_ios_100k.stl");
    if (!std::filesystem::exists(file))
        return false;
    EXPECT_TRUE(program.run.started);
    EXPECT_EQ(CQNLImportData(1).ReadSTL(file, &program.mesh), 0);
    const plenk_scenes::CStumpScene scene = plenk_scenes::StumpScene(program.mesh);
    for (CObjPtCloud* cloud : scene.jaws)
        program.run.Doc().AddObject(nullptr, cloud, 0);
    for (CObjPtCloud* cloud : scene.stumps)
        program.run.Doc().AddObject(nullptr, cloud, 0);
    program.aln = TestTempDir(std::string(settings) + "-file") / "stumps.aln";
    std::ofstream(program.aln) << plenk_scenes::AlignmentText(scene.entries);
    QApplication::processEvents();
    return true;
}

} // namespace

TEST(PlenkJawAlignInProgram, JawAlignScansPutsTheStumpsOntoTheJaw)
{
    UseFreshSettings("qt-plenk-jaw-align");
    CJawAlignProgram program;
    if (!StartWithScene(program, "qt-plenk-jaw-align"))
        GTEST_SKIP() << "the shared scans are not available";
    CMessageBoxesFail noMessages;
    AlignThroughTheDialogs(program, 33392);

    std::vector<CObjPtCloud*> stumpParts;
    int jawCount = 0;
    for (CQNLObject* object : DocumentObjects(program.run.Doc())) {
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
        EXPECT_LT(DeviationOf(part->m_Points, program.mesh).max, 0.05f) << part->GetName();
    }
}

TEST(PlenkJawAlignInProgram, JawAlignmentMergesJawAndStumpsIntoOneCloud)
{
    UseFreshSettings("qt-plenk-jaw-merge");
    CJawAlignProgram program;
    if (!StartWithScene(program, "qt-plenk-jaw-merge"))
        GTEST_SKIP() << "the shared scans are not available";
    SetPlenkDefaults();
    if (::testing::Test::HasFatalFailure())
        return;
    CMessageBoxesFail noMessages;
    AlignThroughTheDialogs(program, 33391);

    const std::vector<CQNLObject*> objects = DocumentObjects(program.run.Doc());
    ASSERT_EQ(objects.size(), 1u) << "the scans gave way to the merged cloud";
    EXPECT_EQ(objects[0]->GetGroupName(), "Jaw Aligned");
    auto* cloud = dynamic_cast<CObjPtCloud*>(objects[0]);
    ASSERT_NE(cloud, nullptr);
    const MeshDeviationFigures deviation = DeviationOf(cloud->m_Points, program.mesh);
    EXPECT_LT(deviation.mean, 0.02) << "max " << deviation.max;
    EXPECT_LT(deviation.max, 0.1f);
}
