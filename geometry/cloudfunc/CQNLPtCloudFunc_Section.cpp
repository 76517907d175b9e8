// Plane sections of point clouds: crossings of the plane with segments joining points on its
// two sides.

#include <cstdlib>
#include <vector>

#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"

namespace {

// Cuts a cloud with a plane by pairing points of a thin slab across it and placing a point where
// each joining segment meets the plane. The sign of a point's state tells its side, 0 takes it out
// of play, and magnitude 2 marks one already used as a partner. The slab search must come first,
// then the optional limit to a reach, then the pairing, and the slab's states are set to 0 at the
// end.
float SquaredDistance(const CQNLPt& a, const float* b)
{
    const float dx = a.x - b[0], dy = a.y - b[1], dz = a.z - b[2];
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

int CQNLPtCloudFunc::CloudPlaneSection(CObjPtCloud* cloud, CObjPtCloud* out, const float* P0, const float* n,
                                       float h, float reach)
{
    m_Neighbours.reserve(1000);
    if (cloud->GetNumPoints() == 0)
        return 0;
    PrepareGrid(cloud);
    // The slab list is kept apart from m_Neighbours, which the partner search fills.
    std::vector<CQNLPt*> slab;
    slab.reserve(1000);
    cloud->GetGrid()->GetPointsInSlab(P0, n, h, slab);
    if (slab.empty())
        return 0;
    if (reach > 0.0f)
        LimitSlabToReach(slab, P0, reach);
    for (CQNLPt* p : slab) {
        float q[3];
        // Points within h on either side can lie 2h apart across the plane, hence the doubled
        // radius.
        if (FindSectionPartner(cloud, p, 2.0f * h, q) != 1)
            continue;
        const float dq = (P0[0] - q[0]) * n[0] + (P0[1] - q[1]) * n[1] + (P0[2] - q[2]) * n[2];
        const float dn = (p->x - q[0]) * n[0] + (p->y - q[1]) * n[1] + (p->z - q[2]) * n[2];
        // With q one unit below the plane and p three above, dq = 1 and dn = 4, so the crossing
        // lies a quarter of the way from q to p. The length of n cancels out.
        const float t = dq / dn;
        CQNLPt s;
        s.x = q[0] + t * (p->x - q[0]);
        s.y = q[1] + t * (p->y - q[1]);
        s.z = q[2] + t * (p->z - q[2]);
        out->AddPoint(s);
    }
    for (CQNLPt* p : slab)
        p->state = 0;
    if (out->GetNumPoints() == 0)
        return 0;
    out->CalcBoundingBox();
    return 1;
}

// The reach is measured from the slab point nearest to P0, not from P0 itself. Points beyond it
// stay in the list with state 0, which the pairing skips.
CQNLPt* CQNLPtCloudFunc::LimitSlabToReach(std::vector<CQNLPt*>& slab, const float* P0, float reach)
{
    CQNLPt* nearest = nullptr;
    float best = 0.0f;
    for (CQNLPt* p : slab) {
        const float d2 = SquaredDistance(*p, P0);
        if (!nearest || d2 < best) {
            nearest = p;
            best = d2;
        }
    }
    if (!nearest)
        return nullptr;
    const float centre[3] = {nearest->x, nearest->y, nearest->z};
    const float r2 = reach * reach;
    for (CQNLPt* p : slab)
        if (SquaredDistance(*p, centre) > r2)
            p->state = 0;
    return nearest;
}

int CQNLPtCloudFunc::FindSectionPartner(CObjPtCloud* cloud, CQNLPt* p, float radius, float* out)
{
    // A point already used as a partner (2 or -2) starts no search, so a pair is not cut twice.
    if (p->state != 1 && p->state != -1)
        return -1;
    m_Neighbours.clear();
    cloud->GetGrid()->GetPointsInRadius(p->x, p->y, p->z, m_Neighbours, radius);
    const float pos[3] = {p->x, p->y, p->z};
    CQNLPt* partner = nullptr;
    float best = 0.0f;
    for (CQNLPt* q : m_Neighbours) {
        // A used partner is still accepted here and may serve several points.
        if (q->state == 0 || (q->state > 0) == (p->state > 0))
            continue;
        const float d2 = SquaredDistance(*q, pos);
        if (!partner || d2 < best) {
            partner = q;
            best = d2;
        }
    }
    if (!partner)
        return -1;
    out[0] = partner->x;
    out[1] = partner->y;
    out[2] = partner->z;
    // Doubling keeps the sign, which later searches need.
    partner->state = partner->state < 0 ? -2 : 2;
    return 1;
}
