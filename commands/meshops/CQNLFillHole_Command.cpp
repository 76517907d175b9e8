// The framework command "Fill Holes" (33279) and its dispatcher row.

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/SameSurface.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "tools/parameters/CSingleParamInputDlg.h"

void CQNLFillHole::FillHolesCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Fill Holes Automated", "Maximum Holesize:", "mm\xC2\xB2", 10.0f,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    CQNLToolboxCommand command(*m_pDoc, "Fill Holes", "Filling holes...");
    for (CObjTriMesh* mesh : meshes) {
        auto* result = new CObjTriMesh;
        const int code = FillHoles(mesh, result, true, dlg.m_fValue, true);
        if (code != 0) {
            // Cancelled (ESC) skips the remaining meshes; a failure only this one.
            CQNLToolboxCommand::Fail(result, "");
            if (code == -2)
                break;
            continue;
        }
        // A mesh with no hole up to that size comes back as it was: the user is told so in
        // place of an undo step holding a copy.
        if (QnlSameSurface(*mesh, *result)) {
            CQNLToolboxCommand::Fail(result, StrFormat("%s has no holes up to %g mm\xC2\xB2; nothing filled",
                                                       mesh->GetName().c_str(), dlg.m_fValue));
            continue;
        }
        command.AddResult(mesh, result, dlg.m_nKeepOldData, "Holes filled", true);
    }
}

static void RegisterFillHoleCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33279, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLFillHole::FillHolesCommand",
                                         &CQNLFillHole::FillHolesCommand));
}

static const CQNLCommandSource kFillHoleCommandRows(RegisterFillHoleCommandRows);
