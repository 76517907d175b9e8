#pragma once
// The points of a list in one order fixed by their positions (x, then y, then z), for the fits
// whose start values, sampling and solver ties follow the point order: the same surface stored
// in another vertex order then gives the same answer. Points at one position keep their order.
#include <algorithm>

#include "objects/CObjPtCloud.h"

inline void QnlPositionOrderedCopy(const CObjPtCloud& cloud, CObjPtCloud& ordered)
{
    ordered.m_Points = cloud.m_Points;
    std::stable_sort(ordered.m_Points.begin(), ordered.m_Points.end(), [](const CQNLPt& a, const CQNLPt& b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    });
    ordered.m_bHasNormals = cloud.m_bHasNormals;
    ordered.CalcBoundingBox();
}
