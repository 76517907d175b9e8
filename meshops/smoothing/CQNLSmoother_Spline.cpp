// Resampling of polylines through interpolating splines, and normals turned perpendicular to
// a curve.

#include "fitting/CQNLSplineFunc.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"

void CQNLSmoother::SampleWorkSpline(CObjPtCloud* pts, const float* startTangent,
                                    const float* endTangent, float spacing, int count,
                                    CObjPtCloud* dst)
{
    CQNLSplineFunc splines;
    if (splines.InterpolateCurve(pts, &m_WorkSpline, startTangent, endTangent) != 0) {
        // No curve through fewer than two distinct points: the points are the result.
        if (pts != dst)
            *dst = *pts;
        dst->CalcBoundingBox();
        return;
    }
    // Sampling replaces the destination's points (the input ones are no longer needed when it
    // is the input itself: the spline holds what it needs).
    if (count < 0)
        m_WorkSpline.SampleByDistance(dst, spacing);
    else
        m_WorkSpline.Sample(dst, count);
    dst->CalcBoundingBox();
}

void CQNLSmoother::SmoothPolylineBySpline(CObjPtCloud* pts, const float* startTangent,
                                          const float* endTangent, float spacing,
                                          CObjPtCloud* dst)
{
    SampleWorkSpline(pts, startTangent, endTangent, spacing, -1, dst);
}

void CQNLSmoother::SmoothPolylineBySplineCount(CObjPtCloud* pts, const float* startTangent,
                                               const float* endTangent, int count,
                                               CObjPtCloud* dst)
{
    SampleWorkSpline(pts, startTangent, endTangent, 0.0f, count < 0 ? 0 : count, dst);
}

void CQNLSmoother::InterpolatePolylineSegments(CObjPtCloud* src, float spacing, CObjPtCloud* dst,
                                               unsigned char closed)
{
    CObjPtCloud copy;
    if (src == dst) {
        copy.m_Points = src->m_Points;
        src = &copy;
    }
    const std::vector<CQNLPt>& P = src->m_Points;
    const int n = static_cast<int>(P.size());
    const int segments = closed == 1 ? n : n - 1;
    dst->Clear();
    CQNLSplineFunc splines;
    CObjPtCloud pair, samples;
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % n;
        pair.m_Points.assign({P[i], P[j]});
        // A point of state 1 carries the curve's tangent in its normal.
        const int si = P[i].state, sj = P[j].state;
        const bool startGiven = !(si == 0 && sj == 0) && !(si == 0 && sj == 1);
        const bool endGiven = !(si == 0 && sj == 0) && !(si == 1 && sj == 0);
        if (splines.InterpolateCurve(&pair, &m_WorkSpline, startGiven ? &P[i].nx : nullptr,
                                     endGiven ? &P[j].nx : nullptr) == 0) {
            m_WorkSpline.SampleByDistance(&samples, spacing);
        } else {
            // A segment of zero length (a repeated point, or the one point of a closed
            // single-point polyline): no curve, its two ends only.
            samples.m_Points.assign({P[i], P[j]});
            samples.m_Points[0].state = 1;
            samples.m_Points[1].state = 1;
        }
        // Every joint once: a further segment starts where the previous one ended.
        const size_t skip = i == 0 ? 0 : 1;
        dst->m_Points.insert(dst->m_Points.end(), samples.m_Points.begin() + skip,
                             samples.m_Points.end());
    }
    dst->CalcBoundingBox();
}

void CQNLSmoother::OrthogonalizePolylineNormals(CObjPtCloud* src, int closed, CObjPtCloud* dst)
{
    if (src != dst)
        *dst = *src;
    std::vector<CQNLPt>& P = dst->m_Points;
    const int n = static_cast<int>(P.size());
    if (n < 2)
        return;
    static const float kOrigin[3] = {0, 0, 0};
    for (int k = 0; k < n; ++k) {
        // The curve direction at k: from the previous to the next point (one-sided at the ends
        // of an open polyline); its sign does not matter.
        int from, to;
        if (closed == 1) {
            from = (k + 1) % n;
            to = (k - 1 + n) % n;
        } else {
            from = k == 0 ? 0 : (k == n - 1 ? n - 2 : k - 1);
            to = k == 0 ? 1 : (k == n - 1 ? n - 1 : k + 1);
        }
        float d[3] = {P[to].x - P[from].x, P[to].y - P[from].y, P[to].z - P[from].z};
        m_pMath->Normalize(d[0], d[1], d[2]);
        float foot[3];
        m_pMath->ProjectPointOnPlane(&P[k].nx, kOrigin, d, foot);
        m_pMath->Normalize(foot[0], foot[1], foot[2]);
        P[k].nx = foot[0];
        P[k].ny = foot[1];
        P[k].nz = foot[2];
    }
}
