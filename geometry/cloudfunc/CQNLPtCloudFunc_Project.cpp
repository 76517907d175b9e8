// Carrying a polyline onto the surface of a point cloud along one direction.

#include <algorithm>
#include <cmath>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"

void CQNLPtCloudFunc::ProjectPolylineOntoCloud(const CObjPtCloud* pl, CObjPtCloud* target, const float* dir,
                                               float searchRadius2, float radius, float densify, CObjPtCloud* out)
{
    CObjPtCloud hits;
    hits.m_Points.reserve(100 * pl->m_Points.size());
    const float lineRadius = std::sqrt(std::max(searchRadius2, 0.0f));
    for (const CQNLPt& p : pl->m_Points) {
        // A hit is a new point: its position only (zero normal, default colour, state 0).
        CQNLPt q;
        if (target->IntersectRay(&p.x, dir, lineRadius, radius, &q.x))
            hits.AddPoint(q);
    }
    if (densify < 0.0f)
        out->m_Points = hits.m_Points;
    else
        Densify(&hits, out, densify);
    out->CalcBoundingBox();
}
