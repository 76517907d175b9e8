#pragma once
// Evaluation and sampling of a double-precision B-spline curve (CObjBSplineCurve). Each curve
// embeds one calculator that points back to it; the calculator holds no other data.

#include "core/CQNLBase.h"

class CObjBSplineCurve;
class CObjPtCloud;

class CCalcBSplineCurve : public CQNLBase {
public:
    explicit CCalcBSplineCurve(CObjBSplineCurve* curve) : m_pCurve(curve) {}
    ~CCalcBSplineCurve() override = default;

    // The curve point at parameter x (de Boor, double precision) into out (dimension values):
    // the last control point from the last usable knot on, the first one before the first
    // usable knot. False (out untouched) for a curve whose knots and control points do not
    // fit together (knots != control points + degree + 1) or that has no control points.
    bool Evaluate(double x, double* out) const;
    // Appends to the cloud the first control point; then for every knot span i from the
    // degree to K - degree - 2: the curve point at t[i] (for i above the degree), then the
    // points at t[i] + j (t[i+1] - t[i]) / (count + 1), j = 1 .. count; finally the last
    // control point. Computed points carry normal 0, colour 0xC0C0C0 and state 0. Nothing
    // for a curve that cannot be evaluated.
    void SampleCurve(int count, CObjPtCloud* cloud) const;

private:
    // The number of coordinates when knots, degree and control points fit together
    // (knots = control points + degree + 1, at least one control point), else 0.
    int Dimension() const;

    CObjBSplineCurve* m_pCurve;
};
