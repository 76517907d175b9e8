// CRegMathCore: orthogonal-distance fit of an ellipse in the plane. The per-point loops stay
// serial: every point makes ten small LAPACK solves, which contend badly inside parallel
// regions, and the fits see a few hundred points. The parameters are
// (cx, cy, a, b, theta): centre, semi-axes along the ellipse's own X and Y axes, and the angle
// from the global X axis to the ellipse's X axis.

#include <cmath>
#include <utility>

#include "core/math/CMathMatrix.h"
#include "core/math/CMathVector.h"
#include "core/math/CRegMathCore.h"

namespace {

// Local coordinates of point (X, Y) in the frame of the ellipse parameters.
void ToLocal(const CMathVector& p, double X, double Y, double& x, double& y)
{
    const double c = std::cos(p[4]), s = std::sin(p[4]);
    x = c * (X - p[0]) + s * (Y - p[1]);
    y = -s * (X - p[0]) + c * (Y - p[1]);
}

} // namespace

int CRegMathCore::NearestPointOnEllipse(const CMathVector& q, double a, double b, CMathVector& foot) const
{
    const double x = q[0], y = q[1];
    const double a2 = a * a, b2 = b * b;
    // Second start point: on the ellipse above or below q, or the vertex on q's side.
    double p2x, p2y;
    if (-a < x && x < a) {
        p2x = x;
        p2y = (b / a) * std::sqrt(a2 - x * x);
        if (y < 0.0)
            p2y = -p2y;
    } else {
        p2x = x > 0.0 ? a : -a;
        p2y = 0.0;
    }
    // First start point: where the ray from the centre through q meets the ellipse. The centre
    // itself has no such ray; the second start point stands in for it.
    double p1x = p2x, p1y = p2y;
    const double denom = std::sqrt(a2 * y * y + b2 * x * x);
    if (denom > 0.0) {
        const double k = a * b / denom;
        p1x = k * x;
        p1y = k * y;
        const double dPlus = (p1x - x) * (p1x - x) + (p1y - y) * (p1y - y);
        const double dMinus = (p1x + x) * (p1x + x) + (p1y + y) * (p1y + y);
        if (dPlus > dMinus) {
            p1x = -p1x;
            p1y = -p1y;
        }
    }
    double x0 = (p1x + p2x) / 2.0, y0 = (p1y + p2y) / 2.0;
    for (int step = 0; step < 10; step++) {
        CMathMatrix Q(2, 2);
        Q(0, 0) = b2 * x0;
        Q(0, 1) = a2 * y0;
        Q(1, 0) = (a2 - b2) * y0 + b2 * y;
        Q(1, 1) = (a2 - b2) * x0 - a2 * x;
        CMathVector d(2);
        d[0] = -(b2 * x0 * x0 + a2 * y0 * y0 - a2 * b2) / 2.0;
        d[1] = -(b2 * x0 * (y - y0) - a2 * y0 * (x - x0));
        Q.SolveLinear(d);  // a singular system leaves a zero step
        x0 += d[0];
        y0 += d[1];
    }
    foot[0] = x0;
    foot[1] = y0;
    return 0;
}

int CRegMathCore::EllipseResiduals(int mode, const CMathMatrix& points, const CMathVector& params, CMathVector& residuals) const
{
    if (mode != 1)
        return 1;
    const double c = std::cos(params[4]), s = std::sin(params[4]);
    const int n = points.GetRows();
    for (int i = 0; i < n; i++) {
        CMathVector local(2), foot(2);
        ToLocal(params, points(i, 0), points(i, 1), local[0], local[1]);
        NearestPointOnEllipse(local, params[2], params[3], foot);
        residuals[2 * i] = points(i, 0) - (c * foot[0] - s * foot[1] + params[0]);
        residuals[2 * i + 1] = points(i, 1) - (s * foot[0] + c * foot[1] + params[1]);
    }
    return 0;
}

