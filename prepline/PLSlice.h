#pragma once
// One radial half-plane slice of the stump detection, carried through slicing, analysis,
// tracking and the debug viewer. Kept by value in a vector ordered around the stump axis
// (slice j at j x 360 / N degrees; the last slice is followed by the first).
//
// Slice coordinates: x is the distance from the stump axis, y the height along the axis, z the
// signed distance from the cutting plane. A local point p maps to m_Rotation p + m_Translation.
// The record owns its three clouds; it can be moved but not copied.

#include <memory>
#include <vector>

#include "objects/CObjPtCloud.h"

struct PLSlice {
    std::unique_ptr<CObjPtCloud> m_pSection; // section points of the half-plane
    std::unique_ptr<CObjPtCloud> m_pProfile; // the section thinned and ordered into a polyline
    float m_Rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // row by row
    float m_Translation[3] = {0, 0, 0};
    std::vector<float> m_Angles;   // corner angle in degrees per profile point, -1 where none
    std::vector<int> m_LocalMax;   // 1 where a profile point is radially outermost locally
    std::vector<int> m_Marks;      // class code per profile point
    CQNLPt m_TrackedPt;            // the candidate the tracker chose in this slice
    CQNLPt m_LinePt;               // the smoothed line point of this slice (z = 0)
    std::unique_ptr<CObjPtCloud> m_pCandidates; // line candidates: x, y in the plane, in-plane normal
    std::vector<int> m_CandidateTypes;          // one score per candidate, higher is better; -5 marked
    CObjPtCloud m_Undercuts;                    // undercut point pairs
    std::vector<int> m_EndCandidates;           // indices of listed start candidates

    PLSlice() = default;
    PLSlice(PLSlice&&) = default;
    PLSlice& operator=(PLSlice&&) = default;
};
