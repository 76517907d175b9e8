/*
 * Gives the primitive objects their common ground: in-plane frames, scoped OpenGL state, label and
 * cylinder drawing, text lines, fixed-size records, duplication and sampled outlines. Nearly all
 * functions keep no state of their own and work on what the caller passes in. The drawing helpers
 * change the current OpenGL context, so guards and matrix pushes must be closed in the order they
 * were opened.
 */
#include "objects/primitives/PrimitiveSupport.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>

#include "core/math/QnlFrameMath.h"
#include "core/services/COpenGLTextDraw.h"
#include "core/services/CQNLDocInterface.h"
#include "core/model/CQNLObject.h"
#include "core/math/CQNLQTrafo.h"
#include "objects/CObjPtCloud.h"
#include "platform/CFile.h"
#include "platform/StrFormat.h"

namespace QnlPrimitive {

void FrameOfDirection(const float* n, float* u, float* v)
{
    float m[9];
    // Without a usable direction the frame falls back to the x and y axes, so u and v are always
    // set.
    if (QnlFrameMath::RotationToDirection(n, m) != 0) {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(identity, identity + 9, m);
    }
    std::copy(m, m + 3, u);
    std::copy(m + 3, m + 6, v);
}

void CirclePoint(const float* c, const float* u, const float* v, float r, float t, float* out)
{
    // The angle is in radians and runs from u towards v: 0 gives c + r u, a quarter turn gives c +
    // r v.
    InPlanePoint(c, u, v, r * std::cos(t), r * std::sin(t), out);
}

void InPlanePoint(const float* c, const float* u, const float* v, float x, float y, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = c[k] + x * u[k] + y * v[k];
}

void MapPoint(const CQNLQTrafo& trafo, float* p)
{
    trafo.TransformPoint(p[0], p[1], p[2]);
}

void MapDirection(const CQNLQTrafo& trafo, float* d)
{
    trafo.TransformNormal(d[0], d[1], d[2]);
}

// A frame is derived from the direction alone, so a turn about that direction would be lost when
// it is rebuilt. This returns the angle from the new u axis to the old u axis carried along by the
// trafo, between -pi and pi. A quarter turn about an unchanged direction moves u onto v2: a = 0, b
// = 1, result pi / 2.
float InPlaneTurn(const CQNLQTrafo& trafo, const float* oldDir, const float* newDir)
{
    float u[3], v[3], u2[3], v2[3];
    FrameOfDirection(oldDir, u, v);
    FrameOfDirection(newDir, u2, v2);
    MapDirection(trafo, u);
    const float a = u[0] * u2[0] + u[1] * u2[1] + u[2] * u2[2];
    const float b = u[0] * v2[0] + u[1] * v2[1] + u[2] * v2[2];
    return std::atan2(b, a);
}

CWireframe::CWireframe(float pointSize)
{
    glLineWidth(pointSize);
}

CWireframe::~CWireframe()
{
    // The width goes back to 1, not to the value found on entry.
    glLineWidth(1.0f);
}

CShaded::CShaded() : m_bDepthWasOn(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
}

CShaded::~CShaded()
{
    // Only the depth test returns to its earlier state; lighting and light 0 end switched off even
    // if they were on before.
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    if (!m_bDepthWasOn)
        glDisable(GL_DEPTH_TEST);
}

void SetHighlightColour()
{
    glColor3f(1.0f, 0.1f, 0.7f);
}

void DrawStippledLine(const float* a, const float* b)
{
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(3, 0x0F0F);
    glBegin(GL_LINES);
    glVertex3fv(a);
    glVertex3fv(b);
    glEnd();
    glDisable(GL_LINE_STIPPLE);
}

void DrawLabel(const CQNLObject& object, const float* at)
{
    glRasterPos3fv(at);
    COpenGLTextDraw::DrawString(object.GetDisplayName(), 0);
}

// On true a matrix has been pushed and the caller must pop it; on false the stack is untouched.
// Afterwards the local z axis starts at base and points along d.
bool PushAxisFrame(const float* base, const float* d)
{
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0.0f))
        return false;
    glPushMatrix();
    glTranslatef(base[0], base[1], base[2]);
    // The same thresholds as the frame of a direction (QnlFrameMath::RotationToDirection).
    const float wz = d[2] / len;
    // The rotation axis is z x d = (-dy, dx, 0), which vanishes when d is parallel to z. The
    // opposite direction therefore turns 180 degrees about x, and the same direction needs no
    // turn. For d = (2, 0, 0) the angle is 90 about (0, 2, 0), taking z to x.
    if (wz > -1.0001f && wz < -0.9999f)
        glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
    else if (!(wz > 0.9999f && wz < 1.0001f))
        glRotatef(std::acos(std::clamp(wz, -1.0f, 1.0f)) * 180.0f / kPi, -d[1], d[0], 0.0f);
    return true;
}

