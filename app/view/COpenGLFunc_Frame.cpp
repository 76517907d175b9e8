// The view's context set-up and the frame drawing: clear and background, axis tripod, overlay
// picture.
#include "app/view/COpenGLFunc.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/services/CQNLDisplaySwitches.h"
#include "resources/QnlBitmaps.h"

namespace {

// Affects front faces only. DrawAxes uses it to switch highlights off and to put the configured
// reflection back.
void SetSpecular(float value)
{
    const float specular[4] = {value, value, value, value};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
}

// Pushes both matrices and loads an orthographic box with an identity model-view; the
// destructor pops them again.
class OrthoScope {
public:
    // Leaves the model-view matrix selected, so code inside the scope can draw directly in box
    // coordinates.
    OrthoScope(double left, double right, double bottom, double top)
    {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(left, right, bottom, top, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
    }
    // Each stack is popped under its own matrix mode, and the model-view is selected again at the
    // end. The object must be destroyed in the context in which it was created.
    ~OrthoScope()
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
};

// Gradient colours of the background.
const float kPink[3] = {1.0f, 0.474f, 0.541f};
const float kYellow[3] = {1.0f, 0.984f, 0.757f};
const float kGrey[3] = {0.843f, 0.847f, 0.85f};

// A quad across the full width from colour a at height ya to colour b at height yb.
void Band(const float* a, float ya, const float* b, float yb)
{
    // The colour changes only between the two horizontal edges; smooth shading blends it across
    // the height.
    glBegin(GL_QUADS);
    glColor3fv(a);
    glVertex2f(-1, ya);
    glVertex2f(1, ya);
    glColor3fv(b);
    glVertex2f(1, yb);
    glVertex2f(-1, yb);
    glEnd();
}

} // namespace

void COpenGLFunc::AttachContext()
{
    // Set first, because the ApplyProjection at the end loads the matrices only when this flag is
    // true.
    m_bContext = true;
    const CQNLDisplaySwitches s = QnlDisplaySwitches();
    const float frontDiffuse[4] = {0.1f, 0.1f, 0.1f, 1}, frontAmbient[4] = {0.1f, 0.1f, 0.1f, 1};
    const float backDiffuse[4] = {0.3f, 0.3f, 0.3f, 1}, backAmbient[4] = {0.1f, 0.2f, 0.1f, 1};
    const float modelAmbient[4] = {0.3f, 0.3f, 0.3f, 1};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, frontDiffuse);
    glMaterialfv(GL_FRONT, GL_AMBIENT, frontAmbient);
    SetSpecular(s.reflection);
    glMaterialf(GL_FRONT, GL_SHININESS, 64);
    glMaterialfv(GL_BACK, GL_DIFFUSE, backDiffuse);
    glMaterialfv(GL_BACK, GL_AMBIENT, backAmbient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    // Two-sided lighting is what brings the separate back material into effect.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    // Fragments of equal depth pass, so something drawn later on the same surface still shows.
    glDepthFunc(GL_LEQUAL);
    glClearDepth(1.0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    CQNLBitmap overlay;
    // A picture that fails to load or has another pixel depth is ignored; without pixels
    // DrawOverlayImage draws nothing.
    if (QnlLoadBitmap(491, overlay) && overlay.bitsPerPixel == 32) {
        m_nOverlayWidth = overlay.width;
        m_nOverlayHeight = overlay.height;
        m_OverlayPixels = std::move(overlay.pixels);
    }
    // A size set before the context existed was stored without a glViewport call, so it is applied
    // here.
    if (m_nViewportHeight > 0)
        glViewport(0, 0, m_nViewportWidth, m_nViewportHeight);
    ApplyProjection();
}

void COpenGLFunc::BeginFrame(bool clearDepth)
{
    const CQNLDisplaySwitches s = QnlDisplaySwitches();
    if (s.inverse == 1)
        glClearColor(1, 1, 1, 1);
    else
        glClearColor(0.1f, 0.1f, 0.2f, 1);
    glClear(clearDepth ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
    // The gradient clears the depth buffer itself, so in this mode depth is lost even when
    // clearDepth is false.
    if (s.modern == 1 && s.inverse == 0)
        DrawBackground();
}

void COpenGLFunc::DrawBackground()
{
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    // With the depth test off the bands are not depth-tested and write no depth.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    {
        OrthoScope ortho(-1, 1, -1, 1);
        switch (m_nBackgroundMode) {
        case 0:
            // Both bands meet in yellow at mid-height. Modes 1 and 2 stretch one of them over the
            // full height, so a mode 1 view directly above a mode 2 view shows one continuous
            // gradient.
            Band(kPink, 1, kYellow, 0);
            Band(kYellow, 0, kGrey, -1);
            break;
        case 1:
            Band(kPink, 1, kYellow, -1);
            break;
        case 2:
            Band(kYellow, 1, kGrey, -1);
            break;
        default:
            break;
        }
    }
    glPopAttrib();
    glClear(GL_DEPTH_BUFFER_BIT);
}

void COpenGLFunc::DrawAxes()
{
    const CQNLDisplaySwitches s = QnlDisplaySwitches();
    // Zoom x scene size is the world length across the shorter viewport side, so the parts below
    // are fixed fractions of it. With a shorter side of 800 pixels the arrowhead starts at 40 (u)
    // and is 16 long (h), the letter gap is 4 (m) and the arrowhead's half-width about 5 (E).
    const float size = m_fSceneSize * m_fZoom;
    const float u = size / 20, h = size / 50, m = size / 200, B = size / 60, E = h / 3;
    SetSpecular(0);

    // The tripod's origin: as far right of and below the top-left corner as the X axis with
    // its arrow and letter is long on the screen in the top view, plus 15 pixels.
    const float saved[9] = {m_Right[0], m_Right[1], m_Right[2], m_Up[0], m_Up[1], m_Up[2],
                            m_View[0], m_View[1], m_View[2]};
    const float top[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // SetAxes also recomputes the matrices, so the two conversions below measure in the top view,
    // where the X axis runs to the right at full length.
    SetAxes(top, top + 3, top + 6);
    float P[3];
    UnProject(0, 0, 0.1, P[0], P[1], P[2]);
    int px = 0, py = 0;
    Project(P[0] + u + h + m, P[1], P[2], px, py);
    // Project counts y from the top; the distance is measured from the top edge.
    const int dy = py, dx = px + 15;
    // With the 800-pixel example px is about 60 and dx about 75, while py stays near 0, so t is
    // about 75 and the origin lands near pixel (75, 75).
    const int t = static_cast<int>(std::sqrt(static_cast<double>(dy) * dy + static_cast<double>(dx) * dx));
    // The real orientation has to be back before the next UnProject, so that O lies under pixel
    // (t, t) in the view actually drawn.
    SetAxes(saved, saved + 3, saved + 6);
    float O[3];
    UnProject(t, t, 0.1, O[0], O[1], O[2]);

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    static const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0.25f, 0.25f, 1}};
    static const char* const letters[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k) {
        // The other two axes in cyclic order: for Y (k = 1) they are Z (a = 2) and X (b = 0).
        const int a = (k + 1) % 3, b = (k + 2) % 3;
        auto at = [&](float along, float da, float db) {
            float p[3] = {O[0], O[1], O[2]};
            p[k] += along;
            p[a] += da;
            p[b] += db;
            glVertex3fv(p);
        };
        glColor3fv(colours[k]);
        glBegin(GL_LINES);
        at(0, 0, 0);
        // The shaft ends inside the arrowhead: B = size / 60 is a little shorter than h = size /
        // 50.
        at(u + B, 0, 0);
        glEnd();
        glBegin(GL_TRIANGLES);
        // Two flat triangles crossed at right angles, so the arrowhead stays visible when one of
        // them is seen edge-on.
        at(u, -E, 0);
        at(u, E, 0);
        at(u + h, 0, 0);
        at(u, 0, -E);
        at(u, 0, E);
        at(u + h, 0, 0);
        glEnd();
        float p[3] = {O[0], O[1], O[2]};
        p[k] += u + B + m;
        // The raster position takes over the colour current at this call, so the letter gets its
        // axis colour from the glColor3fv above.
        glRasterPos3fv(p);
        m_TextDraw.DrawString(letters[k], 0);
    }
    glPopAttrib();
    SetSpecular(s.reflection);
}

void COpenGLFunc::DrawOverlayImage()
{
    if (m_OverlayPixels.empty() || m_nViewportHeight <= 0)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    {
        // One unit is one pixel here, counted from the bottom-left corner.
        OrthoScope ortho(0, m_nViewportWidth, 0, m_nViewportHeight);
        // A raster position outside the volume is invalid and would drop the whole picture, hence
        // the lower limit 0. A view 800 wide and a picture 100 wide give x = 680.
        glRasterPos2i(std::max(0, m_nViewportWidth - m_nOverlayWidth - 20), 20);
        // Pixel-store settings are client state that glPushAttrib does not save, so the alignment
        // is set right before it is used.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glDrawPixels(m_nOverlayWidth, m_nOverlayHeight, GL_BGRA, GL_UNSIGNED_BYTE, m_OverlayPixels.data());
    }
    glPopAttrib();
}

void COpenGLFunc::FinishFrame()
{
    // Blocks until OpenGL has completed the commands issued so far, not merely sent them off.
    glFinish();
}
