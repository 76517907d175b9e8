// The wax-up commands in the real program with its Qt windows: the lower arch scan as the stump,
// a copy with one tooth waxed by 0.3 mm and slightly misplaced as the wax-up, and a ball beside
// them, so that the stump is chosen in the "Select Stump" dialog. "Align Wax-Up" (33344) puts
// the wax-up back onto the stump, and "Wax-Up" (33341) cuts the wax shell over the tooth, both
// sent through the main window's command route.
#include <gtest/gtest.h>

#include <QCheckBox>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "objects/CObjTriMesh.h"
#include "tests/qt/ModalAnswers.h"
#include "tests/qt/ProgramRun.h"
#include "tests/qt/SelectionDialogRun.h"
#include "tests/support/TriMeshFixtures.h"
#include "tests/support/WaxUpScans.h"
#include "tools/scanmodules/CPlenk_WaxUpDiffDlg.h"

namespace {

CObjTriMesh* AddMesh(CProgramRun& run, const CObjTriMesh& mesh, const char* name)
{
    auto* copy = new CObjTriMesh;
    *copy = mesh;
    copy->SetName(name);
    copy->CalcBoundingBox();
    run.Doc().AddObject(nullptr, copy, 0);
    return copy;
}

// Stage 1: the wax-up among all meshes; stage 2: the stump, asked with "Select Stump".
void ChooseWaxUpThenStump()
{
    CObjectSelectionDlg* first = ShownSelectionDialog();
    ASSERT_NE(first, nullptr) << "three meshes: the user chooses the wax-up";
    ChooseAndOk(*first, "Wax-Up");
    CObjectSelectionDlg* second = ShownSelectionDialog();
    ASSERT_NE(second, nullptr) << "two meshes are left for stage 2";
    EXPECT_EQ(QnlQtDialogPeer(*second)->Window()->windowTitle(), "Select Stump");
    ChooseAndOk(*second, "Stump");
}

std::vector<CObjTriMesh*> InGroup(CQNLDoc& doc, const std::string& group)
{
    std::vector<CObjTriMesh*> out;
    for (CQNLObject* o : DocumentObjects(doc))
        if (o->GetGroupName() == group)
            out.push_back(dynamic_cast<CObjTriMesh*>(o));
    return out;
}

} // namespace

TEST(WaxUpInProgram, AlignWaxUpThenTheWaxShellChoosingTheStump)
{
    if (!std::filesystem::exists(SharedDataPath("dental/lower_full_16k.stl")))
        GTEST_SKIP() << "shared scan folder absent";
    WaxUpScan scan;
    ASSERT_TRUE(LoadWaxUpScan(0.3f, scan));
    // The wax-up 0.08 mm off its place.
    for (CQNLPt& p : scan.waxUp.m_Points) {
        p.x += 0.05f;
        p.z += 0.06f;
    }
    UseFreshSettings("qt-waxup");
    CProgramRun run;
    ASSERT_TRUE(run.started);
    CMessageBoxesFail noMessages;
    CObjTriMesh* stump = AddMesh(run, scan.stump, "Stump");
    AddMesh(run, scan.waxUp, "Wax-Up");
    CObjTriMesh ball;
    MakeIcosphere(ball, 2, 3.0f, {0, 0, 60});
    AddMesh(run, ball, "Ball");
    QApplication::processEvents();

    bool aligned = false;
    AnswerThenOk(aligned, [](CQNLDialog& dlg, QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Align Wax-Up");
        EXPECT_EQ(dlg.GetDlgItemText(CPlenk_WaxUpDiffDlg::IDC_VALUE), "0.200");
        EXPECT_FALSE(ControlOf<QCheckBox>(dlg, CPlenk_WaxUpDiffDlg::IDC_KEEP_OLD_DATA)->isChecked());
    });
    ASSERT_TRUE(SendFrameCommand(33344)) << "the frame offers Align Wax-Up";
    ChooseWaxUpThenStump();
    WaitFor(aligned, 1500);
    ASSERT_TRUE(aligned) << "the alignment dialog appeared";
    QApplication::processEvents();
    const std::vector<CObjTriMesh*> placed = InGroup(run.Doc(), "Aligned");
    ASSERT_EQ(placed.size(), 1u);
    double sum = 0.0;
    int n = 0;
    for (size_t i = 0; i < scan.onTooth.size(); ++i)
        if (scan.onTooth[i] != 1) {
            const CQNLPt& p = stump->m_Points[i];
            const CQNLPt& q = placed[0]->m_Points[i];
            sum += (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
            ++n;
        }
    EXPECT_LT(std::sqrt(sum / n), 0.01) << "the wax-up lies on the stump again";
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), 3u) << "the aligned wax-up replaced the wax-up";

    bool cut = false;
    AnswerThenOk(cut, [](CQNLDialog& dlg, QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), "Wax-Up Difference");
        EXPECT_EQ(dlg.GetDlgItemText(CPlenk_WaxUpDiffDlg::IDC_LABEL), "Min. Difference:");
        EXPECT_EQ(dlg.GetDlgItemText(CPlenk_WaxUpDiffDlg::IDC_VALUE), "0.050");
    });
    ASSERT_TRUE(SendFrameCommand(33341)) << "the frame offers Wax-Up";
    ChooseWaxUpThenStump();
    WaitFor(cut, 1500);
    ASSERT_TRUE(cut) << "the wax-up dialog appeared";
    QApplication::processEvents();
    const std::vector<CObjTriMesh*> shells = InGroup(run.Doc(), "Wax-Up Difference");
    ASSERT_EQ(shells.size(), 1u);
    ASSERT_GT(shells[0]->GetNumTriangles(), 100);
    // Over the waxed tooth: within its box grown by two edge lengths (the layer stretches the
    // ring of gum triangles round the tooth).
    const float margin = 2.0f * scan.stump.GetAverageEdgeLength();
    for (const CQNLPt& p : shells[0]->m_Points) {
        ASSERT_GE(p.x, scan.toothBox[0] - margin);
        ASSERT_LE(p.x, scan.toothBox[1] + margin);
        ASSERT_GE(p.y, scan.toothBox[2] - margin);
        ASSERT_LE(p.y, scan.toothBox[3] + margin);
    }
    EXPECT_EQ(DocumentObjects(run.Doc()).size(), 2u) << "the shell replaced both scans; the ball stays";
}
