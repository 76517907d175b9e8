// The basis functions, chord knots, least-squares fit and interpolation of CCalcBSplineCurve.

#include <cmath>
#include <memory>

#include "core/math/CMathMatrix.h"
#include "core/math/CMathSpMatrix.h"
#include "core/math/CMathVector.h"
#include "fitting/CCalcBSplineCurve.h"
#include "objects/primitives/CObjBSplineCurve.h"
#include "objects/CObjPointCloud.h"
#include "platform/StrFormat.h"

namespace {

// Euclidean distance of two rows, used as the chord length between neighbouring points.
double RowDistance(const CMathMatrix& Q, int a, int b)
{
    double s = 0.0;
    for (int c = 0; c < Q.GetCols(); ++c)
        s += (Q(a, c) - Q(b, c)) * (Q(a, c) - Q(b, c));
    return std::sqrt(s);
}

// Hands a clamped knot vector and control points to the curve with its degree and dimension.
void HandOver(CObjBSplineCurve* curve, int dimension, int degree, std::unique_ptr<CMathVector> knots,
              std::unique_ptr<CMathMatrix> control)
{
    curve->SetDimension(dimension);
    curve->SetDegree(degree);
    // Null knots mean that the curve already holds the right ones, as after CalcChordKnots.
    // release() ends the ownership here, so nothing in this function deletes the objects
    // afterwards.
    if (knots)
        curve->SetKnots(knots.release());
    curve->SetControlPoints(control.release());
}

} // namespace

// Recursion over the level: degree + 2 asks for the full degree, and each step down lowers the
// degree by one until level 2, the interval test. Degree 1, knots 0, 0, 1, 1, index 0, level 3, t
// = 0.25: a stays 0, b = (1 - 0.25) / 1 = 0.75, and the level 2 function of index 1 is 1, so the
// result is 0.75.
double CCalcBSplineCurve::BasisFunction(const CMathVector* knots, int degree, int index, int level, double t)
{
    const CMathVector& T = *knots;
    const int K = T.GetSize();
    const int k = level - 2;
    const int i = index;
    // The intervals below are open at their right end, so without this case every function would
    // be 0 at the last knot and the curve would miss its end point.
    if (k == degree && t == T[K - 1] && i == K - level)
        return 1.0;
    if (level <= 2)
        return T[i] <= t && t < T[i + 1] ? 1.0 : 0.0;
    // The guards skip the zero-length intervals of the clamped ends; an interior interval of
    // zero length (repeated knots) contributes nothing either.
    double a = 0.0, b = 0.0;
    if (i + k > degree && i < K - degree - 1 && T[i + k] != T[i])
        a = (t - T[i]) / (T[i + k] - T[i]);
    if (i + k + 1 > degree && i + 1 < K - degree - 1 && T[i + k + 1] != T[i + 1])
        b = (T[i + k + 1] - t) / (T[i + k + 1] - T[i + 1]);
    // A zero factor also ends its branch, which saves the calls below it.
    return (a != 0.0 ? a * BasisFunction(knots, degree, i, level - 1, t) : 0.0) +
           (b != 0.0 ? b * BasisFunction(knots, degree, i + 1, level - 1, t) : 0.0);
}

// Needs at least two rows and the degree already set on the curve. For degree 3 and three points
// with chords 1 and 3, S is 4 and the 9 knots are four zeros, 0.25 and four ones.
void CCalcBSplineCurve::CalcChordKnots(const CMathMatrix& Q)
{
    const int m = Q.GetRows();
    const int p = m_pCurve->GetDegree();
    auto knots = new CMathVector(2 * p + m);
    CMathVector& t = *knots;
    // Only the closing p + 1 ones are set; the leading p + 1 zeros rely on the new vector starting
    // at zero, and t[p] is read as the first parameter.
    for (int k = 2 * p + m - 1; k >= p + m - 1; --k)
        t[k] = 1.0;
    // Without a minimum, a repeated point would give a chord of 0 and so a repeated knot.
    const double dmin = 0.1 / (m - 1);
    double S = 0.0;
    for (int i = 1; i < m; ++i)
        S += std::max(dmin, RowDistance(Q, i, i - 1));
    for (int i = 1; i <= m - 2; ++i)
        t[p + i] = t[p + i - 1] + std::max(dmin, RowDistance(Q, i, i - 1)) / S;
    m_pCurve->SetKnots(knots);
}

