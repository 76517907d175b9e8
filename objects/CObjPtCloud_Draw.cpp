// Drawing of a point list in the current OpenGL context: points (GL points or spheres), the
// polyline (line strip or tubes), splats, normals and point numbers. The view has set the
// object colour and material before Draw is called.
#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>

#include "core/services/CQNLDisplaySwitches.h"
#include "core/services/COpenGLTextDraw.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/PrimitiveSupport.h"
#include "platform/StrFormat.h"

namespace {


// World length of a screen distance in the current view: the distance between the points
// under the window positions (0, 0) and (pixels, 0) at depth 0.1.
float PixelsToWorldLength(float pixels)
{
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble a[3], b[3];
    // gluUnProject fails when the combined matrix cannot be inverted, and the caller then gets a
    // length of 0. The result is one world length for the whole view, so under a perspective
    // projection spheres farther away look smaller.
    if (!gluUnProject(0.0, 0.0, 0.1, model, projection, viewport, &a[0], &a[1], &a[2]) ||
        !gluUnProject(pixels, 0.0, 0.1, model, projection, viewport, &b[0], &b[1], &b[2]))
        return 0.0f;
    return static_cast<float>(std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                        (b[2] - a[2]) * (b[2] - a[2])));
}

// Spheres and tubes are drawn over a cleared depth buffer when depth testing is off.
void ClearDepthWhenUntested()
{
    if (!glIsEnabled(GL_DEPTH_TEST))
        glClear(GL_DEPTH_BUFFER_BIT);
}

// A lit sphere of 8 slices and 8 stacks, compiled once per drawing call.
class CSphereList {
public:
    // Compiling only records the sphere, nothing is drawn yet. The list keeps the finished
    // commands, which is why the quadric can be deleted at once. Constructor, DrawAt and
    // destructor all need the same OpenGL context to be current.
    explicit CSphereList(float radius)
    {
        m_nList = glGenLists(1);
        GLUquadric* quadric = gluNewQuadric();
        glNewList(m_nList, GL_COMPILE);
        gluSphere(quadric, radius, 8, 8);
        glEndList();
        gluDeleteQuadric(quadric);
    }
    ~CSphereList() { glDeleteLists(m_nList, 1); }
    void DrawAt(const CQNLPt& p) const
    {
        // The saved matrix is restored after each sphere; otherwise the translations would add up
        // from point to point.
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        glCallList(m_nList);
        glPopMatrix();
    }

private:
    GLuint m_nList;
};

} // namespace

void CObjPtCloud::Draw(int mode, int labelPass)
{
    // The label pass draws the annotation at the first point and nothing else, whatever the mode.
    if (labelPass == 1) {
        if (!m_Annotation.empty() && !m_Points.empty())
            DrawAnnotation(&m_Points[0].x);
        return;
    }
    // The drawing methods called below take the address of m_Points[0], so an empty list has to
    // stop here.
    if (m_Points.empty())
        return;
    if (mode == kDrawFull) {
        switch (m_nDisplayMode) {
        case kPoints:
            DrawPoints(1);
            break;
        case kPolyline:
            DrawPolyline();
            break;
        case kFlat:
            DrawSplats();
            break;
        case kPolylinePoints:
            DrawPolyline();
            DrawPoints(16);
            break;
        default:
            break;
        }
        // Normals and numbers come after the geometry because they set their own colour, which
        // would otherwise tint the points and lines. They are drawn for every display mode,
        // including those the switch leaves out.
        if (m_DisplayFlags & kFlagNormals)
            DrawNormals();
        if (m_DisplayFlags & kFlagPointNumbers)
            DrawPointNumbers();
    } else if (mode == kDrawReduced) {
        DrawBoundingBox();
        DrawPoints(2);
    } else if (mode == kDrawHighlight) {
        DrawBoundingBox();
    }
}

void CObjPtCloud::DrawPoints(int kind)
{
    const int defaultSize = QnlDisplaySwitches().defaultPtSize;
    // Kind 2 is the reduced view and takes every tenth point; the other kinds follow the display
    // sampling. Kind 16 enlarges the points so that they stand out on the polyline drawn before
    // them. The step must be at least 1, as it is also a divisor below.
    const int step = (kind == 2) ? 10 : QnlDisplaySwitches().dispSampling;
    const float factor = (kind == 16) ? 4.0f : 1.0f;
    if (m_DisplayFlags & kFlag3D) {
        DrawPointSpheres(step, kind == 16 ? 2.0f : 1.0f);
    } else {
        glPointSize(m_fPointSize * factor + static_cast<float>(defaultSize));
        // Every step-th point straight from the point records.
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, static_cast<GLsizei>(step * sizeof(CQNLPt)), &m_Points[0].x);
        // The count is rounded up so that the last partial step still yields its first point: 25
        // points at step 10 give (25 + 9) / 10 = 3, the points 0, 10 and 20. Rounding further up
        // would read past the records.
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>((m_Points.size() + step - 1) / step));
        glPopClientAttrib();
    }
    // The point size is not covered by the client attributes popped above, so it is set back by
    // hand for whatever is drawn next.
    glPointSize(static_cast<float>(defaultSize + 1));
}

void CObjPtCloud::DrawPointSpheres(int step, float factor)
{
    ClearDepthWhenUntested();
    const CSphereList sphere(PixelsToWorldLength(m_fPointSize) * factor);
    // Saves the enable flags, so lighting returns to its former state for the lines and texts
    // drawn later.
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_LIGHTING);
    for (size_t i = 0; i < m_Points.size(); i += static_cast<size_t>(step))
        sphere.DrawAt(m_Points[i]);
    glPopAttrib();
}

