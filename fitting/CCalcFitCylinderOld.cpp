/*
 * Fits a circular cylinder to referenced points with a self-contained Gauss-Newton loop in
 * centred, scaled coordinates. A fit from scratch tries three principal axes on a small sample,
 * keeps the one with the smallest error and refines it on all points; a fit from a given cylinder
 * runs the loop once and accepts the result only if its error passes a limit. Each run of the loop
 * overwrites m_Centre and m_fScale, which the conversion back to cloud coordinates reads. Both
 * fits set m_fTolerance first because the normalisation depends on it, and both finish by clipping
 * the axis to the points.
 */
#include "fitting/CCalcFitCylinderOld.h"

#include <algorithm>
#include <cmath>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitLine.h"
#include "fitting/CFitMath.h"
#include "fitting/CylinderModel.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "objects/CObjPointCloud.h"

namespace {

constexpr int kMinPoints = 6;
// Counted after points too near the axis are skipped, unlike kMinPoints, which is checked on the
// whole cloud.
constexpr int kMinUsable = 7;
constexpr int kMaxSteps = 20;
// As a fraction of the current radius: at radius 5, points nearer than 0.0005 to the axis are
// skipped.
constexpr float kAxisFraction = 0.0001f;
// Start-axis iterations run on this many evenly spaced points.
constexpr int kCandidateSample = 101;
// Normalised points lie within this distance of the origin.
constexpr float kNormalisedRadius = 10.0f;

void Coords(const CObjPointCloud* points, int i, float* p)
{
    points->GetPoint(i)->GetCoords(p[0], p[1], p[2]);
}

} // namespace

// One hundredth of the mean point spacing. It is the lower limit for the cloud extent in
// PrepareIteration and scales the threshold passed to AnglesOfDirection. A direct call of Iterate
// uses the value left by the last fit, or the default.
void CCalcFitCylinderOld::SetTolerance(CObjPointCloud* points)
{
    m_fTolerance = 0.01f * points->GetAvgPointDistance();
}

int CCalcFitCylinderOld::Fit(CObjPointCloud* points, float* base, float* top, float& radius)
{
    SetTolerance(points);
    if (points->GetNumPoints() < kMinPoints)
        return 1;
    CObjPointCloud sample(0, true);
    CFitMath().SampleCurvePoints(points, kCandidateSample, &sample);
    Candidate candidates[3];
    // The candidates come from all points; only the iterations that compare them run on the
    // sample.
    if (CalcAxisCandidates(points, candidates) != 0)
        return 1;
    int winner = -1;
    float winnerError = 0.0f;
    Candidate fitted[3];
    for (int i = 0; i < 3; ++i) {
        fitted[i] = candidates[i];
        float error = 0.0f;
        // A start axis that fails is passed over, so one good axis out of three is enough.
        if (Iterate(&sample, fitted[i].base, fitted[i].top, fitted[i].radius, error) != 0)
            continue;
        // The errors can be compared because each run uses the same sample and tolerance, and so
        // the same scale. On equal errors the earlier axis stays.
        if (winner < 0 || error < winnerError)
            winner = i, winnerError = error;
    }
    if (winner < 0)
        return 1;
    std::copy_n(fitted[winner].base, 3, base);
    std::copy_n(fitted[winner].top, 3, top);
    radius = fitted[winner].radius;
    float error = 0.0f;
    // The return code is not needed: a failed run writes nothing, so base, top and radius keep the
    // winner's values from the sample.
    Iterate(points, base, top, radius, error);
    ClipAxisToPoints(points, base, top);
    return 0;
}

int CCalcFitCylinderOld::FitWithAxis(CObjPointCloud* points, float* base, float* top, float& radius)
{
    SetTolerance(points);
    const int n = points->GetNumPoints();
    if (n < kMinPoints)
        return 1;
    const CFitMath fitMath;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        float p[3], t, foot[3], dist2;
        Coords(points, i, p);
        fitMath.ProjectPointOnLine(p, base, top, t, foot, dist2);
        sum += dist2;
    }
    const float mean = static_cast<float>(sum / n);
    // Working copies keep the caller's cylinder unchanged until the result is accepted.
    float b[3] = {base[0], base[1], base[2]}, t[3] = {top[0], top[1], top[2]}, r = radius, error = 0.0f;
    // Written as a negated comparison so that an error that is not a number is rejected as well.
    if (Iterate(points, b, t, r, error) != 0 || !(error <= mean))
        return 1;
    ClipAxisToPoints(points, b, t);
    std::copy_n(b, 3, base);
    std::copy_n(t, 3, top);
    radius = r;
    return 0;
}

