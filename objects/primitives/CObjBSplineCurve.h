#pragma once
// Double-precision B-spline curve (type code 6, shared with CObjSplineCurve): dimension,
// degree, control points (one matrix row per point, one column per coordinate) and knots, with
// a sample cloud made once for drawing and picking. The curve has no record of its own: the
// workspace and archive readers make a CObjSplineCurve for type code 6, so Write stores the
// record of an empty spline curve (which such a reader consumes exactly) and Read consumes one.

#include <memory>
#include <string>

#include "core/math/CMathMatrix.h"
#include "core/math/CMathVector.h"
#include "core/model/CQNLObject.h"
#include "objects/CObjPtCloud.h"

class CObjBSplineCurve : public CQNLObject {
public:
    // A curve with the id, type code 6 and display mode 5.
    explicit CObjBSplineCurve(int id);
    // A temporary curve of the calculators: neither type code nor display mode set.
    CObjBSplineCurve();
    ~CObjBSplineCurve() override;

    int GetDimension() const { return m_nDimension; }
    void SetDimension(int dimension) { m_nDimension = dimension; }
    int GetDegree() const { return m_nDegree; }
    void SetDegree(int degree) { m_nDegree = degree; }
    // Rows of the control matrix (0 without one).
    int GetNumControlPoints() const;
    double GetControlPointCoord(int index, int coordinate) const;
    // Both discard the cached derivative curves.
    void SetControlPointCoord(int index, int coordinate, double value);
    void SetControlPoints(CMathMatrix* points);
    CMathMatrix* GetControlPoints() const { return m_pControlPoints.get(); }
    int GetNumKnots() const;
    double GetKnot(int index) const;
    // Takes ownership of the knot vector (the old one is deleted).
    void SetKnots(CMathVector* knots);
    CMathVector* GetKnots() const { return m_pKnots.get(); }
    int GetSpan() const { return m_nSpan; }
    // A span outside degree .. K - degree - 2 becomes the degree.
    void SetSpan(int span) const;
    CObjBSplineCurve* GetDerivative() const { return m_pDerivative.get(); }
    void SetDerivative(CObjBSplineCurve* derivative) { m_pDerivative.reset(derivative); }
    CObjPtCloud* GetSamples() { return &m_Samples; }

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

    // The samples as an open polyline.
    float PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                       float* hit) override;
    // The samples (10 per span, made when there are none) in every pass; pass 7 adds the box
    // and the highlight colour. No label.
    void Draw(int mode, int labelPass) override;
    // "Dimension: %d\nDegree: %d\n".
    void GetInfo(std::string& text) override;
    // Write stores an empty spline-curve record (no geometry of this curve); Read consumes
    // one such record. False only when the file is short.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    // The box of the samples (made when there are none).
    void CalcBoundingBox() override;

private:
    void EnsureSamples();
    // The number of coordinates when knots, degree and control points fit together
    // (knots = control points + degree + 1, at least one control point), else 0.
    int EvaluableDimension() const;

    int m_nDimension = 0;
    int m_nDegree = 0;
    std::unique_ptr<CMathMatrix> m_pControlPoints;
    std::unique_ptr<CMathVector> m_pKnots;
    CObjPtCloud m_Samples;
    mutable int m_nSpan = 0;
    std::unique_ptr<CObjBSplineCurve> m_pDerivative;
};
