/*
 * Fits an ellipse to points already expressed in plane coordinates, using the distance from each
 * point to its nearest ellipse point. CalcStartValues supplies the first guess, and CalcResiduals
 * and CalcJacobian then work point by point: both move the point into the ellipse's own frame, ask
 * NearestPoint for the foot and turn the outcome back by theta. CreateResultObject finally carries
 * the parameters into space. All of them share the parameter order centre, a, b, theta and two
 * rows per point, so a change to either must be made throughout.
 */
#include "fitting/CCalcFitEllipse.h"

#include <algorithm>
#include <cmath>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/primitives/CObjEllipse.h"
#include "objects/primitives/PrimitiveSupport.h"

namespace {

constexpr int kNewtonSteps = 5;
constexpr int kStartSample = 100;
constexpr float kHalfPi = 1.5707964f;

// Solves [[m00, m01], [m10, m11]] x = (r0, r1) by LU with partial pivoting; a zero pivot
// leaves x = 0.
void Solve2x2(float m00, float m01, float m10, float m11, float r0, float r1, float* x)
{
    // Taking the larger entry as pivot keeps |l| at most 1; the right-hand side has to swap along
    // with the rows.
    if (std::fabs(m10) > std::fabs(m00)) {
        std::swap(m00, m10);
        std::swap(m01, m11);
        std::swap(r0, r1);
    }
    // Cleared before both early exits, so a singular system gives a zero step and the Newton
    // iteration stays where it is.
    x[0] = x[1] = 0.0f;
    if (m00 == 0.0f)
        return;
    const float l = m10 / m00, u11 = m11 - l * m01;
    if (u11 == 0.0f)
        return;
    x[1] = (r1 - l * r0) / u11;
    x[0] = (r0 - m01 * x[1]) / m00;
}

float Sq(float x, float y)
{
    return x * x + y * y;
}

// Point p in the frame of the ellipse (centre c, angle with cosine C and sine S).
void ToEllipseFrame(const CQNLPt& p, const CMathFloatVector& params, float C, float S, float& x0, float& y0)
{
    // Shift first, then turn by minus theta: at theta = 90 degrees the offset (0, 2) becomes (2,
    // 0), which lies along axis a.
    const float dx = p.x - params[0], dy = p.y - params[1];
    x0 = C * dx + S * dy;
    y0 = -S * dx + C * dy;
}

} // namespace

int CCalcFitEllipse::NearestPoint(float x0, float y0, float a, float b, float* f) const
{
    const float a2 = a * a, b2 = b * b;
    // Radial candidate: the ellipse point on the ray from the centre through q.
    const float k = a * b / std::sqrt(b2 * x0 * x0 + a2 * y0 * y0);
    float r[2] = {k * x0, k * y0};
    // k takes the sign of a * b, so with one negative half axis the candidate lands on the far
    // side of the centre; the nearer of the two opposite points is kept.
    if (Sq(x0 - r[0], y0 - r[1]) > Sq(x0 + r[0], y0 + r[1]))
        r[0] = -r[0], r[1] = -r[1];
    const float d1 = Sq(x0 - r[0], y0 - r[1]);
    // Axis candidate: the ellipse point straight across the major axis from q.
    float w[2];
    // For a = 2, b = 1 and q = (1, 2) this gives w = (1, 0.5 * sqrt(3)), about (1, 0.866). Beyond
    // the ends of the major axis the root would be negative, so the vertex is taken instead.
    if (a > b) {
        if (-a < x0 && x0 < a)
            w[0] = x0, w[1] = std::copysign(b / a * std::sqrt(a2 - x0 * x0), y0 < 0 ? -1.0f : 1.0f);
        else
            w[0] = x0 > 0 ? a : -a, w[1] = 0.0f;
    } else {
        if (-b < y0 && y0 < b)
            w[0] = std::copysign(a / b * std::sqrt(b2 - y0 * y0), x0 < 0 ? -1.0f : 1.0f), w[1] = y0;
        else
            w[0] = 0.0f, w[1] = y0 > 0 ? b : -b;
    }
    // The Newton result must not be farther from q than the nearer candidate.
    const float limit = std::min(d1, Sq(x0 - w[0], y0 - w[1]));
    float x = 0.5f * (r[0] + w[0]), y = 0.5f * (r[1] + w[1]);
    for (int step = 0; step < kNewtonSteps; ++step) {
        // g1 is zero on the ellipse; g2 is zero when q - f runs along the ellipse normal (b2 * x,
        // a2 * y). Both together mark a foot point.
        const float g1 = 0.5f * (b2 * x * x + a2 * y * y - a2 * b2);
        const float g2 = a2 * y * (x0 - x) - b2 * x * (y0 - y);
        float delta[2];
        // The second row is the gradient of g2 with its sign reversed, which is why g2 enters with
        // a plus and g1 with a minus.
        Solve2x2(b2 * x, a2 * y, b2 * y0 + (a2 - b2) * y, (a2 - b2) * x - a2 * x0, -g1, g2, delta);
        x += delta[0];
        y += delta[1];
    }
    // Also refuses a point at the centre, whose candidates are not numbers.
    if (!(Sq(x0 - x, y0 - y) <= limit))
        return -1;
    f[0] = x;
    f[1] = y;
    return 0;
}

