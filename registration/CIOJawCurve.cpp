/*
 * Builds one half of a symmetric arch point by point, mirrors it in x and moves the result into
 * the anchor's frame. AppendPoint keeps the cumulative arc lengths in step with the points, and
 * Evaluate uses them to turn a length into a position and a frame. Build itself calls Evaluate at
 * the curve start to get the frame it aligns, so the points must be complete before the move.
 */
#include "registration/CIOJawCurve.h"

#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"

namespace {

constexpr float kPi = 3.14159265358979f;

CQNLPt CurvePoint(float x, float y)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = 0.0f;
    p.nz = 1.0f;
    return p;
}

// Spacing steps covering the length: ceil(length / s), none for a length of 0 or less.
int Steps(float length, float s)
{
    // Rounding up keeps the real step at or below s: a length of 1.2 at s = 0.5 gives 3 steps of
    // 0.4.
    const float steps = std::ceil(length / s);
    return steps > 0.0f ? static_cast<int>(steps) : 0;
}

} // namespace

CIOJawCurve::CIOJawCurve()
{
    m_Curve.SetDisplayMode(kPolyline);
}

void CIOJawCurve::AppendPoint(const CQNLPt& point)
{
    // Entry i of m_ArcLength belongs to point i, so points added to m_Curve directly would break
    // the lookup in Evaluate.
    if (m_Curve.m_Points.empty()) {
        m_ArcLength.push_back(0.0f);
    } else {
        const CQNLPt& last = m_Curve.m_Points.back();
        const float dx = point.x - last.x, dy = point.y - last.y, dz = point.z - last.z;
        m_ArcLength.push_back(m_ArcLength.back() + std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    m_Curve.AddPoint(point);
}

double CIOJawCurve::PointCount(float a, float alpha, float R, float s)
{
    if (!std::isfinite(a) || !std::isfinite(alpha) || !std::isfinite(R) || !(s > 0.0f) || !std::isfinite(s))
        return HUGE_VAL;
    // As Build: the leg from S to E is a long, the arc sweeps pi/2 - alpha at the radius.
    const auto steps = [s](double length) { return length > 0.0 ? std::ceil(length / s) : 0.0; };
    const double E[2] = {-double(R) * std::cos(alpha), -double(R) * std::sin(alpha)};
    const double S[2] = {E[0] - double(a) * std::sin(alpha), E[1] + double(a) * std::cos(alpha)};
    const double n = steps(std::hypot(E[0] - S[0], E[1] - S[1]));
    const double m = steps((double(kPi) / 2 - alpha) * R);
    // The apex is counted once, everything else twice. For a = 10, alpha = 0, R = 20, s = 0.5: n =
    // 20, m = ceil(62.83) = 63, giving 167 points.
    return 2 * (n + m) + 1;
}

void CIOJawCurve::Build(const float* anchor, float a, float alpha, float R, float s)
{
    m_Curve.Clear();
    m_ArcLength.clear();
    // The count is checked in double before Steps casts to int, so a huge length cannot overflow
    // the cast. An infinite count fails the comparison too.
    if (!(PointCount(a, alpha, R, s) <= kMaxPoints)) {
        m_pMonitor->LogFormat("Jaw curve: a = %f, alpha = %f, R = %f would make more than %d points\n", a, alpha, R,
                              kMaxPoints);
        return;
    }
    // The circle centre is the origin. The leg from S to E is perpendicular to the radius at E, so
    // it meets the arc without a kink.
    const float E[2] = {-R * std::cos(alpha), -R * std::sin(alpha)};
    const float S[2] = {E[0] + a * -std::sin(alpha), E[1] + a * std::cos(alpha)};
    const float leg = std::hypot(E[0] - S[0], E[1] - S[1]);
    const int n = Steps(leg, s);
    // The loop stops one step short of E, which the arc adds as its point j = 0.
    for (int i = 0; i < n; ++i)
        AppendPoint(CurvePoint(S[0] + i * (E[0] - S[0]) / n, S[1] + i * (E[1] - S[1]) / n));
    const float sweep = kPi / 2 - alpha;
    const int m = Steps(sweep * R, s);
    for (int j = 0; j < m; ++j) {
        // The angle t falls from 3 pi/2 - alpha, where (R sin t, R cos t) equals E, towards pi,
        // which is the apex (0, -R) appended after the loop.
        const float t = 3 * kPi / 2 - alpha - j * sweep / m;
        AppendPoint(CurvePoint(R * std::sin(t), R * std::cos(t)));
    }
    const size_t half = m_Curve.m_Points.size();
    AppendPoint(CurvePoint(0.0f, -R));
    // Walking back from the point before the apex keeps the curve in one continuous order and does
    // not repeat the apex.
    for (size_t i = half; i-- > 0;) {
        const CQNLPt& p = m_Curve.m_Points[i];
        AppendPoint(CurvePoint(-p.x, p.y));
    }
    m_fLineLength = a;

    float P[3], x1[3], y1[3], z1[3];
    // The reversed tangent points from E back to S. Mapping it to +Y below makes the first leg run
    // along -Y from the anchor.
    Evaluate(0.0f, true, P, x1, y1, z1);
    m_pMonitor->LogFormat("p = %.1f, %.1f, %.1f, x = %.1f, %.1f, %.1f, y = %.1f, %.1f, %.1f, z = %.1f, %.1f, %.1f\n",
                          P[0], P[1], P[2], x1[0], x1[1], x1[2], y1[0], y1[1], y1[2], z1[0], z1[1], z1[2]);
    const float X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
    float Rm[9], t[3];
    m_pMath->TransformFromFrames(P, anchor, x1, X, y1, Y, z1, Z, Rm, t);
    // The arc lengths are not recomputed after this move, so the transform must preserve
    // distances.
    CQNLPtCloudFunc().TransformCloud(&m_Curve, &m_Curve, Rm, t);
    CalcBoundingBox();
}

void CIOJawCurve::Evaluate(float u, bool reverse, float* position, float* side, float* tangent, float* normal)
{
    const std::vector<CQNLPt>& P = m_Curve.m_Points;
    const int count = static_cast<int>(P.size());
    const float total = m_ArcLength.empty() ? 0.0f : m_ArcLength.back();
    m_pMonitor->LogFormat("t = %.1f, crvLen = %.1f\n", u, total);
    if (count < 2) {
        const float origin[3] = {0, 0, 0};
        const float* p = count == 1 ? &P[0].x : origin;
        for (int k = 0; k < 3; ++k)
            position[k] = p[k];
        normal[0] = 0, normal[1] = 0, normal[2] = 1;
        side[0] = 1, side[1] = 0, side[2] = 0;
        tangent[0] = 0, tangent[1] = 1, tangent[2] = 0;
        return;
    }
    int c = 0;
    if (u >= 0.0f) {
        // The last segment is the default when u lies beyond the total length. At a shared point
        // the earlier segment wins, because the search stops at the first match.
        c = count - 2;
        for (int i = 0; i + 1 < count; ++i)
            if (m_ArcLength[i] <= u && u <= m_ArcLength[i + 1]) {
                c = i;
                break;
            }
    }
    const CQNLPt &A = P[c], &B = P[c + 1];
    const float span = m_ArcLength[c + 1] - m_ArcLength[c];
    // Only the segment is clamped, not f. With arc lengths 0, 2, 4 and u = 5, c = 1 and f = 1.5,
    // so the position lies 1 past the last point on the segment's line.
    const float f = span > 0.0f ? (u - m_ArcLength[c]) / span : 0.0f;
    position[0] = A.x + f * (B.x - A.x);
    position[1] = A.y + f * (B.y - A.y);
    position[2] = A.z + f * (B.z - A.z);
    normal[0] = A.nx + f * (B.nx - A.nx);
    normal[1] = A.ny + f * (B.ny - A.ny);
    normal[2] = A.nz + f * (B.nz - A.nz);
    m_pMath->Normalize(normal[0], normal[1], normal[2]);
    const float sign = reverse ? -1.0f : 1.0f;
    const float t0[3] = {sign * (B.x - A.x), sign * (B.y - A.y), sign * (B.z - A.z)};
    side[0] = t0[1] * normal[2] - t0[2] * normal[1];
    side[1] = t0[2] * normal[0] - t0[0] * normal[2];
    side[2] = t0[0] * normal[1] - t0[1] * normal[0];
    m_pMath->Normalize(side[0], side[1], side[2]);
    // Recomputing the tangent from normal and side makes the three vectors perpendicular even when
    // the interpolated normal is tilted against the segment. Reverse flips tangent and side but
    // not the normal.
    tangent[0] = normal[1] * side[2] - normal[2] * side[1];
    tangent[1] = normal[2] * side[0] - normal[0] * side[2];
    tangent[2] = normal[0] * side[1] - normal[1] * side[0];
    m_pMath->Normalize(tangent[0], tangent[1], tangent[2]);
    m_pMonitor->LogFormat("new point in [%d, %d], tot = %d\n", c, c + 1, count);
}

void CIOJawCurve::CalcBoundingBox()
{
    m_Curve.CalcBoundingBox();
    float b[6];
    m_Curve.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    SetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
}
