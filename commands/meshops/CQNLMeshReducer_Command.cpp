// The framework command "Reduce Mesh" (33216) and its dispatcher row.

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "core/services/CQNLProgress.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/reduction/CQNLMeshReducer.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/reduction/CReduceMeshDlg.h"

// Reduces each selected mesh to a triangle count chosen in one dialog, whose proposal comes from
// the first mesh. The dialog values go to ReduceMesh through a callback that ForEachMesh runs per
// mesh, except the placement, which is stored in the object beforehand.
void CQNLMeshReducer::ReduceMeshCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    CReduceMeshDlg dlg;
    const int count = meshes.front()->GetNumTriangles();
    dlg.m_sOfCount = StrFormat("of %d", count);
    // Proposes a quarter, rounded down by the integer division: 1003 triangles give 250.
    dlg.m_nTriangles = count / 4;
    if (dlg.DoModal() != IDOK)
        return;
    // Has to be set before ForEachMesh starts; it is not among the arguments of ReduceMesh and
    // keeps its value after the command.
    m_nPlacement = dlg.m_nPlacement;
    CQNLToolboxCommand command(*m_pDoc, "Reduce Mesh", "Initialization...");
    // The same absolute target for every mesh; a cancelled or failed mesh keeps no result and
    // the next one is still reduced.
    command.ForEachMesh(meshes, dlg.m_nKeepOldData, "Reduced", true, "", [&](CObjTriMesh* mesh, CObjTriMesh* result) {
        return ReduceMesh(mesh, result, dlg.m_nTriangles, dlg.m_nReduceBorder, dlg.m_nSizeWeighted);
    });
    // Runs once the loop is over, however the single meshes ended.
    QnlProgress().SetProgress(0);
}

static void RegisterMeshReducerCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33216, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLMeshReducer::ReduceMeshCommand",
                                         &CQNLMeshReducer::ReduceMeshCommand));
}

static const CQNLCommandSource kMeshReducerCommandRows(RegisterMeshReducerCommandRows);
