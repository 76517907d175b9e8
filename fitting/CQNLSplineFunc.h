#pragma once
// Cubic spline curves through or near an ordered list of points, stored in a CObjSplineCurve
// on a clamped knot vector over 0 .. 1 parameterised by normalised chord length:
// - InterpolateCurve: through every point, C1, one Bezier segment per pair of neighbours
//   (every inner knot three times), with optional end tangents;
// - FitSmoothingSpline: one simple knot per point, balancing the distance to the points
//   against the integral of the squared second derivative, the balance weight searched until
//   the largest distance comes close to a tolerance; optionally through both end points.
// Single precision unless a step says double; the smoothing systems are band systems solved
// by LU with partial pivoting.

#include <vector>

#include "core/model/CQNLBase.h"

class CQNLObject;

class CMathFloatBandMatrix;
class CMathFloatMatrix;
class CObjPtCloud;
class CObjSplineCurve;

class CQNLSplineFunc : public CQNLBase {
public:
    CQNLSplineFunc() = default;
    ~CQNLSplineFunc() override = default;

    // The command "Tolerance B-Spline Curve": asks the tolerance and the fixed ends, then adds a
    // smoothing spline to every point list of the selection whose fit succeeds (group "Fitted
    // spline curve", undo step "Fit spline curve"). Defined with the fit commands.
    void FitSplineCurveCommand(const std::vector<CQNLObject*>& selection);

    // Replaces the curve by the interpolating spline of the points: control points P0, P0 + h s,
    // then Pi - hb d, Pi, Pi + hf d for each inner point (d its unit central-difference tangent,
    // hb and hf a third of the chords before and after it), the end handle and P(n-1). A given
    // tangent (x, y, z in the direction of travel) is used unnormalised, so its length scales
    // the handle; without a start tangent s is the unit first chord, without an end tangent
    // the end handle is the midpoint of the control point before it and P(n-1). Returns 0;
    // -1 with the curve untouched for fewer than two points or a total chord length of 0.
    int InterpolateCurve(CObjPtCloud* points, CObjSplineCurve* curve, const float* startTangent,
                         const float* endTangent);
    // Replaces the curve by the smoothing spline of the points (n + 2 control points, n + 6
    // knots) whose largest point distance comes close to the tolerance: the weight starts at
    // 0.5 and is moved by secant steps within its bracket until the next weight exceeds 0.999,
    // the largest distance lies within 0.9 .. 1.1 tolerance, or 50 solves were made. With
    // fixedEnds the first and last control point are the first and last point. Returns 0;
    // -1 with the curve untouched for fewer than two points, a total chord length of 0, a
    // tolerance that is not positive, or a singular system.
    int FitSmoothingSpline(CObjPtCloud* points, CObjSplineCurve* curve, float tolerance, bool fixedEnds);

    // Steps of the constructions, given the points and the curve being built.
    // Interpolation knots: 0 four times, each inner chord parameter three times, 1 four times;
    // returns the total chord length L.
    float CalcBezierKnots(const CObjPtCloud* points, CObjSplineCurve* curve);
    // Smoothing knots: 0 four times, each inner chord parameter once, 1 four times.
    void CalcSmoothingKnots(const CObjPtCloud* points, CObjSplineCurve* curve);
    // Unit tangent at point i: the first or last chord at the ends (either for two points),
    // else P(i+1) - P(i-1). Returns the normalisation's result (-1 and a zero vector when the
    // neighbours coincide).
    int CalcTangent(const CObjPtCloud* points, int i, float* out);
    // Free ends: B (n x n + 2, bands 0/2), G = B^T B (bands 2/2), H = D^T R D (bands 3/3) and
    // F = B^T P ((n + 2) x 3) from the curve's knots and control point count.
    void SetupBandSystem(const CObjPtCloud* points, CObjSplineCurve* curve, CMathFloatBandMatrix& B,
                         CMathFloatBandMatrix& G, CMathFloatBandMatrix& H, CMathFloatMatrix& F);
    // Solves ((1 - p) G + p H) C = (1 - p) F into all control points. 0, or -1 when singular.
    int SolveBandSystem(CObjSplineCurve* curve, const CMathFloatBandMatrix& G, const CMathFloatBandMatrix& H,
                        const CMathFloatMatrix& F, float p);
    // Fixed ends: the inner part E (n x n, bands 2/2) of G and K of H, and the right sides
    // A = B'^T (B0 P0 + B(n+1) P(n-1) - P) and C = D'^T R (D0 P0 + D(n+1) P(n-1)) (n x 3).
    void SetupFixedEndSystem(const CObjPtCloud* points, CObjSplineCurve* curve, CMathFloatBandMatrix& E,
                             CMathFloatBandMatrix& K, CMathFloatMatrix& A, CMathFloatMatrix& C);
    // Solves (p K + (1 - p) E) X = -((1 - p) A + p C) into the inner control points and sets
    // the end control points to the end points. 0, or -1 when singular.
    int SolveFixedEndSystem(const CObjPtCloud* points, CObjSplineCurve* curve, const CMathFloatBandMatrix& E,
                            const CMathFloatBandMatrix& K, const CMathFloatMatrix& A, const CMathFloatMatrix& C,
                            float p);
    // Squared distance of every point to the curve by at most 20 Newton steps on the foot
    // parameter, started at the point's knot (step tolerance as given).
    void CalcDistances(const CObjPtCloud* points, CObjSplineCurve* curve, float stepTolerance, float* out);

private:
    // The sum of the distances of neighbouring points.
    static float TotalChordLength(const CObjPtCloud* points);
};
