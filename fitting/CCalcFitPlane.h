#pragma once
// Orthogonal least-squares plane through a set of points: the centre of the points and the
// direction of their least spread (the plane normal), from the singular value decomposition
// of the scatter matrix about the centre. Single precision throughout.

#include <vector>

#include "core/CQNLBase.h"
#include "core/CQNLPt.h"

class CCalcFitPlane : public CQNLBase {
public:
    CCalcFitPlane() = default;
    ~CCalcFitPlane() override = default;

    // Plane through the points the vector refers to. Writes the centre of the points and the
    // unit normal (its sign is the decomposition's) and returns 0; returns -1 with nothing
    // written for fewer than three points, and -1 with only the centre written when the
    // decomposition fails.
    int FitPlanePtrs(const std::vector<CQNLPt*>& points, float* centre, float* normal);

    // Mean position of the points, summed relative to the centre of their bounding box so that
    // the sums stay small far from the origin; (0, 0, 0) for an empty vector.
    void CalcPtrsCentroid(const std::vector<CQNLPt*>& points, float* centre);
};
