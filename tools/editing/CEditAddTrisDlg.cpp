/*
 * Builds new triangles from picks in a temporary cloud of border vertices. OnInitDialog puts that
 * cloud into m_Objects in place of the mesh, and each of its points carries its mesh vertex index
 * in state. OnPick reads the index back into m_Picked, which DrawOverlay and OnOK treat as
 * consecutive triples of indices into the source mesh.
 */
#include "tools/editing/CEditAddTrisDlg.h"

#include <GL/gl.h>

#include <algorithm>

#include "app/document/CQNLDoc.h"
#include "app/program/CQNLApp.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLStringTable.h"
#include "tools/editing/EditToolDrawing.h"

namespace {

void ClearStates(CObjTriMesh* mesh)
{
    for (CQNLPt& p : mesh->m_Points)
        p.state = 0;
}

} // namespace

CEditAddTrisDlg::CEditAddTrisDlg() : CInteractionDlg(IDD)
{
    m_nInteractionKind = 1;
}

bool CEditAddTrisDlg::OnInitDialog()
{
    CInteractionDlg::OnInitDialog();
    m_pSource = m_Objects.empty() ? nullptr : dynamic_cast<CObjTriMesh*>(m_Objects.front());
    m_pBorder = std::make_unique<CObjPtCloud>();
    if (m_pSource)
        CollectBorderVertices(m_pSource, m_pBorder.get());
    m_Objects = {m_pBorder.get()};
    if (m_pApp)
        m_pApp->SetStatusText(QnlLoadString(129), 1);
    return true;
}

void CEditAddTrisDlg::CollectBorderVertices(CObjTriMesh* mesh, CObjPtCloud* border)
{
    mesh->UpdateEdges();
    ClearStates(mesh);
    const CQNLMeshEdges* edges = mesh->GetEdges();
    for (int t = 0; t < mesh->GetNumTriangles(); ++t) {
        const CQNLMeshTri& tri = mesh->m_Triangles[static_cast<size_t>(t)];
        // Edge k joins corners k and (k + 1) % 3, so k = 2 leads from corner 2 back to corner 0. A
        // negative neighbour index means that no triangle lies across the edge. Without edge data
        // each vertex used by a triangle counts as border.
        for (int k = 0; k < 3; ++k)
            if (!edges || edges->GetNeighbourIndex(t, k) < 0) {
                mesh->m_Points[static_cast<size_t>(tri.v[k])].state = -1;
                mesh->m_Points[static_cast<size_t>(tri.v[(k + 1) % 3])].state = -1;
            }
    }
    for (size_t v = 0; v < mesh->m_Points.size(); ++v)
        if (mesh->m_Points[v].state == -1) {
            CQNLPt copy = mesh->m_Points[v];
            copy.state = static_cast<int>(v);
            border->AddPoint(copy);
        }
    border->CalcBoundingBox();
}

void CEditAddTrisDlg::OnPick(CQNLObject* object, int index, int, float*, unsigned)
{
    if (object != m_pBorder.get() || index < 0 || index >= m_pBorder->GetNumPoints())
        return;
    const int v = m_pBorder->m_Points[static_cast<size_t>(index)].state;
    // Only the unfinished triple is searched: with 4 picks, open is 1 and just the last pick is
    // compared, so a vertex may be used again in another triple.
    const size_t open = m_Picked.size() % 3;
    if (open != 0 && std::find(m_Picked.end() - static_cast<long>(open), m_Picked.end(), v) != m_Picked.end())
        return;
    m_Picked.push_back(v);
}

void CEditAddTrisDlg::DrawOverlay()
{
    if (!m_pSource)
        return;
    auto at = [this](int v) { return &m_pSource->m_Points[static_cast<size_t>(v)].x; };
    // With 5 picks whole is 3: one marked triangle, then a line between the last two picks and a
    // point on each.
    const size_t whole = m_Picked.size() - m_Picked.size() % 3;
    for (size_t i = 0; i < whole; i += 3)
        QnlDrawMarkedTriangle(at(m_Picked[i]), at(m_Picked[i + 1]), at(m_Picked[i + 2]));
    if (m_Picked.size() - whole == 2) {
        glColor3f(1.0f, 1.0f, 1.0f);
        glBegin(GL_LINES);
        glVertex3fv(at(m_Picked[whole])), glVertex3fv(at(m_Picked[whole + 1]));
        glEnd();
    }
    for (size_t i = whole; i < m_Picked.size(); ++i)
        QnlDrawToolPoint(at(m_Picked[i]));
}

void CEditAddTrisDlg::OnOK()
{
    // The division drops an unfinished triple, so 7 picks add two triangles.
    const size_t triples = m_Picked.size() / 3;
    if (triples > 0 && m_pSource && m_pDoc) {
        // Must come before the copy, or the result would inherit the -1 border marks.
        ClearStates(m_pSource);
        auto* result = new CObjTriMesh;
        *result = *m_pSource;
        m_pDoc->m_Undo.Begin("Add Triangles");
        for (size_t i = 0; i < triples; ++i) {
            CQNLMeshTri t;
            for (int k = 0; k < 3; ++k)
                t.v[k] = m_Picked[3 * i + static_cast<size_t>(k)];
            result->m_Triangles.push_back(t);
        }
        // The new triangles keep the order of the picks, which may run against their neighbours.
        CQNLMeshFunc().AlignNormals(result, result);
        m_pDoc->AddObject(m_pSource, result, 0);
        result->SetGroupName("Enlarged");
        result->SetDisplayMode(m_pSource->GetDisplayMode());
        m_pDoc->UpdateAllViews(1);
    }
    CInteractionDlg::OnOK();
}

void CEditAddTrisDlg::PostNcDestroy()
{
    if (m_pSource)
        ClearStates(m_pSource);
    // The list holds a raw pointer to the cloud that m_pBorder owns, so it is emptied before the
    // cloud is freed.
    m_Objects.clear();
    m_pBorder.reset();
    CInteractionDlg::PostNcDestroy();
}
