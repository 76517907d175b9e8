#pragma once
// The correspondence search shared by the matching data classes: for every query point (a
// sample point) the foot on the surface of a target cloud or mesh, through the target's search
// grid (built by the caller).
//
// - Target point cloud, without query normals: the nearest target point within the search
//   radius; a point of state 7 first gets its normal from a plane fit over its neighbours within
//   the normal radius (stored in the point, state 8; a failed fit rejects the query and leaves
//   the state 7); the foot is the query's projection onto the point's tangent plane, rejected
//   when farther than the limit from the point (the rule of CObjPtCloud::IsNearSurface).
// - Target point cloud with query normals: the nearest target point within the radius whose
//   stored normal makes a dot product of at least 0.5 with the query's normal, then as above
//   with the stored normal.
// - Target mesh: the closest mesh point within the radius, accepted only strictly inside a
//   triangle (not on an edge or a corner).
//
// The target may be placed in the common frame by (R, t): a query p is searched at
// R^T (p - t) and its foot returned as R foot + t.
//
// Tracked points: a caller that searches the same sample again and again (an iteration) may
// keep a CQNLTrackedClosest for it, which answers most mesh queries of a converging sample from
// short lists of triangles instead of the grid; the pairs are the same with it or without.
//
// Threads: the grid queries and projections run in parallel into one slot per query; the
// normals of the target's points are computed on one thread in query order, so the result is
// the same on any number of threads.
#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CQNLObject;
class CQNLTrackedClosest;

class CQNLCorrespondenceSearch : public CQNLBase {
public:
    CQNLCorrespondenceSearch() = default;
    ~CQNLCorrespondenceSearch() override = default;

    // Searches the feet of the sample's points on the target (type 1 or 2; anything else finds
    // nothing). R is nine floats row by row, t three floats; null for both means the identity.
    // With useNormals the sample's point normals select the cloud partners (meshes ignore it).
    // Appends the accepted pairs in sample order: foot to targets, sample point to samples.
    // Returns the number of pairs appended. tracked (meshes only) follows the sample's points
    // from call to call; it is prepared here for the target and the sample's size.
    int Find(CQNLObject* target, const CObjPtCloud& sample, const float* R, const float* t,
             float radius, float normalRadius, float limit2, bool useNormals,
             std::vector<float>& samples, std::vector<float>& targets, CQNLTrackedClosest* tracked = nullptr);
};
