// The 2-D modelling tool's drawing: the plane being picked, the sections, the region in weight
// colours and the moved region with its drag line.
#include <GL/gl.h>

#include "app/program/CQNLApp.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "tools/editing/EditToolDrawing.h"
#include "tools/modelling/C2DModellingDlg.h"
#include "tools/modelling/FreeFormDrawing.h"

// Draws the tool's picture in the view according to m_nState, with DrawOverlay choosing the case.
// State 0 shows the mesh and the line being picked, 1 and 2 add the section curves, 3 shows the
// region in weight colours, and 4 and 5 show it moved, with the drag line from m_P1 to m_P2. The
// mesh and the displaced points come from m_Engine, so the picture follows the last call made to
// it. Nothing is drawn without a working mesh.
void C2DModellingDlg::DrawMeshInObjectColour()
{
    if (!m_pWorkingMesh)
        return;
    float colour[4];
    m_Engine.GetObjectColour(colour);
    // Makes the colour set by glColor4fv act as the material while lighting is on; it is switched
    // off again so later drawing keeps its own material.
    glEnable(GL_COLOR_MATERIAL);
    glColor4fv(colour);
    m_pWorkingMesh->Draw(1, 0);
    glDisable(GL_COLOR_MATERIAL);
}

void C2DModellingDlg::DrawSections(bool moved)
{
    for (CObjPtCloud* s : m_BoundarySections)
        s->Draw(1, 0);
    float colour[4];
    m_Engine.GetObjectColour(colour);
    // Counts region points across all polylines, in the order of the engine's list. If the states
    // are 1,0,0 and then 0,1, the three region points take entries 0, 1 and 2. Region points
    // beyond the end of the list are drawn where they were.
    size_t displaced = 0;
    for (CObjPtCloud* s : m_WorkingSections) {
        glLineWidth(s->GetPointSize());
        glBegin(GL_LINE_STRIP);
        for (const CQNLPt& p : s->m_Points) {
            const CQNLPt* at = &p;
            if (p.state == 1) {
                glColor4fv(colour);
            } else {
                glColor3f(0.2f, 1.0f, 0.2f);
                if (moved && displaced < m_Engine.m_DisplacedSectionPoints.size())
                    at = &m_Engine.m_DisplacedSectionPoints[displaced++];
            }
            glVertex3f(at->x, at->y, at->z);
        }
        glEnd();
        // Line width is global OpenGL state and cannot be changed between glBegin and glEnd, so it
        // is reset here.
        glLineWidth(1.0f);
    }
}

void C2DModellingDlg::DrawOverlay()
{
    if (!m_pWorkingMesh)
        return;
    // Reads m_nTransition at drawing time, so a new transition shows at the next redraw.
    const auto weight = [this](int point, float* rgba) { m_Engine.GetWeightColour(point, m_nTransition, rgba); };
    switch (m_nState) {
    case 0:
        DrawMeshInObjectColour();
        if (!m_PlanePoints.m_Points.empty()) {
            const CQNLPt& first = m_PlanePoints.m_Points.front();
            const float a[3] = {first.x, first.y, first.z};
            glColor3f(0.0f, 1.0f, 1.0f);
            glBegin(GL_LINES);
            glVertex3fv(a);
            glVertex3fv(m_RubberBand);
            glEnd();
            QnlDrawToolPoint(a, 3);
            QnlDrawToolPoint(m_RubberBand, 3);
        }
        break;
    case 1:
    case 2:
        DrawMeshInObjectColour();
        for (CObjPtCloud* s : m_BoundarySections)
            s->Draw(1, 0);
        glColor3f(0.2f, 1.0f, 0.2f);
        for (CObjPtCloud* s : m_WorkingSections)
            s->Draw(1, 0);
        break;
    case 3:
        QnlDrawModellingMesh(m_Engine, false, weight);
        DrawSections(false);
        QnlDrawToolPoint(m_P1, 5, 1.0f, 0.5f, 0.0f);
        break;
    case 4:
    case 5:
        QnlDrawModellingMesh(m_Engine, true, weight);
        DrawSections(true);
        glColor3f(0.0f, 1.0f, 1.0f);
        glBegin(GL_LINES);
        glVertex3fv(m_P1);
        glVertex3fv(m_P2);
        glEnd();
        QnlDrawToolPoint(m_P1, 5, 0.5f, 0.25f, 0.0f);
        QnlDrawToolPoint(m_P2, 5, 1.0f, 0.5f, 0.0f);
        if (m_pApp)
            m_pApp->SetStatusText(m_nState == 4 ? StrFormat("Moving %.5f / %.5f / %.5f", m_P2[0] - m_P1[0],
                                                            m_P2[1] - m_P1[1], m_P2[2] - m_P1[2])
                                                : std::string("2D Modelling, LMB to rotate, RMB to drag"),
                                  0);
        break;
    default:
        break;
    }
}
