#pragma once
// A set of points by their positions alone (bit for bit): the Boolean operations keep the points
// of a mesh that they do not cut exactly where they were, so a result's point that is in the set
// of the mesh's points is one of them, and one that is not lies on a cut.
#include <functional>
#include <unordered_set>

#include "core/model/CQNLPt.h"

struct CQNLPositionHash {
    size_t operator()(const CQNLPt& p) const
    {
        const std::hash<float> h;
        return h(p.x) ^ (h(p.y) * 31u) ^ (h(p.z) * 1009u);
    }
};

struct CQNLSamePosition {
    bool operator()(const CQNLPt& a, const CQNLPt& b) const { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

using CQNLPositionSet = std::unordered_set<CQNLPt, CQNLPositionHash, CQNLSamePosition>;
