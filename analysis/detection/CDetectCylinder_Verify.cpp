// Verification of a candidate region of the automated cylinder detection: first fit, radius,
// band and coverage checks, growing along the surface, second fit and second coverage check.
#include <algorithm>
#include <cmath>

#include "analysis/detection/CDetectCylinder.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLViewMarkers.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjCylinder.h"
#include "platform/StrFormat.h"

namespace {

// Matches state 3 of CylDetPoint, so growing also passes over points that some region already
// holds.
constexpr int kTaken = 3;
constexpr int kMinBand = 30;
constexpr int kSectors = 10;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
// 65 % of a full turn: seven of ten sectors in a row after the first pair.
constexpr float kMinCoverage = 4.08407f;
// Red, for the fit clouds shown while the detection runs.
constexpr int kFitColour = 0;

} // namespace

// The projection delivers a squared distance; the root makes it a length that can be compared with
// the radius.
float CDetectCylinder::AxisDistance(const CylDetPoint& p, const float* p1, const float* p2) const
{
    const float q[3] = {p.x, p.y, p.z};
    float t, foot[3], dist2;
    m_FitMath.ProjectPointOnLine(q, p1, p2, t, foot, dist2);
    return std::sqrt(dist2);
}

// The projected circle supplies the starting axis ends and radius, which FitWithAxis then refines
// in place. After a non-zero result p1, p2 and radius may hold half-finished values, so the
// callers stop there.
int CDetectCylinder::FitRegion(const Points& points, const float* direction, float* p1, float* p2, float& radius)
{
    CObjPointCloud positions(0, true);
    for (const CylDetPoint* p : points)
        positions.AddPoint(p->x, p->y, p->z);
    positions.CalcBoundingBox();
    if (m_CylinderFit.FitProjectedCircleOfRefCloud(&positions, direction, p1, p2, radius) != 0)
        return -1;
    return m_CylinderFit.FitWithAxis(&positions, p1, p2, radius);
}