void DrawQuadricCylinder(const float* base, const float* d, float baseRadius, float topRadius, int slices,
                         int stacks, int style)
{
    if (!PushAxisFrame(base, d))
        return;
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricDrawStyle(quadric, static_cast<GLenum>(style));
    // GLU builds the cylinder from z = 0 upwards, so with the length of d as its height it ends at
    // base + d.
    gluCylinder(quadric, baseRadius, topRadius, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), slices,
                stacks);
    gluDeleteQuadric(quadric);
    glPopMatrix();
}

std::string VectorLine(const char* label, const float* v)
{
    return std::string(label) +
           StrFormat("%8.3f %8.3f %8.3f", static_cast<double>(v[0]), static_cast<double>(v[1]),
                     static_cast<double>(v[2])) +
           "\n";
}

std::string ScalarLine(const char* label, float value)
{
    return std::string(label) + StrFormat("%8.3f", static_cast<double>(value)) + "\n";
}

bool ReadBytes(CFile& file, void* buffer, size_t size)
{
    return file.Read(buffer, size) == size;
}

bool WriteBytes(CFile& file, const void* buffer, size_t size)
{
    return file.Write(buffer, size);
}

int AddDuplicate(CQNLObject* source, CQNLObject* copy, const std::string& group)
{
    // The copy belongs to this function from the call on: without a document it is deleted here,
    // and the caller's pointer is dead.
    if (!source->m_pDoc) {
        delete copy;
        return -1;
    }
    QnlDocCalls(source->m_pDoc)->AddObject(source, copy, 1);
    copy->SetGroupName(group);
    copy->SetDisplayMode(source->GetDisplayMode());
    return 0;
}

void MarkClosedPolyline(CObjPtCloud& samples)
{
    samples.m_DisplayFlags |= CObjPtCloud::kFlagLineClosed;
    samples.SetDisplayMode(CQNLObject::kPolyline);
}

float PickSamples(CObjPtCloud& samples, const float* origin, const float* dir, float tol2, int& element, int& second,
                  float* hit)
{
    const float d = samples.PickPolylineDistance(origin, dir, tol2, element, second, hit);
    // The indices found refer to sample points, not to parts of the primitive, so they are
    // replaced by -1.
    element = second = -1;
    return d;
}

bool DrawSamples(CQNLObject& object, CObjPtCloud& samples, int mode)
{
    if (mode != CQNLObject::kDrawFull && mode != CQNLObject::kDrawReduced && mode != CQNLObject::kDrawHighlight)
        return false;
    if (mode == CQNLObject::kDrawHighlight) {
        object.DrawBoundingBox();
        // Set after the box call, so that this is the current colour when the samples' drawing
        // starts.
        SetHighlightColour();
    }
    samples.SetPointSize(object.GetPointSize());
    samples.Draw(CQNLObject::kDrawFull, 0);
    return true;
}

void BoxFromSamples(CObjPtCloud& samples, CQNLObject& object)
{
    // The samples must be filled before this; their box is recomputed first and then handed to the
    // object.
    samples.CalcBoundingBox();
    CopyBox(samples, object);
}

void CopyBox(const CQNLObject& source, CQNLObject& copy)
{
    float b[6];
    source.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    copy.SetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
}

std::string CopiedGroup(const CQNLObject& source)
{
    // The suffix adds up: a copy of a copy from group "A" lands in "A, copied, copied".
    return source.GetGroupName() + ", copied";
}

} // namespace QnlPrimitive
