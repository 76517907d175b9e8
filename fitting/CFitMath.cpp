#include "fitting/CFitMath.h"

#include <algorithm>
#include <cmath>

int CFitMath::RotationToDirection(const float* n, float* m) const
{
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len >= 1e-4f))
        return -1;
    const float w[3] = {n[0] / len, n[1] / len, n[2] / len};
    if (w[2] > 0.9999f && w[2] < 1.0001f) {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(identity, identity + 9, m);
        return 0;
    }
    if (w[2] > -1.0001f && w[2] < -0.9999f) {
        const float flip[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
        std::copy(flip, flip + 9, m);
        return 0;
    }
    // Axis a = z x w normalised, angle acos(w_z): R = c I + (1 - c) a a^T + s [a]x. The rows
    // u and v of the result are the first two columns of R, w its third column.
    float ax = -w[1], ay = w[0];
    const float alen = std::sqrt(ax * ax + ay * ay);
    ax /= alen;
    ay /= alen;
    const float c = std::clamp(w[2], -1.0f, 1.0f);
    const float s = std::sqrt(std::max(0.0f, 1.0f - c * c));
    const float t = 1.0f - c;
    // R e_x = (c + t ax^2, t ax ay, -s ay); R e_y = (t ax ay, c + t ay^2, s ax).
    m[0] = c + t * ax * ax;
    m[1] = t * ax * ay;
    m[2] = -s * ay;
    m[3] = t * ax * ay;
    m[4] = c + t * ay * ay;
    m[5] = s * ax;
    m[6] = w[0];
    m[7] = w[1];
    m[8] = w[2];
    return 0;
}

void CFitMath::MakeRotation2D(float angle, float* m) const
{
    const float c = std::cos(angle), s = std::sin(angle);
    m[0] = c;
    m[1] = -s;
    m[2] = s;
    m[3] = c;
}

void CFitMath::Rotate2D(const float* m, float& x, float& y) const
{
    const float rx = m[0] * x + m[1] * y;
    const float ry = m[2] * x + m[3] * y;
    x = rx;
    y = ry;
}
