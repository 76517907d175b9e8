#pragma once
// Spline curve object (type code 6): a single-precision B-spline given by its knot vector and
// control points, evaluated with de Boor's algorithm and sampled into polylines. The knot
// vector is clamped and its parameter range runs from 0 to 1; the degree is
// (number of knots) - (number of control points) - 1.

#include <string>
#include <vector>

#include "core/model/CQNLObject.h"
#include "objects/CObjPtCloud.h"

class CFile;

class CObjSplineCurve : public CQNLObject {
public:
    // An empty curve of type code 6: no knots, no control points, no samples, span 0.
    CObjSplineCurve();
    ~CObjSplineCurve() override;

    // The samples (made with 1000 points when there are none yet) picked as an open polyline.
    float PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                       float* hit) override;
    // Draws the samples (made with 1000 points when there are none yet) as a polyline with the
    // curve's point size; the highlight pass adds the bounding box. No label.
    void Draw(int mode, int labelPass) override;
    // "Number of knots: %d\nPolynomial degree: %d\n".
    void GetInfo(std::string& text) override;
    // Record: int32 knot count, the knots, the control points as a point-list record with its
    // has-normals byte, int32 span. Read appends the knots and points; false (and a cleared
    // curve) when the record is short or a count is negative.
    bool Read(CFile& file) override;
    bool Write(CFile& file) override;
    // The box of the samples (made with 1000 points when there are none yet).
    void CalcBoundingBox() override;

    // Removes knots, control points and samples; the span becomes 0.
    void Clear();
    // Number of knots and of control points.
    int GetNumKnots() const { return static_cast<int>(m_Knots.size()); }
    int GetNumControlPoints() const { return m_ControlPoints.GetNumPoints(); }
    // Appends a control point at (x, y, z) with normal 0, colour 0xC0C0C0 and state 0.
    void AddControlPoint(float x, float y, float z);
    int GetDegree() const
    {
        return static_cast<int>(m_Knots.size()) - m_ControlPoints.GetNumPoints() - 1;
    }
    // The curve point at parameter x: the last control point above the last knot - 0.0001,
    // the first one below the first usable knot, else de Boor's algorithm on the knot span
    // containing x (searched from the cached span, which is updated).
    void Evaluate(float x, float& px, float& py, float& pz);
    // The B-spline basis function of index i and degree k - 2 at parameter x (callers pass
    // k = 5 for cubic curves); 1 for the last function of the curve's degree at the last knot.
    // 0 for k < 2 and for an index outside the knot vector.
    float BasisFunction(int i, int k, float x);
    // The derivative curve into result (cleared first): knots t[1] .. t[K-2], control points
    // p (P[i+1] - P[i]) / (t[i+p+1] - t[i+1]). 0, or -1 (result untouched) below degree 1.
    int CalcDerivative(CObjSplineCurve* result);
    // Replaces the cloud's points by about count samples spread over the knot spans by their
    // parameter length: every span's start point (state 1; the first is a copy of the first
    // control point), inner points (state 0), and a copy of the last control point (state 1).
    void Sample(CObjPtCloud* cloud, int count);
    // As Sample, with round(span length / spacing) - 1 inner points per span at equal parameter
    // steps (none when that count is below 2); span lengths are estimated from ten chords.
    void SampleByDistance(CObjPtCloud* cloud, float spacing);

    std::vector<float> m_Knots;
    CObjPtCloud m_ControlPoints;
    CObjPtCloud m_Samples;
    int m_nSpan = 0;

private:
    // A computed point at parameter x: normal 0, default colour, the given state.
    CQNLPt EvaluatePoint(float x, int state);
    // Copy of a control point with the state set.
    CQNLPt ControlPointWithState(int index, int state) const;
};
