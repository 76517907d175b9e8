#pragma once
// Iso-curves of a tensor-product B-spline surface (CObjBSplineSurface). Each surface embeds one
// calculator that points back to it.

#include <vector>

#include "core/CQNLBase.h"

class CObjBSplineSurface;

class CCalcBSplineSurface : public CQNLBase {
public:
    explicit CCalcBSplineSurface(CObjBSplineSurface* surface) : m_pSurface(surface) {}
    ~CCalcBSplineSurface() override = default;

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
