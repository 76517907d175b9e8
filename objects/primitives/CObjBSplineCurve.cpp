/*
 * Holds the control points and knots of a curve and serves drawing, picking and the bounding box
 * from one sample cloud. EnsureSamples fills that cloud on first need, and the three users all
 * call it before they touch the samples. The setters leave existing samples alone, so the geometry
 * has to be complete before the first of these calls.
 */
#include "objects/primitives/CObjBSplineCurve.h"

#include "objects/primitives/CObjSplineCurve.h"
#include "objects/primitives/PrimitiveSupport.h"
#include "platform/CFile.h"
#include "platform/StrFormat.h"

CObjBSplineCurve::CObjBSplineCurve(int id)
{
    m_nId = id;
    m_nType = kSplineCurve;
    m_nDisplayMode = kPolyline;
}

CObjBSplineCurve::CObjBSplineCurve() = default;

CObjBSplineCurve::~CObjBSplineCurve() = default;

int CObjBSplineCurve::GetNumControlPoints() const
{
    return m_pControlPoints ? m_pControlPoints->GetRows() : 0;
}

double CObjBSplineCurve::GetControlPointCoord(int index, int coordinate) const
{
    // The control points must be set and the index must be below GetNumControlPoints().
    return (*m_pControlPoints)(index, coordinate);
}

void CObjBSplineCurve::SetControlPointCoord(int index, int coordinate, double value)
{
    (*m_pControlPoints)(index, coordinate) = value;
    m_pDerivative.reset();
}

void CObjBSplineCurve::SetControlPoints(CMathMatrix* points)
{
    // The curve now owns the matrix and deletes the old one, so pointers from an earlier
    // GetControlPoints become invalid.
    m_pControlPoints.reset(points);
    m_pDerivative.reset();
}

int CObjBSplineCurve::GetNumKnots() const
{
    return m_pKnots ? m_pKnots->GetSize() : 0;
}

double CObjBSplineCurve::GetKnot(int index) const
{
    return (*m_pKnots)[index];
}

void CObjBSplineCurve::SetKnots(CMathVector* knots)
{
    m_pKnots.reset(knots);
}

void CObjBSplineCurve::SetSpan(int span) const
{
    const int K = GetNumKnots();
    // With degree 3 and 10 knots, spans 3 to 5 are kept and 6 becomes 3. The method can be const
    // because the span is a mutable search hint.
    m_nSpan = span < m_nDegree || span > K - m_nDegree - 2 ? m_nDegree : span;
}

void CObjBSplineCurve::EnsureSamples()
{
    // A curve that cannot be evaluated leaves the cloud empty, so sampling is tried again on the
    // next call.
    if (!m_Samples.m_Points.empty())
        return;
    // Degree 3 with 10 knots has three spans and gives 34 points: 30 inside the spans, 2 at inner
    // knots and the 2 end control points.
    SampleCurve(10, &m_Samples);
    m_Samples.SetDisplayMode(kPolyline);
}

float CObjBSplineCurve::PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                                     float* hit)
{
    EnsureSamples();
    return m_Samples.PickPolylineDistance(origin, dir, tol2, element, second, hit);
}

void CObjBSplineCurve::Draw(int mode, int labelPass)
{
    if (labelPass == 1)
        return;
    EnsureSamples();
    if (mode == kDrawHighlight) {
        DrawBoundingBox();
        QnlPrimitive::SetHighlightColour();
    }
    // The samples are an object with their own point size, so the curve's current one is passed on
    // at each draw.
    m_Samples.SetPointSize(GetPointSize());
    m_Samples.Draw(kDrawFull, 0);
}

void CObjBSplineCurve::GetInfo(std::string& text)
{
    text = StrFormat("Dimension: %d\n", m_nDimension);
    text += StrFormat("Degree: %d\n", m_nDegree);
}

bool CObjBSplineCurve::Read(CFile& file)
{
    // The record is that of a spline curve; its content is not this curve's.
    CObjSplineCurve record;
    return record.Read(file);
}

bool CObjBSplineCurve::Write(CFile& file)
{
    CObjSplineCurve empty;
    return empty.Write(file);
}

void CObjBSplineCurve::CalcBoundingBox()
{
    EnsureSamples();
    QnlPrimitive::BoxFromSamples(m_Samples, *this);
}