// Runs the checks in a fixed order, and a failed fit or check raises its own counter and leaves
// the output lists untouched. Objects are created only after the last check, so no early return
// has anything to delete.
void CDetectCylinder::VerifyRegion(const Points& filtered, const float* axis, float lower, float upper, float spacing,
                                   Statistics& stats, std::vector<CObjCylinder*>& cylinders,
                                   std::vector<CObjPointCloud*>& clouds)
{
    m_pMonitor->LogFormat("GC to %d Points, ", static_cast<int>(filtered.size()));
    float p1[3], p2[3], radius = 0.0f;
    if (FitRegion(filtered, axis, p1, p2, radius) != 0) {
        m_pMonitor->Log("1st fitting failed\n");
        ++stats.firstFit;
        return;
    }
    // The curvature band limits the radius from both sides: with lower 0.04 and upper 0.06 it must
    // lie between about 4.17 and 18.75. A lower limit of 0 makes the quotient infinite and so
    // leaves the radius without an upper bound.
    if (0.25 / upper > radius || radius > 0.75 / lower) {
        m_pMonitor->Log("Cylinder radius check failed\n");
        ++stats.radius;
        return;
    }
    // Half width of the shell around the fitted surface. With radius 20 and spacing 0.5 it is
    // min(1.0, 1.5) = 1.0, so points between 19 and 21 from the axis count.
    const float H = std::min(0.05f * radius, 3.0f * spacing);
    const auto inBand = std::count_if(filtered.begin(), filtered.end(), [&](const CylDetPoint* p) {
        const float d = AxisDistance(*p, p1, p2);
        return d > radius - H && d < radius + H;
    });
    // The minimum is an absolute number of points, not a share of the region.
    if (filtered.empty() || inBand < kMinBand) {
        m_pMonitor->Log("Band check failed\n");
        ++stats.band;
        return;
    }
    // Both coverage checks use this slice height, so the second differs only in its points and its
    // fitted cylinder.
    const float h = 10.0f * spacing;
    if (RadialCoverage(filtered, p1, p2, radius, h) < kMinCoverage) {
        m_pMonitor->Log("1st radial check failed\n");
        ++stats.firstRadial;
        return;
    }
    Points grown;
    // Growing measures against the first fit, within at most one spacing: radius 20 and spacing
    // 0.5 accept distances between 19.5 and 20.5.
    GrowCylinderRegion(filtered, grown, p1, p2, radius, std::min(0.1f * radius, spacing));
    m_pMonitor->LogFormat("Growed to %d Points, ", static_cast<int>(grown.size()));
    // The first fit's axis replaces the great-circle axis as the starting direction. It has to be
    // taken here because the second fit overwrites p1 and p2.
    float direction[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    if (m_pMath->Normalize(direction[0], direction[1], direction[2]) != 0)
        return;
    if (FitRegion(grown, direction, p1, p2, radius) != 0) {
        m_pMonitor->Log("2nd fitting failed\n");
        ++stats.secondFit;
        return;
    }
    if (RadialCoverage(grown, p1, p2, radius, h) < kMinCoverage) {
        m_pMonitor->Log("2nd radial check failed\n");
        ++stats.secondRadial;
        return;
    }
    m_pMonitor->Log("fitting succeeded\n");
    // Incremented before use, so the fit clouds are numbered from 1.
    const int n = ++stats.fitted;
    auto* fit = new CObjPointCloud(0, true);
    CObjPtCloud shown;
    for (const CylDetPoint* p : grown) {
        fit->AddPoint(p->x, p->y, p->z);
        CQNLPt q;
        q.x = p->x, q.y = p->y, q.z = p->z;
        shown.AddPoint(q);
    }
    fit->CalcBoundingBox();
    fit->SetGroupName(StrFormat("FitCloud %d", n));
    clouds.push_back(fit);
    shown.CalcBoundingBox();
    QnlViewMarkers().AddDebugCloud(&shown, 1.0f, kFitColour, 0);
    QnlViewMarkers().RedrawAll();
    auto* cylinder = new CObjCylinder(0);
    cylinder->SetBaseCenter(p1[0], p1[1], p1[2]);
    cylinder->SetTopCenter(p2[0], p2[1], p2[2]);
    cylinder->SetRadius(radius);
    cylinder->CalcBoundingBox();
    // Every fit cloud gets its cylinder, but the cloud list also receives the band clouds, so
    // equal indices in the two lists do not belong together.
    cylinders.push_back(cylinder);
}

// Cuts the axis into slices and marks in each one which of the ten sectors hold a point. The
// longest run within a single slice counts; arcs from different slices are not combined.
float CDetectCylinder::RadialCoverage(const Points& points, const float* p1, const float* p2, float radius,
                                      float h) const
{
    const float d[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    float R[9];
    // An axis too short for a frame, or without a slice, covers nothing.
    if (!(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) >= 1e-4f) || m_FitMath.RotationToDirection(d, R) != 0)
        return 0.0f;
    // The third row of R runs along the axis, so this is the axis length in slices, rounded up:
    // length 23 with h = 5 gives 5.
    const int slices = static_cast<int>(std::ceil(std::fabs(d[0] * R[6] + d[1] * R[7] + d[2] * R[8]) / h));
    if (slices < 1)
        return 0.0f;
    std::vector<char> flags(static_cast<std::size_t>(slices) * kSectors, 0);
    for (const CylDetPoint* p : points) {
        const float e[3] = {p->x - p1[0], p->y - p1[1], p->z - p1[2]};
        const float u = R[0] * e[0] + R[1] * e[1] + R[2] * e[2], v = R[3] * e[0] + R[4] * e[1] + R[5] * e[2];
        const float w = R[6] * e[0] + R[7] * e[1] + R[8] * e[2];
        const float rho = std::sqrt(u * u + v * v);
        // Points this close to the axis have no reliable angle, and rho could be zero in the
        // division below.
        if (rho < 0.01f * radius)
            continue;
        // A point at the far end of the axis counts in the last slice.
        const int slice = std::min(static_cast<int>(std::floor(std::fabs(w) / h)), slices - 1);
        // The clamp keeps rounding from pushing the quotient outside the domain of asin. Together
        // with the mirroring for negative v, the angle runs from -90 to 270 degrees. Example: u =
        // 0 and v = -rho give 180 degrees, shifted to 270, which is 7.5 sectors and thus sector 7.
        float a = std::asin(std::clamp(u / rho, -1.0f, 1.0f));
        if (v < 0.0f)
            a = 3.1415927f - a;
        const int sector = std::clamp(static_cast<int>(std::floor((a + kHalfPi) * kSectors / kTwoPi)), 0, kSectors - 1);
        flags[static_cast<std::size_t>(slice) * kSectors + static_cast<std::size_t>(sector)] = 1;
    }
    int best = 0;
    for (int s = 0; s < slices; ++s) {
        const char* f = &flags[static_cast<std::size_t>(s) * kSectors];
        for (int i = 0; i <= kSectors; ++i) {
            if (!f[i % kSectors] || !f[(i + 1) % kSectors])
                continue;
            // Counts steps between adjacent occupied sectors, wrapping past the last one. Eight
            // occupied in a row give 7 steps or 252 degrees and pass the 65 % limit; seven give
            // 216 degrees and fail. A full ring gives 10.
            int run = 1;
            for (int j = i + 2; j <= i + kSectors && f[j % kSectors]; ++j)
                ++run;
            best = std::max(best, run);
        }
    }
    return static_cast<float>(best) * kTwoPi / kSectors;
}

// Depth-first growth over the neighbour lists with axis and radius held fixed, so the result does
// not depend on the visiting order.
void CDetectCylinder::GrowCylinderRegion(const Points& seeds, Points& grown, const float* p1, const float* p2,
                                         float radius, float tolerance) const
{
    grown.clear();
    auto onSurface = [&](const CylDetPoint* p) {
        const float d = AxisDistance(*p, p1, p2);
        return d > radius - tolerance && d < radius + tolerance;
    };
    Points stack;
    // Seeds off the fitted surface are left out of the grown set, which can therefore be smaller
    // than the seeds.
    for (CylDetPoint* p : seeds)
        if (onSurface(p)) {
            p->state = kTaken;
            stack.push_back(p);
            grown.push_back(p);
        }
    while (!stack.empty()) {
        const CylDetPoint* p = stack.back();
        stack.pop_back();
        for (CylDetPoint* q : p->neighbours) {
            if (q->state == kTaken)
                continue;
            // Marked before the test, so a point is examined once and the loop ends. Points that
            // fail stay taken as well; nothing here releases them.
            q->state = kTaken;
            if (onSurface(q)) {
                stack.push_back(q);
                grown.push_back(q);
            }
        }
    }
}
