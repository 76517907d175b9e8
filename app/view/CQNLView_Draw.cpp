// View drawing: the passes of a paint in screen order, the cached frame, the palette, labels,
// spheres and the grid.
#include "app/view/CQNLView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <new>
#include <vector>

#include "core/services/CQNLDisplaySwitches.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLInteractionElement.h"
#include "app/view/GLStateScope.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// OpenGL colour of a Windows colour value (red in the low byte).
void ColorRefToRgb(int c, float* rgb)
{
    // The value 0x0080FF gives red 255, green 128 and blue 0, which is about (1, 0.5, 0).
    rgb[0] = static_cast<float>(c & 0xFF) / 255.0f;
    rgb[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    rgb[2] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
}

// Sets only the current colour, with alpha 1. Surfaces drawn with lighting take their colour from
// the material instead; SetObjectColor sets both.
void SetColorRef(int c)
{
    float rgb[3];
    ColorRefToRgb(c, rgb);
    glColor3fv(rgb);
}

// Bytes per row of a BGR image: three per pixel, padded to a multiple of four.
int RowBytes(int width)
{
    // A width of 4 needs 12 bytes and stays at 12; a width of 5 needs 15 and becomes 16.
    // CacheFrame and DrawCachedFrame use a GL alignment of 4 to match.
    return (3 * width + 3) & ~3;
}

// World distance between the window points (0, 0) and (x, y) at depth 0.1.
float WindowDistance(const COpenGLFunc& camera, int x, int y)
{
    // Both points are taken at the same depth, so the result is the world length of a pixel
    // distance there. Callers pass (x, 0) or (0, y) to measure one direction alone.
    float a[3], b[3];
    camera.UnProject(0, 0, 0.1, a[0], a[1], a[2]);
    camera.UnProject(x, y, 0.1, b[0], b[1], b[2]);
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// kTransparent is deliberately not among these modes; both object passes have to test for it
// separately.
bool IsShadedMode(const CQNLObject* o)
{
    const int mode = o->GetDisplayMode();
    return mode == CQNLObject::kFlat || mode == CQNLObject::kGouraud || mode == CQNLObject::kFlatWireframe;
}

} // namespace

// Maps an index to a Windows colour value, repeating after 16: 0 is red, 1 blue, 2 green, and 17
// is blue again. A negative remainder gives white, so -1 is white, but -16 has remainder 0 and
// gives red.
int CQNLView::ColorFromIndex(int index)
{
    static const int palette[16] = {0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF, 0xFFC0FF, 0xFF8080, 0x0080FF, 0x008000,
                                    0x000080, 0x80FF80, 0x800000, 0x800080, 0xFFFF00, 0x8000FF, 0x808080, 0xFFFFFF};
    const int r = index % 16; // remainder with the sign of the index
    return r < 0 ? 0xFFFFFF : palette[r];
}

// ---- Paint ------------------------------------------------------------------------------------------

void CQNLView::OnDraw()
{
    const bool sizeChanged = m_bSizeChanged;
    m_bSizeChanged = false;
    // A paint that starts while another is running returns at once; otherwise it would draw into
    // the half-finished frame of the outer one.
    if (m_nPainting)
        return;
    m_nPainting = 1;
    MakeCurrent();
    // The whole view, whatever viewport other drawing in the context left (a repaint while a
    // message box is open must not come out magnified and shifted).
    if (m_nClientWidth > 0 && m_nClientHeight > 0)
        glViewport(0, 0, m_nClientWidth, m_nClientHeight);
    if (m_CachedFrame.empty()) {
        Render();
    } else if (sizeChanged) {
        // The cached pixels have the old size, so the scene is rendered once at the new size and
        // read back as the new cache. Later paints then use the pixels again.
        Render();
        DropCachedFrame();
        CacheFrame();
    } else {
        DrawCachedFrame();
    }
    // RenderImage reads the pixels after this function returns and finishes no frame on screen.
    if (!m_bOffscreenRender)
        m_OpenGLFunc.FinishFrame();
    m_nPainting = 0;
}

void CQNLView::Render()
{
    const CQNLDisplaySwitches s = QnlDisplaySwitches();
    m_OpenGLFunc.BeginFrame(true);
    // In picture modes 1 to 3 the textured picture replaces the whole scene; only the axes and the
    // overlay image are still drawn over it.
    if (m_nPictureMode >= 1 && m_nPictureMode <= 3) {
        DrawPicture();
    } else {
        if (s.hiddenLine == 1)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        // The reduced pass while the camera is dragged (or a wheel step is drawn) with "Reduce".
        const int pass = (m_nCapture && m_nMouseMode != kModeNothing && s.reduce != 0) ? CQNLObject::kDrawReduced
                                                                                         : CQNLObject::kDrawFull;
        // Opaque objects come first, so that the transparent triangles drawn later blend over them
        // and, with the depth test on, are hidden by what lies in front. The labels and markers
        // that follow rely on this order as well, above all when the depth test is off and later
        // drawing simply covers earlier drawing.
        DrawObjectPasses(pass);
        ElementDrawOverlay();
        DrawTransparentPass();
        if (m_nLabelsOn)
            DrawLabels();
        DrawViewLists();
        DrawMarkers();
        for (CQNLObject* o : m_DebugObjects) {
            SetColorRef(o->GetColor());
            o->Draw(CQNLObject::kDrawFull, 0);
        }
        ElementDrawInScene();
        DrawHighlighted();
        if (s.grid)
            DrawGrid();
    }
    m_OpenGLFunc.DrawAxes();
    if (m_bOverlayImageOn)
        m_OpenGLFunc.DrawOverlayImage();
}

// Draws the document's scene without beginning or finishing a frame, so the caller is responsible
// for both. Compared with Render it always uses the full pass, leaves out the markers, debug
// objects and highlights, and draws the overlay image without asking m_bOverlayImageOn.
void CQNLView::RenderScene()
{
    MakeCurrent();
    const CQNLDisplaySwitches s = QnlDisplaySwitches();
    if (s.hiddenLine == 1)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    DrawObjectPasses(CQNLObject::kDrawFull);
    DrawTransparentPass();
    if (m_nLabelsOn)
        DrawLabels();
    ElementDrawOverlay();
    if (s.grid)
        DrawGrid();
    m_OpenGLFunc.DrawAxes();
    m_OpenGLFunc.DrawOverlayImage();
}

// ---- Object passes ------------------------------------------------------------------------------

bool CQNLView::IsDrawnObject(const CQNLObject* o) const
{
    // An object is left out when it is invisible, has an edit lock, or is the one object this view
    // hides by id. The last test concerns this view only; the object itself is not changed.
    return o->IsVisible() && o->m_nEditLock == 0 && o->GetId() != m_nHiddenObjectId;
}

void CQNLView::SetObjectColor(const CQNLObject* o, bool material, bool whiteToBlack, bool inverse) const
{
    // Colour mode 1 takes the palette colour, any other mode the object's own value. Only an own
    // colour of pure white is turned to black below; a palette white stays white.
    int c = o->m_nColorMode == 1 ? ColorFromIndex(o->GetColorIndex()) : o->GetColor();
    // White objects stay visible on the white background of "Inverse".
    if (whiteToBlack && o->m_nColorMode != 1 && c == 0xFFFFFF && inverse)
        c = 0;
    float rgba[4] = {0, 0, 0, 1};
    ColorRefToRgb(c, rgba);
    glColor4fv(rgba);
    // With lighting on, OpenGL normally takes the diffuse colour from the material and ignores the
    // current colour, so shaded objects need this as well.
    if (material)
        glMaterialfv(GL_FRONT, GL_DIFFUSE, rgba);
}

void CQNLView::DrawObjectPasses(int pass)
{
    // Without the depth test the last thing drawn wins, so points and lines come after the
    // surfaces to stay visible on them. With the test on, depth decides what is hidden and the
    // surfaces can come last.
    if (QnlDisplaySwitches().hiddenLine == 1) {
        DrawOtherObjects(pass);
        DrawShadedObjects(pass);
    } else {
        DrawShadedObjects(pass);
        DrawOtherObjects(pass);
    }
}

void CQNLView::DrawOtherObjects(int pass)
{
    if (!m_pDocument)
        return;
    const bool inverse = QnlDisplaySwitches().inverse == 1;
    for (CQNLObject* o = m_pDocument->m_Objects.GetFirst(); o; o = o->GetNext()) {
        // Together with the test in DrawShadedObjects this puts each object in one pass at most.
        // Skipped transparent objects are picked up there, or by the transparent pass if they are
        // meshes.
        if (!IsDrawnObject(o) || IsShadedMode(o) || o->GetDisplayMode() == CQNLObject::kTransparent)
            continue;
        SetObjectColor(o, true, true, inverse);
        o->Draw(pass, 0);
    }
}

void CQNLView::DrawShadedObjects(int pass)
{
    if (!m_pDocument)
        return;
    for (CQNLObject* o = m_pDocument->m_Objects.GetFirst(); o; o = o->GetNext()) {
        if (!IsDrawnObject(o))
            continue;
        // Transparent objects other than meshes are drawn with the shaded ones; transparent
        // meshes go through the transparent pass.
        const bool transparentOther = o->GetDisplayMode() == CQNLObject::kTransparent && o->GetType() != CQNLObject::kTriMesh;
        if (!IsShadedMode(o) && !transparentOther)
            continue;
        SetObjectColor(o, true, false, false);
        o->Draw(pass, 0);
    }
}

void CQNLView::DrawTransparentPass()
{
    if (!m_pDocument)
        return;
    // The triangles of all transparent objects sorted by depth from the world point under the
    // top-left corner along the view direction, drawn back to front without depth writes.
    float eye[3], dir[3];
    m_OpenGLFunc.UnProject(0, 0, 0.1, eye[0], eye[1], eye[2]);
    m_OpenGLFunc.GetViewDirection(dir);
    // This pass does not go through IsDrawnObject, so the hidden object's id has to be handed over
    // for it to be left out.
    if (m_pDocument->m_Objects.CollectTransparentTriangles(eye, dir, m_nHiddenObjectId) > 0) {
        // Without this a transparent triangle could block others behind it through the depth
        // buffer. Writing must be switched on again afterwards, because the depth mask also stops
        // glClear from clearing the depth buffer.
        glDepthMask(GL_FALSE);
        m_pDocument->m_Objects.DrawTransparentTriangles();
        glDepthMask(GL_TRUE);
    }
}

void CQNLView::DrawLabels()
{
    if (!m_pDocument)
        return;
    // Goes over the same objects as the drawing passes, less the one whose label is excluded; the
    // second argument 1 distinguishes this call from the object passes, which give 0.
    for (CQNLObject* o = m_pDocument->m_Objects.GetFirst(); o; o = o->GetNext())
        if (IsDrawnObject(o) && o->GetId() != m_nExcludedLabelId)
            o->Draw(CQNLObject::kDrawFull, 1);
}

void CQNLView::DrawViewLists()
{
    for (CQNLObject* o : m_TemporaryObjects) {
        // Temporary objects get both the full and the reduced pass, and no colour is set for them
        // here, unlike the two lists below.
        o->Draw(CQNLObject::kDrawFull, 0);
        o->Draw(CQNLObject::kDrawReduced, 0);
    }
    for (CQNLObject* o : m_MarkerCircles) {
        SetColorRef(o->GetColor());
        o->Draw(CQNLObject::kDrawFull, 0);
    }
    for (CQNLObject* o : m_ColoredObjects) {
        float rgba[4] = {0, 0, 0, 1};
        ColorRefToRgb(o->GetColor(), rgba);
        glColor4fv(rgba);
        // Only these two modes get a material here; for the others the current colour is all that
        // is set.
        if (o->GetDisplayMode() == CQNLObject::kFlat || o->GetDisplayMode() == CQNLObject::kGouraud)
            glMaterialfv(GL_FRONT, GL_DIFFUSE, rgba);
        o->Draw(CQNLObject::kDrawFull, 0);
    }
}

void CQNLView::DrawMarkers()
{
    const int ptSize = QnlDisplaySwitches().defaultPtSize;
    // Saves the enable flags only. Point size, line width and current colour are not covered,
    // which is why the sizes are set back by hand after the loops.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    if (m_pMarkerMesh) {
        glLineWidth(1);
        for (const CQNLMeshTri& t : m_pMarkerMesh->m_Triangles) {
            const CQNLPt* p[3] = {&m_pMarkerMesh->m_Points[t.v[0]], &m_pMarkerMesh->m_Points[t.v[1]],
                                  &m_pMarkerMesh->m_Points[t.v[2]]};
            // The triangle's flag holds its Windows colour value. The triangle is filled with it
            // and then outlined in white.
            SetColorRef(t.flag);
            glBegin(GL_TRIANGLES);
            for (const CQNLPt* q : p)
                glVertex3f(q->x, q->y, q->z);
            glEnd();
            glColor3f(1, 1, 1);
            glBegin(GL_LINE_LOOP);
            for (const CQNLPt* q : p)
                glVertex3f(q->x, q->y, q->z);
            glEnd();
        }
    }
    if (m_pMarkerPoints) {
        for (const CQNLPt& p : m_pMarkerPoints->m_Points) {
            // The record's nx is a size added to the default: a default of 3 and nx of 2 give 5
            // pixels. The size cannot change between glBegin and glEnd, so each point gets its own
            // pair.
            glPointSize(static_cast<float>(ptSize) + p.nx);
            SetColorRef(p.state);
            glBegin(GL_POINTS);
            glVertex3f(p.x, p.y, p.z);
            glEnd();
        }
        glPointSize(static_cast<float>(ptSize + 1));
    }
    if (m_pMarkerLines) {
        const std::vector<CQNLPt>& points = m_pMarkerLines->m_Points;
        for (size_t i = 0; i + 1 < points.size(); i += 2) {
            SetColorRef(points[i].state);
            glLineWidth(points[i].nx);
            glBegin(GL_LINES);
            glVertex3f(points[i].x, points[i].y, points[i].z);
            glVertex3f(points[i + 1].x, points[i + 1].y, points[i + 1].z);
            glEnd();
        }
        glLineWidth(1);
    }
    glPopAttrib();
}

