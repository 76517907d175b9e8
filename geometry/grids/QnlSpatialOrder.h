#pragma once
// A visiting order for many point queries against one search structure: the points sorted
// along a Morton curve over their box (1024 cells per axis), so that consecutive queries walk
// the same nodes and cubes and find them in the cache. The order changes nothing a query
// answers, only how fast a loop over many of them runs.

#include <cstdint>
#include <vector>

#include "core/model/CQNLPt.h"

namespace QnlSpatialOrder {

// The indices 0 .. points.size() - 1, ordered by the Morton code of each point's cell (ties
// and points that are not finite keep their order, the latter at the end).
std::vector<uint32_t> Of(const std::vector<CQNLPt>& points);

// The positions (x, y, z) of the points in the given order, side by side: read one after
// another by the queries instead of from all over the point list.
std::vector<float> Positions(const std::vector<CQNLPt>& points, const std::vector<uint32_t>& order);

} // namespace QnlSpatialOrder
