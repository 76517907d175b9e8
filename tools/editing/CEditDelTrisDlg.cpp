/*
 * Gathers triangle indices by picking and, on OK, replaces the mesh by a changed copy. The index
 * set m_Chosen feeds both the overlay and the two modes. Picking, drawing and OK each take the
 * mesh from the front of m_Objects and do nothing to it if the list is empty or holds another
 * type.
 */
#include "tools/editing/CEditDelTrisDlg.h"

#include <utility>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "tools/editing/EditToolDrawing.h"

namespace {

const float* PointOf(const CObjTriMesh& mesh, int vertex)
{
    return &mesh.m_Points[static_cast<size_t>(vertex)].x;
}

} // namespace

CEditDelTrisDlg::CEditDelTrisDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = 1;
}

bool CEditDelTrisDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(129), 1);
    return true;
}

void CEditDelTrisDlg::OnPick(CQNLObject* object, int, int code, float*, unsigned)
{
    auto* mesh = m_Objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(m_Objects.front());
    // The set keeps one entry per triangle, so a second pick neither deselects it nor makes the
    // invert mode swap it twice.
    if (mesh && object == mesh && code >= 0 && code < mesh->GetNumTriangles())
        m_Chosen.insert(code);
}

void CEditDelTrisDlg::DrawOverlay()
{
    auto* mesh = m_Objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(m_Objects.front());
    if (!mesh)
        return;
    for (int t : m_Chosen) {
        const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
        QnlDrawMarkedTriangle(PointOf(*mesh, tri.v[0]), PointOf(*mesh, tri.v[1]), PointOf(*mesh, tri.v[2]));
    }
}

void CEditDelTrisDlg::OnOK()
{
    auto* source = m_Objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(m_Objects.front());
    if (source && !m_Chosen.empty() && m_pDoc) {
        auto* result = new CObjTriMesh;
        if (m_nMode == 1) {
            m_pDoc->m_Undo.Begin("Delete Triangles");
            // CopyUnmarkedTo leaves out the marked triangles, so old flags are zeroed before the
            // chosen ones get -1.
            for (CQNLMeshTri& t : source->m_Triangles)
                t.flag = 0;
            for (int t : m_Chosen)
                source->m_Triangles[static_cast<size_t>(t)].flag = -1;
            source->CopyUnmarkedTo(result);
            // The marks are temporary and must not stay on the source, which the new mesh
            // replaces.
            for (CQNLMeshTri& t : source->m_Triangles)
                t.flag = 0;
            result->CalcBoundingBox();
        } else {
            *result = *source;
            m_pDoc->m_Undo.Begin("Invert Triangles");
            for (int t : m_Chosen) {
                CQNLMeshTri& tri = result->m_Triangles[static_cast<size_t>(t)];
                // Swapping two corners reverses the winding: (4, 7, 9) becomes (7, 4, 9).
                std::swap(tri.v[0], tri.v[1]);
            }
            // Edges and normals depend on the corner order, so they are computed after the last
            // swap.
            result->BuildEdges();
            result->CalcNormals();
            result->CalcBoundingBox();
        }
        m_pDoc->AddObject(source, result, 0);
        result->SetGroupName(m_nMode == 1 ? "Trimmed" : "Inverted");
        result->SetDisplayMode(source->GetDisplayMode());
        m_pDoc->UpdateAllViews(1);
    }
    CInteractionDlg::OnOK();
}
