/*
 * Describes the surface z = c0 x x + c1 x y + c2 y y + c3 x + c4 y in the local frame of a centre
 * and a normal. Projection and picking turn the point and the ray into that frame, solve there and
 * turn the foot back, while drawing moves the OpenGL matrix instead and samples the same formula.
 * Nothing derived is cached, so the setters simply copy values. The extents bound picking and
 * drawing; ProjectPoint and DistanceToPoint treat the surface as unbounded.
 */
#include "objects/primitives/CObjQuadric.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "objects/CObjPointCloud.h"
#include "objects/primitives/PrimitiveSupport.h"
#include "platform/CFile.h"

namespace {

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Sample i of n along an extent e.
float SampleAt(int i, int n, float e)
{
    // Spreads the samples evenly about 0 with both ends included: n = 5 and e = 4 give -2, -1, 0,
    // 1, 2. Fewer than two samples would divide by zero or less, so the middle is returned.
    return n < 2 ? 0.0f : i * e / (n - 1) - e / 2;
}

} // namespace

CObjQuadric::CObjQuadric(int id)
{
    m_nId = id;
    m_nType = kQuadric;
    m_nDisplayMode = kFlat;
}

void CObjQuadric::SetCenterPoint(const float* c)
{
    std::copy(c, c + 3, m_Centre);
}

void CObjQuadric::GetCenterPoint(float* c) const
{
    std::copy(m_Centre, m_Centre + 3, c);
}

void CObjQuadric::SetNormal(const float* n)
{
    std::copy(n, n + 3, m_Normal);
}

void CObjQuadric::GetNormal(float* n) const
{
    std::copy(m_Normal, m_Normal + 3, n);
}

// c must point to five floats, the factors of x x, x y, y y, x and y in that order.
void CObjQuadric::SetCoefficients(const float* c)
{
    std::copy(c, c + 5, m_Coefficients);
}

void CObjQuadric::GetCoefficients(float* c) const
{
    std::copy(m_Coefficients, m_Coefficients + 5, c);
}

void CObjQuadric::SetExtents(float ex, float ey)
{
    m_Extents[0] = ex;
    m_Extents[1] = ey;
}

void CObjQuadric::GetExtents(float& ex, float& ey) const
{
    ex = m_Extents[0];
    ey = m_Extents[1];
}

// There is no constant term, so the surface passes through the centre. Coefficients (1, 0, 0, 0,
// 2) at x = 3, y = 1 give 9 + 2 = 11.
float CObjQuadric::EvaluateHeight(float x, float y) const
{
    const float* c = m_Coefficients;
    return c[0] * x * x + c[1] * x * y + c[2] * y * y + c[3] * x + c[4] * y;
}

void CObjQuadric::Frame(float* u, float* v, float* w) const
{
    QnlPrimitive::FrameOfDirection(m_Normal, u, v);
    // w is the cross product of u and v, which completes a right-handed frame without taking its
    // length from m_Normal.
    w[0] = u[1] * v[2] - u[2] * v[1];
    w[1] = u[2] * v[0] - u[0] * v[2];
    w[2] = u[0] * v[1] - u[1] * v[0];
}

// Only rotates. For a position the caller subtracts the centre first; a direction is passed as it
// is.
void CObjQuadric::ToLocal(const float* p, float* local) const
{
    float u[3], v[3], w[3];
    Frame(u, v, w);
    local[0] = Dot(p, u);
    local[1] = Dot(p, v);
    local[2] = Dot(p, w);
}

