// "Meshing" (33604): the selected clouds meshed by local Delaunay umbrellas; and its row.

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "meshing/CQNLMeshingDelaunay.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "tools/parameters/CSingleParamInputDlg.h"

// Meshes each selected point cloud separately, with a search radius scaled to that cloud's own
// point spacing. The radius factor and the keep choice are asked for once and hold for the whole
// run. Each success is added to the group "Meshed", while a failed or cancelled cloud is passed to
// Fail and the loop moves on. The row at the end of the file links the command number to this
// method.
void CQNLMeshingDelaunay::MeshCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjPtCloud*> clouds = toolbox::SelectedOfKind<CObjPtCloud>(selection);
    if (!m_pDoc || clouds.empty())
        return;
    // The search radius's range (1 to 20 average point distances) is its number field's.
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Meshing", "Search radius:", "* avg. point distance", 4.0f,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    CQNLToolboxCommand command(*m_pDoc, "Meshing", "Meshing...");
    for (CObjPtCloud* cloud : clouds) {
        auto* mesh = new CObjTriMesh;
        // With the preset factor of 4 and an average spacing of 0.5 the search radius is 2.0. A
        // result of 0 is success and -1 a failure with a message; other values end up with an
        // empty text.
        const int result = Mesh(cloud, cloud->GetAvgPointDistance() * dlg.m_fValue, mesh);
        if (result == 0) {
            command.AddResult(cloud, mesh, dlg.m_nKeepOldData, "Meshed", false);
            continue;
        }
        // A cancelled cloud goes without a message.
        CQNLToolboxCommand::Fail(mesh, result == -1 ? "Meshing failed!" : "");
    }
}

static void RegisterDelaunayRows(CQNLCommandRows& rows)
{
    rows.Register(33604, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLMeshingDelaunay::MeshCommand",
                                         &CQNLMeshingDelaunay::MeshCommand));
}

static const CQNLCommandSource kDelaunayRows(RegisterDelaunayRows);
