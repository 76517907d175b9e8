#pragma once
// The services of the scan-matching module that the patch stitching calls: registering a list
// of clouds onto its first one, and merging a list of clouds into one evenly spaced, filtered
// and smoothed cloud. Only these two entries and their settings exist here.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;

class CPlenk_Main : public CQNLBase {
public:
    CPlenk_Main() = default;
    ~CPlenk_Main() override = default;

    // Registers every cloud after the first onto the first (iterative best fit, two levels) and
    // moves it there, normals turned along. 0; -1 with fewer than two clouds or when a cloud
    // found no overlap.
    int MatchObjects(const std::vector<CObjPtCloud*>& clouds);
    // out := the clouds' points thinned to the merge radius (0 or less: the clouds' mean
    // average point distance), without the connected parts smaller than the minimum part
    // size, then smoothed along the normals for a positive iteration count. 0; -1 when no
    // point is left.
    int ProcessMergedCloud(const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* out, float mergeRadius,
                           int smoothingIterations);

    // Settings. Merge radius in mm (0 or less: from the clouds' spacing); smoothing
    // iterations of the merge; minimum part size in points of the outlier filter (0: none
    // dropped, negative: all but the largest part).
    float m_fMergeRadius = 0.0f;
    int m_nSmoothingIterations = 2;
    int m_nMinPartSize = 50;
};
