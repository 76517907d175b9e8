/*
 * Finds cylinders in a point cloud by their curvature: points on one cylinder share a similar
 * value, so they pile up as a peak in a curvature histogram. For each peak the points inside its
 * band are split into connected regions, and a region goes on to verification only if its normals
 * lie close to one plane, whose normal then serves as the axis. The state field of the points
 * carries the progress between SelectBand and NextRegion, so the band must be selected before
 * regions are drawn from it.
 */
#include "analysis/detection/CDetectCylinder.h"

#include <algorithm>
#include <cmath>

#include "core/math/CFloatHistogram.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLViewMarkers.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjCylinder.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// States a point passes through for one peak: outside the band, in the band but not yet in a
// region, and taken by a region.
constexpr int kOutside = 1;
constexpr int kInBand = 2;
constexpr int kTaken = 3;
// Smallest count worth a fit; applied to the whole band, to a grown region and to what the great
// circle filter leaves.
constexpr int kMinRegion = 30;
constexpr int kHistogramClasses = 500;
constexpr int kPeakWindow = 15;
// Grey and the step of the preview of the cloud.
constexpr int kPreviewColour = 14;
constexpr int kPreviewStep = 3;

void Status(const std::string& text)
{
    QnlUI().SetStatusText(text, 0);
}

} // namespace

void CDetectCylinder::DetectCylinders(CObjPointCloud* cloud, float searchRadius, float spacing,
                                      std::vector<CObjCylinder*>& cylinders, std::vector<CObjPointCloud*>& clouds)
{
    CQNLWaitCursor wait;
    m_pMonitor->Log("*** Automated Cylinder detection. ***\n\n");
    Status("Automated cylinder detection");
    const std::string name = cloud->GetDisplayName();
    m_pMonitor->LogFormat("Cloud %s, %d points, avgptdist: %f\n", name.c_str(), cloud->GetNumPoints(),
                          static_cast<double>(spacing));
    m_pMonitor->LogFormat("SearchRadFac: %.3f\n", static_cast<double>(searchRadius / spacing));
    const int visible = cloud->IsVisible();
    if (visible == 1) {
        // A light preview of every third point while the detection runs.
        cloud->SetVisible(0);
        CObjPtCloud preview;
        for (int i = 0; i < cloud->GetNumPoints(); i += kPreviewStep) {
            CQNLPt p;
            cloud->GetPoint(i)->GetCoords(p.x, p.y, p.z);
            preview.AddPoint(p);
        }
        preview.CalcBoundingBox();
        QnlViewMarkers().AddDebugCloud(&preview, 1.0f, kPreviewColour, 0);
        QnlViewMarkers().RedrawAll();
    }
    Statistics stats;
    const int timer = m_pMonitor->StartTimer();

    CPointCloud<CylDetPoint> all;
    m_CloudFunc.CreatePointCloud(cloud, &all);
    Status("Gridding cloud...");
    all.CreateHashGrid(2.01f * searchRadius);
    CFloatHistogram histogram;
    PrepareCurvature(all, histogram, searchRadius, spacing);
    std::vector<float> peaks, lower, upper;
    histogram.FindPeaksBins(peaks, lower, upper, kPeakWindow);

    Points band, region, filtered;
    // The three vectors run in parallel: lower[g] and upper[g] bound the curvature band around
    // peaks[g].
    const int peakCount = static_cast<int>(peaks.size());
    for (int g = 0; g < peakCount; ++g) {
        // States are reset for each peak. A band of fewer than 30 points is never grown, so its
        // points stay marked as in the band, and without the reset the regions of the next peak
        // could spread into them.
        for (CylDetPoint* p : all.m_Points)
            p->state = kOutside;
        SelectBand(all, band, lower[g], upper[g]);
        m_pMonitor->Log("\n");
        const std::string line = StrFormat("Analyzing local maximum %d/%d at %f (%d points)\n", g + 1, peakCount,
                                           static_cast<double>(peaks[g]), static_cast<int>(band.size()));
        Status(line);
        m_pMonitor->Log(line);
        // Each band is handed to the caller as a cloud of its own, even when no cylinder comes out
        // of it; nothing here deletes it.
        auto* bandCloud = new CObjPointCloud(0, true);
        for (const CylDetPoint* p : band)
            bandCloud->AddPoint(p->x, p->y, p->z);
        bandCloud->CalcBoundingBox();
        bandCloud->SetGroupName(StrFormat("%s %d", "Maximum", g + 1));
        clouds.push_back(bandCloud);
        int number = 0;
        while (NextRegion(band, region)) {
            // A region that is too small is skipped without being counted, but its points stay
            // taken. Every successful NextRegion call therefore uses up at least one point, and
            // the loop ends.
            if (static_cast<int>(region.size()) < kMinRegion)
                continue;
            ++stats.regions;
            m_pMonitor->LogFormat("  Region %d (%d Points): ", ++number, static_cast<int>(region.size()));
            float axis[3];
            if (!GreatCircleFilter(region, filtered, 0.6f, 0.2f, axis)) {
                m_pMonitor->Log("Filtered by Great Circle\n");
                ++stats.greatCircle;
                continue;
            }
            VerifyRegion(filtered, axis, lower[g], upper[g], spacing, stats, cylinders, clouds);
        }
    }
    m_pMonitor->Log("\nStatistics:\n");
    m_pMonitor->LogFormat("  # segmentations by region growing: %d\n", stats.regions);
    m_pMonitor->LogFormat("  # segmentations deleted by gc-filter: %d\n", stats.greatCircle);
    m_pMonitor->LogFormat("  # segmentations deleted by fit error1: %d\n", stats.firstFit);
    m_pMonitor->LogFormat("  # segmentations deleted by radius check: %d\n", stats.radius);
    m_pMonitor->LogFormat("  # segmentations deleted by tolerance check: %d\n", stats.band);
    m_pMonitor->LogFormat("  # segmentations deleted by radial check1: %d\n", stats.firstRadial);
    m_pMonitor->LogFormat("  # segmentations deleted by fit error2: %d\n", stats.secondFit);
    m_pMonitor->LogFormat("  # segmentations deleted by radial check2: %d\n", stats.secondRadial);
    m_pMonitor->LogFormat("  # succesfull fittings: %d\n", stats.fitted);
    m_pMonitor->LogElapsed(timer, "\n*** Automated Cylinder Detection");
    // Puts back the visibility read at the start, since a visible cloud was hidden in favour of
    // the preview.
    cloud->SetVisible(visible);
    QnlViewMarkers().ClearMarkers();
    Status("Ready");
}

