#pragma once
// The engine of 3-D modelling: the connected part of a mesh within a radius of a picked point is
// moved along the averaged surface normal there by a signed amount (positive outward). Points
// in the inner (100 - t) percent of the radius move by the full amount, the outer t percent
// fades smoothly to 0 at the radius; boundary meshes stop each vertex on both sides.
//
// Per step: SelectRegion, CalcDirection, CalcCentreLimits, CalcBoundaries, then Deform any
// number of times, then Commit (before the next pick or history step) or Finish.

#include <vector>

#include "meshops/modelling/CQNLFreeFormModelling.h"

class CQNL3DModelling : public CQNLFreeFormModelling {
public:
    CQNL3DModelling() = default;
    ~CQNL3DModelling() override = default;

    // The connected patch around the start triangle whose points lie strictly within the radius
    // of the centre; each selected point keeps its distance from the centre.
    void SelectRegion(float radius, int startTriangle, const float* centre);
    // The start triangle's normal plus the normals of every working-mesh point within the
    // averaging radius of the centre, normalized: 0, or -1 for a zero sum.
    int CalcDirection(const float* centre, float averagingRadius, float* direction);
    // The range of the picked point along the direction for drawing: upper is the free way
    // outward, lower minus the free way inward (0 when the inward ray misses a boundary mesh).
    void CalcCentreLimits(const float* centre, float& lower, float& upper, const float* direction) const;
    // The outward and inward limits of every selected vertex along the unit direction.
    void CalcBoundaries(const float* direction);
    // The displaced points for the amount: weight times amount, clamped to the vertex's limits
    // when there are boundary meshes.
    void Deform(float amount, float radius, int transition, const float* direction);
    // The falloff weight at distance d: 1 inside (100 - t) percent of the radius, then
    // 2s^3 - 3s^2 + 1 down to 0 at the radius.
    static float Weight(float distance, float radius, int transition);
    // The weight colour of the point from its stored distance.
    void GetWeightColour(int point, float radius, int transition, float* rgba) const;

    std::vector<float> m_OutwardLimits;
    std::vector<float> m_InwardLimits;
    // Distance of each selected point from the picked point, by point index.
    std::vector<float> m_VertexDistance;
};
