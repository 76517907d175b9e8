// The framework command "Stitch" (33320): the first selected mesh is attached to the second with
// the connection chosen in the "Stitch Meshes" dialog, the result added in group "Stitched".

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLRowCall.h"
#include "core/services/CQNLMonitor.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "objects/CObjTriMesh.h"
#include "tools/editing/CStitchMeshesDlg.h"

void CQNLStitchMeshes::StitchCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    if (selection.size() != 2) {
        CQNLToolboxCommand::Refuse("Please select just 2 objects!");
        return;
    }
    CStitchMeshesDlg dlg;
    dlg.m_fReinforcement = 0.35f;
    dlg.m_nType = 1;
    dlg.m_nFlip = 0;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    m_pMonitor->LogFormat("type = %d, reinforcement = %.2f, flip = %d, kod = %d\n", dlg.m_nType,
                          static_cast<double>(dlg.m_fReinforcement), dlg.m_nFlip, dlg.m_nKeepOldData);
    CQNLToolboxCommand command(*m_pDoc, "Stitch", "Stitching...");
    m_pMonitor->LogFormat("ID1 = %d, ID2 = %d\n", selection[0]->GetId(), selection[1]->GetId());
    auto* first = dynamic_cast<CObjTriMesh*>(selection[0]);
    auto* second = dynamic_cast<CObjTriMesh*>(selection[1]);
    auto* result = new CObjTriMesh;
    if (!first || !second || Stitch(first, second, result, dlg.m_nFlip == 1 ? 1 : 0, dlg.m_fReinforcement,
                                    dlg.m_nType + 1) != 0) {
        CQNLToolboxCommand::Fail(result, "Stitching failed!");
        return;
    }
    result->CalcNormals();
    command.AddResult(first, result, 1, "Stitched", true);
    if (result->GetDisplayMode() == 12)
        result->SetDisplayMode(6);
    if (!dlg.m_nKeepOldData) {
        command.MoveToUndo(first);
        command.MoveToUndo(second);
    }
}

static void RegisterStitchCommandRows(CQNLCommandRows& rows)
{
    // Runs once at least two objects are chosen; one alone ends at once (the command itself
    // refuses more than two).
    rows.Register(33320, QnlOfferedOn({CQNLObject::kTriMesh},
                                      QnlDirectRow(QnlRowCall("CQNLStitchMeshes::StitchCommand", {EQnlRowArg::kStage1},
                                                              &CQNLStitchMeshes::StitchCommand),
                                                   true)));
}

static const CQNLCommandSource kStitchCommandRows(RegisterStitchCommandRows);
