// Guide curves of the inlay detections: sampling at equal arc-length steps with frames.

#include "prepline/PLGuideCurve.h"

#include <cmath>
#include <vector>

#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"

namespace {

// Exactly 0 for coinciding points, which is what the duplicate tests below rely on.
float Distance(const CQNLPt& a, const CQNLPt& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// The guide must not be one of the outputs, as both are cleared before it is read.
void PLResampleGuideCurve(const CObjPtCloud* guide, int count, CObjPtCloud* centres, CObjPtCloud* tangents)
{
    centres->Clear();
    tangents->Clear();
    // The guide closed by a copy of its first point, without zero-length segments; the
    // caller's curve stays as it is.
    std::vector<CQNLPt> P;
    for (const CQNLPt& p : guide->m_Points)
        if (P.empty() || Distance(P.back(), p) > 0.0f)
            P.push_back(p);
    // Drops any closing copies the guide already has, so that exactly one is added below.
    while (P.size() > 1 && Distance(P.back(), P.front()) <= 0.0f)
        P.pop_back();
    if (P.size() < 2 || count < 1)
        return;
    P.push_back(P.front());
    const size_t m = P.size();
    std::vector<float> L(m, 0.0f);
    for (size_t k = 1; k < m; ++k)
        L[k] = L[k - 1] + Distance(P[k - 1], P[k]);
    // The closing point is not sampled again: a length of 4 and a count of 4 give samples at 0, 1,
    // 2 and 3.
    const float step = L[m - 1] / static_cast<float>(count);
    centres->m_Points.reserve(static_cast<size_t>(count));
    tangents->m_Points.reserve(static_cast<size_t>(count));
    size_t k = 0;
    for (int g = 0; g < count; ++g) {
        const float a = static_cast<float>(g) * step;
        // The arc length only grows, so k never has to go back. The bound on k keeps P[k + 1]
        // valid and leaves a value rounded past the end on the last segment. A sample exactly on a
        // vertex stays on the incoming segment with f = 1.
        while (!(a >= L[k] && a <= L[k + 1]) && k + 2 < m)
            ++k;
        const CQNLPt &A = P[k], &B = P[k + 1];
        const float d[3] = {B.x - A.x, B.y - A.y, B.z - A.z};
        const float length = Distance(A, B);
        // Never divides by zero, since coinciding neighbours were removed above.
        const float f = (a - L[k]) / length;
        CQNLPt centre;
        centre.x = A.x + f * d[0];
        centre.y = A.y + f * d[1];
        centre.z = A.z + f * d[2];
        const CQNLPt& source = f < 0.5f ? A : B;
        centre.nx = -source.nx;
        centre.ny = -source.ny;
        centre.nz = -source.nz;
        centres->AddPoint(centre);
        CQNLPt tangent;
        tangent.x = d[0] / length;
        tangent.y = d[1] / length;
        tangent.z = d[2] / length;
        tangent.nz = 1.0f;
        tangents->AddPoint(tangent);
    }
    centres->CalcBoundingBox();
    tangents->CalcBoundingBox();
    CQNLSmoother smoother;
    CQNLMathCore math;
    auto normalise = [&math, tangents] {
        for (CQNLPt& p : tangents->m_Points)
            math.Normalize(p.x, p.y, p.z);
    };
    smoother.SmoothPolyline(tangents, 0, 10, 1, tangents, 1, -1.0f);
    // Averaging unit vectors of different directions shortens them: (1, 0, 0) and (0, 1, 0)
    // average to a length of about 0.71.
    normalise();
    smoother.SmoothPolyline(tangents, 1, 10, 1, tangents, 1, -1.0f);
    normalise();
}


void PLSmoothTrackedLine(const CObjPtCloud& tracked, CObjPtCloud& out)
{
    CQNLSmoother smoother;
    out.m_Points = tracked.m_Points;
    // The median comes first, so single outliers are gone before the mean could spread them. The
    // second pass works in place on out.
    smoother.SmoothPolyline(const_cast<CObjPtCloud*>(&tracked), 0, 2, 1, &out, 1, -1.0f);
    smoother.SmoothPolyline(&out, 1, 2, 1, &out, 10, 0.06f);
}

void PLProjectOntoCloud(CQNLMonitor& monitor, CObjPtCloud& cloud, CObjPtCloud& line)
{
    const float a = cloud.GetAvgPointDistance();
    cloud.CalcBoundingBox();
    cloud.UpdateGrid(3.0f * a);
    for (size_t i = 0; i < line.m_Points.size(); ++i) {
        CQNLPt& p = line.m_Points[i];
        const float position[3] = {p.x, p.y, p.z};
        float foot[3], distance;
        // The pull-back limit is passed squared: for a = 0.05 it is 0.01, the square of 0.1. Only
        // the position is rewritten below; normal and state stay as they were.
        if (cloud.ProjectOntoSurface(position, 10.0f * a, 3.5f * a, 4.0f * a * a, foot, distance) != 0) {
            monitor.LogFormat("Smoothing: projection of point %d failed!\n", static_cast<int>(i));
            continue;
        }
        p.x = foot[0];
        p.y = foot[1];
        p.z = foot[2];
    }
}
