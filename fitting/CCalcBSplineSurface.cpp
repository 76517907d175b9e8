/*
 * Fits a single Bezier patch to a point cloud and passes iso-curve and basis function requests on
 * to the surface and the curve calculator. The fit takes two in-plane axes from a line and a plane
 * fit, turns the points' coordinates along them into parameters, and solves one linear
 * least-squares system for x, y and z together. The surface is written only after every step that
 * can fail.
 */
#include "fitting/CCalcBSplineSurface.h"

#include <algorithm>
#include <memory>

#include "core/math/CMathMatrix.h"
#include "core/math/CMathVector.h"
#include "core/math/CRegMathCore.h"
#include "fitting/CCalcBSplineCurve.h"
#include "objects/primitives/CObjBSplineCurve.h"
#include "objects/primitives/CObjBSplineSurface.h"
#include "objects/CObjPointCloud.h"

std::vector<float> CCalcBSplineSurface::IsoCurveU(double v) const
{
    return m_pSurface->IsoCurveU(v);
}

std::vector<float> CCalcBSplineSurface::IsoCurveV(double u) const
{
    return m_pSurface->IsoCurveV(u);
}

double CCalcBSplineSurface::BasisFunction(const CMathVector* knots, int degree, int index, int level, double t)
{
    return CCalcBSplineCurve::BasisFunction(knots, degree, index, level, t);
}

int CCalcBSplineSurface::FitBezierPatch(const CObjPointCloud* points, int, int degreeU, int degreeV)
{
    const int a = degreeU, b = degreeV;
    const int m = points->GetNumPoints();
    if (a < 0 || b < 0 || m < 1)
        return -1;
    std::vector<float> xyz;
    xyz.reserve(3 * static_cast<std::size_t>(m));
    for (const CQNLPoint* q : points->m_Points)
        xyz.insert(xyz.end(), {q->x, q->y, q->z});
    CRegMathCore reg;
    double c[3], nrm[3], d[3];
    if (reg.FitPlane(xyz.data(), m, c, nrm) != 0 || reg.FitLine(xyz.data(), m, c, d) != 0)
        return -1;
    const double y[3] = {nrm[1] * d[2] - nrm[2] * d[1], nrm[2] * d[0] - nrm[0] * d[2], nrm[0] * d[1] - nrm[1] * d[0]};

    // Parameters: coordinates along d and y, scaled to 0 .. 1.
    CMathVector u(m), v(m);
    // No centre is subtracted: an offset common to all points drops out when the minimum is taken
    // off below.
    for (int k = 0; k < m; ++k) {
        const float* p = &xyz[3 * static_cast<std::size_t>(k)];
        u[k] = p[0] * d[0] + p[1] * d[1] + p[2] * d[2];
        v[k] = p[0] * y[0] + p[1] * y[1] + p[2] * y[2];
    }
    int index;
    double umin, umax, vmin, vmax;
    u.GetMin(index, umin);
    u.GetMax(index, umax);
    v.GetMin(index, vmin);
    v.GetMax(index, vmax);
    // Written as negated comparisons so that a NaN range is rejected too, before it becomes a
    // divisor.
    if (!(umax - umin > 0.0) || !(vmax - vmin > 0.0))
        return -1;
    for (int k = 0; k < m; ++k) {
        u[k] = (u[k] - umin) / (umax - umin);
        v[k] = (v[k] - vmin) / (vmax - vmin);
    }

    // Only the upper half is set; the lower half relies on a new vector holding zeros. Degree 2
    // gives 0 0 0 1 1 1.
    auto clamped = [](int degree) {
        auto knots = std::make_unique<CMathVector>(2 * degree + 2);
        for (int k = degree + 1; k < 2 * degree + 2; ++k)
            (*knots)[k] = 1.0;
        return knots;
    };
    auto knotsU = clamped(a), knotsV = clamped(b);
    // Control point (i, j) is unknown i (b + 1) + j, so for b = 3 the point (2, 1) is column 9.
    // The copy into the nets below must use the same numbering.
    const int cols = (a + 1) * (b + 1);
    // Fewer points than control points: zero rows added below keep the residuals and give the
    // minimum-norm solution from a system the solver accepts.
    const int rows = std::max(m, cols);
    // X has as many rows as Q, but only its first cols rows are read as control points.
    CMathMatrix A(rows, cols), Q(rows, 3), X(rows, 3);
    std::vector<double> Nu(static_cast<std::size_t>(a) + 1), Nv(static_cast<std::size_t>(b) + 1);
    for (int k = 0; k < m; ++k) {
        for (int i = 0; i <= a; ++i)
            Nu[i] = BasisFunction(knotsU.get(), a, i, a + 2, u[k]);
        for (int j = 0; j <= b; ++j)
            Nv[j] = BasisFunction(knotsV.get(), b, j, b + 2, v[k]);
        for (int i = 0; i <= a; ++i)
            for (int j = 0; j <= b; ++j)
                A(k, i * (b + 1) + j) = Nu[i] * Nv[j];
        for (int c3 = 0; c3 < 3; ++c3)
            Q(k, c3) = xyz[3 * static_cast<std::size_t>(k) + c3];
    }
    if (A.SolveLeastSquaresMulti(Q, X) != 0)
        return -1;

    // Allocated after the last failure return, so no early exit has to free these raw pointers.
    CMathMatrix* nets[3] = {new CMathMatrix(a + 1, b + 1), new CMathMatrix(a + 1, b + 1), new CMathMatrix(a + 1, b + 1)};
    for (int i = 0; i <= a; ++i)
        for (int j = 0; j <= b; ++j)
            for (int c3 = 0; c3 < 3; ++c3)
                (*nets[c3])(i, j) = X(i * (b + 1) + j, c3);
    CObjBSplineSurface& s = *m_pSurface;
    s.SetDimension(3);
    s.SetDegreeU(a);
    s.SetDegreeV(b);
    s.SetKnotsU(knotsU.release());
    s.SetKnotsV(knotsV.release());
    s.SetControlX(nets[0]);
    s.SetControlY(nets[1]);
    s.SetControlZ(nets[2]);
    return 0;
}
