/*
 * Keeps a rotation both as a quaternion and as the matrix derived from it, next to a translation,
 * and maps points and normals with the matrix. Angles and axis rotations are first written as nine
 * matrix values and pass through SetFromMatrix, which finds a normalised quaternion and has
 * UpdateMatrix rebuild the matrix from it. Multiply works on the quaternions directly. The mapping
 * methods never look at the quaternion, so code that writes w, x, y or z must call UpdateMatrix
 * before using them.
 */
#include "core/math/CQNLQTrafo.h"

#include <cmath>

CQNLQTrafo::CQNLQTrafo() = default;

CQNLQTrafo::CQNLQTrafo(const CQNLQTrafo& other) : CQNLBase()
{
    *this = other;
}

CQNLQTrafo& CQNLQTrafo::operator=(const CQNLQTrafo& other)
{
    w = other.w, x = other.x, y = other.y, z = other.z;
    tx = other.tx, ty = other.ty, tz = other.tz;
    for (int i = 0; i < 9; ++i)
        m[i] = other.m[i];
    return *this;
}

void CQNLQTrafo::UpdateMatrix()
{
    // The diagonal does not assume unit length: a quaternion of length L gives the rotation scaled
    // by L squared, so w = 2 alone yields 4 on the diagonal.
    m[0] = w * w + x * x - y * y - z * z;
    m[1] = 2 * (x * y + w * z);
    m[2] = 2 * (x * z - w * y);
    m[3] = 2 * (x * y - w * z);
    m[4] = w * w - x * x + y * y - z * z;
    m[5] = 2 * (y * z + w * x);
    m[6] = 2 * (x * z + w * y);
    m[7] = 2 * (y * z - w * x);
    m[8] = w * w - x * x - y * y + z * z;
}

void CQNLQTrafo::SetFromMatrix(const double r[9], double ttx, double tty, double ttz)
{
    // r is column by column: r[col * 3 + row].
    const double r00 = r[0], r10 = r[1], r20 = r[2];
    const double r01 = r[3], r11 = r[4], r21 = r[5];
    const double r02 = r[6], r12 = r[7], r22 = r[8];
    // For a rotation these are 4ww, 4xx, 4yy and 4zz; taking the largest keeps the divisor well
    // away from zero. A half-turn about z gives 0, 0, 0, 4, hence s = 0.25, z = 1 and w = 0.
    const double t[4] = {1 + r00 + r11 + r22, 1 + r00 - r11 - r22, 1 - r00 + r11 - r22, 1 - r00 - r11 + r22};
    int k = 0;
    for (int i = 1; i < 4; ++i)
        if (t[i] > t[k]) // ties go to the earlier term
            k = i;
    const double s = 0.5 / std::sqrt(t[k] > 0 ? t[k] : 1e-300);
    switch (k) {
    case 0:
        w = 0.25 / s, x = (r21 - r12) * s, y = (r02 - r20) * s, z = (r10 - r01) * s;
        break;
    case 1:
        x = 0.25 / s, w = (r21 - r12) * s, y = (r01 + r10) * s, z = (r02 + r20) * s;
        break;
    case 2:
        y = 0.25 / s, w = (r02 - r20) * s, x = (r01 + r10) * s, z = (r12 + r21) * s;
        break;
    default:
        z = 0.25 / s, w = (r10 - r01) * s, x = (r02 + r20) * s, y = (r12 + r21) * s;
        break;
    }
    const double len = std::sqrt(w * w + x * x + y * y + z * z);
    // A NaN length fails this comparison too and ends in the identity rotation.
    if (len > 0)
        w /= len, x /= len, y /= len, z /= len;
    else
        w = 1, x = y = z = 0;
    UpdateMatrix();
    tx = ttx, ty = tty, tz = ttz;
}

CQNLQTrafo CQNLQTrafo::Multiply(const CQNLQTrafo& b) const
{
    CQNLQTrafo r;
    r.w = w * b.w - x * b.x - y * b.y - z * b.z;
    r.x = w * b.x + x * b.w + y * b.z - z * b.y;
    r.y = w * b.y - x * b.z + y * b.w + z * b.x;
    r.z = w * b.z + x * b.y - y * b.x + z * b.w;
    // The rotation of this object turns b's translation before its own is added; r is separate, so
    // b may be this object.
    r.tx = R(0, 0) * b.tx + R(0, 1) * b.ty + R(0, 2) * b.tz + tx;
    r.ty = R(1, 0) * b.tx + R(1, 1) * b.ty + R(1, 2) * b.tz + ty;
    r.tz = R(2, 0) * b.tx + R(2, 1) * b.ty + R(2, 2) * b.tz + tz;
    r.UpdateMatrix();
    return r;
}

void CQNLQTrafo::MakeTrafoFromAngles(double a, double b, double c, double ttx, double tty, double ttz)
{
    const double sa = std::sin(a), ca = std::cos(a);
    const double sb = std::sin(b), cb = std::cos(b);
    const double sc = std::sin(c), cc = std::cos(c);
    const double r[9] = {
        cb * ca, cb * sa, -sb,                               // column 0
        sb * ca * sc - cc * sa, sb * sa * sc + cc * ca, sc * cb, // column 1
        sb * ca * cc + sc * sa, sb * sa * cc - sc * ca, cc * cb, // column 2
    };
    SetFromMatrix(r, ttx, tty, ttz);
}

void CQNLQTrafo::SetRotationAboutAxis(double px, double py, double pz, double ax, double ay, double az,
                                      double angle)
{
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    if (len > 0)
        ax /= len, ay /= len, az /= len;
    else
        angle = 0;
    const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    // Axis-angle matrix R[i][j] = k a_i a_j + c delta_ij - s eps_ijk a_k, handed over column by column.
    const double r[9] = {
        k * ax * ax + c,      k * ay * ax + s * az, k * az * ax - s * ay, // column 0
        k * ax * ay - s * az, k * ay * ay + c,      k * az * ay + s * ax, // column 1
        k * ax * az + s * ay, k * ay * az - s * ax, k * az * az + c,      // column 2
    };
    SetFromMatrix(r, 0, 0, 0);
    // Needs the matrix SetFromMatrix has just built. A half-turn about z through (1, 0, 0) has R p
    // = (-1, 0, 0), so tx = 2 and p stays fixed.
    tx = px - (R(0, 0) * px + R(0, 1) * py + R(0, 2) * pz);
    ty = py - (R(1, 0) * px + R(1, 1) * py + R(1, 2) * pz);
    tz = pz - (R(2, 0) * px + R(2, 1) * py + R(2, 2) * pz);
}

void CQNLQTrafo::TransformPoint(float& px, float& py, float& pz) const
{
    // The inputs are copied first, since px is overwritten before the later rows use it.
    const double X = px, Y = py, Z = pz;
    px = static_cast<float>(R(0, 0) * X + R(0, 1) * Y + R(0, 2) * Z + tx);
    py = static_cast<float>(R(1, 0) * X + R(1, 1) * Y + R(1, 2) * Z + ty);
    pz = static_cast<float>(R(2, 0) * X + R(2, 1) * Y + R(2, 2) * Z + tz);
}

void CQNLQTrafo::TransformNormal(float& nx, float& ny, float& nz) const
{
    const double X = nx, Y = ny, Z = nz;
    nx = static_cast<float>(R(0, 0) * X + R(0, 1) * Y + R(0, 2) * Z);
    ny = static_cast<float>(R(1, 0) * X + R(1, 1) * Y + R(1, 2) * Z);
    nz = static_cast<float>(R(2, 0) * X + R(2, 1) * Y + R(2, 2) * Z);
}