int CCalcFitEllipse::AskParameters(CMathFloatVector& params, Mask& fixed)
{
    // The qualified call goes straight to the base class, past any override in CCalcFitCircle.
    return CQNLFitBase::AskParameters(params, fixed);
}

int CCalcFitEllipse::CreateResultObject(CQNLObject* source, const CMathFloatVector& params)
{
    auto* ellipse = new CObjEllipse(0);
    if (AddResultObject(source, ellipse, "Fitted ellipse") != 0)
        return -1;
    float centre[3];
    PlaneToSpace(params[0], params[1], centre);
    // Axis a in space, then its angle in the frame the ellipse object builds from the normal.
    const float* R = m_PlaneRotation;
    const float c = std::cos(params[4]), s = std::sin(params[4]);
    // Rows 0 and 1 of R are the plane's u and v directions in space, so the axis is cos(theta) *
    // row 0 + sin(theta) * row 1.
    const float axis[3] = {R[0] * c + R[3] * s, R[1] * c + R[4] * s, R[2] * c + R[5] * s};
    float u[3], v[3];
    QnlPrimitive::FrameOfDirection(m_PlaneNormal, u, v);
    const float angle = std::atan2(axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2],
                                   axis[0] * u[0] + axis[1] * u[1] + axis[2] * u[2]);
    ellipse->SetNormal(m_PlaneNormal[0], m_PlaneNormal[1], m_PlaneNormal[2]);
    ellipse->SetCenterPoint(centre[0], centre[1], centre[2]);
    ellipse->SetAxes(params[2], params[3]);
    ellipse->SetAngle(angle);
    ellipse->CalcBoundingBox();
    return 0;
}

int CCalcFitEllipse::CalcStartValues(CObjPtCloud* cloud, CMathFloatVector& params, const Mask& fixed)
{
    float g[3];
    cloud->GetCenter(g);
    CObjPtCloud sample;
    CQNLEditFunc().RandomSample(cloud, &sample, kStartSample);
    const std::vector<CQNLPt>& P = sample.m_Points;
    const int n = sample.GetNumPoints();
    int first = 0, second = 0;
    // Below any squared distance, so the first pair is accepted even if its points coincide. With
    // fewer than two points it stays -1, and the max further down turns that into a length of 0.
    float longest = -1.0f;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (const float d2 = Sq(P[j].x - P[i].x, P[j].y - P[i].y); d2 > longest)
                longest = d2, first = i, second = j;
    float dx = n > 0 ? P[second].x - P[first].x : 0.0f, dy = n > 0 ? P[second].y - P[first].y : 0.0f, dz = 0.0f;
    m_pMath->Normalize(dx, dy, dz);
    float h = 0.0f;
    // The cross product with the unit direction is the distance from the line through the centre
    // of gravity; its maximum becomes the start value of b.
    for (const CQNLPt& p : P)
        h = std::max(h, std::fabs((p.x - g[0]) * dy - (p.y - g[1]) * dx));
    const float start[5] = {g[0], g[1], 0.5f * std::sqrt(std::max(longest, 0.0f)), h,
                            std::fabs(dx) < 0.1f ? kHalfPi : std::atan(dy / dx)};
    WriteFreeStart(params, fixed, start, 5);
    return 0;
}

