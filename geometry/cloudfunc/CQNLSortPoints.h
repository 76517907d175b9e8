#pragma once
// Orders an unordered band of points along a curve into a polyline: the band is thinned to a
// skeleton (space sampling), the skeleton points are chained by nearest neighbours and the
// chains joined into one, then every input point is handed out along the chain, sorted along
// its segment or corner. The ordering works in x-y; SortPointsInBestPlane first turns the band
// into the frame of its least-squares plane.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CQNLObject;

class CQNLSortPoints : public CQNLBase {
public:
    CQNLSortPoints() = default;
    ~CQNLSortPoints() override = default;

    // Appends the cloud's points, ordered along the curve, to out (chain distance D, skeleton
    // spacing s). The cloud's states are unchanged and its grid is deleted. Returns 0; a
    // skeleton of one point gives no output.
    int SortPoints(CObjPtCloud* cloud, CObjPtCloud* out, float chainDistance, float spacing);
    // SortPoints in the frame of the cloud's least-squares plane; out is replaced (colours grey,
    // states kept). -1 when the plane fit fails (at most two points).
    int SortPointsInBestPlane(CObjPtCloud* cloud, CObjPtCloud* out, float chainDistance, float spacing);
    // Framework command 32905 "Sort" (CQNLSortPoints_Command.cpp).
    void SortCommand(const std::vector<CQNLObject*>& selection);

    // Chains the skeleton points (grid needed) by nearest marked neighbours within the chain
    // distance, joins the chains and appends the one chain's points to the chain polyline.
    void BuildChains(CObjPtCloud* skeleton, CObjPtCloud* chain, float chainDistance);
    // Joins the chains pairwise, nearest ends first, until one is left.
    void JoinChains(std::vector<std::vector<CQNLPt*>>& chains);
    // Hands out the cloud's points along the chain (grid needed) into out, bucket by bucket.
    void AssignPointsToChain(CObjPtCloud* chain, CObjPtCloud* cloud, CObjPtCloud* out, float radius);
    // The chain vertex that starts the segment nearest to p around the nearest vertex.
    const CQNLPt* FindNearestSegment(const CQNLPt& p, const CQNLPt* nearest, const CObjPtCloud* chain);
    // Bucket of p at the inner vertex V between A and B: 1 with the corner bucket index (k - 1)
    // or 0 with the segment bucket index; the key sorts the bucket.
    int ClassifyAtVertex(const CQNLPt& p, const CQNLPt& A, const CQNLPt& V, const CQNLPt& B, int k, int& bucket,
                         float& key);
};
