#pragma once
// Whether a point's position is made of real numbers (no NaN, no infinity): readers of outside
// files refuse points that are not, since every later distance and box would be NaN.

#include <cmath>

#include "core/model/CQNLPt.h"

inline bool HasFinitePosition(const CQNLPt& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