void CQNLView::DrawHighlighted()
{
    if (!m_pDocument)
        return;
    for (const unsigned id : m_HighlightList) {
        // The list holds ids, not pointers, so an id whose object is gone is simply skipped. Only
        // visibility is tested here: an edit lock or the view's hidden id does not stop the
        // highlight.
        CQNLObject* o = m_pDocument->m_Objects.FindById(static_cast<int>(id));
        if (o && o->IsVisible())
            o->Draw(CQNLObject::kDrawHighlight, 0);
    }
}

void CQNLView::DrawPicture()
{
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_nPictureTexture);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex3f(-50, 50, 0);
    glTexCoord2f(1, 1);
    glVertex3f(50, 50, 0);
    glTexCoord2f(1, 0);
    glVertex3f(50, -50, 0);
    glTexCoord2f(0, 0);
    glVertex3f(-50, -50, 0);
    glEnd();
    // The texture binding is not part of the saved attributes, so it is released by hand.
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
}

void CQNLView::ElementDrawOverlay()
{
    if (!m_pActiveElement)
        return;
    // The same element can be active in several views of the frame, so it must be told before each
    // drawing call which view it is drawing in.
    m_pActiveElement->m_pDrawingView = this;
    CGLStateScope keep;
    m_pActiveElement->DrawOverlay();
}

