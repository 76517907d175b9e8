// CRegMathCore: small vector routines on float and double triples.

#include <cmath>

#include "core/math/CMathMatrix.h"
#include "core/math/CRegMathCore.h"

// Computes cross products, unit vectors, point and line projections and a rotation onto Z, on bare
// arrays of three coordinates. The routines keep no state and do not call one another; only
// LineLineMidpoint uses the local Cross and Dot. In a degenerate case ProjectPointOnLine and
// LineLineMidpoint return 1 but still fill their outputs, whereas RotationToZ returns 1 with R
// unwritten.
int CRegMathCore::CrossProduct(const float a[3], const float b[3], float out[3]) const
{
    // Locals hold the result until all inputs are read, so out may be the same array as a or b.
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
    return 0;
}

void CRegMathCore::Normalize(float v[3]) const
{
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A vector of almost no length stays as it is, which avoids a division by zero.
    if (std::fabs(len) < 2.220446e-16f)
        return;
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

int CRegMathCore::ProjectPointOnLine(const float p[3], const float a[3], const float b[3], float& t, float foot[3], float& dist2) const
{
    float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    int result = 0;
    // When a and b coincide, the foot is a and dist2 is the squared distance to a.
    if (len2 == 0.0f) {
        t = 0.0f;
        result = 1;
    } else {
        t = (d[0] * (p[0] - a[0]) + d[1] * (p[1] - a[1]) + d[2] * (p[2] - a[2])) / len2;
    }
    dist2 = 0.0f;
    for (int k = 0; k < 3; k++) {
        foot[k] = a[k] + t * d[k];
        float e = p[k] - foot[k];
        dist2 += e * e;
    }
    return result;
}

namespace {

void Cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double Dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

int CRegMathCore::LineLineMidpoint(const double p1[3], const double d1[3], const double p2[3], const double d2[3], double out[3]) const
{
    double n[3], d2n[3], d1n[3], w[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    Cross(d1, d2, n);
    const double nn = Dot(n, n), l1 = Dot(d1, d1), l2 = Dot(d2, d2);
    // |d1 x d2|^2 = |d1|^2 |d2|^2 sin^2: below this the directions count as parallel and the
    // two denominators below as zero.
    if (!(nn > 1e-30 * l1 * l2)) {
        // The negated test also sends zero directions here; with d2 zero, s is 0 and p2 itself is
        // used.
        double s = l2 > 0.0 ? -Dot(w, d2) / l2 : 0.0;  // foot of p1 on the second line
        for (int k = 0; k < 3; k++)
            out[k] = (p1[k] + (p2[k] + s * d2[k])) / 2.0;
        return 1;
    }
    Cross(d2, n, d2n);
    Cross(d1, n, d1n);
    // Multiplying the closest-approach equation by d2 x n removes t2 and the gap along n. For the
    // X axis and a line through (1,0,2) along Y, t1 = 1, t2 = 0 and out is (1,0,1).
    const double t1 = Dot(w, d2n) / Dot(d1, d2n);
    const double t2 = -Dot(w, d1n) / Dot(d2, d1n);
    for (int k = 0; k < 3; k++)
        out[k] = ((p1[k] + t1 * d1[k]) + (p2[k] + t2 * d2[k])) / 2.0;
    return 0;
}

int CRegMathCore::RotationToZ(const double v[3], CMathMatrix& R) const
{
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len < 1e-4)
        return 1;
    const double c = v[2] / len;
    // Directions within about 0.8 degrees of +Z get the identity.
    if (c > 0.9999 && c < 1.0001) {
        R.Fill(0.0);
        R(0, 0) = R(1, 1) = R(2, 2) = 1.0;
        return 0;
    }
    double kx = v[1] / len, ky = -v[0] / len, kz = 0.0;
    const double u = std::sqrt(kx * kx + ky * ky + kz * kz);
    // Almost exactly opposite to Z, the cross product with Z vanishes and gives no axis to turn
    // about.
    if (u <= 1e-7)
        return 1;
    kx /= u;
    ky /= u;
    kz /= u;
    // Axis-angle rotation about v x Z. For v = (1,0,0) the axis is (0,-1,0) and the angle 90
    // degrees, so R(2,0) = 1 and v maps to (0,0,1).
    const double angle = std::acos(c), co = std::cos(angle), si = std::sin(angle), oc = 1.0 - co;
    R(0, 0) = kx * kx * oc + co;
    R(0, 1) = kx * ky * oc - kz * si;
    R(0, 2) = kx * kz * oc + ky * si;
    R(1, 0) = ky * kx * oc + kz * si;
    R(1, 1) = ky * ky * oc + co;
    R(1, 2) = ky * kz * oc - kx * si;
    R(2, 0) = kz * kx * oc - ky * si;
    R(2, 1) = kz * ky * oc + kx * si;
    R(2, 2) = kz * kz * oc + co;
    return 0;
}
