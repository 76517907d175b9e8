/*
 * Draws the coloured objects, pick marker and colour legend of the inspection tools with
 * immediate-mode OpenGL, and supplies the small helpers around them for pick text, window
 * placement and extents. Colours come from a callback that is asked by point or vertex index, so
 * the drawing code knows nothing of the distances behind them. The legend works through a frame
 * object: its constructor switches to a fixed 10 by 10 coordinate system, bars and labels are
 * drawn while it lives, and its destructor puts the previous matrices back.
 */
#include "tools/inspection/InspectionDrawing.h"

#include <GL/gl.h>

#include <algorithm>

#include "analysis/inspection/CQNLNominalDistances.h"
#include "app/program/CQNLApp.h"
#include "app/view/CInteractionDlg.h"
#include "app/view/CQNLInteractionElement.h"
#include "app/view/CQNLView.h"
#include "core/services/COpenGLTextDraw.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

void QnlDrawColoredPoints(CQNLObject* object, float pointSize, int count, const QnlPointColor& color)
{
    // The colour callback runs between glBegin and glEnd, so it must not make OpenGL calls that
    // are illegal there.
    auto emit = [&](int i, float x, float y, float z) {
        const QnlRgb c = color(i);
        glColor3f(c[0], c[1], c[2]);
        glVertex3f(x, y, z);
    };
    // The point size cannot be changed inside glBegin/glEnd, hence it is set first.
    glPointSize(pointSize);
    glBegin(GL_POINTS);
    if (object->GetType() == CQNLObject::kPtCloud) {
        const auto& points = static_cast<CObjPtCloud*>(object)->m_Points;
        // The smaller of count and the list size wins: a count of 1000 on a list of 200 points
        // draws 200, and a count of 0 or less draws none.
        const int n = std::min<int>(count, static_cast<int>(points.size()));
        for (int i = 0; i < n; ++i)
            emit(i, points[i].x, points[i].y, points[i].z);
    } else if (object->GetType() == CQNLObject::kPointCloud) {
        const auto& points = static_cast<CObjPointCloud*>(object)->m_Points;
        const int n = std::min<int>(count, static_cast<int>(points.size()));
        for (int i = 0; i < n; ++i)
            emit(i, points[i]->x, points[i]->y, points[i]->z);
    }
    glEnd();
}

void QnlDrawColoredMesh(CObjTriMesh* mesh, bool shaded, const QnlPointColor& color)
{
    if (shaded) {
        // The tracked material is chosen before tracking is enabled; in the other order the
        // current colour would at once overwrite the default ambient and diffuse material.
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
    }
    glBegin(GL_TRIANGLES);
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        for (int k = 0; k < 3; ++k) {
            // The vertex index addresses both the point and its colour, so triangles sharing a
            // vertex ask for the same colour entry.
            const CQNLPt& p = mesh->m_Points[t.v[k]];
            const QnlRgb c = color(t.v[k]);
            if (shaded)
                glNormal3f(p.nx, p.ny, p.nz);
            glColor3f(c[0], c[1], c[2]);
            glVertex3f(p.x, p.y, p.z);
        }
    glEnd();
    if (shaded) {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_COLOR_MATERIAL);
        // This comes after colour material is disabled, since glMaterial has no effect on a
        // property that still tracks the current colour.
        const float back[4] = {0.3f, 0.3f, 0.3f, 1.0f};
        glMaterialfv(GL_BACK, GL_DIFFUSE, back);
    }
}

// The depth test is still off on return, so later drawing in this context is not depth-tested
// until it is enabled again.
void QnlDrawPickMarker(const float* position, float pointSize)
{
    glDisable(GL_DEPTH_TEST);
    glPointSize(pointSize);
    glColor3f(1.0f, 0.1f, 0.7f);
    glBegin(GL_POINTS);
    glVertex3fv(position);
    glEnd();
}

bool QnlDistancePickText(const CQNLNominalDistances& distances, const std::vector<CQNLObject*>& measured,
                         CQNLObject* object, int index, std::string& text)
{
    const auto at = std::find(measured.begin(), measured.end(), object);
    if (at == measured.end())
        return false;
    // Relies on the distance lists being in the same order as measured: the object at position 2
    // there reads list 2.
    const std::vector<float>& list = distances.Lists()[static_cast<size_t>(at - measured.begin())];
    if (index < 0 || index >= static_cast<int>(list.size()))
        return false;
    const float v = list[index];
    const std::string name = object->GetName();
    text = distances.IsUndefined(v)
        ? StrFormat("Object %s, Point (idx: %i) distance to nominal: undefined", name.c_str(), index)
        : StrFormat("Object %s, Point (idx: %i) distance to nominal: %f", name.c_str(), index, v);
    return true;
}

