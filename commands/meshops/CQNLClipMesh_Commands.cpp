// The framework commands of the curves on meshes: "Clip Mesh With Curve" (33205) and "Project
// Curve Onto Mesh" (33206), with their dispatcher rows. Both take two selections: the row asks
// for the second one after the first and runs the command in the second stage.

#include <string>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/view/CQNLView.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

// The search radius dialog of both commands: "Search Radius:" in mm, starting at 5 x the mesh's
// average edge length, the "Keep old data" box from the application's setting.
bool AskSearchRadius(CSingleParamInputDlg& dlg, const char* caption, CObjTriMesh* mesh)
{
    return CQNLToolboxCommand::AskValue(dlg, caption, "Search Radius:", "mm              ",
                                        5.0f * mesh->GetAverageEdgeLength(), CQNLToolboxCommand::KeepOldDataDefault());
}

// Curve points get the line of sight towards the viewer of the command's view as normals.
void LookFromTheView(CQNLClipMesh& clip, CQNLView* view)
{
    if (!view)
        return;
    float dir[3];
    view->m_OpenGLFunc.GetViewDirection(dir);
    for (float& c : dir)
        c = -c;
    clip.SetTowardsViewer(dir);
}

} // namespace

void CQNLClipMesh::ClipMeshCommand(CObjTriMesh* mesh, const std::vector<CQNLObject*>& curves)
{
    if (!m_pDoc || !mesh)
        return;
    CSingleParamInputDlg dlg;
    if (!AskSearchRadius(dlg, "Clip Mesh With Curve", mesh))
        return;
    LookFromTheView(*this, m_pView);
    CQNLToolboxCommand command(*m_pDoc, "Clip Mesh With Curve", "Clipping...");
    // The parts take the mesh's display mode before the mesh may leave the document.
    bool clipped = false;
    for (size_t i = 0; i < curves.size(); ++i) {
        auto* inner = new CObjTriMesh;
        auto* outer = new CObjTriMesh;
        CObjPtCloud projected;
        if (SplitMeshWithCurveObject(mesh, curves[i], dlg.m_fValue, inner, outer, &projected) != 0) {
            delete inner;
            CQNLToolboxCommand::Fail(outer, "Clipping failed!");
            continue;
        }
        const int palette = 2 * static_cast<int>(i);
        command.AddResult(mesh, inner, 1, "In", true);
        inner->SetColor(65280);
        inner->SetColorIndex(palette);
        command.AddResult(mesh, outer, 1, "Out", true);
        outer->SetColor(255);
        outer->SetColorIndex(palette + 1);
        clipped = true;
    }
    if (clipped && !dlg.m_nKeepOldData)
        command.MoveToUndo(mesh);
}

void CQNLClipMesh::ProjectCurveCommand(const std::vector<CQNLObject*>& curves, CObjTriMesh* mesh)
{
    if (!m_pDoc || !mesh)
        return;
    CSingleParamInputDlg dlg;
    if (!AskSearchRadius(dlg, "Project Curve Onto Mesh", mesh))
        return;
    LookFromTheView(*this, m_pView);
    CQNLToolboxCommand command(*m_pDoc, "Project Curve Onto Mesh", "Projecting...");
    // Open curves stay open: only a split moves their ends onto the mesh border.
    m_bClosed = true;
    for (CQNLObject* curve : curves) {
        auto* polyline = new CObjPtCloud;
        if (ProjectCurveObject(curve, mesh, dlg.m_fValue, polyline) != 0) {
            CQNLToolboxCommand::Fail(polyline, "Projection failed!");
            continue;
        }
        command.AddResult(curve, polyline, dlg.m_nKeepOldData, "Projected", false);
        polyline->SetDisplayMode(CQNLObject::kPolyline);
        polyline->m_DisplayFlags &= static_cast<unsigned char>(~CObjPtCloud::kFlagPointNumbers);
        polyline->m_DisplayFlags |= CObjPtCloud::kFlag3D;
    }
}

static void RegisterClipMeshCommandRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    // Clip Mesh: the mesh first, then the clipping curves (several).
    rows.Register(33205, QnlStagedRow({{"Select Curve", {CQNLObject::kPtCloud}, 0, EQnlStageExclusion::kNone}},
                                      QnlRowCall("CQNLClipMesh::ClipMeshCommand", {kFirstOf1, kStage2},
                                                 &CQNLClipMesh::ClipMeshCommand)));
    // Project Curve: the curves first, then the one target mesh, chosen among all meshes.
    rows.Register(33206, QnlOfferedOn({CQNLObject::kPtCloud},
                                      QnlStagedRow({{"Select Mesh", {CQNLObject::kTriMesh}, 1, EQnlStageExclusion::kNone}},
                                                   QnlRowCall("CQNLClipMesh::ProjectCurveCommand", {kStage1, kFirstOf2},
                                                              &CQNLClipMesh::ProjectCurveCommand))));
}

static const CQNLCommandSource kClipMeshCommandRows(RegisterClipMeshCommandRows);
