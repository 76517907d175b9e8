/*
 * Cuts a scan into parts, orders each part into a polyline, and smooths a polyline in two passes.
 * Splitting hands each part to the ordering step, which sorts a copy laid flat at z = 0 and
 * restores the heights afterwards. Filtering is a separate call on one polyline.
 */
#include "meshops/inear/CQNLInEarTools.h"

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/cloudfunc/CQNLSortPoints.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"

int CQNLInEarTools::SplitPolylinesOf(CObjPtCloud* scan, std::vector<CObjPtCloud*>& polylines, float radius)
{
    std::vector<CObjPtCloud*> parts;
    CQNLPtCloudFunc().SplitCloudIntoParts(scan, parts, radius);
    for (CObjPtCloud* part : parts) {
        auto* polyline = new CObjPtCloud;
        OrderScanLine(part, polyline);
        // OrderScanLine has copied the points, so the part can go at once.
        delete part;
        polyline->m_nScanId = scan->m_nScanId;
        polylines.push_back(polyline);
    }
    return 0;
}

void CQNLInEarTools::OrderScanLine(CObjPtCloud* cloud, CObjPtCloud* out)
{
    // Ordered as seen along z: the height waits in the first normal component.
    CObjPtCloud flat;
    for (const CQNLPt& p : cloud->m_Points) {
        CQNLPt q;
        q.x = p.x, q.y = p.y, q.z = 0.0f;
        q.nx = p.z, q.ny = 0.0f, q.nz = 0.0f;
        q.colour = p.colour;
        q.state = p.state;
        flat.AddPoint(q);
    }
    flat.CalcBoundingBox();
    const float d = flat.GetAvgPointDistance();
    CObjPtCloud ordered;
    // Both distances scale with the spacing of the flattened cloud: a spacing of 0.1 passes 1.0
    // and 0.3.
    CQNLSortPoints().SortPoints(&flat, &ordered, 10.0f * d, 3.0f * d);
    for (const CQNLPt& p : ordered.m_Points) {
        CQNLPt q = p;
        q.z = p.nx;
        out->AddPoint(q);
    }
    out->CalcBoundingBox();
}

int CQNLInEarTools::FilterPolylinesOf(CObjPtCloud* polyline, CObjPtCloud* out)
{
    const std::vector<CQNLPt>& points = polyline->m_Points;
    if (points.size() < 4)
        return -1;
    const float d = polyline->GetAvgPointDistance();
    const float dx = points.back().x - points.front().x, dy = points.back().y - points.front().y,
                dz = points.back().z - points.front().z;
    // Compared squared: with d = 0.1 the ends must be less than 0.3 apart, 0.09 squared.
    const int closed = dx * dx + dy * dy + dz * dz < 9.0f * d * d ? 1 : 0;
    CQNLSmoother smoother;
    smoother.SmoothPolyline(polyline, 2, 1, closed, out, 1, -1.0f);
    // Works in place on out, so it must follow the first pass.
    smoother.SmoothPolyline(out, 1, 3, closed, out, 10, d);
    return 0;
}
