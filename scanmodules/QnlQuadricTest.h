#pragma once
// The quadric test of the scan modules' artefact filters: how far a point lies off the quadric
// height field fitted to its neighbourhood. The field is fitted in the frame of the
// neighbours' state-weighted mean point and normal, weighted by their states; the distance is
// measured along the point's own normal to the nearer intersection with the field.

#include <vector>

#include "core/model/CQNLPt.h"

// 0 with the distance, or -1 when the weights do not sum to a positive value, the fit fails
// (it needs more than 5 points) or the line along the point's normal misses the quadric.
int QnlQuadricDistance(const std::vector<CQNLPt*>& neighbours, const CQNLPt& point, float& distance);
