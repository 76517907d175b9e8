// The free-form modelling tools in the real program on a real scan: while 2D or 3D Modelling
// is open, no view draws the name label of the mesh being modelled (the tool draws that mesh
// itself), and every view draws it again once the tool closes, by Cancel or by the window's
// close button (the 3-D test of FreeFormModellingInProgram checks the same after OK).
#include <gtest/gtest.h>

#include <QPushButton>

#include <filesystem>

#include "tests/qt/ProgramRun.h"
#include "tools/modelling/C2DModellingDlg.h"
#include "tools/modelling/C3DModelParamsDlg.h"
#include "tools/modelling/C3DModellingDlg.h"

namespace {

// The label id each of the three views leaves out.
std::vector<int> ExcludedLabels(CProgramRun& run)
{
    std::vector<int> ids;
    for (int pane : {kLeftPane, kRightTopPane, kRightBottomPane})
        if (auto* view = dynamic_cast<CQNLView*>(run.window->Pane(pane)->Client()))
            ids.push_back(view->GetExcludedLabelId());
    return ids;
}

// Sends the modelling command, takes its parameter dialog with OK and returns the tool.
CInteractionDlg* OpenModellingTool(unsigned command)
{
    if (!SendFrameCommand(command))
        return nullptr;
    auto* params = dynamic_cast<C3DModelParamsDlg*>(QnlActiveElement());
    if (!params)
        return nullptr;
    QTest::mouseClick(ControlOf<QPushButton>(*params, IDOK), Qt::LeftButton);
    QApplication::processEvents();
    return dynamic_cast<CInteractionDlg*>(QnlActiveElement());
}

// The mesh the open tool works on (the document's modelled copy of the scan).
int WorkingMeshId(CInteractionDlg* tool)
{
    if (auto* two = dynamic_cast<C2DModellingDlg*>(tool))
        return two->m_pWorkingMesh ? two->m_pWorkingMesh->GetId() : -1;
    if (auto* three = dynamic_cast<C3DModellingDlg*>(tool))
        return three->GetObjects().empty() ? -1 : three->GetObjects().front()->GetId();
    return -1;
}

} // namespace

TEST(ModellingLabelInProgram, TheModelledMeshsLabelIsHiddenWhileEitherToolIsOpen)
{
    const std::string lower = SharedDataPath("dental/lower_full_16k.ply");
    if (!std::filesystem::exists(lower))
        GTEST_SKIP() << "shared scan folder absent";
    UseFreshSettings("qt-modelling-label", 0);
    CProgramRun run;
    ASSERT_TRUE(run.started);
    ASSERT_NE(OpenScanMesh(run, lower, "lower_full_16k"), nullptr);
    const std::vector<int> none(3, -1);
    ASSERT_EQ(ExcludedLabels(run), none);

    struct Case {
        unsigned command;
        const char* closing;
    };
    for (const Case& c : {Case{33118, "Cancel"}, Case{33118, "close"}, Case{33119, "Cancel"}, Case{33119, "close"}}) {
        SCOPED_TRACE(std::to_string(c.command) + " closed by " + c.closing);
        CInteractionDlg* tool = OpenModellingTool(c.command);
        ASSERT_NE(tool, nullptr);
        const int working = WorkingMeshId(tool);
        ASSERT_GT(working, 0);
        ASSERT_NE(run.Doc().m_Objects.FindById(working), nullptr) << "the modelled mesh is in the document";
        EXPECT_EQ(ExcludedLabels(run), std::vector<int>(3, working));
        if (std::string(c.closing) == "Cancel")
            QTest::mouseClick(ControlOf<QPushButton>(*tool, IDCANCEL), Qt::LeftButton);
        else
            QnlQtDialogPeer(*tool)->Window()->close();
        QApplication::processEvents();
        EXPECT_EQ(QnlActiveElement(), nullptr) << "the tool closed";
        EXPECT_EQ(ExcludedLabels(run), none) << "every view draws the label again";
    }
}
