/*
 * Draws a B-spline surface with the GLU NURBS renderer, either filled or as three iso-curves in
 * each direction. Draw first asks IsEvaluable whether nets and knots fit together, which both
 * drawing routines rely on without testing again, and then chooses by pass and display mode. Knots
 * and points are converted to floats and a renderer is made on each draw, so a changed net shows
 * up at the next one.
 */
#include "objects/primitives/CObjBSplineSurface.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <vector>

#include "objects/primitives/PrimitiveSupport.h"

namespace {

// Narrowing keeps the knots in non-decreasing order, though very close doubles can become equal
// floats.
std::vector<float> ToFloats(const CMathVector& v)
{
    std::vector<float> out(static_cast<size_t>(v.GetSize()));
    for (int i = 0; i < v.GetSize(); ++i)
        out[static_cast<size_t>(i)] = static_cast<float>(v[i]);
    return out;
}

// A GLU NURBS renderer for the lifetime of the object.
class CNurbsRenderer {
public:
    CNurbsRenderer() : m_pNurbs(gluNewNurbsRenderer()) {}
    ~CNurbsRenderer()
    {
        // GLU returns null when memory runs out, which is why users of this class test Get()
        // first.
        if (m_pNurbs)
            gluDeleteNurbsRenderer(m_pNurbs);
    }
    // A copy would delete the same renderer a second time.
    CNurbsRenderer(const CNurbsRenderer&) = delete;
    CNurbsRenderer& operator=(const CNurbsRenderer&) = delete;
    GLUnurbs* Get() const { return m_pNurbs; }

private:
    GLUnurbs* m_pNurbs;
};

} // namespace

CObjBSplineSurface::CObjBSplineSurface(int id)
{
    m_nId = id;
    m_nType = kBSplineSurface;
    m_nDisplayMode = kSurfaceWireframe;
}

CObjBSplineSurface::~CObjBSplineSurface() = default;

bool CObjBSplineSurface::IsEvaluable() const
{
    if (!m_pNetX || !m_pNetY || !m_pNetZ || !m_pKnotsU || !m_pKnotsV)
        return false;
    const int rows = m_pNetX->GetRows(), cols = m_pNetX->GetCols();
    for (const CMathMatrix* net : {m_pNetY.get(), m_pNetZ.get()})
        if (net->GetRows() != rows || net->GetCols() != cols)
            return false;
    // For example, 4 rows of degree 3 need 8 u knots, and 5 columns of degree 2 need 8 v knots.
    return rows > 0 && cols > 0 && m_nDegreeU >= 0 && m_nDegreeV >= 0 &&
           m_pKnotsU->GetSize() == rows + m_nDegreeU + 1 && m_pKnotsV->GetSize() == cols + m_nDegreeV + 1;
}

void CObjBSplineSurface::DrawSurface()
{
    const int rows = m_pNetX->GetRows(), cols = m_pNetX->GetCols();
    std::vector<float> knotsU = ToFloats(*m_pKnotsU), knotsV = ToFloats(*m_pKnotsV);
    // Point (row j, column i) at position j + i rows, so that u runs with stride 3.
    std::vector<float> points(static_cast<size_t>(rows) * cols * 3);
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j) {
            // With 4 rows, the point at row 1, column 2 starts at float (1 + 2 * 4) * 3 = 27.
            float* p = &points[(static_cast<size_t>(j) + static_cast<size_t>(i) * rows) * 3];
            p[0] = static_cast<float>((*m_pNetX)(j, i));
            p[1] = static_cast<float>((*m_pNetY)(j, i));
            p[2] = static_cast<float>((*m_pNetZ)(j, i));
        }
    // Declared before the renderer, so it outlives it and spans all the GL calls below.
    const QnlPrimitive::CShaded shaded;
    CNurbsRenderer nurbs;
    if (!nurbs.Get())
        return;
    gluNurbsProperty(nurbs.Get(), GLU_DISPLAY_MODE, GLU_FILL);
    gluBeginSurface(nurbs.Get());
    // The strides must match the packing above: 3 floats to the next row and 3 * rows to the next
    // column, which is 12 for 4 rows. GLU expects orders, hence degree + 1.
    gluNurbsSurface(nurbs.Get(), static_cast<GLint>(knotsU.size()), knotsU.data(), static_cast<GLint>(knotsV.size()),
                    knotsV.data(), 3, 3 * rows, points.data(), m_nDegreeU + 1, m_nDegreeV + 1, GL_MAP2_VERTEX_3);
    gluEndSurface(nurbs.Get());
}

void CObjBSplineSurface::DrawIsoCurves()
{
    std::vector<float> knotsU = ToFloats(*m_pKnotsU), knotsV = ToFloats(*m_pKnotsV);
    const QnlPrimitive::CWireframe wire(m_fPointSize);
    CNurbsRenderer nurbs;
    if (!nurbs.Get())
        return;
    // The points are taken by value because GLU wants a writable pointer; the copy lives until
    // after gluEndCurve.
    auto curve = [&](std::vector<float> points, std::vector<float>& knots, int order) {
        gluBeginCurve(nurbs.Get());
        gluNurbsCurve(nurbs.Get(), static_cast<GLint>(knots.size()), knots.data(), 3, points.data(), order,
                      GL_MAP1_VERTEX_3);
        gluEndCurve(nurbs.Get());
    };
    // A curve at fixed v has one control point per row, so it pairs with the u knots and u order.
    // The second loop is the mirror case.
    for (double t : {0.0, 0.5, 1.0})
        curve(IsoCurveU(t), knotsU, m_nDegreeU + 1);
    for (double t : {0.0, 0.5, 1.0})
        curve(IsoCurveV(t), knotsV, m_nDegreeV + 1);
}

void CObjBSplineSurface::Draw(int mode, int labelPass)
{
    if (labelPass == 1 || !IsEvaluable())
        return;
    if (mode == kDrawFull && m_nDisplayMode == kFlat) {
        DrawSurface();
        return;
    }
    // The display mode matters only in the full pass; the reduced and highlight passes draw the
    // iso-curves whatever it is.
    if (mode == kDrawFull && m_nDisplayMode != kSurfaceWireframe)
        return;
    if (mode == kDrawHighlight) {
        DrawBoundingBox();
        QnlPrimitive::SetHighlightColour();
    } else if (mode != kDrawFull && mode != kDrawReduced) {
        return;
    }
    DrawIsoCurves();
}

void CObjBSplineSurface::GetInfo(std::string&)
{
}

bool CObjBSplineSurface::Read(CFile&)
{
    // The file position does not move, so a caller must not expect a record to be skipped.
    return true;
}

bool CObjBSplineSurface::Write(CFile&)
{
    return true;
}

// The box is not derived from the nets, so code that replaces a net has to set the box as well.
void CObjBSplineSurface::CalcBoundingBox()
{
}