// Puts the line o + t d into the surface equation, which gives A t t + B t + C = 0 in local
// coordinates. Returns the squared distance from the point to the foot, or -1 when the line does
// not meet the surface; a squared distance cannot be negative, so callers can test the sign.
float CObjQuadric::ProjectPoint(const float* point, const float* dir, float* foot)
{
    const float rel[3] = {point[0] - m_Centre[0], point[1] - m_Centre[1], point[2] - m_Centre[2]};
    float o[3], d[3];
    ToLocal(rel, o);
    ToLocal(dir, d);
    const float* c = m_Coefficients;
    const float A = c[0] * d[0] * d[0] + c[1] * d[0] * d[1] + c[2] * d[1] * d[1];
    const float B = c[1] * (d[0] * o[1] + d[1] * o[0]) + 2 * c[0] * o[0] * d[0] + 2 * c[2] * o[1] * d[1] +
                    c[3] * d[0] + c[4] * d[1] - d[2];
    const float C = c[0] * o[0] * o[0] + c[1] * o[0] * o[1] + c[2] * o[1] * o[1] + c[3] * o[0] + c[4] * o[1] - o[2];
    float t;
    if (A == 0.0f) {
        // A line without a quadratic term (for instance along the normal): B t + C = 0.
        if (B == 0.0f)
            return -1.0f;
        t = -C / B;
    } else {
        // With c0 = 1 and the other coefficients 0, o = (3, 0, 4) and d = (-1, 0, 0) give A = 1, B
        // = -6, C = 5 and disc = 16. The roots are 5 and 1; the nearer one leads to (2, 0, 4) and
        // the result 1.
        const float disc = B * B - 4 * A * C;
        if (disc < 0.0f)
            return -1.0f;
        const float root = std::sqrt(disc);
        const float t1 = (root - B) / (2 * A);
        const float t2 = (-B - root) / (2 * A);
        // The nearer root (the second on a tie); both are at |t| |d| from the point.
        t = std::fabs(t1) < std::fabs(t2) ? t1 : t2;
    }
    const float local[3] = {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]};
    const float dx = local[0] - o[0], dy = local[1] - o[1], dz = local[2] - o[2];
    // foot may be null when just the distance is wanted.
    if (foot) {
        float u[3], v[3], w[3];
        Frame(u, v, w);
        for (int k = 0; k < 3; ++k)
            foot[k] = m_Centre[k] + local[0] * u[k] + local[1] * v[k] + local[2] * w[k];
    }
    return dx * dx + dy * dy + dz * dz;
}

float CObjQuadric::DistanceToPoint(const float* point)
{
    const float rel[3] = {point[0] - m_Centre[0], point[1] - m_Centre[1], point[2] - m_Centre[2]};
    float l[3];
    ToLocal(rel, l);
    // The gap is measured along the local z axis, not to the nearest point of the surface. With c0
    // = 1 alone, the local point (1, 0, 3) lies 2 above height 1 and gives 4.
    const float r = l[2] - EvaluateHeight(l[0], l[1]);
    return r * r;
}

float CObjQuadric::PickDistance(const float* origin, const float* dir, float, int& element, int& second,
                                float* hit)
{
    element = second = -1;
    float foot[3];
    const float d2 = ProjectPoint(origin, dir, foot);
    // ProjectPoint reports a miss as -1, which must be caught before the square root and before
    // foot is read, since foot is not filled then.
    if (d2 < 0.0f)
        return -1.0f;
    const float rel[3] = {foot[0] - m_Centre[0], foot[1] - m_Centre[1], foot[2] - m_Centre[2]};
    float l[3];
    ToLocal(rel, l);
    // The foot is taken back to local coordinates because the extents are measured there, half to
    // each side of the centre. An extent of 4 accepts -2 to 2, limits included; beyond that, hit
    // stays unwritten.
    if (l[0] < -m_Extents[0] / 2 || l[0] > m_Extents[0] / 2 || l[1] < -m_Extents[1] / 2 || l[1] > m_Extents[1] / 2)
        return -1.0f;
    std::copy(foot, foot + 3, hit);
    return std::sqrt(d2);
}

int CObjQuadric::Duplicate()
{
    CObjQuadric* copy = new CObjQuadric(-1);
    copy->SetCenterPoint(m_Centre);
    copy->SetNormal(m_Normal);
    copy->SetCoefficients(m_Coefficients);
    copy->SetExtents(m_Extents[0], m_Extents[1]);
    QnlPrimitive::CopyBox(*this, *copy);
    return QnlPrimitive::AddDuplicate(this, copy, "Copied");
}

// The longer side gets 50 samples and the shorter one a share in proportion, rounded up and at
// least 2 so that a strip has two ends. Extents 10 and 3 give 50 and 15; two zero extents give 2
// and 2. Absolute values keep a negative extent from spoiling the ratio.
void CObjQuadric::SampleCounts(int& nx, int& ny) const
{
    const float ex = std::fabs(m_Extents[0]), ey = std::fabs(m_Extents[1]);
    const float longer = std::max(ex, ey);
    auto shorterCount = [longer](float e) {
        return longer > 0.0f ? std::max(2, static_cast<int>(std::ceil(50.0f * e / longer))) : 2;
    };
    nx = ex >= ey && longer > 0.0f ? 50 : shorterCount(ex);
    ny = ey >= ex && longer > 0.0f ? 50 : shorterCount(ey);
}

