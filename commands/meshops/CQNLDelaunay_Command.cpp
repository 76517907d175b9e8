// The framework command "Delaunay" (33557): edge flips on every selected mesh into a new mesh
// of group "Optimized".

#include <cstdio>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/decimation/CQNLDelaunay.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "tools/filters/CDelaunayDlg.h"

// Flips edges into a new mesh for each selected one, all by the criterion chosen in a single
// dialog. A mesh that fails is reported and skipped, and the rest still run.
void CQNLDelaunay::DelaunayCommand(const std::vector<CQNLObject*>& selection)
{
    const std::vector<CObjTriMesh*> meshes = CQNLToolboxCommand::SelectedMeshes(selection);
    if (!m_pDoc || meshes.empty())
        return;
    CDelaunayDlg dlg;
    dlg.m_nMethod = 0;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    const int criterion = dlg.m_nMethod;
    CQNLToolboxCommand command(*m_pDoc, "Delaunay");
    for (CObjTriMesh* mesh : meshes) {
        auto* result = new CObjTriMesh;
        // Zero and positive codes both count as success, so a mesh is still added when the call
        // returns 0.
        if (FlipEdges(mesh, criterion, result) < 0) {
            char text[512];
            // Very long names are cut to fit the buffer, at 511 characters in all.
            std::snprintf(text, sizeof text, "Optimizing mesh %s(%s) failed!", mesh->GetName().c_str(),
                          mesh->GetGroupName().c_str());
            CQNLToolboxCommand::Fail(result, text);
            continue;
        }
        // Flips change which points share an edge and a triangle, so edges and normals are renewed
        // before the document gets the mesh.
        result->UpdateEdges();
        result->CalcNormals();
        command.AddResult(mesh, result, dlg.m_nKeepOldData, "Optimized", true);
    }
}

static void RegisterDelaunayCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33557, QnlSelectionRow({CQNLObject::kTriMesh}, "CQNLDelaunay::DelaunayCommand",
                                         &CQNLDelaunay::DelaunayCommand));
}

static const CQNLCommandSource kDelaunayCommandRows(RegisterDelaunayCommandRows);