void CQNLView::ElementDrawInScene()
{
    if (!m_pActiveElement)
        return;
    m_pActiveElement->m_pDrawingView = this;
    CGLStateScope keep;
    m_pActiveElement->DrawInScene();
}

// ---- Cached frame ------------------------------------------------------------------------------

void CQNLView::CacheFrame()
{
    // Reads back the frame that is already drawn; it renders nothing itself. If the client area is
    // empty or memory runs out, the cache stays empty, and OnDraw then renders the scene in full.
    MakeCurrent();
    DropCachedFrame();
    const int width = m_nClientWidth, height = m_nClientHeight;
    if (width <= 0 || height <= 0)
        return;
    try {
        m_CachedFrame.resize(static_cast<size_t>(RowBytes(width)) * height);
    } catch (const std::bad_alloc&) {
        m_CachedFrame.clear();
        return;
    }
    // The size is kept with the pixels because the client size may change before they are drawn;
    // DrawCachedFrame must use the size they were read with.
    m_nCachedWidth = width;
    m_nCachedHeight = height;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, m_CachedFrame.data());
}

void CQNLView::DropCachedFrame()
{
    m_CachedFrame.clear();
    // clear() alone keeps the memory of a whole image. An empty vector is also the sign for OnDraw
    // that there is no cached frame.
    m_CachedFrame.shrink_to_fit();
}

