// Cone fit around a given axis direction: a meridian line for the start, then three
// Gauss-Newton steps on the signed distances from the cone.
#include "fitting/CCalcFitCone.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/QNLLapack.h"
#include "fitting/CCalcFitLine.h"

namespace {

constexpr int kSteps = 3;
constexpr int kMinUsable = 4;
// A meridian direction component this small (of a unit vector) counts as 0: the points lie on
// a cylinder around the axis or at one height.
constexpr float kFlat = 1e-6f;

struct AxisCone {
    float cx = 0, cy = 0, R = 0, alpha = 0;
};

// Signed distance of the frame point (x, y, z) from the cone and the unit direction of that
// distance; false for a point beyond the apex or on the axis, which the fit leaves out.
bool Distance(const AxisCone& k, const float* p, float& J, float* n, float& F)
{
    const float s = std::sin(k.alpha), c = std::cos(k.alpha), h = -k.R / std::tan(k.alpha);
    const float X = p[0] - k.cx, Y = p[1] - k.cy;
    F = std::sqrt(X * X + Y * Y);
    if (!(p[2] >= h) || F == 0.0f)
        return false;
    J = (F - k.R) * c - p[2] * s;
    n[0] = c * X / F, n[1] = c * Y / F, n[2] = -s;
    return true;
}

} // namespace

int CCalcFitCone::Fit(CObjPtCloud* points, float* axis, float* apex, float& radius, float& halfAngle,
                      float& meanDistance)
{
    const int n = points->GetNumPoints();
    if (n <= 3)
        return -1;
    float centre[3], R[9], t[3];
    const float origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    points->GetCenter(centre);
    m_pMath->TransformFromDirections(centre, origin, axis, up, R, t, false);
    std::vector<float> frame(3 * static_cast<std::size_t>(n));
    m_MeridianCloud.Clear();
    for (int i = 0; i < n; ++i) {
        float* q = &frame[3 * static_cast<std::size_t>(i)];
        m_pMath->TransformPoint(&points->m_Points[static_cast<std::size_t>(i)].x, q, R, t);
        CQNLPt m;
        m.x = std::sqrt(std::fabs(q[0] * q[0] + q[1] * q[1]));
        m.z = q[2];
        m_MeridianCloud.AddPoint(m);
    }
    m_MeridianCloud.CalcBoundingBox();
    float p0[3], d[3];
    if (CCalcFitLine().FitLine(&m_MeridianCloud, p0, d) != 0 || std::fabs(d[0]) < kFlat || std::fabs(d[2]) < kFlat)
        return -1;
    AxisCone cone;
    cone.alpha = std::atan(std::fabs(d[0] / d[2]));
    cone.R = p0[0] - p0[2] / d[2] * d[0];
    // The apex above the centre: turn the axis so that the cone widens towards +z.
    if (p0[2] - p0[0] / d[0] * d[2] > 0.0f) {
        for (int k = 0; k < 3; ++k)
            axis[k] = -axis[k];
        m_pMath->TransformFromDirections(centre, origin, axis, up, R, t, false);
        for (int i = 0; i < n; ++i)
            m_pMath->TransformPoint(&points->m_Points[static_cast<std::size_t>(i)].x, &frame[3 * static_cast<std::size_t>(i)], R, t);
    }

    // Rows 3i .. 3i+2 of point i: its residual J n and the negated derivatives of it with
    // respect to (cx, cy, R, alpha).
    int m = 3 * n, four = 4, one = 1, rank = 0, info = 0;
    const float rcond = 1e-8f;
    std::vector<float> A(static_cast<std::size_t>(m) * 4), b(static_cast<std::size_t>(m));
    std::vector<float> work(16);
    std::vector<int> pivots(4);
    for (int step = 0; step < kSteps; ++step) {
        std::fill(A.begin(), A.end(), 0.0f);
        std::fill(b.begin(), b.end(), 0.0f);
        const float s = std::sin(cone.alpha), c = std::cos(cone.alpha);
        int usable = 0;
        for (int i = 0; i < n; ++i) {
            const float* p = &frame[3 * static_cast<std::size_t>(i)];
            float J, dir[3], F;
            if (!Distance(cone, p, J, dir, F))
                continue;
            ++usable;
            const float X = p[0] - cone.cx, Y = p[1] - cone.cy, F3 = F * F * F;
            const float K = p[2] * s * c + c * c * cone.R;
            const float mm = 2 * s * c * (1 - cone.R / F) + p[2] / F * (c * c - s * s);
            const float columns[4][3] = {{c * c - K * Y * Y / F3, K * X * Y / F3, -s * c * X / F},
                                         {K * X * Y / F3, c * c - K * X * X / F3, -s * c * Y / F},
                                         {c * c * X / F, c * c * Y / F, -s * c},
                                         {mm * X, mm * Y, (c * c - s * s) * (F - cone.R) - 2 * p[2] * s * c}};
            for (int r = 0; r < 3; ++r) {
                const std::size_t row = 3 * static_cast<std::size_t>(i) + r;
                b[row] = J * dir[r];
                for (int k = 0; k < 4; ++k)
                    A[row + static_cast<std::size_t>(k) * m] = columns[k][r];
            }
        }
        if (usable < kMinUsable)
            return -1;
        std::fill(pivots.begin(), pivots.end(), 0);
        sgelsx_(&m, &four, &one, A.data(), &m, b.data(), &m, pivots.data(), &rcond, &rank, work.data(), &info);
        if (info != 0)
            return -1;
        cone.cx += b[0], cone.cy += b[1], cone.R += b[2], cone.alpha += b[3];
    }

    double sum = 0.0;
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        float J, dir[3], F;
        if (Distance(cone, &frame[3 * static_cast<std::size_t>(i)], J, dir, F))
            sum += std::fabs(J), ++counted;
    }
    if (counted < kMinUsable)
        return -1;
    meanDistance = static_cast<float>(sum / counted);
    radius = cone.R;
    halfAngle = cone.alpha;
    const float top[3] = {cone.cx, cone.cy, -cone.R / std::tan(cone.alpha)};
    m_pMath->InverseTransformPoint(top, apex, R, t);
    return 0;
}