// Normals and curvature have to exist before smoothing, and the histogram is filled from the
// curvatures as they stand after it.
void CDetectCylinder::PrepareCurvature(CPointCloud<CylDetPoint>& all, CFloatHistogram& histogram, float searchRadius,
                                       float spacing)
{
    m_CloudFunc.CalcNormalsAndCurvature(&all, searchRadius);
    float lowest = -1.0f, highest = 0.0f;
    m_CloudFunc.SmoothCurvature(&all, 5, lowest, highest);
    const float* b = all.m_Box;
    const float dx = b[1] - b[0], dy = b[3] - b[2], dz = b[5] - b[4];
    // D is the shortest of the three face diagonals of the box, the largest radius looked for; the
    // smallest is five point spacings. A box of 3 x 4 x 12 with spacing 0.1 gives D = 5, so
    // curvatures between 0.2 and 2 count, that is radii from 5 down to 0.5. Values on or beyond
    // either limit stay out of the histogram.
    const float D = std::sqrt(std::min({dx * dx + dy * dy, dx * dx + dz * dz, dy * dy + dz * dz}));
    const float from = 1.0f / D, to = 1.0f / (5.0f * spacing);
    histogram.Init(from, to, kHistogramClasses);
    for (const CylDetPoint* p : all.m_Points)
        if (p->curvature > from && p->curvature < to)
            histogram.Add(p->curvature);
    histogram.Smooth(3);
}