// The axis and radius are both start values and results, written only after the loop has ended. A
// failed run returns before the end message, so the log then shows a start line without its end.
int CCalcFitCylinderOld::Iterate(CObjPointCloud* points, float* base, float* top, float& radius, float& error)
{
    m_pMonitor->Log("\n**Start fitting cylinder**\n");
    std::vector<float> q;
    CMathFloatVector params(5);
    if (PrepareIteration(points, base, top, radius, q, params) != 0)
        return 1;
    const int rows = static_cast<int>(q.size());
    CMathFloatVector residuals(rows), step(5);
    CMathFloatMatrix jacobian(rows, 5);
    float last = 0.0f, previous = 0.0f;
    for (int k = 1;; ++k) {
        previous = last;
        // The error is measured before this pass adds its step, so the value returned belongs to
        // the parameters one step before the final ones.
        if (CalcResidualsAndJacobian(q, params, residuals, jacobian, last) != 0)
            return 1;
        step.SolveLeastSquares(jacobian, residuals);
        for (int j = 0; j < 5; ++j)
            params[j] += step[j];
        // The first pass has no earlier error to compare with, and the value 1 stands in for the
        // change. From the second pass on, a normalised radius of 5 stops the loop once the error
        // changes by 5e-6 or less.
        const float change = k == 1 ? 1.0f : std::fabs(last - previous);
        m_pMonitor->LogFormat("  Iteration %d:  avg error: %f\n", k, static_cast<double>(last));
        if (k == kMaxSteps || change <= 1e-6f * params[4])
            break;
    }
    m_pMonitor->Log("**End fitting cylinder**\n");
    float R[9];
    QnlCylinder::AxisRotation(params[2], params[3], R);
    for (int end = 0; end < 2; ++end) {
        const float model[3] = {-params[0], -params[1], static_cast<float>(end)};
        float* out = end == 0 ? base : top;
        // Undoes the normalisation in reverse order, scale first and then the mean. At a scale of
        // 2, base and top lie 0.5 cloud units apart and a normalised radius of 6 becomes 3.
        for (int c = 0; c < 3; ++c)
            out[c] = (R[c] * model[0] + R[3 + c] * model[1] + R[6 + c] * model[2]) / m_fScale + m_Centre[c];
    }
    radius = params[4] / m_fScale;
    error = last / m_fScale;
    return 0;
}

int CCalcFitCylinderOld::PrepareIteration(CObjPointCloud* points, const float* base, const float* top, float radius,
                                          std::vector<float>& q, CMathFloatVector& params)
{
    const int n = points->GetNumPoints();
    // Summed in double so that large coordinates and many points lose little precision. The
    // divisor of at least 1 covers an empty cloud.
    double mean[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        float p[3];
        Coords(points, i, p);
        for (int k = 0; k < 3; ++k)
            mean[k] += p[k];
    }
    for (int k = 0; k < 3; ++k)
        m_Centre[k] = static_cast<float>(mean[k] / std::max(n, 1));
    // Starting from the squared tolerance rather than zero keeps the scale finite for coinciding
    // points while the tolerance is positive.
    float rho2 = m_fTolerance * m_fTolerance;
    q.resize(3 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        float p[3];
        Coords(points, i, p);
        for (int k = 0; k < 3; ++k)
            q[3 * i + k] = p[k] - m_Centre[k];
        rho2 = std::max(rho2, q[3 * i] * q[3 * i] + q[3 * i + 1] * q[3 * i + 1] + q[3 * i + 2] * q[3 * i + 2]);
    }
    // The farthest point lands at distance 10: if it is 5 from the mean, the scale is 2. Steps and
    // thresholds then work on numbers of similar size for small and large clouds.
    m_fScale = kNormalisedRadius / std::sqrt(rho2);
    for (float& value : q)
        value *= m_fScale;
    float a[3], d[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = (base[k] - m_Centre[k]) * m_fScale;
        d[k] = (top[k] - m_Centre[k]) * m_fScale - a[k];
    }
    // A zero direction has no angles. The centre, the scale and q have already been replaced when
    // this returns.
    if (d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f)
        return -1;
    float alpha, beta, M[9];
    QnlCylinder::AnglesOfDirection(d, 1e-6f * m_fTolerance, alpha, beta);
    QnlCylinder::AxisRotation(alpha, beta, M);
    // The offsets are chosen so that the rotated axis point plus (a, b) falls on the z axis. With
    // M the identity and a start point (2, 0, 0) the first parameter is -2, and Iterate gets the
    // point back by negating it.
    params[0] = -(M[0] * a[0] + M[1] * a[1] + M[2] * a[2]);
    params[1] = -(M[3] * a[0] + M[4] * a[1] + M[5] * a[2]);
    params[2] = alpha;
    params[3] = beta;
    params[4] = m_fScale * radius;
    return 0;
}

