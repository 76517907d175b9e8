// The framework command "Reduce Mesh" (32874) of the tolerance reduction and its dispatcher row.

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLProgress.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/reduction/CReduceSTLFunc.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "tools/reduction/CReduceSTLDlg.h"

// Reduces each selected mesh into a new one, all with the settings of a single dialog. The presets
// come from the first mesh and fixed values, and the loop then adds or drops each result by the
// return code. Progress and cursor are reset once, after the last mesh.
void CReduceSTLFunc::ReduceMeshCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    CReduceSTLDlg dlg;
    // An average edge of 2.0 suggests a tolerance of 0.2. The accepted value holds for the whole
    // selection, even where other meshes are finer or coarser.
    dlg.m_fTolerance = 0.1f * meshes.front()->GetAverageEdgeLength();
    dlg.m_fQuality = 0.2f;
    dlg.m_nFixedBoundary = 1;
    dlg.m_fMaxSideLength = -1.0f;
    if (dlg.DoModal() != IDOK)
        return;
    // The reduction gets a quarter of the dialog's figure: the preset 0.2 arrives as 0.05.
    const float quality = dlg.m_fQuality * 0.25f;
    CQNLToolboxCommand command(*m_pDoc, "Reduce Mesh", "Reducing mesh...");
    if (m_pView)
        m_pView->SetCursorKind(2);
    // A cancelled mesh keeps no result and no message; the next one is still reduced.
    for (CObjTriMesh* mesh : meshes) {
        auto* result = new CObjTriMesh;
        const int code = ReduceMesh(mesh, result, dlg.m_fTolerance, 0.0f, quality, dlg.m_nFixedBoundary, 50,
                                    dlg.m_fMaxSideLength);
        // Code -2 passes an empty text; other non-zero codes name the mesh, so the user can tell
        // which one of several failed.
        if (code == 0)
            command.AddResult(mesh, result, 0, "Reduced", true);
        else
            CQNLToolboxCommand::Fail(result, code == -2 ? "" : StrFormat("Reducing %s failed!", mesh->GetName().c_str()));
    }
    if (m_bProgress == 1)
        QnlProgress().SetProgress(0);
    if (m_pView)
        m_pView->SetCursorKind(0);
}

static void RegisterReduceSTLCommandRows(CQNLCommandRows& rows)
{
    rows.Register(32874, QnlSelectionRow({CQNLObject::kTriMesh}, "CReduceSTLFunc::ReduceMeshCommand",
                                         &CReduceSTLFunc::ReduceMeshCommand));
}

static const CQNLCommandSource kReduceSTLCommandRows(RegisterReduceSTLCommandRows);
