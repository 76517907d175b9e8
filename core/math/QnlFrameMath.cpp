/*
 * Builds the 3 x 3 frame that turns a direction to +z, and makes and applies plane rotations. The
 * functions share no state; the 2-D ones pass the angle on as a four-float matrix.
 */
#include "core/math/QnlFrameMath.h"

#include <cmath>

namespace QnlFrameMath {

int RotationToDirection(const float* d, float* R)
{
    const float x = d[0], y = d[1], z = d[2];
    const float L = std::sqrt(x * x + y * y + z * z);
    // Written as a negated comparison so that a NaN length is rejected too.
    if (!(L >= 1e-4f))
        return -1;
    const float zn = z / L;
    const double znd = zn;
    if (znd > 0.9999 && znd < 1.0001) {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int k = 0; k < 9; ++k)
            R[k] = identity[k];
        return 0;
    }
    // Near -z the axis d x z almost vanishes, so a fixed half turn about x is used instead.
    if (znd > -1.0001 && znd < -0.9999) {
        const float flip[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
        for (int k = 0; k < 9; ++k)
            R[k] = flip[k];
        return 0;
    }
    // Axis d x z = (y, -x, 0) / L, normalised.
    float ax = y / L, ay = -x / L;
    const float l = std::sqrt(ax * ax + ay * ay);
    if (!(static_cast<double>(l) > 1e-7))
        return 1;
    ax /= l;
    ay /= l;
    // Both snaps have removed values near 1 and -1, so acos needs no clamp here.
    const float angle = std::acos(zn);
    const float c = std::cos(angle), s = std::sin(angle), k = 1.0f - c;
    // Rodrigues rotation about (ax, ay, 0).
    R[0] = k * ax * ax + c;
    R[1] = k * ax * ay;
    R[2] = ay * s;
    R[3] = k * ay * ax;
    R[4] = k * ay * ay + c;
    R[5] = -ax * s;
    R[6] = -ay * s;
    R[7] = ax * s;
    R[8] = c;
    return 0;
}

void MakeRotation2D(float angle, float* m)
{
    const float c = std::cos(angle), s = std::sin(angle);
    m[0] = c;
    m[1] = -s;
    m[2] = s;
    m[3] = c;
}

void Rotate2D(const float* m, float& x, float& y)
{
    // Both results are computed before x is overwritten, since ry still needs the old x.
    const float rx = m[0] * x + m[1] * y;
    const float ry = m[2] * x + m[3] * y;
    x = rx;
    y = ry;
}

void InverseRotate2D(const float* m, float& x, float& y)
{
    // Swapping m[1] and m[2] applies the transpose, which undoes Rotate2D.
    const float rx = m[0] * x + m[2] * y;
    const float ry = m[1] * x + m[3] * y;
    x = rx;
    y = ry;
}

} // namespace QnlFrameMath
