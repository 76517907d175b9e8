#pragma once
// Spline construction for curves: interpolating cubic splines through the points of a
// polyline, kept in Bezier form on a clamped knot vector over 0 .. 1.

#include "core/CQNLBase.h"

class CObjPtCloud;
class CObjSplineCurve;

class CQNLSplineFunc : public CQNLBase {
public:
    CQNLSplineFunc() = default;
    ~CQNLSplineFunc() override = default;

    // Replaces the spline by a C1 piecewise cubic through all points of the polyline, one
    // Bezier segment per pair of neighbours, parameterised by chord length (knots normalised
    // to 0 .. 1, each inner knot three times). The direction at an inner point is that of the
    // parabola through it and its neighbours. A start tangent (or end tangent) fixes the
    // direction at that end: the inner control point lies at the end point plus the tangent
    // times a third of the segment's chord. Without a start tangent the direction from the
    // first to the second point is used; without an end tangent the last inner control point
    // is the midpoint of the last point and the control point before it. The first and last
    // control points are copies of the first and last point records. Repeated neighbouring
    // points count once. Returns 0, or -1 (spline left empty) when fewer than two distinct
    // points remain.
    int InterpolateCurve(const CObjPtCloud* points, CObjSplineCurve* spline,
                         const float* startTangent, const float* endTangent);
};
