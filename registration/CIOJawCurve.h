#pragma once
// A planar model of a dental arch: two straight legs joined by a circular arc, built in its own
// plane around the circle centre and then moved so that the free end of the first leg lies on
// an anchor point, the first leg runs from there along -Y, the arch lies on the +X side and the
// curve lies in the plane z = anchor z. A transient builder, never added to the document.

#include <vector>

#include "core/model/CQNLObject.h"
#include "objects/CObjPtCloud.h"

class CIOJawCurve : public CQNLObject {
public:
    CIOJawCurve();
    ~CIOJawCurve() override = default;

    // Fills the curve: leg length a, half-line angle alpha (radians), circle radius R, point
    // spacing s along legs and arc (s > 0). With n = ceil(a / s) leg points and m = ceil((pi/2 -
    // alpha) R / s) arc points per side (none for alpha >= pi/2) the curve holds 2 (n + m) + 1
    // points, each with normal (0, 0, 1). Logs the start frame.
    // Values that are not finite, or would make more than kMaxPoints points, build no curve
    // (the curve is left empty).
    void Build(const float* anchor, float a, float alpha, float R, float s);
    // The most points a curve may hold: 10,000 points at the dialog's 0.5 mm are 5 m of curve,
    // some forty times a dental arch (about 130 mm).
    static constexpr int kMaxPoints = 10000;
    // The number of points Build makes of the values, counted in double precision (Build's
    // float steps may differ by one); infinite when a value is not finite or s is not above 0.
    static double PointCount(float a, float alpha, float R, float s);
    // Appends the record and its cumulative arc length.
    void AppendPoint(const CQNLPt& point);
    // The point at arc length u along the curve (clamped to the first and last segments), its
    // interpolated normal, the tangent of its segment (backwards with reverse) and the side
    // vector tangent x normal. A curve of fewer than two points gives its point (or the
    // origin), normal (0, 0, 1), side (1, 0, 0) and tangent (0, 1, 0).
    void Evaluate(float u, bool reverse, float* position, float* side, float* tangent, float* normal);

    void Draw(int mode, int labelPass) override { m_Curve.Draw(mode, labelPass); }
    void CalcBoundingBox() override;
    // A builder has no information text and no record: nothing is read or written.
    void GetInfo(std::string& text) override {}
    bool Read(CFile& file) override { return true; }
    bool Write(CFile& file) override { return true; }

    CObjPtCloud m_Curve;
    std::vector<float> m_ArcLength;
    float m_fLineLength = -1.0f;
};
