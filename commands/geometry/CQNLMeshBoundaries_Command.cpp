// The framework command "Get Mesh Boundaries" (33070) and its dispatcher row: every boundary
// loop of the selected meshes beside its mesh, as a closed polyline in a palette colour.

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/view/CQNLView.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

void CQNLMeshBoundaries::MeshBoundariesCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    CQNLToolboxCommand command(*m_pDoc, "Get Mesh Boundaries", "Mesh boundaries...");
    for (CObjTriMesh* mesh : meshes) {
        std::vector<CObjPtCloud*> loops;
        GetBoundaries(mesh, loops, true);
        m_pMonitor->LogFormat("MB: %d boundaries\n", static_cast<int>(loops.size()));
        const int timer = m_pMonitor->StartTimer();
        for (size_t j = 0; j < loops.size(); ++j) {
            CObjPtCloud* loop = loops[j];
            // The loop takes the mesh's name and keeps its own "Boundary %d" group.
            command.AddResult(mesh, loop, 1, loop->GetGroupName(), false);
            loop->SetColorIndex(loop->GetId());
            loop->SetDisplayMode(CQNLObject::kPolyline);
            loop->m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
            loop->SetColor(CQNLView::ColorFromIndex(static_cast<int>(j)));
        }
        m_pMonitor->LogElapsed(timer, "Adding boundaries");
    }
}

static void RegisterMeshBoundariesCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33070, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLMeshBoundaries::MeshBoundariesCommand",
                                         &CQNLMeshBoundaries::MeshBoundariesCommand));
}

static const CQNLCommandSource kMeshBoundariesCommandRows(RegisterMeshBoundariesCommandRows);
