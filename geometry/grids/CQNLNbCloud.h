#pragma once
// Fixed-radius neighbourhoods of every point of a point list, computed once through the
// cloud's search grid and stored in one flat array: the neighbourhood of point i is
// m_Neighbours[m_Offsets[i]] .. m_Neighbours[m_Offsets[i + 1] - 1], the point itself
// included, in the order the grid's radius query delivers them. On top of them: point
// normals by local plane fits, oriented consistently, and a signed normal variation per point.
//
// The pointers point into the cloud's point vector: the structure is valid only while no
// point is added or removed. The point state carries the normal estimation's result: -1 no
// normal (too few neighbours), 0 normal estimated, -2 no usable neighbour for the variation.

#include <cstdint>
#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;

class CQNLNbCloud : public CQNLBase {
public:
    // Builds every neighbourhood of the radius. The cloud's grid is made to exist with cube
    // size gridFactor x its average point distance (a negative factor means 3); the average
    // distance is computed when unknown (from the cloud's stored bounding box).
    CQNLNbCloud(CObjPtCloud* cloud, float radius, float gridFactor);
    ~CQNLNbCloud() override = default;

    // Gives every point whose neighbourhood holds at least factor x the average neighbourhood
    // size the normal of the least-squares plane through its neighbourhood and state 0; the
    // others get state -1 and keep their normal. Then orients the normals of the state-0 points
    // consistently (neighbour graph over 2.8 x the average point distance, spanning tree) and
    // turns them all outward when most of them face inward.
    void EstimateNormals(float factor);
    // One value per point: how fast the normal turns towards the neighbours, signed by the side
    // of the normal on which the steepest neighbour lies; 0 for points of state -1, and 0 with
    // state -2 for points without a neighbour of state >= 0 at least 0.1 x radius away.
    void SignedNormalVariation(std::vector<float>& out);

    int GetNumPoints() const { return static_cast<int>(m_Offsets.size()) - 1; }
    int64_t GetBegin(int i) const { return m_Offsets[i]; }
    int64_t GetEnd(int i) const { return m_Offsets[i + 1]; }

    float m_fRadius = 0.0f;
    std::vector<CQNLPt*> m_Neighbours;
    std::vector<int64_t> m_Offsets;
    CObjPtCloud* m_pCloud = nullptr;
};
