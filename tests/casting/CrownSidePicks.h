#pragma once
// Where a technician picks two neighbouring crowns for a connector when looking at them level
// from the lingual or the buccal side: on each crown at its mid-height, as near to the other
// crown as the view still shows this one, 0.5 mm back from that edge onto the crown.

#include <array>
#include <cmath>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

// The pair of crowns and where the technician looks at them from.
struct CCrownPair {
    CObjTriMesh* crown[2] = {nullptr, nullptr};
    float centre[2][3] = {};
    float lingual[3] = {0, 0, 0}; // level, across the arch towards its inside
};

// The level unit direction across the line between the crowns' centres towards the arch's
// middle (x, y): the lingual side.
inline void SetLingual(CCrownPair& pair, const float* archMiddle)
{
    const float mid[2] = {(pair.centre[0][0] + pair.centre[1][0]) / 2, (pair.centre[0][1] + pair.centre[1][1]) / 2};
    const float across[2] = {pair.centre[0][1] - pair.centre[1][1], pair.centre[1][0] - pair.centre[0][0]};
    const float l = std::hypot(across[0], across[1]);
    const float sign = across[0] * (archMiddle[0] - mid[0]) + across[1] * (archMiddle[1] - mid[1]) > 0 ? 1.0f : -1.0f;
    pair.lingual[0] = sign * across[0] / l, pair.lingual[1] = sign * across[1] / l, pair.lingual[2] = 0;
}

// The first hit of the ray on the mesh (its distance, or -1 without one).
inline float HitOn(CObjTriMesh& mesh, const float* from, const float* direction, float* hit)
{
    int triangle = -1;
    mesh.UpdateMeshGrid(mesh.GetAverageEdgeLength());
    const float distance = mesh.GetMeshGrid()->FirstHitOnRay(from, direction, triangle, hit);
    return triangle >= 0 ? distance : -1.0f;
}

// Where the technician clicks crown `self` seen from the side (the level unit direction towards
// the viewer): at the crown's mid-height, the surface seen there as near to the other crown as
// the view still shows this crown, 0.5 mm back from that edge onto the crown. False where the
// view shows nothing of it.
inline bool SidePick(CCrownPair& pair, int self, const float* side, std::array<float, 3>& pick)
{
    CObjTriMesh& mine = *pair.crown[self];
    CObjTriMesh& other = *pair.crown[1 - self];
    float box[6];
    mine.CalcBoundingBox();
    mine.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float* a = pair.centre[self];
    const float* b = pair.centre[1 - self];
    float along[2] = {b[0] - a[0], b[1] - a[1]};
    const float l = std::hypot(along[0], along[1]);
    along[0] /= l, along[1] /= l;
    const float look[3] = {-side[0], -side[1], 0};
    // The crown seen first at the place along the pair, or false.
    auto seen = [&](float at, float* hit) {
        const float from[3] = {a[0] + at * along[0] + 30 * side[0], a[1] + at * along[1] + 30 * side[1],
                               (box[4] + box[5]) / 2};
        float elsewhere[3];
        const float near = HitOn(mine, from, look, hit), far = HitOn(other, from, look, elsewhere);
        return near >= 0 && (far < 0 || near < far);
    };
    float edge = -1, hit[3];
    for (float at = 0; at < l && seen(at, hit); at += 0.1f)
        edge = at;
    if (edge < 0.5f || !seen(edge - 0.5f, hit))
        return false;
    pick = {hit[0], hit[1], hit[2]};
    return true;
}