void CObjPtCloud::DrawPolyline()
{
    glLineWidth(m_fPointSize);
    // A strip of one vertex shows nothing, so a single point is drawn as an enlarged dot instead:
    // with point size 2 and default size 1 it measures 2 + 3 + 1 = 6.
    if (m_Points.size() == 1) {
        const int defaultSize = QnlDisplaySwitches().defaultPtSize;
        glPointSize(m_fPointSize + 3.0f + static_cast<float>(defaultSize));
        glBegin(GL_POINTS);
        glVertex3fv(&m_Points[0].x);
        glEnd();
        glPointSize(static_cast<float>(defaultSize + 1));
    } else if (m_DisplayFlags & kFlag3D) {
        DrawTube();
    } else {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(CQNLPt), &m_Points[0].x);
        glDrawArrays((m_DisplayFlags & kFlagLineClosed) ? GL_LINE_LOOP : GL_LINE_STRIP, 0,
                     static_cast<GLsizei>(m_Points.size()));
        glPopClientAttrib();
    }
    glLineWidth(1.0f);
}

void CObjPtCloud::DrawTube()
{
    ClearDepthWhenUntested();
    const float radius = PixelsToWorldLength(m_fPointSize);
    const bool closed = (m_DisplayFlags & kFlagLineClosed) != 0;
    const size_t n = m_Points.size();
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_LIGHTING);
    const CSphereList sphere(radius);
    // gluCylinder leaves its ends open, and the spheres fill the gaps where two segments meet at
    // an angle. An open line of four points gets spheres at points 1 and 2 and three cylinders; a
    // closed one gets four of each.
    for (size_t i = 0; i < n; ++i)
        if (closed || (i > 0 && i + 1 < n))
            sphere.DrawAt(m_Points[i]);
    for (size_t i = 0; i + 1 < n; ++i)
        DrawCylinder(&m_Points[i].x, &m_Points[i + 1].x, radius);
    // Needs at least one point, since n - 1 is unsigned; Draw and DrawPolyline have already dealt
    // with lists of none and one.
    if (closed)
        DrawCylinder(&m_Points[n - 1].x, &m_Points[0].x, radius);
    glPopAttrib();
}

void CObjPtCloud::DrawCylinder(const float* from, const float* to, float radius)
{
    float axis[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // Repeated points, or a closed line whose last point equals its first, give a zero length that
    // has no direction and would divide by zero below.
    if (length == 0.0f)
        return;
    glPushMatrix();
    glTranslatef(from[0], from[1], from[2]);
    // Turn the cylinder's z axis onto the segment: about z x axis by the angle between them.
    const float cosine = axis[2] / length;
    const float rx = -axis[1], ry = axis[0];
    // A segment along (3, 0, 0) has cosine 0 and turns 90 degrees about (0, 3, 0), which takes z
    // to x. Rounding can push the cosine just past 1, where acos gives no number, hence the clamp.
    // A segment parallel to z has no cross product: pointing down it takes a half turn about x,
    // pointing up it needs none.
    if (rx != 0.0f || ry != 0.0f)
        glRotatef(std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 57.29578f, rx, ry, 0.0f);
    else if (cosine < 0.0f)
        glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
    GLUquadric* quadric = gluNewQuadric();
    gluCylinder(quadric, radius, radius, length, 8, 1);
    gluDeleteQuadric(quadric);
    glPopMatrix();
}

void CObjPtCloud::DrawSplats()
{
    // Half the side of each square: an average distance of 0.2 gives 0.3, so squares 0.6 wide
    // overlap their neighbours and close the surface. Fetched before glBegin, as it may start a
    // computation.
    const float h = 1.5f * GetAvgPointDistance();
    // The square's corners in its own plane: two triangles.
    static const float kCorners[6][2] = {{-1, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_LIGHTING);
    glBegin(GL_TRIANGLES);
    for (const CQNLPt& p : m_Points) {
        float R[9];
        // R turns the z axis onto the normal. The corners have no z part, so only the first two
        // columns of R are used below. Passing &p.nx relies on nx, ny and nz lying next to each
        // other in the record.
        m_pMath->RotationFromTo(up, &p.nx, R);
        glNormal3f(p.nx, p.ny, p.nz);
        for (const auto& c : kCorners) {
            const float x = c[0] * h, y = c[1] * h;
            glVertex3f(p.x + R[0] * x + R[1] * y, p.y + R[3] * x + R[4] * y, p.z + R[6] * x + R[7] * y);
        }
    }
    glEnd();
    glPopAttrib();
}

void CObjPtCloud::DrawNormals()
{
    // The stored normal is scaled, not normalised: at an average distance of 0.2 a unit normal is
    // drawn 1.0 long, a shorter one proportionally less.
    const float length = 5.0f * GetAvgPointDistance();
    glLineWidth(m_fPointSize);
    glColor3f(0.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    for (const CQNLPt& p : m_Points) {
        glVertex3f(p.x, p.y, p.z);
        glVertex3f(p.x + p.nx * length, p.y + p.ny * length, p.z + p.nz * length);
    }
    glEnd();
    glLineWidth(1.0f);
}

void CObjPtCloud::DrawPointNumbers()
{
    // The same step as DrawPoints(1), so the numbers sit on the points that are drawn. Each label
    // is the index in the full list: step 10 writes 0, 10, 20.
    const size_t step = static_cast<size_t>(QnlDisplaySwitches().dispSampling);
    // Must come before glRasterPos3fv, which takes over the current colour for the text that
    // follows.
    glColor3f(0.0f, 0.5f, 0.25f);
    for (size_t i = 0; i < m_Points.size(); i += step) {
        glRasterPos3fv(&m_Points[i].x);
        COpenGLTextDraw::DrawString(StrFormat("%d", static_cast<int>(i)), 1);
    }
}
