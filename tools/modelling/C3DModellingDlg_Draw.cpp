// The 3-D modelling tool's drawing: the working mesh in its own colour, the patch in weight
// colours (area mode) or moved (modelling mode) with the range of the picked point.
#include <GL/gl.h>

#include <algorithm>

#include "objects/CObjTriMesh.h"
#include "tools/editing/EditToolDrawing.h"
#include "tools/modelling/C3DModellingDlg.h"

namespace {

void Corner(const CQNLPt& p, const float* rgba)
{
    glColor4fv(rgba);
    glVertex3f(p.x, p.y, p.z);
}

} // namespace

void C3DModellingDlg::DrawOverlay()
{
    CObjTriMesh* mesh = m_Engine.m_pWorkingMesh;
    if (!mesh)
        return;
    float colour[4];
    m_Engine.GetObjectColour(colour);
    if (m_nState == kNoPatch) {
        glEnable(GL_COLOR_MATERIAL);
        glColor4fv(colour);
        mesh->Draw(1, 0);
        glDisable(GL_COLOR_MATERIAL);
    } else if (m_nState == kArea) {
        DrawArea();
    } else if (m_nState == kModelling || m_nState == kMovePending) {
        DrawPreview();
    }
}

void C3DModellingDlg::DrawArea()
{
    CObjTriMesh* mesh = m_Engine.m_pWorkingMesh;
    float colour[4], weight[4];
    m_Engine.GetObjectColour(colour);
    glEnable(GL_COLOR_MATERIAL);
    glBegin(GL_TRIANGLES);
    for (const CQNLMeshTri& t : mesh->m_Triangles) {
        glNormal3f(t.nx, t.ny, t.nz);
        for (int v : t.v) {
            const CQNLPt& p = mesh->m_Points[v];
            if (t.flag == 1 || p.state == 1) {
                Corner(p, colour);
            } else {
                m_Engine.GetWeightColour(v, m_fRadius, m_nTransition, weight);
                Corner(p, weight);
            }
        }
    }
    glEnd();
    glDisable(GL_COLOR_MATERIAL);
    DrawMarker();
}

void C3DModellingDlg::DrawMarker()
{
    const float a = std::clamp(m_fAmount, std::min(m_fLower, m_fUpper), std::max(m_fLower, m_fUpper));
    const float marker[3] = {m_Centre[0] + a * m_Direction[0], m_Centre[1] + a * m_Direction[1],
                             m_Centre[2] + a * m_Direction[2]};
    QnlDrawToolPoint(marker, 5);
}

void C3DModellingDlg::DrawPreview()
{
    CObjTriMesh* mesh = m_Engine.m_pWorkingMesh;
    float colour[4], weight[4];
    m_Engine.GetObjectColour(colour);
    glEnable(GL_COLOR_MATERIAL);
    glBegin(GL_TRIANGLES);
    for (const CQNLMeshTri& t : mesh->m_Triangles) {
        if (t.flag != 1)
            continue;
        glNormal3f(t.nx, t.ny, t.nz);
        for (int v : t.v)
            Corner(mesh->m_Points[v], colour);
    }
    for (const CQNLMeshTri* t : m_Engine.m_VisitedTriangles) {
        const CQNLPt* corners[3];
        for (int k = 0; k < 3; ++k) {
            const CQNLPt& p = mesh->m_Points[t->v[k]];
            corners[k] = p.state == 0 ? &m_Engine.m_DisplacedPoints[t->v[k]] : &p;
        }
        const float p0[3] = {corners[0]->x, corners[0]->y, corners[0]->z};
        const float p1[3] = {corners[1]->x, corners[1]->y, corners[1]->z};
        const float p2[3] = {corners[2]->x, corners[2]->y, corners[2]->z};
        float n[3] = {0, 0, 0};
        mesh->CalcNormal(p0, p1, p2, n);
        glNormal3fv(n);
        for (int k = 0; k < 3; ++k) {
            if (mesh->m_Points[t->v[k]].state == 0) {
                m_Engine.GetWeightColour(t->v[k], m_fRadius, m_nTransition, weight);
                Corner(*corners[k], weight);
            } else {
                Corner(*corners[k], colour);
            }
        }
    }
    glEnd();
    glDisable(GL_COLOR_MATERIAL);

    const float M = m_fMaxMaterial;
    auto along = [this](float s, float* out) {
        for (int i = 0; i < 3; ++i)
            out[i] = m_Centre[i] + s * m_Direction[i];
    };
    float a[3], b[3];
    glBegin(GL_LINES);
    glColor3f(0.4f, 0.4f, 0.4f);
    along(-M, a);
    along(M, b);
    glVertex3fv(a);
    glVertex3fv(b);
    glColor3f(0.0f, 1.0f, 1.0f);
    along(m_fLower, a);
    along(m_fUpper, b);
    glVertex3fv(a);
    glVertex3fv(b);
    glEnd();
    DrawMarker();
}
