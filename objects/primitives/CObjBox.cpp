/*
 * Holds a turned box as centre, three angles and three edge lengths, and derives the rest from
 * them on demand. GetRotationMatrix turns the angles into R, GetCorner places a corner with it,
 * and CalcBoundingBox runs over the eight corners. Draw builds the same pose from OpenGL matrix
 * calls, so its order of rotations has to agree with GetRotationMatrix and with the way Transform
 * takes a matrix apart. The setters just store values; Transform refreshes the bounding box
 * itself, while other changes of geometry need a call of CalcBoundingBox.
 */
#include "objects/primitives/CObjBox.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

#include "core/math/CQNLQTrafo.h"
#include "objects/primitives/PrimitiveSupport.h"

CObjBox::CObjBox(int id)
{
    m_nId = id;
    m_nType = kBox;
    m_nDisplayMode = kFlat;
}

void CObjBox::SetCenterPoint(float x, float y, float z)
{
    m_Centre[0] = x, m_Centre[1] = y, m_Centre[2] = z;
}

void CObjBox::GetCenterPoint(float& x, float& y, float& z) const
{
    x = m_Centre[0], y = m_Centre[1], z = m_Centre[2];
}

void CObjBox::SetAngles(float ax, float ay, float az)
{
    m_Angles[0] = ax, m_Angles[1] = ay, m_Angles[2] = az;
}

void CObjBox::GetAngles(float& ax, float& ay, float& az) const
{
    ax = m_Angles[0], ay = m_Angles[1], az = m_Angles[2];
}

void CObjBox::SetLengths(float lx, float ly, float lz)
{
    m_Lengths[0] = lx, m_Lengths[1] = ly, m_Lengths[2] = lz;
}

void CObjBox::GetLengths(float& lx, float& ly, float& lz) const
{
    lx = m_Lengths[0], ly = m_Lengths[1], lz = m_Lengths[2];
}

// The columns of R are the box's own axes in world coordinates. With az = pi/2 and the other
// angles 0, R[3] is 1 and R[0] is 0, so the box's x axis points along world y.
void CObjBox::GetRotationMatrix(float* R) const
{
    const float cx = std::cos(m_Angles[0]), sx = std::sin(m_Angles[0]);
    const float cy = std::cos(m_Angles[1]), sy = std::sin(m_Angles[1]);
    const float cz = std::cos(m_Angles[2]), sz = std::sin(m_Angles[2]);
    R[0] = cz * cy;
    R[1] = cz * sy * sx - sz * cx;
    R[2] = cz * sy * cx + sz * sx;
    R[3] = sz * cy;
    R[4] = sz * sy * sx + cz * cx;
    R[5] = sz * sy * cx - cz * sx;
    R[6] = -sy;
    R[7] = cy * sx;
    R[8] = cy * cx;
}

void CObjBox::GetCorner(int k, float* out) const
{
    // Corner 5 has bits 2 and 0 set, which gives the signs +, -, +; with lengths 1, 2 and 3 its
    // local position is (0.5, -1, 1.5).
    const float local[3] = {((k & 4) ? 0.5f : -0.5f) * m_Lengths[0], ((k & 2) ? 0.5f : -0.5f) * m_Lengths[1],
                            ((k & 1) ? 0.5f : -0.5f) * m_Lengths[2]};
    float R[9];
    GetRotationMatrix(R);
    m_pMath->TransformPoint(local, out, R, m_Centre);
}

