#pragma once
// The part of the Plenk module's large-cloud processing that the cloud tools share: the
// weighted mean of a set of points, on which merging of overlapping scans rests (the Velt merge
// uses it too).

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CPlenk_MainOOC : public CQNLBase {
public:
    CPlenk_MainOOC() = default;
    ~CPlenk_MainOOC() override = default;

    // With w = each point's state as weight: position sum(w p) / sum(w), normal sum(w n)
    // normalised (zero stays zero), state = sum of the states / count (integer division); the
    // colour stays as the caller set it. 0, or -1 (out untouched) for an empty list or a weight
    // sum of 0 or less.
    static int WeightedMeanPoint(const std::vector<CQNLPt*>& points, CQNLPt& out);
};
