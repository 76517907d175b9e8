// Iso-curves of the B-spline surface: the control points of the curve at a fixed u or v, which
// the surface draws as its wireframe.
#include <vector>

#include "objects/primitives/CObjBSplineCurve.h"
#include "objects/primitives/CObjBSplineSurface.h"

// Fixing v collapses each row of the net to one point, so the result has as many points as the net
// has rows, stored as x, y, z triples in row order.
std::vector<float> CObjBSplineSurface::IsoCurveU(double v) const
{
    return IsoCurve(v, true);
}

std::vector<float> CObjBSplineSurface::IsoCurveV(double u) const
{
    return IsoCurve(u, false);
}

// Treats the lines of the net that run in the fixed direction as B-spline curves and evaluates
// them at the parameter. A net of 4 rows and 6 columns with acrossColumns set gives 4 curves of 6
// control points and so 12 floats. A surface that cannot be evaluated gives an empty vector.
std::vector<float> CObjBSplineSurface::IsoCurve(double parameter, bool acrossColumns) const
{
    const CObjBSplineSurface& s = *this;
    std::vector<float> out;
    if (!s.IsEvaluable())
        return out;
    const CMathMatrix* nets[3] = {s.GetControlX(), s.GetControlY(), s.GetControlZ()};
    const int rows = nets[0]->GetRows(), cols = nets[0]->GetCols();
    const int curves = acrossColumns ? rows : cols;
    const int length = acrossColumns ? cols : rows;
    const CMathVector* knots = acrossColumns ? s.GetKnotsV() : s.GetKnotsU();
    CObjBSplineCurve curve;
    curve.SetDimension(3);
    curve.SetDegree(acrossColumns ? s.GetDegreeV() : s.GetDegreeU());
    // The curve is handed a copy, so it does not share the surface's own knot vector.
    CMathVector* copy = new CMathVector(knots->GetSize());
    copy->Assign(*knots);
    curve.SetKnots(copy);
    curve.SetControlPoints(new CMathMatrix(length, 3));
    out.reserve(static_cast<size_t>(curves) * 3);
    // One curve object serves all lines: degree and knots stay, and the inner loops overwrite all
    // its control points before it is evaluated.
    for (int c = 0; c < curves; ++c) {
        for (int k = 0; k < length; ++k)
            for (int d = 0; d < 3; ++d)
                curve.SetControlPointCoord(k, d, acrossColumns ? (*nets[d])(c, k) : (*nets[d])(k, c));
        double p[3] = {0, 0, 0};
        curve.Evaluate(parameter, p);
        for (double value : p)
            out.push_back(static_cast<float>(value));
    }
    return out;
}
