#pragma once
// The Plenk module's pipeline object: the scans of one object are matched simultaneously, moved
// by their transforms, merged, filtered, sampled to about one point per average point distance
// and smoothed along their normals into one cloud. The patch stitching uses it too: it matches
// patch clouds with MatchObjects and merges them with ProcessMergedCloud. It keeps no state;
// callers create it on their stack. Command 33213 lives in commands/scanmodules.
//
// Options read: SplitLimit and UseQuadrics (the filter inside ProcessMergedCloud); MergeRadius
// (handed on divided by 1.1) and Smoothing by the command.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CQNLObject;

class CPlenk_Main : public CQNLBase {
public:
    CPlenk_Main() = default;
    ~CPlenk_Main() override = default;

    // result := the clouds merged (radius r, cylinder half length 3 r), filtered, sampled and,
    // for a positive level S, smoothed. The clouds of the list are not changed. 0; -1 when a
    // step fails, the merge radius is not positive or the filter leaves nothing.
    int ProcessMergedCloud(const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* result, float mergeRadius,
                           int smoothing);
    // The steps after the merge: result := the merged cloud filtered, sampled and, for a
    // positive level S, smoothed; the merged cloud serves as work cloud and ends empty or
    // holding the sampled cloud. 0; -1 when a step fails or the filter leaves nothing.
    int FinishMergedCloud(CObjPtCloud* merged, CObjPtCloud* result, int smoothing);
    // Moves every cloud in place by its transform (12 floats per cloud: rotation column by
    // column, then translation); normals turned along.
    static void ApplyTransforms(const std::vector<CObjPtCloud*>& clouds, const float* transforms);
    // Matches the clouds simultaneously (the first stays where it is) and moves them in place.
    // 0; -1 with fewer than two clouds or when the matching fails.
    int MatchObjects(const std::vector<CObjPtCloud*>& clouds);
    // Matching, moving in place, then ProcessMergedCloud. 0 or -1.
    int ExecuteMatching(const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* result, float mergeRadius,
                        int smoothing, int& quality);

    // Command 33213 "Matching" (the selected clouds).
    void Matching(const std::vector<CQNLObject*>& selection);
    // Command 33391 "Jaw Alignment": the stump scans aligned into the jaw scans from an
    // alignment file, then all merged into one cloud.
    void JawAlignment(const std::vector<CQNLObject*>& jawScans, const std::vector<CQNLObject*>& stumpScans);

private:
    int Match(const std::vector<CObjPtCloud*>& clouds, std::vector<float>& transforms, int& quality);
};
