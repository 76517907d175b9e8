#pragma once
// Undercuts of a stump seen along its axis, on the analysed slices of a stump detection: a
// stretch of a slice profile that, going down, lies closer to the axis than a point above it.
// Every undercut of a slice is kept as a pair (top point, exit point) in the slice's
// m_Undercuts, the pairs of neighbouring slices whose height intervals overlap are linked into
// regions, and regions of at least 5 slices are handed back as pairs of clouds (tops, exits;
// one point per slice, the tops cloud's scan id the first slice) in the local frame.

#include <vector>

#include "core/model/CQNLBase.h"
#include "prepline/PLSlice.h"

class CObjPtCloud;

class CQNLPLUndercuts : public CQNLBase {
public:
    CQNLPLUndercuts() = default;
    ~CQNLPLUndercuts() override = default;

    // The whole search; regions are appended to the list, owned by the caller. 0.
    int FindUndercuts(std::vector<PLSlice>& slices, std::vector<CObjPtCloud*>& regions);
    // The undercut pairs of one slice (replacing any earlier ones); their count.
    int FindSliceUndercuts(PLSlice& slice);
    // The pairs' normals point towards the axis, between 5 degrees up and 45 degrees down.
    void ClampUndercutNormals();
    int CollectRegions(std::vector<CObjPtCloud*>& regions);
    // The region through pair j of slice s: its tops and exits; the number of its slices.
    int TraceRegion(int s, int j, CObjPtCloud& tops, CObjPtCloud& exits);
    int TransformRegionsToLocal(std::vector<CObjPtCloud*>& regions);

    std::vector<PLSlice>* m_pSlices = nullptr;

private:
    struct Trace {
        std::vector<CQNLPt> tops, exits;
    };
    // Follows the region from slice s one slice at a time in the direction step (+1 or -1);
    // the last slice examined + 1 (not reduced modulo n).
    int TraceRegionDirection(int s, int step, Trace& trace);
};
