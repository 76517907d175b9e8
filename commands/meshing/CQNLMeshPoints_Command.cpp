// "Mesh" (32885): the selected clouds meshed as the iso-surface of their tangent planes; and
// its dispatcher row.

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "meshing/CQNLMeshPoints.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/meshing/CTriangulationMSTDlg.h"

namespace {
constexpr int kMeshedDisplayMode = 12;
} // namespace

// Each selected cloud gets a mesh of its own, in selection order, and a failure on one cloud does
// not stop the next. A selection without clouds ends before the dialog opens.
void CQNLMeshPoints::MeshCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjPtCloud*> clouds = toolbox::SelectedOfKind<CObjPtCloud>(selection);
    if (!m_pDoc || clouds.empty())
        return;
    CTriangulationMSTDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    // Created only once the dialog is confirmed, so a cancelled dialog returns before the command
    // exists.
    CQNLToolboxCommand command(*m_pDoc, "Mesh");
    for (CObjPtCloud* cloud : clouds) {
        // The radii and the cube size are entered as multiples of this spacing, so one set of
        // values serves clouds of different density: a factor of 3 at a spacing of 0.5 gives 1.5.
        // The smoothing value is passed on unscaled.
        const float d = cloud->GetAvgPointDistance();
        auto* mesh = new CObjTriMesh;
        // A cloud that gives no surface is reported; its source stays as it was.
        if (CalcIsoSurface(cloud, mesh, dlg.m_fRiemannRadius * d, dlg.m_fPlaneRadius * d, dlg.m_fProjectionRadius * d,
                           dlg.m_fCubeSize * d, dlg.m_fSmoothing) != 0) {
            CQNLToolboxCommand::Fail(mesh, m_Failure.Named(StrFormat("Error meshing %s", cloud->GetName().c_str())));
            continue;
        }
        command.AddResult(cloud, mesh, dlg.m_nKeepOldData, "Meshed", false);
        mesh->SetDisplayMode(kMeshedDisplayMode);
    }
}

static void RegisterMeshPointsRows(CQNLCommandRows& rows)
{
    rows.Register(32885, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLMeshPoints::MeshCommand",
                                         &CQNLMeshPoints::MeshCommand));
}

// Constructed during static initialization with the function above; nothing else in this file
// calls it.
static const CQNLCommandSource kMeshPointsRows(RegisterMeshPointsRows);
