// The framework command "Collapse Mesh Edges" (33251) and its dispatcher row.

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/reduction/CCollapseEdgesDlg.h"

// Writes a copy of each selected mesh with its short edges collapsed, using one length limit for
// the whole selection. The limit is worked out once, after the dialog is confirmed, and each mesh
// then succeeds or fails by itself.
void CQNLCollapseEdge::CollapseEdgesCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    // The length is a factor of the first mesh's average edge length, for every mesh.
    const float average = meshes[0]->GetAverageEdgeLength();
    CCollapseEdgesDlg dlg;
    // A factor, not a length, despite the field's name.
    dlg.m_fMaxEdgeLength = 0.5f;
    if (dlg.DoModal() != IDOK)
        return;
    // With an average edge of 0.4 and the factor 0.5, edges are judged against 0.2, even in a
    // selected mesh that is much coarser than the first.
    const float length = dlg.m_fMaxEdgeLength * average;
    CQNLToolboxCommand command(*m_pDoc, "Collapse Mesh Edges", "Collapsing edges...");
    // A failed mesh does not stop the others. The number in its message counts from 0.
    for (size_t i = 0; i < meshes.size(); ++i) {
        auto* result = new CObjTriMesh;
        if (CollapseShortEdges(meshes[i], result, length, dlg.m_nOnlyBoundaries != 0, -1) == 0)
            command.AddResult(meshes[i], result, dlg.m_nKeepOldData, "Collapsed", true);
        else
            CQNLToolboxCommand::Fail(result, StrFormat("Error in collapsing mesh edges %d", static_cast<int>(i)));
    }
}

static void RegisterCollapseEdgeCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33251, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLCollapseEdge::CollapseEdgesCommand",
                                         &CQNLCollapseEdge::CollapseEdgesCommand));
}

static const CQNLCommandSource kCollapseEdgeCommandRows(RegisterCollapseEdgeCommandRows);