void CQNLView::DrawCachedFrame()
{
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_PIXEL_MODE_BIT);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // With identity matrices and this projection the raster position (-1, -1) is the lower left
    // corner of the viewport, whatever the camera is. Both matrices are pushed first and popped
    // afterwards, so the camera survives.
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos3f(-1, -1, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(m_nCachedWidth, m_nCachedHeight, GL_BGR, GL_UNSIGNED_BYTE, m_CachedFrame.data());
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    // The element is drawn fresh over the old pixels, so it can change without rendering the
    // scene. This has to follow the matrix pops, since it draws with the camera again.
    ElementDrawOverlay();
}

// ---- Labels, spheres and the grid -----------------------------------------------------------------

void CQNLView::DrawLabelAt(const float* point, std::string text)
{
    MakeCurrent();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    int wx = 0, wy = 0;
    m_OpenGLFunc.Project(point[0], point[1], point[2], wx, wy);
    float E[3];
    // The text starts 50 pixels to the right of the point and 50 less in window y, and is turned
    // back into a world position, because the camera's matrices are still in force.
    m_OpenGLFunc.UnProject(wx + 50, wy - 50, 0.1, E[0], E[1], E[2]);

    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0x0F0F);
    glLineWidth(2);
    glColor3f(0, 1, 1);
    glBegin(GL_LINES);
    glVertex3fv(point);
    glVertex3fv(E);
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(1);

    glPointSize(static_cast<float>(QnlDisplaySwitches().defaultPtSize + 3));
    glColor3f(1, 0.1f, 0.7f);
    glBegin(GL_POINTS);
    glVertex3fv(point);
    glEnd();

    // The box behind the text: 11 pixels per character.
    const int n = static_cast<int>(text.size());
    // The box begins 3 pixels left of the text and is 11 * n + 6 pixels wide and 16 high. Four
    // characters run from wx + 47 to wx + 97, a width of 50.
    const int corners[4][2] = {{wx + 47, wy - 47}, {wx + 47, wy - 63}, {wx + 11 * n + 53, wy - 63}, {wx + 11 * n + 53, wy - 47}};
    float box[4][3];
    for (int i = 0; i < 4; ++i)
        m_OpenGLFunc.UnProject(corners[i][0], corners[i][1], 0.1, box[i][0], box[i][1], box[i][2]);
    glColor3f(0.9f, 0.9f, 0.9f);
    glBegin(GL_QUADS);
    for (const auto& q : box)
        glVertex3fv(q);
    glEnd();

    // The colour must be set before glRasterPos, which takes over the current colour for the
    // bitmaps drawn afterwards.
    glColor3f(1, 0.1f, 0.7f);
    glRasterPos3fv(E);
    m_OpenGLFunc.m_TextDraw.DrawString(text, 2);
    glPopAttrib();
}

