#pragma once
// Computations of a tensor-product B-spline surface (CObjBSplineSurface): the least-squares
// Bezier patch of a point set and the iso-curves the surface draws. Each surface embeds one
// calculator that points back to it.

#include <vector>

#include "core/CQNLBase.h"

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

    // Control points of the iso-curve at v in the u direction: for every u index i (row) the
    // point at v of the curve through (X(i, j), Y(i, j), Z(i, j)) over the columns j, with the
    // v knots and v degree; 3 x rows floats. Empty when the surface cannot be evaluated (a net
    // missing, nets of different shapes, or knots that do not fit the nets and degrees).
    std::vector<float> IsoCurveU(double v) const;
    // The same over the rows for every column j, with the u knots and u degree, at u.
    std::vector<float> IsoCurveV(double u) const;

private:
    // The shared body: along the columns (acrossColumns) or along the rows.
    std::vector<float> IsoCurve(double parameter, bool acrossColumns) const;

    CObjBSplineSurface* m_pSurface;
};
