// The 3-D modelling tool's drawing: the working mesh in its own colour, the patch in weight
// colours (area mode) or moved (modelling mode) with the range of the picked point.
#include <GL/gl.h>

#include <algorithm>

#include "objects/CObjTriMesh.h"
#include "tools/editing/EditToolDrawing.h"
#include "tools/modelling/C3DModellingDlg.h"
#include "tools/modelling/FreeFormDrawing.h"

// Draws the tool's view of the working mesh according to the state that picks and buttons have
// set. Without a patch it is the plain mesh, in area mode the weight colours, and in modelling
// mode the moved patch with its range. The marker and the range both lie on the line through the
// picked centre along the modelling direction. While closing, nothing is drawn.
void C3DModellingDlg::DrawOverlay()
{
    CObjTriMesh* mesh = m_Engine.m_pWorkingMesh;
    if (!mesh)
        return;
    const auto weight = [this](int point, float* rgba) {
        m_Engine.GetWeightColour(point, m_fRadius, m_nTransition, rgba);
    };
    if (m_nState == kNoPatch) {
        float colour[4];
        m_Engine.GetObjectColour(colour);
        glEnable(GL_COLOR_MATERIAL);
        glColor4fv(colour);
        mesh->Draw(1, 0);
        glDisable(GL_COLOR_MATERIAL);
    } else if (m_nState == kArea) {
        QnlDrawModellingMesh(m_Engine, false, weight);
        DrawMarker();
    } else if (m_nState == kModelling || m_nState == kMovePending) {
        QnlDrawModellingMesh(m_Engine, true, weight);
        DrawRange();
        DrawMarker();
    }
}

void C3DModellingDlg::DrawRange()
{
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
}

void C3DModellingDlg::DrawMarker()
{
    // The limits are sorted first because std::clamp needs ordered bounds. With limits -2 and 3,
    // an amount of 5 puts the marker at 3; m_fAmount itself stays 5.
    const float a = std::clamp(m_fAmount, std::min(m_fLower, m_fUpper), std::max(m_fLower, m_fUpper));
    const float marker[3] = {m_Centre[0] + a * m_Direction[0], m_Centre[1] + a * m_Direction[1],
                             m_Centre[2] + a * m_Direction[2]};
    QnlDrawToolPoint(marker, 5);
}
