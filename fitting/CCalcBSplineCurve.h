#pragma once
// Fitting of a double-precision B-spline curve (CObjBSplineCurve); the curve evaluates and
// samples itself. A calculator is made on the caller's stack for one curve and points to it;
// it holds no other data.
// Knot vectors made here are clamped over 0 .. 1 (degree + 1 zeros and ones); the number of
// control points is the number of knots - degree - 1. The fits read the points of a
// point-reference cloud as an m x 3 matrix Q (one row per point) and replace the curve's
// dimension, degree, knots and control points only when they succeed.

#include <string>

#include "core/model/CQNLBase.h"

class CMathMatrix;
class CMathSpMatrix;
class CMathVector;
class CObjBSplineCurve;
class CObjPointCloud;
class CObjPtCloud;

class CCalcBSplineCurve : public CQNLBase {
public:
    explicit CCalcBSplineCurve(CObjBSplineCurve* curve) : m_pCurve(curve) {}
    ~CCalcBSplineCurve() override = default;

    // The curve's own CObjBSplineCurve::Evaluate and SampleCurve.
    bool Evaluate(double x, double* out) const;
    void SampleCurve(int count, CObjPtCloud* cloud) const;

    // The B-spline basis function of the given index and degree level - 2 over the knots at t
    // (Cox-de Boor) for a curve of the given degree: the terms of the clamped end intervals
    // are skipped, and the last function of the curve's degree is 1 at the last knot.
    static double BasisFunction(const CMathVector* knots, int degree, int index, int level, double t);

    // Least-squares curve of the degree with count control points through the first and last
    // point (chord parameters, averaged knots). Returns 0; 1 with the curve untouched unless
    // degree > 0, count >= degree + 1, degree + 2 < m, count < m and the points are not all
    // equal; -1 (curve untouched) when the normal equations are singular. The second argument
    // is not read.
    int FitLeastSquares(const CObjPointCloud* points, int, int degree, int count);
    // Why a least-squares fit of that degree with count control points cannot be made from
    // pointCount points (the counts FitLeastSquares refuses with 1), in words for the user;
    // empty when the counts allow the fit.
    static std::string LeastSquaresRefusal(int pointCount, int degree, int count);
    // Smoothing curve of the degree with m + degree - 1 control points minimising (1 - weight)
    // times the squared distances at the chord parameters plus weight times the integral of
    // the squared second derivative. Returns 0; 1 with the curve untouched for m <= degree + 2
    // or a degree outside 3 .. 6 (the Gauss rules of the penalty cover those); -1 (curve
    // untouched) when the system is singular. The third argument is not read.
    int FitSmoothing(const CObjPointCloud* points, int degree, int, double weight);
    // Cubic interpolating curve through the points with zero second derivative at both ends
    // (chord knots, m + 2 control points). Returns 0; -1 with the curve untouched for fewer than
    // two points or a singular system.
    int Interpolate(const CObjPointCloud* points, int dimension);

    // Steps of the fits.
    // Chord-length knots of the m rows of Q for the curve's degree, each chord counted at
    // least 0.1 / (m - 1), handed to the curve; point i gets the parameter knot degree + i.
    void CalcChordKnots(const CMathMatrix& Q);
    // Nodes (symmetric pairs as +x, -x) and weights of the Gauss-Legendre rule on [-1, 1] with
    // as many points as nodes has entries, for 2 .. 5; both stay 0 otherwise.
    static void GetGaussPoints(CMathVector& nodes, CMathVector& weights);
    // Gram matrix of the degree - 2 basis functions 2 .. K - degree - 2 over the curve's knots
    // (integrals by the Gauss rule of degree - 1 points per knot interval), bands degree - 2.
    void CalcGramMatrix(CMathSpMatrix& G);
    // The basis matrix B at the parameters, B^T B, the second-derivative penalty H and B^T Q.
    void SetupSmoothingSystem(const CMathMatrix& Q, CMathSpMatrix& B, CMathSpMatrix& BtB, CMathSpMatrix& H,
                              CMathMatrix& BtQ);
    // Solves ((1 - w) BtB + w H) C = (1 - w) BtQ into the curve's control points. 0, or -1
    // (control points unchanged) when singular.
    int SolveSmoothing(const CMathSpMatrix& BtB, const CMathSpMatrix& H, const CMathMatrix& BtQ, double weight);

private:
    CObjBSplineCurve* m_pCurve;
};