// FitLeastSquares uses this same test, so message and refusal cannot drift apart.
std::string CCalcBSplineCurve::LeastSquaresRefusal(int pointCount, int degree, int count)
{
    if (degree < 1)
        return StrFormat("a curve of degree %d cannot be fitted: the degree starts at 1", degree);
    if (count < degree + 1)
        return StrFormat("%d control points are too few for a curve of degree %d: it needs at least %d", count, degree,
                         degree + 1);
    // More points than control points, and more than degree + 2.
    const int needed = count + 1 > degree + 3 ? count + 1 : degree + 3;
    if (pointCount < needed)
        return StrFormat("it has %d points, and %d control points of degree %d need at least %d", pointCount, count,
                         degree, needed);
    return "";
}

// Everything is built in local objects, and the curve is changed only by the final HandOver, so
// each early return leaves it as it was.
int CCalcBSplineCurve::FitLeastSquares(const CObjPointCloud* points, int, int degree, int count)
{
    const int p = degree, n = count;
    const CMathMatrix Q(points->m_Points);
    const int m = Q.GetRows();
    if (!LeastSquaresRefusal(m, p, n).empty())
        return 1;
    // Chord parameters (no minimum chord here).
    std::vector<double> ubar(static_cast<std::size_t>(m), 0.0);
    double S = 0.0;
    for (int j = 1; j < m; ++j)
        S += RowDistance(Q, j, j - 1);
    // Written as a negation so that a NaN sum is refused too.
    if (!(S > 0.0))
        return 1; // all points equal: no parameters
    for (int j = 1; j <= m - 2; ++j)
        ubar[j] = ubar[j - 1] + RowDistance(Q, j, j - 1) / S;
    // Set directly, so that rounding in the sum cannot move the end parameter off 1.
    ubar[m - 1] = 1.0;

    // Knots averaged over the parameters.
    auto knots = std::make_unique<CMathVector>(p + n + 1);
    CMathVector& t = *knots;
    for (int k = n; k <= n + p; ++k)
        t[k] = 1.0;
    // m > n makes d greater than 1, which keeps i - 1 and i inside ubar. For m = 10, n = 6, p = 3,
    // d is 3.33: j = 1 gives i = 3 and alpha = 0.33, a knot a third of the way from ubar[2] to
    // ubar[3].
    const double d = static_cast<double>(m) / (n - p);
    for (int j = 1; j <= n - p - 1; ++j) {
        const double e = j * d;
        const int i = static_cast<int>(std::floor(e));
        const double alpha = e - i;
        t[p + j] = (1.0 - alpha) * ubar[i - 1] + alpha * ubar[i];
    }

    // Normal equations of the inner control points; the first and last are the end points.
    const int inner = n - 2;
    // Function k is 0 outside its p + 1 knot intervals, so the test spares the recursion there.
    auto basis = [&](int k, double u) {
        return t[k] <= u && u < t[k + p + 1] ? BasisFunction(knots.get(), p, k, p + 2, u) : 0.0;
    };
    // Two control points leave no inner ones; N then gets one unused column instead of none.
    CMathMatrix N(m - 2, inner > 0 ? inner : 1), R(m - 2, 3);
    for (int j = 1; j <= m - 2; ++j) {
        for (int k = 1; k <= n - 2; ++k)
            N(j - 1, k - 1) = basis(k, ubar[j]);
        // The last function is called without the interval test, because it is 1 at parameter 1,
        // which a point repeating the last one can have. R keeps what the fixed end points leave
        // for the inner control points to match.
        const double n0 = BasisFunction(knots.get(), p, 0, p + 2, ubar[j]);
        const double nl = BasisFunction(knots.get(), p, n - 1, p + 2, ubar[j]);
        for (int c = 0; c < 3; ++c)
            R(j - 1, c) = Q(j, c) - n0 * Q(0, c) - nl * Q(m - 1, c);
    }
    auto control = std::make_unique<CMathMatrix>(n, 3);
    if (inner > 0) {
        // The sums below rely on both matrices starting at zero.
        CMathMatrix NtN(inner, inner), NtR(inner, 3);
        for (int a = 0; a < inner; ++a) {
            for (int b = 0; b < inner; ++b)
                for (int j = 0; j < m - 2; ++j)
                    NtN(a, b) += N(j, a) * N(j, b);
            for (int c = 0; c < 3; ++c)
                for (int j = 0; j < m - 2; ++j)
                    NtR(a, c) += N(j, a) * R(j, c);
        }
        // The solution replaces the right side, so NtR holds the inner control points afterwards.
        if (NtN.SolveLinearMulti(NtR) != 0)
            return -1;
        for (int a = 0; a < inner; ++a)
            for (int c = 0; c < 3; ++c)
                (*control)(a + 1, c) = NtR(a, c);
    }
    // With clamped knots, end control points equal to the end points make the curve pass through
    // them.
    for (int c = 0; c < 3; ++c) {
        (*control)(0, c) = Q(0, c);
        (*control)(n - 1, c) = Q(m - 1, c);
    }
    HandOver(m_pCurve, 3, p, std::move(knots), std::move(control));
    return 0;
}

