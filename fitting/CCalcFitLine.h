#pragma once
// Orthogonal least-squares line through a set of points: the centre of the points and the
// direction of their largest spread, from the singular value decomposition of the inertia
// matrix about the centre; also the extreme foot points of the points on the line (the fitted
// segment) and the three principal axes. Single precision; no log, no document.
//
// Directions written have unit length; their sign is the decomposition's. Every fit needs at
// least two points and returns -1 with nothing written below that; when the decomposition
// fails it returns -1 with only the centre written.

#include <vector>

#include "core/model/CQNLBase.h"
#include "core/model/CQNLPt.h"

class CObjPtCloud;
class CObjPointCloud;

class CCalcFitLine : public CQNLBase {
public:
    CCalcFitLine() = default;
    ~CCalcFitLine() override = default;

    // Line through the points of a point list, about the list's centre (CQNLObject::GetCenter).
    // Also -1 (centre and direction written) when the direction has a squared length below 0.5.
    int FitLine(CObjPtCloud* points, float* centre, float* direction);
    // FitLine, then CalcSegmentEnds from centre and centre + direction: start lies on the side
    // of -direction, end on the side of +direction. -1 when the fit fails.
    int FitLineSegment(CObjPtCloud* points, float* start, float* end);
    // The foot points of the smallest and largest line parameter of the points on the line
    // through a and b (parameter 0 at a, 1 at b; the first point wins ties) replace a and b.
    // The points must hold at least one point, and a and b must differ.
    void CalcSegmentEnds(const CObjPtCloud* points, float* a, float* b);
    // Line through the points the vector refers to, about their box-centred mean.
    int FitLinePtrs(const std::vector<CQNLPt*>& points, float* centre, float* direction);
    // Line through the points of a point-reference cloud, about the mean of its points.
    int FitLinePtrArray(const CObjPointCloud* points, float* centre, float* direction);
    // CalcSegmentEnds for a point-reference cloud.
    void CalcSegmentEndsPtrArray(const CObjPointCloud* points, float* a, float* b);
    // FitLinePtrArray, then CalcSegmentEndsPtrArray; -1 when the fit fails.
    int FitLineSegmentPtrArray(const CObjPointCloud* points, float* start, float* end);
    // The mean of the points and all three principal axes, column by column into axes: the
    // axis of least spread first, the line direction (largest spread) last.
    int CalcPrincipalAxes(const CObjPointCloud* points, float* centre, float* axes);
};