void QnlStartDisplayTool(CInteractionDlg& tool)
{
    CQNLView* view = tool.m_pView;
    // Without a view nothing is set up; without a host only the move is skipped and the picking
    // state is still set.
    if (!view)
        return;
    if (view->GetHost()) {
        int left, top, right, bottom;
        view->GetHost()->GetScreenRect(left, top, right, bottom);
        tool.MoveWindow(left, top);
    }
    view->SetInteractionState(2);
    tool.m_pDrawingView = view;
}

bool QnlObjectsExtents(const std::vector<CQNLObject*>& objects, float& xmin, float& xmax, float& ymin, float& ymax,
                       float& zmin, float& zmax)
{
    if (objects.empty())
        return false;
    float box[6];
    for (size_t i = 0; i < objects.size(); ++i) {
        float b[6];
        objects[i]->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int k = 0; k < 6; k += 2) {
            // The first object's box is taken as it is, so no artificial start values are needed.
            // Even entries hold minima and odd ones maxima: x ranges 0..4 and 2..9 give 0..9.
            box[k] = i ? std::min(box[k], b[k]) : b[k];
            box[k + 1] = i ? std::max(box[k + 1], b[k + 1]) : b[k + 1];
        }
    }
    xmin = box[0], xmax = box[1], ymin = box[2], ymax = box[3], zmin = box[4], zmax = box[5];
    return true;
}

std::string QnlLegendText(float value)
{
    return StrFormat("%.4f", value);
}

CQNLLegendFrame::CQNLLegendFrame(int clientWidth, bool inverse) : m_nClientWidth(clientWidth), m_bInverse(inverse)
{
    // Saves the enable flags and the current colour before they are changed; the destructor's
    // glPopAttrib is the counterpart.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Positions become tenths of the view: in a view 1000 pixels wide the bar from x 9.5 to 9.75
    // covers pixels 950 to 975.
    glOrtho(0, 10, 0, 10, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glShadeModel(GL_SMOOTH);
}

namespace {
// The drawing view takes precedence over the tool's own view; with neither, a width of 1 keeps the
// label arithmetic defined.
int ToolViewWidth(const CQNLInteractionElement& tool)
{
    const CQNLView* view = tool.m_pDrawingView ? tool.m_pDrawingView : tool.m_pView;
    return view ? view->GetClientWidth() : 1;
}
} // namespace

CQNLLegendFrame::CQNLLegendFrame(const CQNLInteractionElement& tool)
    : CQNLLegendFrame(ToolViewWidth(tool), tool.m_pApp && tool.m_pApp->m_nInverse == 1)
{
}

// Each matrix stack is popped in its own mode, so the frame must end in the context it began in,
// with pushes and pops balanced in between.
CQNLLegendFrame::~CQNLLegendFrame()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void CQNLLegendFrame::Box(float top, const QnlRgb& topColor, float bottom, const QnlRgb& bottomColor) const
{
    glBegin(GL_QUADS);
    // Each colour applies to the two vertices after it, and smooth shading blends between them.
    // The corners run around the quad, so swapping two would make it cross itself.
    glColor3f(bottomColor[0], bottomColor[1], bottomColor[2]);
    glVertex2f(9.5f, bottom);
    glVertex2f(9.75f, bottom);
    glColor3f(topColor[0], topColor[1], topColor[2]);
    glVertex2f(9.75f, top);
    glVertex2f(9.5f, top);
    glEnd();
}

void CQNLLegendFrame::SignedBar() const
{
    const QnlRgb red{1, 0, 0}, yellow{1, 1, 0}, green{0, 1, 0}, cyan{0, 1, 1}, blue{0, 0, 1};
    // Neighbouring pieces share the colour at their common edge, so the bar shows no jump at 7, 5
    // or 3.
    Box(9, red, 7, yellow);
    Box(7, yellow, 5, green);
    Box(5, green, 3, cyan);
    Box(3, cyan, 1, blue);
}

// Counts 8 pixels per character plus a gap of 8 and converts them to frame units. Six characters
// in a view 800 pixels wide take 56 pixels, or 0.7 units, so the label starts at 8.8.
float CQNLLegendFrame::LabelX(int characters, int clientWidth)
{
    return 9.5f - (8.0f * static_cast<float>(characters) + 8.0f) * 10.0f / static_cast<float>(std::max(1, clientWidth));
}

void CQNLLegendFrame::Label(float value, float y) const
{
    Label(QnlLegendText(value), y);
}

void CQNLLegendFrame::Label(const std::string& text, float y) const
{
    const float c = m_bInverse ? 0.0f : 1.0f;
    // The colour must precede glRasterPos, which latches the current colour for the raster drawing
    // that follows.
    glColor3f(c, c, c);
    glRasterPos2f(LabelX(static_cast<int>(text.size()), m_nClientWidth), y);
    COpenGLTextDraw::DrawString(text, 0);
}