int CCalcFitCylinderOld::CalcResidualsAndJacobian(const std::vector<float>& q, const CMathFloatVector& params,
                                                  CMathFloatVector& residuals, CMathFloatMatrix& jacobian,
                                                  float& error) const
{
    const QnlCylinder::CModel model(params.GetData(), kAxisFraction);
    const int n = static_cast<int>(q.size() / 3);
    // Clearing both first means that the rows of skipped points stay zero and add nothing to the
    // least-squares step.
    residuals.SetZero();
    jacobian.SetZero();
    int usable = 0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        float residual[3], rows[3][5];
        if (!model.PointRows(&q[3 * static_cast<std::size_t>(i)], residual, rows))
            continue;
        ++usable;
        for (int r = 0; r < 3; ++r) {
            residuals[3 * i + r] = residual[r];
            sum += residual[r] * residual[r];
            for (int c = 0; c < 5; ++c)
                jacobian(3 * i + r, c) = rows[r][c];
        }
    }
    // The mean is per point, not per coordinate: residuals (1, 0, 0) and (0, 2, 0) give (1 + 4) /
    // 2 = 2.5.
    error = usable > 0 ? static_cast<float>(sum / usable) : 0.0f;
    return usable < kMinUsable ? 1 : 0;
}

// Fit checks the point count before calling this, so the division by n below is never by zero
// there.
int CCalcFitCylinderOld::CalcAxisCandidates(CObjPointCloud* points, Candidate* candidates) const
{
    float centre[3], axes[9];
    if (CCalcFitLine().CalcPrincipalAxes(points, centre, axes) != 0)
        return -1;
    const CFitMath fitMath;
    const int n = points->GetNumPoints();
    for (int i = 0; i < 3; ++i) {
        Candidate& c = candidates[i];
        for (int k = 0; k < 3; ++k) {
            c.base[k] = centre[k];
            c.top[k] = centre[k] + axes[3 * i + k];
        }
        double sum = 0.0;
        for (int j = 0; j < n; ++j) {
            float p[3], t, foot[3], dist2;
            Coords(points, j, p);
            fitMath.ProjectPointOnLine(p, c.base, c.top, t, foot, dist2);
            // The projection delivers a squared distance, and the radius needs the mean of the
            // plain ones, hence the root for each point.
            sum += std::sqrt(dist2);
        }
        c.radius = static_cast<float>(sum / n);
    }
    return 0;
}

void CCalcFitCylinderOld::ClipAxisToPoints(const CObjPointCloud* points, float* base, float* top) const
{
    QnlCylinder::ClipAxis(points->GetNumPoints(), [points](int i, float* p) { Coords(points, i, p); }, *m_pMath, base, top);
}

int CCalcFitCylinderOld::FitProjectedCircle(CObjPtCloud* cloud, const float* direction, float* centre, float* second,
                                            float& radius)
{
    return QnlCylinder::FitProjectedCircle(cloud, direction, &m_ProjectionCloud, centre, second, radius);
}

int CCalcFitCylinderOld::FitProjectedCircleOfRefCloud(CObjPointCloud* points, const float* direction, float* centre,
                                                      float* second, float& radius)
{
    // The circle fit takes a point list, so the referenced points are first copied into one that
    // lasts for this call only.
    CObjPtCloud copy;
    CQNLEditFunc().CopyPointCloudToPtCloud(points, &copy);
    copy.CalcBoundingBox();
    return FitProjectedCircle(&copy, direction, centre, second, radius);
}
