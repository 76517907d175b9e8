// The wax-up commands: 33344 "Align Wax-Up", 33444 "Mesh Subtraction" and 33341 "Wax-Up". Each
// takes its first mesh from stage 1 and its second from stage 2, asks its parameters, and adds
// one result beside or in place of its source by the dialog's "Keep old data" check. A failure
// shows its message and leaves the document as it was.

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "scanmodules/plenk/CPlenk_WaxUpDiff.h"
#include "tools/editing/CMeshSubtractionDlg.h"
#include "tools/scanmodules/CPlenk_WaxUpDiffDlg.h"

namespace {

// The first mesh of a stage selection, or null (refused with a message).
CObjTriMesh* FirstMesh(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    return meshes.empty() ? nullptr : meshes.front();
}

// The wax-up dialog with the caption, label and start value, "Keep old data" from the
// keep-old-data setting; false after Cancel.
bool AskWaxUpValue(CPlenk_WaxUpDiffDlg& dlg, const char* caption, const char* label, float value)
{
    dlg.m_Caption = caption;
    dlg.m_Label = label;
    dlg.m_fValue = value;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    return dlg.DoModal() == IDOK;
}

} // namespace

void CPlenk_WaxUpDiff::AlignWaxUp(const std::vector<CQNLObject*>& waxUps, const std::vector<CQNLObject*>& stumps)
{
    CObjTriMesh* waxUp = FirstMesh(waxUps);
    CObjTriMesh* stump = waxUp ? FirstMesh(stumps) : nullptr;
    CPlenk_WaxUpDiffDlg dlg;
    if (!m_pDoc || !waxUp || !stump || !AskWaxUpValue(dlg, "Align Wax-Up", "Max. Difference:", 0.2f))
        return;
    CQNLToolboxCommand command(*m_pDoc, "Align Wax-Up", "Aligning...");
    auto* result = new CObjTriMesh;
    if (AlignWaxUpTo(waxUp, stump, result, dlg.m_fValue) != 0) {
        CQNLToolboxCommand::Fail(result, "Aligning failed!");
        return;
    }
    // The stump is the reference: it stays, and the aligned wax-up is shown as it is. A wax-up
    // that lies on the stump already (a copy of it) would move by the fit's rounding only: it is
    // told, and no undo step holds a copy.
    const int keep = waxUp == stump ? 1 : dlg.m_nKeepOldData;
    if (command.AddChangedResult(waxUp, result, keep, "Aligned", false, CQNLToolboxCommand::AlreadyAligned(*waxUp)))
        result->SetDisplayMode(stump->GetDisplayMode());
}

void CPlenk_WaxUpDiff::MeshSubtraction(CQNLObject* mesh, CQNLObject* subtrahend)
{
    auto* A = dynamic_cast<CObjTriMesh*>(mesh);
    auto* B = dynamic_cast<CObjTriMesh*>(subtrahend);
    if (!m_pDoc || !A || !B) {
        CQNLToolboxCommand::Refuse(CQNLToolboxCommand::kNoMesh);
        return;
    }
    CMeshSubtractionDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Mesh Difference", "Calculating difference...");
    const int timer = m_pMonitor->StartTimer();
    auto* result = new CObjTriMesh;
    const int done = SubtractMesh(A, B, result, dlg.m_fMaxDifference, dlg.m_fMaxNrvDiff * 3.1415927f / 180.0f,
                                  dlg.m_nMinSize);
    m_pMonitor->LogElapsed(timer, "Subtract Mesh");
    if (done < 0) {
        CQNLToolboxCommand::Fail(result, "Subtraction failed!");
        return;
    }
    command.AddResult(A, result, A == B ? 1 : dlg.m_nKeepOldData, "Difference", true);
}

void CPlenk_WaxUpDiff::WaxUpDifference(const std::vector<CQNLObject*>& waxUps,
                                       const std::vector<CQNLObject*>& stumps)
{
    CObjTriMesh* waxUp = FirstMesh(waxUps);
    CObjTriMesh* stump = waxUp ? FirstMesh(stumps) : nullptr;
    CPlenk_WaxUpDiffDlg dlg;
    if (!m_pDoc || !waxUp || !stump || !AskWaxUpValue(dlg, "Wax-Up Difference", "Min. Difference:", 0.05f))
        return;
    CQNLToolboxCommand command(*m_pDoc, "Wax-Up Difference", "Calculating...");
    auto* result = new CObjTriMesh;
    if (CalcWaxUpDifference(waxUp, stump, result, dlg.m_fValue) != 0) {
        CQNLToolboxCommand::Fail(result, "Calculation failed!");
        return;
    }
    // Without "Keep old data" the shell replaces both scans, and one Undo brings both back.
    command.AddResult(stump, result, dlg.m_nKeepOldData, "Wax-Up Difference", true);
    if (dlg.m_nKeepOldData != 1 && waxUp != stump)
        command.MoveToUndo(waxUp);
}