void CObjQuadric::DrawWireframe()
{
    int nx, ny;
    SampleCounts(nx, ny);
    const float ex = m_Extents[0], ey = m_Extents[1];
    const QnlPrimitive::CWireframe wire(m_fPointSize);
    // A line strip at the fixed value of one local coordinate, along the other.
    auto strip = [&](bool alongX, float fixed) {
        const int n = alongX ? nx : ny;
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < n; ++i) {
            const float s = SampleAt(i, n, alongX ? ex : ey);
            const float x = alongX ? s : fixed, y = alongX ? fixed : s;
            glVertex3f(x, y, EvaluateHeight(x, y));
        }
        glEnd();
    };
    auto stripAlongX = [&](float y) { strip(true, y); };
    auto stripAlongY = [&](float x) { strip(false, x); };
    stripAlongX(-ey / 2);
    stripAlongX(ey / 2);
    stripAlongY(-ex / 2);
    stripAlongY(ex / 2);
    // Switched on after the four border strips and off again after the centre lines, because the
    // stipple state would otherwise carry over to later drawing. Factor 3 stretches the pattern's
    // four bits on and four off to 12 pixels each.
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(3, 0x0F0F);
    stripAlongX(0.0f);
    stripAlongY(0.0f);
    glDisable(GL_LINE_STIPPLE);
}

void CObjQuadric::DrawShaded()
{
    int nx, ny;
    SampleCounts(nx, ny);
    const QnlPrimitive::CShaded shaded;
    auto corner = [&](int i, int j, float* p) {
        p[0] = SampleAt(i, nx, m_Extents[0]);
        p[1] = SampleAt(j, ny, m_Extents[1]);
        p[2] = EvaluateHeight(p[0], p[1]);
    };
    auto triangle = [](const float* a, const float* b, const float* c) {
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float len = std::sqrt(Dot(n, n));
        // A triangle without area has no direction to normalise; its normal stays zero instead of
        // being divided by zero.
        if (len > 0.0f)
            n[0] /= len, n[1] /= len, n[2] /= len;
        glNormal3fv(n);
        glVertex3fv(a);
        glVertex3fv(b);
        glVertex3fv(c);
    };
    glBegin(GL_TRIANGLES);
    // There is one cell fewer than samples each way: 50 by 15 samples make 49 * 14 = 686 cells and
    // 1372 triangles.
    for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j + 1 < ny; ++j) {
            float p00[3], p10[3], p01[3], p11[3];
            corner(i, j, p00);
            corner(i + 1, j, p10);
            corner(i, j + 1, p01);
            corner(i + 1, j + 1, p11);
            // With positive extents both triangles run counter-clockwise seen from local +z, so
            // their normals point to the side of w.
            triangle(p00, p10, p01);
            triangle(p10, p11, p01);
        }
    glEnd();
}

void CObjQuadric::Draw(int mode, int labelPass)
{
    if (labelPass == 1)
        return;
    // When this returns false the branch pushes a matrix itself, so the single glPopMatrix at the
    // end serves both cases.
    if (!QnlPrimitive::PushAxisFrame(m_Centre, m_Normal)) {
        // A zero normal has the frame of the world axes.
        glPushMatrix();
        glTranslatef(m_Centre[0], m_Centre[1], m_Centre[2]);
    }
    // Both callbacks emit local coordinates, so they have to run while the frame's matrix is in
    // place.
    QnlPrimitive::DrawSurface(*this, mode, false, [this] { DrawWireframe(); }, [this] { DrawShaded(); });
    glPopMatrix();
}

// Leaves the string alone, so whatever the caller passed in stays there.
void CObjQuadric::GetInfo(std::string&)
{
}

bool CObjQuadric::Read(CFile& file)
{
    float record[13];
    if (!QnlPrimitive::ReadBytes(file, record, sizeof record))
        return false;
    // The 13 floats are the centre at 0 to 2, the normal at 3 to 5, the coefficients at 6 to 10
    // and the extents at 11 and 12. Write fills the same places, so both must change together.
    SetCenterPoint(record);
    SetNormal(record + 3);
    SetCoefficients(record + 6);
    SetExtents(record[11], record[12]);
    return true;
}

bool CObjQuadric::Write(CFile& file)
{
    float record[13];
    GetCenterPoint(record);
    GetNormal(record + 3);
    GetCoefficients(record + 6);
    record[11] = m_Extents[0];
    record[12] = m_Extents[1];
    return QnlPrimitive::WriteBytes(file, record, sizeof record);
}
