/*
 * Finds a sphere around a seed point by growing a region whose sphere is recomputed from running
 * sums, without going through the old points again. Detect collects the initial points, needs a
 * valid first sphere from them and hands the region to Grow, which tests candidates against the
 * current centre and radius. An accepted point goes through AddPoint and then UpdateSphere, so the
 * next candidate meets the updated sphere. The sphere handed back comes from a separate fit over
 * the whole region.
 */
#include "analysis/detection/CQNLDetectSphere.h"

#include <cmath>

#include "analysis/detection/DetectRegion.h"
#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitSphere.h"
#include "objects/primitives/CObjSphere.h"
#include "platform/CQNLUserInterface.h"

namespace {

// A singular value this small against the largest means the region spans no volume.
constexpr float kFlatRatio = 1e-5f;

} // namespace

void CQNLDetectSphere::COneRegion::AddPoint(CQNLPt* p)
{
    // Exact central moments: with n points so far, h = n + 1 and w the offset of p from the
    // old mean, T += n (n - 1) / h^2 |w|^2 w - (trace(S) w + 2 S w) / h before S and the mean
    // take the point.
    const int n = m_Scatter.count;
    // Worked on one axis: points 0 and 0 are in and 3 arrives, so n = 2, h = 3, w = 3 and S = 0.
    // The step adds 2 / 9 * 27 = 6, which matches the deviations -1, -1 and 2 from the new mean 1:
    // -1 - 1 + 8 = 6.
    const float h = static_cast<float>(n + 1);
    const float* m = m_Scatter.mean;
    const float w[3] = {p->x - m[0], p->y - m[1], p->z - m[2]};
    const float* s = m_Scatter.s;
    const float Sw[3] = {s[0] * w[0] + s[1] * w[1] + s[2] * w[2], s[1] * w[0] + s[3] * w[1] + s[4] * w[2],
                         s[2] * w[0] + s[4] * w[1] + s[5] * w[2]};
    const float trace = m_Scatter.Trace(), w2 = QnlDetect::Dot(w, w);
    const float f = static_cast<float>(n * (n - 1)) / (h * h);
    for (int k = 0; k < 3; ++k)
        m_Third[k] += f * w2 * w[k] - (trace * w[k] + 2.0f * Sw[k]) / h;
    m_Scatter.Add(*p);
    m_Points.push_back(p);
}

// Solves 2 S d = T for the offset d of the centre from the mean, one singular direction at a time,
// and takes the radius from r^2 = |d|^2 + trace(S) / n. Six points at +1 and -1 on the three axes
// give T = 0 and trace 6, so the centre is the mean and the radius sqrt(6 / 6) = 1.
int CQNLDetectSphere::COneRegion::UpdateSphere()
{
    float m[9], smallest[3], sing[3], U[9];
    m_Scatter.Matrix(m);
    const float trace = m_Scatter.Trace();
    // Written as a negated comparison so that NaN fails too. It also keeps the division by sing[k]
    // below away from zero.
    if (QnlDetect::SmallestVector(m, smallest, sing, U) != 0 || !(sing[2] > kFlatRatio * sing[0]))
        return -1;
    const float* mean = m_Scatter.mean;
    float centre[3] = {mean[0], mean[1], mean[2]}, sum = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float* u = U + 3 * k;
        const float a = 0.5f * QnlDetect::Dot(u, m_Third) / sing[k];
        for (int r = 0; r < 3; ++r)
            centre[r] += a * u[r];
        sum += a * a;
    }
    const float radius = std::sqrt(sum + trace / static_cast<float>(m_Points.size()));
    if (!std::isfinite(radius) || !std::isfinite(centre[0] + centre[1] + centre[2]))
        return -1;
    // The members are written only after all checks, so a failed update leaves the last valid
    // sphere for Grow to test against.
    for (int k = 0; k < 3; ++k)
        m_Centre[k] = centre[k];
    m_fRadius = radius;
    return 0;
}

int CQNLDetectSphere::Detect(CObjPtCloud* cloud, int seed, float growRadius, float initialRadius, float maxDeviation,
                             float maxAngle, CObjPtCloud* regionCloud, CObjSphere* sphere)
{
    CCalcFitSphere fit;
    CQNLWaitCursor wait;
    std::vector<CQNLPt*> initial;
    if (!QnlDetect::StartRegion(cloud, seed, initialRadius, growRadius, initial))
        return -1;
    COneRegion region;
    for (CQNLPt* p : initial)
        region.AddPoint(p);
    if (region.UpdateSphere() != 0)
        return -1;
    m_pMonitor->LogFormat("Points in initial region: %d\n", static_cast<int>(initial.size()));
    if (Grow(cloud, growRadius, maxDeviation, maxAngle, region) != 0)
        return -1;
    m_pMonitor->LogFormat("Points after growing: %d\n", static_cast<int>(region.m_Points.size()));
    QnlDetect::CopyToCloud(region.m_Points, regionCloud);
    float centre[3], radius = 0.0f;
    // The region cloud is already filled at this point; if the fit fails, its code is returned and
    // the sphere keeps its old values.
    if (const int code = fit.Fit(regionCloud, centre, radius); code != 0)
        return code;
    sphere->SetCenterPoint(centre[0], centre[1], centre[2]);
    sphere->SetRadius(radius);
    sphere->CalcBoundingBox();
    return 0;
}

int CQNLDetectSphere::Grow(CObjPtCloud* cloud, float growRadius, float maxDeviation, float maxAngle, COneRegion& region)
{
    const float c = std::fabs(std::cos(maxAngle));
    // A copy, because AddPoint appends to region.m_Points during the growth and could move the
    // array being used as seeds.
    const std::vector<CQNLPt*> seeds = region.m_Points;
    return QnlDetect::GrowRegion(cloud, seeds, growRadius, [&](CQNLPt* q) {
        float n[3];
        if (!QnlDetect::TakeNormal(cloud, q, growRadius, n))
            return false;
        float r[3] = {q->x - region.m_Centre[0], q->y - region.m_Centre[1], q->z - region.m_Centre[2]};
        const float length = std::sqrt(QnlDetect::Dot(r, r));
        if (!(length > 0.0f))
            return false;
        for (float& v : r)
            v /= length;
        // Normals pointing inwards or outwards both pass. With radius 10 and deviation 0.2 a point
        // at distance 10.15 is accepted and one at 10.25 is not; a NaN fails either test.
        if (!(std::fabs(QnlDetect::Dot(r, n)) > c) || !(std::fabs(length - region.m_fRadius) < maxDeviation))
            return false;
        region.AddPoint(q);
        region.UpdateSphere();
        return true;
    });
}
