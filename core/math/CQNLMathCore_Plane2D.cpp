// Plane (2-D) routines: line and segment crossings and point-in-polygon tests. They read and
// write only x and y of their points.

#include "core/math/CQNLMathCore.h"
#include "core/math/CQNLPolygonSlabs.h"

#include <algorithm>
#include <cstdint>

namespace {

// z component of the 2-D cross product u x v, in double.
double Cross2(double ux, double uy, double vx, double vy)
{
    return ux * vy - uy * vx;
}

// True when the two side values l and m do not put the ends strictly apart: both zero
// (collinear) or on the same side, where exactly 0 counts as the positive side.
bool SameSide(double l, double m)
{
    return (l >= 0.0 && m >= 0.0) || (l < 0.0 && m < 0.0);
}

// Crossing-number test shared by the float and the int polygon. crossesRight(x, y, xi, yi, xj,
// yj) tells whether the edge's crossing abscissa at height y lies at or right of x.
template <class T, class CrossesRight>
int CrossingNumber(T x, T y, const std::vector<T>& xs, const std::vector<T>& ys, T xmin, T xmax,
                   T ymin, T ymax, CrossesRight crossesRight)
{
    if (x < xmin || x > xmax || y < ymin || y > ymax)
        return 0;
    const size_t count = std::min(xs.size(), ys.size());
    if (count == 0)
        return 0;
    // An open polygon gets its closing edge back to the first vertex.
    size_t n = count;
    if (xs[0] != xs[count - 1] || ys[0] != ys[count - 1])
        n = count + 1;
    if (n <= 1)
        return 0;
    bool odd = false;
    for (size_t i = 0; i + 1 < n; ++i) {
        const size_t j = (i + 1) % count;
        const T xi = xs[i], yi = ys[i], xj = xs[j], yj = ys[j];
        if (y > std::min(yi, yj) && y <= std::max(yi, yj) && x <= std::max(xi, xj) && yi != yj &&
            (xi == xj || crossesRight(x, y, xi, yi, xj, yj)))
            odd = !odd;
    }
    return odd ? 1 : 0;
}

} // namespace

void CQNLMathCore::IntersectLines2D(const float* P, const float* d, const float* Q, const float* e,
                                    float* X) const noexcept
{
    const float den = d[0] * e[1] - e[0] * d[1];
    float x = P[0], y = P[1];
    if (den != 0.0f) {
        const float lambda = ((Q[0] - P[0]) * e[1] - (Q[1] - P[1]) * e[0]) / den;
        x = P[0] + lambda * d[0];
        y = P[1] + lambda * d[1];
    }
    // Parallel lines have no crossing; they get P rather than an infinity or a NaN.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        x = P[0];
        y = P[1];
    }
    X[0] = x;
    X[1] = y;
}

int CQNLMathCore::IntersectRaySegment2D(const float* P, const float* d, const float* A,
                                        const float* B, float* lambda, float* mu) const noexcept
{
    const float ex = B[0] - A[0], ey = B[1] - A[1];
    const float D = ey * d[0] - ex * d[1];
    if (D == 0.0f)
        return -1;
    const float l = ((A[0] - P[0]) * ey - (A[1] - P[1]) * ex) / D;
    const float m = ((P[0] - A[0]) * d[1] - (P[1] - A[1]) * d[0]) / (d[1] * ex - d[0] * ey);
    *lambda = l;
    *mu = m;
    if (m < 0.0f || m > 1.0f || l < 0.0f)
        return -1;
    return 0;
}

int CQNLMathCore::IntersectSegments2D(const float* A, const float* B, const float* C,
                                      const float* D, float* X) const noexcept
{
    const double abx = double(B[0]) - A[0], aby = double(B[1]) - A[1];
    const double l = Cross2(double(C[0]) - A[0], double(C[1]) - A[1], abx, aby);
    const double m = Cross2(double(D[0]) - A[0], double(D[1]) - A[1], abx, aby);
    if (SameSide(l, m))
        return -1;
    const double cdx = double(D[0]) - C[0], cdy = double(D[1]) - C[1];
    const double o = Cross2(double(A[0]) - C[0], double(A[1]) - C[1], cdx, cdy);
    const double p = Cross2(double(B[0]) - C[0], double(B[1]) - C[1], cdx, cdy);
    if (SameSide(o, p))
        return -1;
    // The ends of CD lie strictly apart here, so |l| + |m| > 0.
    const double kappa = std::fabs(l) / (std::fabs(l) + std::fabs(m));
    X[0] = float(C[0] * (1.0 - kappa) + D[0] * kappa);
    X[1] = float(C[1] * (1.0 - kappa) + D[1] * kappa);
    return 0;
}

int CQNLMathCore::PointInPolygon(float x, float y, const std::vector<float>& xs,
                                 const std::vector<float>& ys, float xmin, float xmax, float ymin,
                                 float ymax) const noexcept
{
    return CrossingNumber(x, y, xs, ys, xmin, xmax, ymin, ymax,
                          QnlEdgeCrossesRight);
}

int CQNLMathCore::PointInPolygonInt(int x, int y, const std::vector<int>& xs,
                                    const std::vector<int>& ys, int xmin, int xmax, int ymin,
                                    int ymax) const noexcept
{
    // Integer abscissa: the product first, then a division truncating toward zero. It is
    // formed in 64 bits so that large coordinates cannot overflow.
    return CrossingNumber(x, y, xs, ys, xmin, xmax, ymin, ymax,
                          [](int px, int py, int xi, int yi, int xj, int yj) {
                              const int64_t cross = int64_t(xi) + (int64_t(xj) - xi) *
                                                                      (int64_t(py) - yi) /
                                                                      (int64_t(yj) - yi);
                              return float(px) <= float(cross);
                          });
}