// Writes one column per free parameter. The rows of a skipped point are not written, so jacobian
// must arrive filled with zeros.
int CCalcFitEllipse::CalcJacobian(CObjPtCloud* cloud, const CMathFloatVector& params, const Mask& fixed,
                                  CMathFloatMatrix& jacobian)
{
    const float a = params[2], b = params[3], C = std::cos(params[4]), S = std::sin(params[4]);
    const float a2 = a * a, b2 = b * b;
    const int n = cloud->GetNumPoints();
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        float x0, y0, f[2];
        ToEllipseFrame(cloud->m_Points[static_cast<std::size_t>(i)], params, C, S, x0, y0);
        if (NearestPoint(x0, y0, a, b, f) != 0)
            continue;
        const float x = f[0], y = f[1];
        // The same matrix as in the Newton step of NearestPoint, taken at the foot point; the two
        // must stay in agreement.
        const float m00 = b2 * x, m01 = a2 * y, m10 = b2 * y0 + (a2 - b2) * y, m11 = (a2 - b2) * x - a2 * x0;
        const float det = m00 * m11 - m01 * m10;
        if (det == 0.0f || !std::isfinite(det))
            continue;
        ++counted;
        // Right-hand sides of the implicit differentiation, one per parameter.
        const float X[5][2] = {{b2 * x * C - a2 * y * S, a2 * (x0 - x) * S + b2 * (y0 - y) * C},
                               {a2 * y * C + b2 * x * S, b2 * (y0 - y) * S - a2 * (x0 - x) * C},
                               {a * (b2 - y * y), 2.0f * a * y * (x0 - x)},
                               {b * (a2 - x * x), -2.0f * b * x * (y0 - y)},
                               {(a2 - b2) * x * y, (a2 - b2) * (x * x - y * y - x * x0 + y * y0)}};
        for (int k = 0, column = 0; k < 5; ++k) {
            if (!IsFree(fixed, k))
                continue;
            // Cramer's rule, dividing by the determinant tested above.
            const float fx = (m11 * X[k][0] - m01 * X[k][1]) / det, fy = (-m10 * X[k][0] + m00 * X[k][1]) / det;
            // The right-hand sides already contain the shift of the centre and the turn of the
            // frame, so only the rotation by theta remains. These are derivatives of the foot
            // point; the residual p - f changes with the opposite sign.
            jacobian(2 * i, column) = C * fx - S * fy;
            jacobian(2 * i + 1, column) = S * fx + C * fy;
            ++column;
        }
    }
    // Too few usable points leave the system underdetermined: five free parameters with four
    // counted points give -1.
    return counted < FreeCount(fixed, 5) ? -1 : 0;
}

int CCalcFitEllipse::CalcResiduals(CObjPtCloud* cloud, const CMathFloatVector& params, CMathFloatVector& residuals)
{
    const float C = std::cos(params[4]), S = std::sin(params[4]);
    const int n = cloud->GetNumPoints();
    for (int i = 0; i < n; ++i) {
        const CQNLPt& p = cloud->m_Points[static_cast<std::size_t>(i)];
        float x0, y0, f[2];
        ToEllipseFrame(p, params, C, S, x0, y0);
        // Zeroed first, so a point refused by NearestPoint adds nothing to the sum of squares.
        residuals[2 * i] = residuals[2 * i + 1] = 0.0f;
        if (NearestPoint(x0, y0, params[2], params[3], f) == 0) {
            residuals[2 * i] = p.x - (params[0] + C * f[0] - S * f[1]);
            residuals[2 * i + 1] = p.y - (params[1] + S * f[0] + C * f[1]);
        }
    }
    return 0;
}