// Draws the sphere in the current colour and material, which the caller sets. The depth test
// returns to its earlier state, but lighting and light 0 are off on return, whatever they were
// before.
void CQNLView::DrawSphere(const float* point, float radius, bool lit)
{
    const GLboolean depthWasOn = glIsEnabled(GL_DEPTH_TEST);
    if (lit) {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_DEPTH_TEST);
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(point[0], point[1], point[2]);
    GLUquadric* quadric = gluNewQuadric();
    // gluNewQuadric returns null when memory is short; the sphere is then missing, but the matrix
    // is still popped.
    if (quadric) {
        gluQuadricDrawStyle(quadric, GLU_FILL);
        gluSphere(quadric, radius, 8, 8);
        gluDeleteQuadric(quadric);
    }
    glPopMatrix();
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    if (!depthWasOn)
        glDisable(GL_DEPTH_TEST);
}

float CQNLView::PixelsToWorldLength(int pixels)
{
    return WindowDistance(m_OpenGLFunc, pixels, 0);
}

void CQNLView::DrawGrid()
{
    const int W = m_nClientWidth, H = m_nClientHeight;
    if (W <= 0 || H <= 0)
        return;
    // Pixels per world unit horizontally and vertically. A spacing below one pixel would fill
    // the view with lines (and never end for a huge scene): no grid then.
    const float g = WindowDistance(m_OpenGLFunc, 200, 0), o = WindowDistance(m_OpenGLFunc, 0, 200);
    // Written as !(g > 0) so that a NaN is caught as well as zero. If 200 pixels span 250 units,
    // one unit is 0.8 pixels and no grid is drawn.
    if (!(g > 0) || !(o > 0) || 200.0f / g < 1.0f || 200.0f / o < 1.0f)
        return;
    // If 200 pixels span 20 units, the lines are 10 pixels apart. In a view 800 wide they run from
    // 400 to 790 one way and from 400 down to 0 the other.
    const double sx = 200.0 / g, sy = 200.0 / o;

    // Line k of each direction from the centre line; every tenth dark red.
    std::vector<float> vertices, colours;
    // Each call adds six coordinates and three colour values; the drawing loop below depends on
    // these strides.
    auto line = [&](int x0, int y0, int x1, int y1, int k) {
        float a[3], b[3];
        m_OpenGLFunc.UnProject(x0, y0, 0.1, a[0], a[1], a[2]);
        m_OpenGLFunc.UnProject(x1, y1, 0.1, b[0], b[1], b[2]);
        vertices.insert(vertices.end(), {a[0], a[1], a[2], b[0], b[1], b[2]});
        const bool major = k % 10 == 0;
        colours.insert(colours.end(), {major ? 0.75f : 0.45f, major ? 0.0f : 0.5f, major ? 0.0f : 0.55f});
    };
    for (int dir : {1, -1}) {
        for (int k = 0;; ++k) {
            // Computed from k each time instead of adding up, so rounding does not accumulate. The
            // spacing of at least one pixel makes sure that the loop leaves the window and ends.
            const int x = static_cast<int>(W / 2 + dir * k * sx);
            if (x >= W || x < 0)
                break;
            line(x, 0, x, H, k);
        }
        for (int k = 0;; ++k) {
            const int y = static_cast<int>(H / 2 + dir * k * sy);
            if (y >= H || y < 0)
                break;
            line(0, y, W, y, k);
        }
    }
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    for (size_t i = 0; i < colours.size() / 3; ++i) {
        glColor3fv(&colours[3 * i]);
        glVertex3fv(&vertices[6 * i]);
        glVertex3fv(&vertices[6 * i + 3]);
    }
    glEnd();
    glPopAttrib();
}