void CDetectCylinder::SelectBand(CPointCloud<CylDetPoint>& all, Points& band, float lower, float upper) const
{
    band.clear();
    for (CylDetPoint* p : all.m_Points)
        if (p->curvature > lower && p->curvature < upper) {
            p->state = kInBand;
            band.push_back(p);
        }
}

// Grows one connected region from the first band point not yet taken, following the neighbour
// lists, which must be filled beforehand. Returns false when the band is too small or used up.
bool CDetectCylinder::NextRegion(const Points& band, Points& region) const
{
    region.clear();
    if (static_cast<int>(band.size()) < kMinRegion)
        return false;
    const auto seed = std::find_if(band.begin(), band.end(), [](const CylDetPoint* p) { return p->state == kInBand; });
    if (seed == band.end())
        return false;
    // A point is marked as taken when it is pushed, not when it is popped; otherwise it could
    // enter the stack and the region several times through different neighbours.
    Points stack = {*seed};
    (*seed)->state = kTaken;
    region.push_back(*seed);
    while (!stack.empty()) {
        const CylDetPoint* p = stack.back();
        stack.pop_back();
        for (CylDetPoint* q : p->neighbours)
            if (q->state == kInBand) {
                q->state = kTaken;
                stack.push_back(q);
                region.push_back(q);
            }
    }
    return true;
}

// The normals of a cylinder are all perpendicular to its axis, so seen as points on the unit
// sphere they lie on a great circle. A plane is fitted to the normals, outliers are dropped, and a
// second fit to the rest gives the axis direction. The axis is written only on success, while
// filtered may hold points even when the result is false.
bool CDetectCylinder::GreatCircleFilter(const Points& region, Points& filtered, float fraction, float limit, float* axis)
{
    filtered.clear();
    if (region.size() < 3)
        return false;
    auto fitNormals = [this](const Points& points, float* centre, float* normal) {
        std::vector<float> xyz;
        xyz.reserve(3 * points.size());
        for (const CylDetPoint* p : points)
            xyz.insert(xyz.end(), {p->nx, p->ny, p->nz});
        return m_PlaneFit.FitPlaneArray(xyz.data(), static_cast<int>(points.size()), centre, normal);
    };
    auto onPlane = [limit](const CylDetPoint* p, const float* c, const float* n) {
        const float d = (p->nx - c[0]) * n[0] + (p->ny - c[1]) * n[1] + (p->nz - c[2]) * n[2];
        // The root is compared, so a limit of 0.2 admits normals up to 0.04 from the plane.
        return std::sqrt(std::fabs(d)) < limit;
    };
    float centre[3], normal[3];
    if (fitNormals(region, centre, normal) != 0)
        return false;
    for (CylDetPoint* p : region)
        if (onPlane(p, centre, normal))
            filtered.push_back(p);
    if (static_cast<int>(filtered.size()) < kMinRegion || fitNormals(filtered, centre, normal) != 0)
        return false;
    const auto passing = std::count_if(filtered.begin(), filtered.end(),
                                       [&](const CylDetPoint* p) { return onPlane(p, centre, normal); });
    // The second plane only judges the filtered points and removes none. With a fraction of 0.6,
    // 29 passing out of 50 (0.58) reject the region.
    if (static_cast<float>(passing) / static_cast<float>(filtered.size()) < fraction)
        return false;
    std::copy(normal, normal + 3, axis);
    return true;
}

int CDetectCylinder::FitNominalCylinder(CObjPointCloud*, CObjPointCloud* region, CObjCylinder*, float,
                                        CObjPointCloud*, CObjCylinder* result)
{
    float p1[3], p2[3], radius = 0.0f;
    // A non-zero code from the fit is passed on unchanged, and result is not touched in that case.
    if (const int code = m_CylinderFit.Fit(region, p1, p2, radius); code != 0)
        return code;
    result->SetBaseCenter(p1[0], p1[1], p1[2]);
    result->SetTopCenter(p2[0], p2[1], p2[2]);
    result->SetRadius(radius);
    result->CalcBoundingBox();
    return 0;
}