int CRegMathCore::EllipseJacobian(int mode, const CMathMatrix& points, const CMathVector& params, CMathMatrix& jacobian) const
{
    if (mode != 1 && mode != 2)
        return 1;
    const double c = std::cos(params[4]), s = std::sin(params[4]);
    const double a = params[2], b = params[3], a2 = a * a, b2 = b * b;
    const int n = points.GetRows();
    for (int i = 0; i < n; i++) {
        CMathVector local(2), foot(2);
        ToLocal(params, points(i, 0), points(i, 1), local[0], local[1]);
        NearestPointOnEllipse(local, a, b, foot);
        const double x = local[0], y = local[1], x0 = foot[0], y0 = foot[1];
        // G = R Q^-1 with Q the Newton matrix at the foot point.
        const double q00 = b2 * x0, q01 = a2 * y0;
        const double q10 = (a2 - b2) * y0 + b2 * y, q11 = (a2 - b2) * x0 - a2 * x;
        const double det = q00 * q11 - q01 * q10;
        double g[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
        if (det != 0.0) {  // a singular Q gives zero rows: the point does not steer the fit
            const double i00 = q11 / det, i01 = -q01 / det, i10 = -q10 / det, i11 = q00 / det;
            g[0][0] = c * i00 - s * i10;
            g[0][1] = c * i01 - s * i11;
            g[1][0] = s * i00 + c * i10;
            g[1][1] = s * i01 + c * i11;
        }
        const double B[2][5] = {
            {b2 * x0 * c - a2 * y0 * s, a2 * y0 * c + b2 * x0 * s, a * (b2 - y0 * y0), b * (a2 - x0 * x0), (a2 - b2) * x0 * y0},
            {(y - y0) * b2 * c + (x - x0) * a2 * s, (y - y0) * b2 * s - (x - x0) * a2 * c, 2.0 * a * y0 * (x - x0),
             -2.0 * b * x0 * (y - y0), (a2 - b2) * (x0 * x0 - y0 * y0 - x0 * x + y0 * y)}};
        for (int r = 0; r < 2; r++)
            for (int k = 0; k < 5; k++)
                jacobian(2 * i + r, k) = g[r][0] * B[0][k] + g[r][1] * B[1][k];
    }
    return 0;
}

int CRegMathCore::FitEllipse2D(int mode, const CMathMatrix& points, double& angle, CMathVector& centre, double& a, double& b) const
{
    if (mode != 1)
        return 1;
    const int n = points.GetRows();
    if (n < 3)
        return 1;
    CMathVector p(5);
    for (int i = 0; i < n; i++) {
        p[0] += points(i, 0);
        p[1] += points(i, 1);
    }
    p[0] /= n;
    p[1] /= n;
    double sq = 0.0;
    for (int i = 0; i < n; i++)
        sq += (points(i, 0) - p[0]) * (points(i, 0) - p[0]) + (points(i, 1) - p[1]) * (points(i, 1) - p[1]);
    p[2] = p[3] = std::sqrt(sq / n);
    // pi/2 as the single-precision constant the fit has always turned the axes with.
    const double halfPi = static_cast<double>(1.5707963705062866f);
    CMathMatrix J(2 * n, 5);
    CMathVector r(2 * n), step(5);
    for (int it = 0; it < 40; it++) {
        EllipseJacobian(mode, points, p, J);
        EllipseResiduals(mode, points, p, r);
        step.Assign(CMathVector(5));
        J.SolveLeastSquares(r, step);
        for (int k = 0; k < 5; k++)
            p[k] += step[k];
        if (p[3] > p[2]) {
            std::swap(p[2], p[3]);
            if (p[4] > 0.0)
                p[4] -= halfPi;
            else if (p[4] < 0.0)
                p[4] += halfPi;
        }
    }
    angle = p[4];
    centre[0] = p[0];
    centre[1] = p[1];
    a = p[2];
    b = p[3];
    return 0;
}
