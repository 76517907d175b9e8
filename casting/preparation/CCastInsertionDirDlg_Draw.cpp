// Drawing of the insertion-direction tool: the working copy coloured by undercut depth (green
// through yellow to red up to 1 mm), the hover label and the help lines.

#include <GL/gl.h>

#include "app/program/CQNLApp.h"
#include "app/view/CQNLView.h"
#include "casting/preparation/CCastInsertionDirDlg.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriMesh_Colours.h"

namespace {

// Colour of a vertex of state s > 0 (depth in micrometres).
void DepthColour(int s, float* rgb)
{
    // The state is the depth times 1000, so a state of 250 gives v = 0.25 and the colour (0.5, 1,
    // 0), and 750 gives v = 0.75 and (1, 0.5, 0). Both ramps reach yellow at 0.5, so the colour
    // doesn't jump there.
    const float v = static_cast<float>(s) / 1000.0f;
    if (v <= 0.5f) {
        rgb[0] = 2.0f * v, rgb[1] = 1.0f, rgb[2] = 0.0f;
    } else if (v <= 1.0f) {
        rgb[0] = 1.0f, rgb[1] = 1.0f - 2.0f * (v - 0.5f), rgb[2] = 0.0f;
    } else {
        rgb[0] = 1.0f, rgb[1] = 0.0f, rgb[2] = 0.0f;
    }
}

} // namespace

void CCastInsertionDirDlg::DrawOverlay()
{
    if (!m_bActive)
        return;
    // Saves the depth state alone, including whether the depth test was on. The pop doesn't cover
    // lighting and colour material, so DrawDepthColouredModel has to switch those off itself.
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    DrawDepthColouredModel();
    glPopAttrib();
    if (!m_HoverText.empty() && m_pDrawingView && m_pDrawingView == m_pHoverView)
        m_pDrawingView->DrawLabelAt(m_HoverPoint, m_HoverText);
    if (m_pDrawingView == m_pView && m_bHelpShown)
        DrawHelpText();
}

void CCastInsertionDirDlg::DrawDepthColouredModel()
{
    if (!m_pWorkingCopy)
        return;
    // With colour material on, each glColor3fv below sets the diffuse material; lighting would
    // otherwise ignore the vertex colours.
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    const bool ownColours = CTriMeshColours::OwnColoursAsBase(m_pWorkingCopy->m_bVertexColors != 0,
                                                              m_pApp && m_pApp->m_bIgnoreColors,
                                                              m_pWorkingCopy->m_DisplayFlags,
                                                              m_pApp && m_pApp->m_bIgnoreUndercut);
    const int c = m_nCopyColour;
    // The object colour keeps red in its lowest byte, so 255 is pure red, whereas a vertex colour
    // keeps red in bits 16 to 23. The two unpackings must not be swapped.
    const float objectColour[3] = {(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f};
    glBegin(GL_TRIANGLES);
    for (const CQNLMeshTri& t : m_pWorkingCopy->m_Triangles)
        for (int v : t.v) {
            const CQNLPt& p = m_pWorkingCopy->m_Points[static_cast<size_t>(v)];
            float rgb[3];
            // A positive state wins over both base colours; zero and negative states fall through
            // to them.
            if (p.state > 0) {
                DepthColour(p.state, rgb);
            } else if (ownColours) {
                rgb[0] = ((p.colour >> 16) & 0xFF) / 255.0f;
                rgb[1] = ((p.colour >> 8) & 0xFF) / 255.0f;
                rgb[2] = (p.colour & 0xFF) / 255.0f;
            } else {
                rgb[0] = objectColour[0], rgb[1] = objectColour[1], rgb[2] = objectColour[2];
            }
            glColor3fv(rgb);
            glNormal3f(p.nx, p.ny, p.nz);
            glVertex3f(p.x, p.y, p.z);
        }
    glEnd();
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    // Colour material leaves the last vertex's colour in the back diffuse material, so it is set
    // to grey again for whatever is drawn next.
    const float back[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    glMaterialfv(GL_BACK, GL_DIFFUSE, back);
}
