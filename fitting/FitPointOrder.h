#pragma once
// The points of a list in one order fixed by what they hold (position x, then y, then z, then
// normal), for the fits whose start values, sampling and solver ties follow the point order:
// the same surface stored in another vertex order then gives the same answer.
#include <algorithm>
#include <cstddef>
#include <numeric>
#include <tuple>
#include <vector>

#include "objects/CObjPtCloud.h"

// The indices of the points in that order (points alike in all of it keep their order).
inline std::vector<std::size_t> QnlPositionOrderIndices(const std::vector<CQNLPt>& points)
{
    std::vector<std::size_t> order(points.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        const CQNLPt &a = points[i], &b = points[j];
        return std::tie(a.x, a.y, a.z, a.nx, a.ny, a.nz) < std::tie(b.x, b.y, b.z, b.nx, b.ny, b.nz);
    });
    return order;
}

inline void QnlPositionOrderedCopy(const CObjPtCloud& cloud, CObjPtCloud& ordered)
{
    ordered.m_Points.clear();
    for (std::size_t i : QnlPositionOrderIndices(cloud.m_Points))
        ordered.m_Points.push_back(cloud.m_Points[i]);
    ordered.m_bHasNormals = cloud.m_bHasNormals;
    ordered.CalcBoundingBox();
}
