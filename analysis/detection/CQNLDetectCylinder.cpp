/*
 * Grows a region from a picked point while keeping a running cylinder model of it. Detect collects
 * the start points, lets Init derive the first axis and circle, and hands the region to Grow,
 * which tests candidates against that model. Each accepted point changes the axis at once but the
 * circle only now and then, so later candidates meet a slightly different cylinder. The final fit
 * uses the region's points alone and replaces the running model.
 */
#include "analysis/detection/CQNLDetectCylinder.h"

#include <algorithm>
#include <cmath>

#include "analysis/detection/DetectRegion.h"
#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitCylinder.h"
#include "objects/primitives/CObjCylinder.h"
#include "platform/CQNLUserInterface.h"

namespace {

// The circle is refitted at every this many points while the region is smaller than the cap.
constexpr int kRefitStep = 50;
// The last refit during growing thus happens at 4950 points; beyond that the axis still follows
// the normals while centre and radius stay. Each refit copies the whole region, so its cost rises
// with the size.
constexpr int kRefitCap = 5000;
constexpr float kHalfPi = 1.5707964f;

} // namespace

// Products do not change when a normal is reversed, so normals pointing inwards and outwards can
// be mixed.
void CQNLDetectCylinder::COneRegion::AddProducts(const CQNLPt& p)
{
    const float n[3] = {p.nx, p.ny, p.nz};
    m_Products[0] += n[0] * n[0];
    m_Products[1] += n[0] * n[1];
    m_Products[2] += n[0] * n[2];
    m_Products[3] += n[1] * n[1];
    m_Products[4] += n[1] * n[2];
    m_Products[5] += n[2] * n[2];
}

void CQNLDetectCylinder::COneRegion::AddPoint(CQNLPt* p)
{
    AddProducts(*p);
    m_Points.push_back(p);
    // The axis comes first because the circle is projected along it. A failed refit is ignored and
    // the previous circle stays in use.
    UpdateAxis();
    const int count = static_cast<int>(m_Points.size());
    if (count < kRefitCap && count % kRefitStep == 0)
        FitCircle();
}

void CQNLDetectCylinder::COneRegion::UpdateAxis()
{
    const float* s = m_Products;
    // Unfolds the six sums into the full symmetric matrix. Normals (1,0,0) and (0,1,0) give the
    // diagonal 1, 1, 0, whose smallest vector is the z axis.
    float m[9] = {s[0], s[1], s[2], s[1], s[3], s[4], s[2], s[4], s[5]}, axis[3];
    // A failed decomposition keeps the previous axis.
    if (QnlDetect::SmallestVector(m, axis) == 0)
        std::copy(axis, axis + 3, m_Axis);
}

int CQNLDetectCylinder::COneRegion::FitCircle()
{
    m_WorkCloud.Clear();
    CopyToCloud(&m_WorkCloud);
    float centre[3], second[3], radius = 0.0f;
    if (const int code = CCalcFitCylinder().FitProjectedCircle(&m_WorkCloud, m_Axis, centre, second, radius); code != 0)
        return code;
    // Reached only after a successful fit, so centre and radius always come from the same circle.
    for (int k = 0; k < 3; ++k)
        m_AxisPoint[k] = centre[k];
    m_fRadius = radius;
    return 0;
}

void CQNLDetectCylinder::COneRegion::CopyToCloud(CObjPtCloud* cloud) const
{
    QnlDetect::CopyToCloud(m_Points, cloud);
}

int CQNLDetectCylinder::COneRegion::Init(const std::vector<CQNLPt*>& points)
{
    m_Points.clear();
    for (float& s : m_Products)
        s = 0.0f;
    for (CQNLPt* p : points) {
        AddProducts(*p);
        m_Points.push_back(p);
    }
    UpdateAxis();
    return FitCircle();
}

// The length of the cross product is the distance from the axis line, provided m_Axis has unit
// length. For the z axis through the origin and radius 4.5, the point (3,4,7) lies at distance 5
// and deviates by 0.5.
float CQNLDetectCylinder::COneRegion::Deviation(const CQNLPt& q) const
{
    const float d[3] = {q.x - m_AxisPoint[0], q.y - m_AxisPoint[1], q.z - m_AxisPoint[2]};
    const float* a = m_Axis;
    const float c[3] = {d[1] * a[2] - d[2] * a[1], d[2] * a[0] - d[0] * a[2], d[0] * a[1] - d[1] * a[0]};
    return std::fabs(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) - m_fRadius);
}

int CQNLDetectCylinder::Detect(CObjPtCloud* cloud, int seed, float growRadius, float initialRadius,
                               float maxDeviation, float maxAngle, CObjPtCloud* regionCloud, CObjCylinder* cylinder)
{
    CCalcFitCylinder fit;
    CQNLWaitCursor wait;
    std::vector<CQNLPt*> initial;
    if (!QnlDetect::StartRegion(cloud, seed, initialRadius, growRadius, initial))
        return -1;
    COneRegion region;
    if (region.Init(initial) != 0)
        return -1;
    m_pMonitor->LogFormat("Points in initial region: %d\n", static_cast<int>(initial.size()));
    if (Grow(cloud, growRadius, maxDeviation, maxAngle, region) != 0)
        return -1;
    m_pMonitor->LogFormat("Points after growing: %d\n", static_cast<int>(region.m_Points.size()));
    // Filled before the final fit, so the region cloud holds the points even when that fit fails;
    // the cylinder is written only on success.
    QnlDetect::CopyToCloud(region.m_Points, regionCloud);
    float base[3], top[3], radius = 0.0f;
    if (const int code = fit.Fit(regionCloud, base, top, radius); code != 0)
        return code;
    cylinder->SetBaseCenter(base[0], base[1], base[2]);
    cylinder->SetTopCenter(top[0], top[1], top[2]);
    cylinder->SetRadius(radius);
    cylinder->CalcBoundingBox();
    return 0;
}

int CQNLDetectCylinder::Grow(CObjPtCloud* cloud, float growRadius, float maxDeviation, float maxAngle,
                             COneRegion& region)
{
    // Equals the sine of the maximum angle: 10 degrees give about 0.174 as the limit for the
    // normal's component along the axis.
    const float s = std::fabs(std::cos(kHalfPi - maxAngle));
    // A copy, because AddPoint appends to the region's own list during growing.
    const std::vector<CQNLPt*> seeds = region.m_Points;
    return QnlDetect::GrowRegion(cloud, seeds, growRadius, [&](CQNLPt* q) {
        float n[3];
        // TakeNormal has to succeed before n is read. The negated comparisons also reject values
        // that are not numbers.
        if (!QnlDetect::TakeNormal(cloud, q, growRadius, n) || !(std::fabs(QnlDetect::Dot(n, region.m_Axis)) < s) ||
            !(region.Deviation(*q) < maxDeviation))
            return false;
        region.AddPoint(q);
        return true;
    });
}
