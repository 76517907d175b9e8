/*
 * Detects a plane around a seed point in two passes. The first grows over neighbours that suit
 * both the position and the normal of a plane updated with each accepted point. The marks are then
 * cleared, and a second pass adds one ring of nearby points by distance alone, with the plane held
 * fixed. The final fit over all these points gives either a rectangle or a plane with a bounding
 * box, depending on the entry point used.
 */
#include "analysis/detection/CQNLDetectPlane.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjPlane.h"
#include "platform/CQNLUserInterface.h"

using QnlDetect::kHasNormal;
using QnlDetect::kReached;

// Keeps scatter and point list in step but leaves the normal alone, so many points can be added
// before one UpdatePlane.
void CQNLDetectPlane::COneRegion::AddPoint(CQNLPt* p)
{
    m_Scatter.Add(*p);
    m_Points.push_back(p);
}

void CQNLDetectPlane::COneRegion::UpdatePlane()
{
    float m[9];
    m_Scatter.Matrix(m);
    // The direction of least spread is the normal: points spread only in x and y give the z axis.
    QnlDetect::SmallestVector(m, m_Normal);
}

float CQNLDetectPlane::COneRegion::Distance(const CQNLPt& q) const
{
    const float* c = m_Scatter.mean;
    const float d[3] = {q.x - c[0], q.y - c[1], q.z - c[2]};
    // Measured from the mean of the points added through AddPoint; it is a true length only while
    // m_Normal has unit length.
    return std::fabs(QnlDetect::Dot(d, m_Normal));
}

int CQNLDetectPlane::DetectInCloud(CObjPtCloud* cloud, int seed, float growRadius, float initialRadius,
                                   float maxDeviation, float maxAngle, CObjPtCloud* regionCloud, CObjPlane* plane,
                                   bool silent)
{
    return DetectCloud(cloud, seed, growRadius, initialRadius, maxDeviation, maxAngle, regionCloud, plane, silent, true);
}

int CQNLDetectPlane::DetectInCloudRegion(CObjPtCloud* cloud, int seed, float growRadius, float initialRadius,
                                         float maxDeviation, float maxAngle, CObjPtCloud* regionCloud, CObjPlane* plane,
                                         bool silent)
{
    return DetectCloud(cloud, seed, growRadius, initialRadius, maxDeviation, maxAngle, regionCloud, plane, silent, false);
}

int CQNLDetectPlane::DetectCloud(CObjPtCloud* cloud, int seed, float growRadius, float initialRadius,
                                 float maxDeviation, float maxAngle, CObjPtCloud* regionCloud, CObjPlane* plane,
                                 bool silent, bool rectangle)
{
    CQNLWaitCursor wait;
    CCalcFitPlane fit;
    std::vector<CQNLPt*> initial;
    if (!QnlDetect::StartRegion(cloud, seed, initialRadius, growRadius, initial))
        return -1;
    COneRegion region;
    for (CQNLPt* p : initial)
        region.AddPoint(p);
    region.UpdatePlane();
    if (!silent)
        m_pMonitor->LogFormat("Points in initial region: %d\n", static_cast<int>(initial.size()));
    if (GrowInCloud(cloud, growRadius, maxDeviation, maxAngle, region) != 0)
        return -1;
    if (!silent)
        m_pMonitor->LogFormat("Points after growing: %d\n", region.PointCount());

    // Measured against the final plane, which has moved since the early points were accepted, so
    // the value can exceed maxDeviation.
    float farthest = 0.0f;
    for (const CQNLPt* p : region.m_Points)
        farthest = std::max(farthest, region.Distance(*p));
    // Without this, ExtendRegion would skip the points that growing had reached and refused, and
    // those are the ones along the region's edge.
    for (CQNLPt& p : cloud->m_Points)
        p.state = 0;
    // The ring has to lie closer than the region itself: a farthest distance of 0.4 allows less
    // than 0.2. If all points lie exactly in the plane the limit is 0 and nothing is added.
    ExtendRegion(cloud, growRadius, 0.5f * farthest, region);
    // Copied after the extension so that the fit includes the ring. The cloud stays filled if the
    // fit fails, while the plane is not touched.
    QnlDetect::CopyToCloud(region.m_Points, regionCloud);

    float centre[3], normal[3];
    if (rectangle) {
        float angle = 0.0f, width = 0.0f, height = 0.0f;
        if (const int code = fit.FitRectangle(regionCloud, centre, normal, angle, width, height); code != 0)
            return code;
        if (!silent)
            m_pMonitor->LogFormat("Points in final region: %d\n", regionCloud->GetNumPoints());
        plane->SetCenterPoint(centre[0], centre[1], centre[2]);
        plane->SetNormal(normal[0], normal[1], normal[2]);
        plane->SetAngle(angle);
        plane->SetExtents(width, height);
        plane->CalcBoundingBox();
        return 0;
    }
    if (const int code = fit.FitPlane(regionCloud, centre, normal); code != 0)
        return code;
    if (!silent)
        m_pMonitor->LogFormat("Points in final region: %d\n", regionCloud->GetNumPoints());
    plane->SetCenterPoint(centre[0], centre[1], centre[2]);
    plane->SetNormal(normal[0], normal[1], normal[2]);
    // Without a rectangle there are no extents, so the plane takes the box of its region points.
    float box[6];
    regionCloud->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    plane->SetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    return 0;
}

int CQNLDetectPlane::GrowInCloud(CObjPtCloud* cloud, float growRadius, float maxDeviation, float maxAngle,
                                 COneRegion& region)
{
    // The absolute value here and in the test lets normals point to either side of the plane. 10
    // degrees give a limit of about 0.985.
    const float c = std::fabs(std::cos(maxAngle));
    const std::vector<CQNLPt*> seeds = region.m_Points;
    return QnlDetect::GrowRegion(cloud, seeds, growRadius, [&](CQNLPt* q) {
        float n[3];
        // The distance is tested first, so a normal is requested only for points already near the
        // plane.
        if (!(region.Distance(*q) < maxDeviation) || !QnlDetect::TakeNormal(cloud, q, growRadius, n) ||
            !(std::fabs(QnlDetect::Dot(n, region.m_Normal)) > c))
            return false;
        region.AddPoint(q);
        region.UpdatePlane();
        return true;
    });
}

void CQNLDetectPlane::ExtendRegion(CObjPtCloud* cloud, float radius, float limit, COneRegion& region)
{
    // Iterating over a copy limits the extension to one ring: added points are not searched from,
    // and appending cannot disturb the loop.
    const std::vector<CQNLPt*> ring = region.m_Points;
    // Marks the region's own points first, so that they are not appended a second time.
    for (CQNLPt* p : ring)
        p->state |= kReached;
    std::vector<CQNLPt*> near;
    for (const CQNLPt* p : ring) {
        near.clear();
        cloud->GetGrid()->GetPointsInRadius(p->x, p->y, p->z, near, radius);
        for (CQNLPt* q : near) {
            if (q->state > kHasNormal)
                continue;
            // Refused points are marked too; the plane does not change here, so another test would
            // give the same answer.
            q->state |= kReached;
            // Appended directly rather than through AddPoint, which would shift the mean that
            // Distance measures from.
            if (region.Distance(*q) < limit)
                region.m_Points.push_back(q);
        }
    }
}
