#pragma once
// Computations of a tensor-product B-spline surface (CObjBSplineSurface): the least-squares
// Bezier patch of a point set; the surface computes the iso-curves it draws itself. A
// calculator is made on the caller's stack for one surface and points to it.

#include <vector>

#include "core/model/CQNLBase.h"

class CMathVector;
class CObjBSplineSurface;
class CObjPointCloud;

class CCalcBSplineSurface : public CQNLBase {
public:
    explicit CCalcBSplineSurface(CObjBSplineSurface* surface) : m_pSurface(surface) {}
    ~CCalcBSplineSurface() override = default;

    // The same values as CCalcBSplineCurve::BasisFunction.
    static double BasisFunction(const CMathVector* knots, int degree, int index, int level, double t);
    // Least-squares tensor-product Bezier patch of degrees degreeU and degreeV (one span each
    // way, knots 0 and 1 repeated degree + 1 times) over the points, parameterised by their
    // coordinates along the fitted line direction d and nrm x d (nrm the fitted plane normal),
    // each scaled to 0 .. 1. Dependent columns give the minimum-norm solution. Returns 0; -1
    // with the surface untouched when the plane or line fit fails, the points do not spread
    // along both axes (a parameter range of 0), or the least-squares solve fails. The second
    // argument is not read.
    int FitBezierPatch(const CObjPointCloud* points, int, int degreeU, int degreeV);

    // The surface's own CObjBSplineSurface::IsoCurveU and IsoCurveV.
    std::vector<float> IsoCurveU(double v) const;
    std::vector<float> IsoCurveV(double u) const;

private:
    CObjBSplineSurface* m_pSurface;
};
