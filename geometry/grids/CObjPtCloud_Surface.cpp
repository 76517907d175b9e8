// Surface services of a point list: local normals by plane fits over the neighbour grid,
// projection onto the cloud's surface and intersection of a line with it.
#include <cmath>

#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"

namespace {
// Fewer neighbours than this do not define a plane well enough.
constexpr size_t kMinPlanePoints = 5;
} // namespace

// Returns 0 on success, as the callers test it. The neighbours go into the member list m_NbList,
// so calls on the same cloud must not overlap.
int CObjPtCloud::CalcNormalAtPosition(const float* position, float radius, float* normal)
{
    if (!m_pGrid)
        return -1;
    m_NbList.clear();
    m_pGrid->GetPointsInRadius(position[0], position[1], position[2], m_NbList, radius);
    if (m_NbList.size() < kMinPlanePoints)
        return -1;
    float centre[3];
    return m_FitPlane.FitPlanePtrs(m_NbList, centre, normal);
}

int CObjPtCloud::CalcNormalAtPoint(int index, float radius, float* normal)
{
    if (index < 0 || index >= GetNumPoints())
        return -1;
    const CQNLPt& p = m_Points[index];
    const float position[3] = {p.x, p.y, p.z};
    return CalcNormalAtPosition(position, radius, normal);
}

// Normals are worked out on demand: a pending point gets its normal on first use and is marked
// done, so later calls return it without another fit, whatever normalRadius they pass. If the fit
// fails the point stays pending and a later call can try again.
CQNLPt* CObjPtCloud::FindSurfacePoint(const float* position, float searchRadius, float normalRadius)
{
    if (!m_pGrid)
        return nullptr;
    CQNLPt* q = m_pGrid->FindNearestPoint(position[0], position[1], position[2], searchRadius);
    if (!q || q->state != kStateNormalPending)
        return q;
    float normal[3];
    if (CalcNormalAtPoint(static_cast<int>(q - m_Points.data()), normalRadius, normal) != 0)
        return nullptr;
    q->nx = normal[0];
    q->ny = normal[1];
    q->nz = normal[2];
    q->state = kStateNormalDone;
    return q;
}

int CObjPtCloud::ProjectOntoSurface(const float* position, float searchRadius, float normalRadius,
                                    float limit2, float* foot, float& distance)
{
    const CQNLPt* q = FindSurfacePoint(position, searchRadius, normalRadius);
    if (!q)
        return -1;
    // &q->x and &q->nx are read as three consecutive floats, so the coordinates and the normal
    // must stay adjacent in the point record.
    m_pMath->ProjectPointOnPlane(position, &q->x, &q->nx, foot);
    const float d2 = m_pMath->SquaredDistance(foot, &q->x);
    // With limit2 = 4 and d2 = 16 the factor is sqrt(0.25) = 0.5, so the offset from Q shrinks
    // from 4 to 2. The foot stays in Q's plane, since it only moves towards Q.
    if (d2 > limit2) {
        // Pull the foot back onto the sphere of the limit's radius around Q.
        const float s = std::sqrt(limit2 / d2);
        for (int k = 0; k < 3; ++k)
            foot[k] = (&q->x)[k] + (foot[k] - (&q->x)[k]) * s;
    }
    // Measured after the pull, so it belongs to the foot that is returned and may exceed the
    // height over the plane.
    distance = std::sqrt(m_pMath->SquaredDistance(foot, position));
    return 0;
}

// Unlike ProjectOntoSurface this rejects a foot beyond the limit instead of pulling it back; the
// foot has been written even then.
int CObjPtCloud::IsNearSurface(const float* position, float searchRadius, float normalRadius, float limit2,
                               float* foot)
{
    const CQNLPt* q = FindSurfacePoint(position, searchRadius, normalRadius);
    if (!q)
        return -1;
    m_pMath->ProjectPointOnPlane(position, &q->x, &q->nx, foot);
    return m_pMath->SquaredDistance(foot, &q->x) > limit2 ? -1 : 0;
}

bool CObjPtCloud::IntersectRay(const float* point, const float* dir, float lineRadius, float neighbourRadius,
                               float* hit)
{
    if (!m_pGrid)
        return false;
    // The search takes the squared line radius, unlike the plain radii of the other queries.
    const CQNLPt* r = m_pGrid->FindNearestPointNearLine(point, dir, lineRadius * lineRadius);
    if (!r)
        return false;
    float normal[3];
    const float position[3] = {r->x, r->y, r->z};
    if (CalcNormalAtPosition(position, neighbourRadius, normal) != 0)
        return false;
    if (!m_pMath->IntersectLinePlane(point, dir, position, normal, hit))
        return false;
    // A line almost parallel to the fitted plane can meet it far from the points that define it,
    // so hits more than twice the neighbour radius from the found point are refused: for a radius
    // of 0.5, anything beyond 1.
    return m_pMath->SquaredDistance(hit, position) <= 4.0f * neighbourRadius * neighbourRadius;
}