// Solves one banded system for m + 2 control points: m rows for the points and one at each end for
// the second derivative. The fit covers three coordinates; dimension is only handed on to the
// curve.
int CCalcBSplineCurve::Interpolate(const CObjPointCloud* points, int dimension)
{
    const CMathMatrix Q(points->m_Points);
    const int m = Q.GetRows();
    if (m < 2)
        return -1;
    // Knots and degree are set aside first so that a singular system leaves the curve as it was.
    CObjBSplineCurve* curve = m_pCurve;
    const int oldDegree = curve->GetDegree();
    std::unique_ptr<CMathVector> oldKnots;
    if (curve->GetKnots()) {
        oldKnots = std::make_unique<CMathVector>(0);
        oldKnots->Assign(*curve->GetKnots());
    }
    curve->SetDegree(3);
    // The degree has to be set before this call, which reads it from the curve and replaces the
    // curve's knots.
    CalcChordKnots(Q);
    const CMathVector& t = *curve->GetKnots();
    const int K = m + 6, n = m + 2;
    const double Kd = K;

    CMathSpMatrix A(n, n, 2, 2);
    CMathMatrix R(n, 3);
    // Second derivative at the start in terms of the first three control points. Its right side is
    // 0, so dividing by K squared does not change the solution. For two points K is 8 and the row
    // is 6/64, -12/64, 6/64.
    A(0, 0) = 6.0 / ((t[4] - t[1]) * Kd * (t[4] - t[2]) * Kd);
    A(0, 2) = 6.0 / ((t[5] - t[2]) * Kd * (t[4] - t[2]) * Kd);
    A(0, 1) = -(A(0, 0) + A(0, 2));
    // Rows 1 and m fix the end control points. Placing them inside the two derivative rows keeps
    // every entry within two places of the diagonal.
    A(1, 0) = 1.0;
    // At the inner knot t[j + 2], the parameter of point j - 1, only the cubic functions j - 1 to
    // j + 1 differ from 0.
    for (int j = 2; j <= m - 1; ++j)
        for (int k = j - 1; k <= j + 1; ++k)
            A(j, k) = BasisFunction(&t, 3, k, 5, t[j + 2]);
    A(m, m + 1) = 1.0;
    A(m + 1, m - 1) = 6.0 / ((t[K - 3] - t[K - 6]) * Kd * (t[K - 3] - t[K - 5]) * Kd);
    A(m + 1, m + 1) = 6.0 / ((t[K - 2] - t[K - 5]) * Kd * (t[K - 3] - t[K - 5]) * Kd);
    A(m + 1, m) = -(A(m + 1, m - 1) + A(m + 1, m + 1));
    // Rows 0 and m + 1 of R are not written and rely on the matrix starting at zero.
    for (int c = 0; c < 3; ++c) {
        R(1, c) = Q(0, c);
        for (int j = 2; j <= m - 1; ++j)
            R(j, c) = Q(j - 1, c);
        R(m, c) = Q(m - 1, c);
    }
    // 7 rows: 2 bands below, 2 above, the diagonal and 2 more for the fill-in of LAPACK's row
    // exchanges.
    CMathMatrix band(7, n);
    A.ToLapackBand(band);
    if (band.SolveBanded(R, 2, 2) != 0) {
        curve->SetDegree(oldDegree);
        // oldKnots is null if the curve had no knots, which puts that state back as well.
        curve->SetKnots(oldKnots.release());
        return -1;
    }
    // R now holds the control points; the knots are passed as null because the curve has had them
    // since CalcChordKnots.
    HandOver(curve, dimension, 3, nullptr, std::make_unique<CMathMatrix>(R));
    return 0;
}
