// The axis of an inlay cavity: at the user's centre mark, or from the footprint of the cloud and
// the flattest region near its middle.

#include <cmath>
#include <limits>

#include "analysis/detection/CQNLDetectPlane.h"
#include "core/services/CQNLProgress.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjPlane.h"
#include "prepline/CQNLPLInlayTools.h"
#include "prepline/PLCentreMark.h"

namespace {

// A plane's normal can come out with either sign, so the whole vector is reversed when it points
// down: (0.6, 0, -0.8) becomes (-0.6, 0, 0.8). A horizontal direction stays as it is.
void TurnUp(float* direction)
{
    if (direction[2] < 0.0f)
        for (int k = 0; k < 3; ++k)
            direction[k] = -direction[k];
}

// The index of the point nearest to p (the first of equal distances), -1 for no points.
int NearestPoint(const std::vector<CQNLPt>& points, const float* p)
{
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < points.size(); ++i) {
        const float dx = points[i].x - p[0], dy = points[i].y - p[1], dz = points[i].z - p[2];
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

} // namespace

// The radius matters only when there is a mark; the automatic search uses its own distances. With
// a mark, centre is overwritten even if the plane fit then fails.
int CQNLPLInlayTools::FindAxis(CObjPtCloud* cloud, float radius, float* centre, float* direction)
{
    if (!cloud || cloud->m_Points.empty() || !centre || !direction)
        return -1;
    QnlProgress().SetStatusText("Finding axis...", 0);
    int result;
    if (const CQNLPt* mark = FindCentreMark(m_pDoc, *cloud)) {
        centre[0] = mark->x;
        centre[1] = mark->y;
        centre[2] = mark->z;
        result = FitAxisAtPoint(cloud, radius, centre, direction);
    } else {
        result = FindAxisAuto(cloud, centre, direction);
    }
    QnlProgress().SetStatusText("Ready", 0);
    return result;
}

int CQNLPLInlayTools::FitAxisAtPoint(CObjPtCloud* cloud, float radius, const float* centre, float* direction)
{
    // Holds pointers into the cloud, so its point vector must not change before the fit is done.
    std::vector<CQNLPt*> near;
    for (CQNLPt& p : cloud->m_Points) {
        const float dx = p.x - centre[0], dy = p.y - centre[1], dz = p.z - centre[2];
        if (dx * dx + dy * dy + dz * dz < radius * radius)
            near.push_back(&p);
    }
    float planeCentre[3];
    // The count is tested first, so the fit is not called with fewer than 3 points. The fitted
    // plane's own centre is dropped.
    if (near.size() <= 2 || CCalcFitPlane().FitPlanePtrs(near, planeCentre, direction) != 0)
        return -1;
    TurnUp(direction);
    return 0;
}

int CQNLPLInlayTools::FindAxisAuto(CObjPtCloud* cloud, float* centre, float* direction)
{
    // The footprint seen from above, thinned to 1 mm, and its centroid.
    CObjPtCloud footprint;
    // A full copy in the same order, so an index into the footprint is also an index into the
    // cloud.
    footprint.m_Points = cloud->m_Points;
    for (CQNLPt& p : footprint.m_Points)
        p.z = 0.0f;
    footprint.CalcBoundingBox();
    CObjPtCloud thinned;
    CQNLPtCloudFunc().SpaceSample(&footprint, &thinned, 1.0f, 0, 0);
    if (thinned.m_Points.empty())
        return -1;
    // The mean is taken over the thinned points so that densely scanned spots do not pull it to
    // their side.
    float middle[3] = {0, 0, 0};
    for (const CQNLPt& p : thinned.m_Points) {
        middle[0] += p.x / static_cast<float>(thinned.m_Points.size());
        middle[1] += p.y / static_cast<float>(thinned.m_Points.size());
    }
    // Searched in the footprint and not in the thinned cloud, whose indices would not fit the
    // cloud. The heights are flat here, so the seed is nearest in x and y only.
    const int seed = NearestPoint(footprint.m_Points, middle);
    // The steepest upward normal within 2 mm of the seed.
    const float a = cloud->GetAvgPointDistance();
    // An existing grid is reused; one is built only when the cloud has none, as the radius search
    // below needs it.
    if (!cloud->GetGrid())
        cloud->UpdateGrid(3.0f * a);
    const CQNLPt& s = cloud->m_Points[static_cast<size_t>(seed)];
    std::vector<CQNLPt*> around;
    cloud->GetGrid()->GetPointsInRadius(s.x, s.y, s.z, around, 2.0f);
    int best = -1;
    float bestNz = -1.0f, bestNormal[3] = {0, 0, 1};
    for (CQNLPt* p : around) {
        float normal[3];
        // Pointer difference as index: it holds because the grid's pointers lead into the cloud's
        // own point vector.
        const int index = static_cast<int>(p - cloud->m_Points.data());
        if (cloud->CalcNormalAtPoint(index, 3.5f * a, normal) != 0)
            continue;
        // The sign of the normal does not count while comparing; TurnUp settles it afterwards.
        // Starting from -1 lets the first computed normal win, even a horizontal one.
        if (std::fabs(normal[2]) > bestNz) {
            bestNz = std::fabs(normal[2]);
            best = index;
            std::copy(normal, normal + 3, bestNormal);
        }
    }
    if (best < 0)
        return -1;
    const CQNLPt& c = cloud->m_Points[static_cast<size_t>(best)];
    centre[0] = c.x;
    centre[1] = c.y;
    centre[2] = c.z;
    std::copy(bestNormal, bestNormal + 3, direction);
    TurnUp(direction);
    // The steepest point serves only as the start. If the refinement answers -1, that is passed
    // on, with centre and direction already written above.
    return RefineAxis(cloud, centre, direction);
}

int CQNLPLInlayTools::RefineAxis(CObjPtCloud* cloud, float* centre, float* direction)
{
    const int seed = NearestPoint(cloud->m_Points, centre);
    if (seed < 0)
        return -1;
    // The region growing scales with the cloud's density: an average distance of 0.1 gives 0.5 for
    // each of the three lengths passed below, next to an angle of 20 degrees.
    const float a5 = 5.0f * cloud->GetAvgPointDistance();
    CObjPtCloud region;
    CObjPlane plane(0);
    if (CQNLDetectPlane().DetectInCloudRegion(cloud, seed, a5, a5, a5, 20.0f * 3.14159265f / 180.0f, &region, &plane,
                                              false) != 0 ||
        region.m_Points.size() < 10)
        return -1;
    // Written only after the region has passed the size test, so a rejected region changes neither
    // output.
    plane.GetNormal(direction[0], direction[1], direction[2]);
    TurnUp(direction);
    float mean[3] = {0, 0, 0};
    for (const CQNLPt& p : region.m_Points) {
        mean[0] += p.x;
        mean[1] += p.y;
        mean[2] += p.z;
    }
    // The mean of the region usually lies between its points, so centre need not be a point of the
    // cloud any more.
    for (int k = 0; k < 3; ++k)
        centre[k] = mean[k] / static_cast<float>(region.m_Points.size());
    return 0;
}
