// The framework commands "Refine Mesh" (33586 by a length, 33248 by a factor of the average
// edge length) and "Relax Edges" (33343), and their dispatcher rows.

#include <functional>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "tools/parameters/CSingleParamInputDlg.h"

namespace {

// For the mesh with index i a new mesh and work(mesh, result); 0 adds the result with the
// group, anything else shows the error text with i and drops the result.
void RunOnMeshes(CQNLDoc& doc, const std::vector<CObjTriMesh*>& meshes, const char* step, const char* status,
                 int keepSource, const char* group, const char* error,
                 const std::function<int(CObjTriMesh*, CObjTriMesh*)>& work)
{
    // One command object spans the whole loop, so the results of all meshes belong to the same
    // step.
    CQNLToolboxCommand command(doc, step, status);
    for (size_t i = 0; i < meshes.size(); ++i) {
        auto* result = new CObjTriMesh;
        // The code is only compared with 0, so any failure costs this mesh alone and the loop goes
        // on.
        if (work(meshes[i], result) != 0) {
            // The error text serves as the format and must hold one %d. The index counts from 0: a
            // failure of the first mesh reads "mesh 0".
            CQNLToolboxCommand::Fail(result, StrFormat(error, static_cast<int>(i)));
            continue;
        }
        command.AddResult(meshes[i], result, keepSource, group, true);
    }
}

// The one-value dialog 221 of both refinements; false after Cancel.
bool AskRefineValue(CSingleParamInputDlg& dlg, const char* unit, float value)
{
    return CQNLToolboxCommand::AskValue(dlg, "Refine Mesh", "Max Edge Length:", unit, value,
                                        CQNLToolboxCommand::KeepOldDataDefault());
}

}  // namespace

// Refines to an absolute edge length, the same for all meshes whatever their own edge lengths are.
void CQNLRefineMesh::RefineCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    CSingleParamInputDlg dlg;
    if (!AskRefineValue(dlg, "mm                 ", 0.5f))
        return;
    const float length = dlg.m_fValue;
    RunOnMeshes(*m_pDoc, meshes, "Refine Mesh", "Refine...", dlg.m_nKeepOldData, "Refined",
                "Error in refining mesh %d", [&](CObjTriMesh* mesh, CObjTriMesh* result) {
                    // A length of 0 or less gives no target to refine to, so the edges are relaxed
                    // instead, with 0 as the last argument where "Relax Edges" passes 1. With the
                    // default 0.5 RefineParallel runs. Either way the return code goes to
                    // RunOnMeshes.
                    return length > 0.0f ? RefineParallel(mesh, result, length, 1) : RelaxEdges(mesh, result, 0);
                });
}

// Same dialog and loop as RefineCommand, but the typed value is relative and the work is done by
// Subdivide.
void CQNLRefineMesh::RefineByFactorCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    // One length for all meshes: the factor times the first mesh's average edge length.
    const float average = meshes.front()->GetAverageEdgeLength();
    CSingleParamInputDlg dlg;
    if (!AskRefineValue(dlg, "* average edge length", 1.5f))
        return;
    const float factor = dlg.m_fValue;
    RunOnMeshes(*m_pDoc, meshes, "Refine Mesh", "Refine...", dlg.m_nKeepOldData, "Refined",
                "Error in refining mesh %d", [&](CObjTriMesh* mesh, CObjTriMesh* result) {
                    // With a first mesh averaging 0.4 and the default factor 1.5, every mesh is
                    // subdivided to 0.6, even one whose own average is 2. A factor of 0 or less
                    // relaxes the edges, as in RefineCommand.
                    return factor > 0.0f ? Subdivide(mesh, result, factor * average, nullptr)
                                         : RelaxEdges(mesh, result, 0);
                });
}

// Needs no number from the user, so it asks just whether to keep the old data.
void CQNLRefineMesh::RelaxEdgesCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    // The answer carries two things: a negative value means cancelled, and anything else is the
    // keep choice passed on to AddResult.
    const int keep = CQNLToolboxCommand::AskKeepOldData("Relax Edges");
    if (keep < 0)
        return;
    // The lambda may capture by reference because RunOnMeshes calls it before returning and does
    // not store it.
    RunOnMeshes(*m_pDoc, meshes, "Relax Edges", "Relax edges...", keep, "Relaxed",
                "Error in mesh relaxation of mesh %d",
                [&](CObjTriMesh* mesh, CObjTriMesh* result) { return RelaxEdges(mesh, result, 1); });
}

static void RegisterRefineMeshCommandRows(CQNLCommandRows& rows)
{
    // Both refinements share the dialog title and the undo name "Refine Mesh"; the command number
    // decides whether the value is a length or a factor.
    rows.Register(33586, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLRefineMesh::RefineCommand",
                                         &CQNLRefineMesh::RefineCommand));
    rows.Register(33248, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLRefineMesh::RefineByFactorCommand",
                                         &CQNLRefineMesh::RefineByFactorCommand));
    rows.Register(33343, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLRefineMesh::RelaxEdgesCommand",
                                         &CQNLRefineMesh::RelaxEdgesCommand));
}

// RegisterRefineMeshCommandRows is not called by name in this file; this static object hands it
// over during static initialization, so removing it would leave the three commands without their
// rows.
static const CQNLCommandSource kRefineMeshCommandRows(RegisterRefineMeshCommandRows);
