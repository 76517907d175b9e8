/*
 * Selects a patch by distance from a centre, derives one direction for it and moves each selected
 * vertex along that direction by a weighted, signed amount. SelectRegion comes first: it fills the
 * distances that Deform weights by and the visited triangles that CalcDirection starts from. The
 * limits are stored in the order of the selection, so a new selection needs CalcBoundaries again
 * before Deform.
 */
#include "meshops/modelling/CQNL3DModelling.h"

#include <algorithm>
#include <cmath>

#include "objects/CObjTriMesh.h"

void CQNL3DModelling::SelectRegion(float radius, int startTriangle, const float* centre)
{
    ResetRegion();
    if (!m_pWorkingMesh)
        return;
    m_VertexDistance.resize(m_pWorkingMesh->m_Points.size(), 0.0f);
    const float r2 = radius * radius;
    FloodRegion(startTriangle, [&](const CQNLPt& p, int index) {
        const float dx = p.x - centre[0], dy = p.y - centre[1], dz = p.z - centre[2];
        const float d2 = std::max(0.0f, dx * dx + dy * dy + dz * dz);
        // The comparison is strict: a point exactly at the radius stays out, and a radius of 0
        // selects nothing.
        if (!(d2 < r2))
            return false;
        if (p.state == 1)
            m_VertexDistance[index] = std::sqrt(d2);
        return true;
    });
}

int CQNL3DModelling::CalcDirection(const float* centre, float averagingRadius, float* direction)
{
    direction[0] = direction[1] = direction[2] = 0.0f;
    if (!m_pWorkingMesh)
        return -1;
    // The start triangle's normal gives a direction even when no point lies within the averaging
    // radius.
    if (!m_VisitedTriangles.empty()) {
        const CQNLMeshTri& start = *m_VisitedTriangles.front();
        direction[0] = start.nx;
        direction[1] = start.ny;
        direction[2] = start.nz;
    }
    const float rho2 = averagingRadius * averagingRadius;
    // This runs over the whole working mesh, so nearby points outside the connected patch count
    // too.
    for (const CQNLPt& p : m_pWorkingMesh->m_Points) {
        const float dx = p.x - centre[0], dy = p.y - centre[1], dz = p.z - centre[2];
        if (dx * dx + dy * dy + dz * dz < rho2) {
            direction[0] += p.nx;
            direction[1] += p.ny;
            direction[2] += p.nz;
        }
    }
    return m_pMath->Normalize(direction[0], direction[1], direction[2]);
}

void CQNL3DModelling::CalcCentreLimits(const float* centre, float& lower, float& upper, const float* direction) const
{
    if (m_nBoundaryCount == 0) {
        upper = m_fMaximumMaterial;
        lower = -m_fMaximumMaterial;
        return;
    }
    upper = RayLimit(centre, direction);
    const float inward[3] = {-direction[0], -direction[1], -direction[2]};
    // A miss inward gives 0 here, unlike the per-vertex limits.
    bool hit = false;
    const float free = RayLimit(centre, inward, &hit);
    lower = hit ? -free : 0.0f;
}

void CQNL3DModelling::CalcBoundaries(const float* direction)
{
    CalcLimits([&] {
        VertexLimits(direction, 0, m_OutwardLimits);
        const float inward[3] = {-direction[0], -direction[1], -direction[2]};
        VertexLimits(inward, 500, m_InwardLimits);
    });
}

float CQNL3DModelling::Weight(float distance, float radius, int transition)
{
    const float inner = static_cast<float>(100 - transition) / 100.0f * radius;
    // These cases also keep radius - inner from being 0 below. With radius 10 and transition 40,
    // inner is 6: distance 5 gives 1, distance 7 gives s = 0.25 and a weight of about 0.844.
    if (distance < inner || transition == 0 || radius == 0.0f)
        return 1.0f;
    const float s = (distance - inner) / (radius - inner);
    return 1.0f - QnlSmoothStep(s);
}

void CQNL3DModelling::Deform(float amount, float radius, int transition, const float* direction)
{
    for (size_t i = 0; i < m_SelectedVertices.size(); ++i) {
        const CQNLPt& p = *m_SelectedVertices[i];
        const int v = PointIndex(&p);
        float s = Weight(m_VertexDistance[v], radius, transition) * amount;
        // The inward limit is a positive distance, hence the minus: a shift of -3 with an inward
        // limit of 2 becomes -2. Displacement starts from the unmoved vertex, so Deform can be
        // repeated with other amounts.
        if (m_nBoundaryCount != 0 && i < m_OutwardLimits.size() && i < m_InwardLimits.size())
            s = std::min(std::max(s, -m_InwardLimits[i]), m_OutwardLimits[i]);
        m_DisplacedPoints[v] = QnlMovedPoint(p, s, direction);
    }
}

void CQNL3DModelling::GetWeightColour(int point, float radius, int transition, float* rgba) const
{
    const float d = point >= 0 && point < static_cast<int>(m_VertexDistance.size()) ? m_VertexDistance[point] : 0.0f;
    WeightColour(Weight(d, radius, transition), rgba);
}