void CObjBox::Transform(const CQNLQTrafo& trafo)
{
    QnlPrimitive::MapPoint(trafo, m_Centre);
    float R[9];
    GetRotationMatrix(R);
    // M = T R, taken apart again into Rz(az) Ry(ay) Rx(ax).
    double M[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            M[3 * r + c] = trafo.R(r, 0) * R[c] + trafo.R(r, 1) * R[3 + c] + trafo.R(r, 2) * R[6 + c];
    // M[6] is -sin(ay). Rounding in the product can push it slightly past 1, where asin would
    // return NaN, hence the clamp. The result lies in -pi/2 .. pi/2, so cos(ay) is not negative
    // and cancels out of the atan2 calls below. The angles may therefore differ from the ones once
    // set and still describe the same rotation.
    const double ay = std::asin(std::clamp(-M[6], -1.0, 1.0));
    double ax, az;
    if (std::cos(ay) > 1e-6) {
        ax = std::atan2(M[7], M[8]);
        az = std::atan2(M[3], M[0]);
    } else {
        // With ay at +-pi/2 the elements used above vanish, and x and z turns act about the same
        // line, so just their combination is fixed. Choosing ax = 0 leaves M[1] = -sin(az) and
        // M[4] = cos(az), from which az follows.
        ax = 0.0;
        az = std::atan2(-M[1], M[4]);
    }
    SetAngles(static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(az));
    CalcBoundingBox();
}

int CObjBox::Duplicate()
{
    CObjBox* copy = new CObjBox(-1);
    copy->SetCenterPoint(m_Centre[0], m_Centre[1], m_Centre[2]);
    copy->SetAngles(m_Angles[0], m_Angles[1], m_Angles[2]);
    copy->SetLengths(m_Lengths[0], m_Lengths[1], m_Lengths[2]);
    // The setters do not compute a bounding box, so the copy takes over the one of this box.
    QnlPrimitive::CopyBox(*this, *copy);
    return QnlPrimitive::AddDuplicate(this, copy, "Copied");
}

void CObjBox::DrawWire() const
{
    const float hx = m_Lengths[0] / 2, hy = m_Lengths[1] / 2, hz = m_Lengths[2] / 2;
    for (float z : {-hz, hz}) {
        glBegin(GL_LINE_LOOP);
        glVertex3f(-hx, -hy, z);
        glVertex3f(hx, -hy, z);
        glVertex3f(hx, hy, z);
        glVertex3f(-hx, hy, z);
        glEnd();
    }
    glBegin(GL_LINES);
    for (const float x : {-hx, hx})
        for (const float y : {-hy, hy}) {
            glVertex3f(x, y, -hz);
            glVertex3f(x, y, hz);
        }
    glEnd();
}

void CObjBox::DrawFaces() const
{
    const float h[3] = {m_Lengths[0] / 2, m_Lengths[1] / 2, m_Lengths[2] / 2};
    // Faces -x, +x, +z, -z, -y, +y: normal and four corners (signs per axis), counter-clockwise
    // seen from outside.
    static const struct {
        float n[3];
        signed char c[4][3];
    } kFaces[6] = {
        {{-1, 0, 0}, {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}},
        {{1, 0, 0}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}},
        {{0, 0, 1}, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}},
        {{0, 0, -1}, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}},
        {{0, -1, 0}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}},
        {{0, 1, 0}, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}},
    };
    glBegin(GL_QUADS);
    for (const auto& face : kFaces) {
        glNormal3fv(face.n);
        // The signs scale the half lengths: {1, -1, 1} with lengths 1, 2 and 3 gives the vertex
        // (0.5, -1, 1.5). The normals need no scaling, as the faces stay perpendicular to the
        // box's axes.
        for (const auto& c : face.c)
            glVertex3f(c[0] * h[0], c[1] * h[1], c[2] * h[2]);
    }
    glEnd();
}

void CObjBox::Draw(int mode, int)
{
    // The highlight outlines the box in world coordinates, then draws the wireframe.
    if (mode == kDrawHighlight) {
        // This has to come before the matrix is pushed, or the world-aligned outline would be
        // moved and turned with the box.
        DrawBoundingBox();
        QnlPrimitive::SetHighlightColour();
        mode = kDrawReduced;
    }
    if (mode != kDrawFull && mode != kDrawReduced)
        return;
    constexpr float kDegrees = 180.0f / QnlPrimitive::kPi;
    glPushMatrix();
    // OpenGL applies the call nearest to the vertices first: the turn about x, then y, then z,
    // then the shift to the centre. That equals R times the local point plus the centre, as in
    // GetCorner.
    glTranslatef(m_Centre[0], m_Centre[1], m_Centre[2]);
    glRotatef(m_Angles[2] * kDegrees, 0, 0, 1);
    glRotatef(m_Angles[1] * kDegrees, 0, 1, 0);
    glRotatef(m_Angles[0] * kDegrees, 1, 0, 0);
    QnlPrimitive::DrawSurface(
        *this, mode, false,
        [this] {
            // The object has a name so that it lives until DrawWire has returned; an unnamed
            // temporary would be destroyed at the end of its own statement.
            const QnlPrimitive::CWireframe wire(m_fPointSize);
            DrawWire();
        },
        [this] {
            const QnlPrimitive::CShaded shaded;
            DrawFaces();
        });
    glPopMatrix();
}

void CObjBox::GetInfo(std::string& text)
{
    const float degrees[3] = {m_Angles[0] * 180.0f / QnlPrimitive::kPi, m_Angles[1] * 180.0f / QnlPrimitive::kPi,
                              m_Angles[2] * 180.0f / QnlPrimitive::kPi};
    text = QnlPrimitive::VectorLine("Center: ", m_Centre);
    text += QnlPrimitive::VectorLine("Angle: ", degrees);
    text += QnlPrimitive::VectorLine("Length: ", m_Lengths);
}

bool CObjBox::Read(CFile&)
{
    return true;
}

bool CObjBox::Write(CFile&)
{
    return true;
}

void CObjBox::CalcBoundingBox()
{
    float lo[3], hi[3];
    for (int k = 0; k < 8; ++k) {
        float c[3];
        GetCorner(k, c);
        for (int a = 0; a < 3; ++a) {
            // The first corner seeds both limits, so a box far from the origin is not stretched to
            // include 0.
            lo[a] = k == 0 ? c[a] : std::min(lo[a], c[a]);
            hi[a] = k == 0 ? c[a] : std::max(hi[a], c[a]);
        }
    }
    SetBoundingBox(lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
}
