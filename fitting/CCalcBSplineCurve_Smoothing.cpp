// The smoothing fit of CCalcBSplineCurve: with one knot per point the control points minimise
// (1 - w) |B c - Q|^2 + w c^T H c, H = D2^T G D2 the integral of the squared second derivative
// (D2 maps the control points to those of s'', G is the Gram matrix of their basis).

#include <cmath>
#include <memory>
#include <vector>

#include "core/math/CMathMatrix.h"
#include "core/math/CMathSpMatrix.h"
#include "core/math/CMathVector.h"
#include "fitting/CCalcBSplineCurve.h"
#include "objects/primitives/CObjBSplineCurve.h"
#include "objects/CObjPointCloud.h"

// Fills the rule for q = nodes.GetSize() points on -1 .. 1, exact for polynomials up to degree 2q
// - 1. Only sizes 2 to 5 are tabulated; for another size, or when weights is shorter than nodes,
// both vectors stay as they were.
void CCalcBSplineCurve::GetGaussPoints(CMathVector& nodes, CMathVector& weights)
{
    const int q = nodes.GetSize();
    auto set = [&](std::initializer_list<double> x, std::initializer_list<double> w) {
        int k = 0;
        for (double v : x)
            nodes[k++] = v;
        k = 0;
        for (double v : w)
            weights[k++] = v;
    };
    if (weights.GetSize() < q)
        return;
    switch (q) {
    case 2: {
        const double a = 1.0 / std::sqrt(3.0);
        set({a, -a}, {1.0, 1.0});
        break;
    }
    case 3: {
        const double a = std::sqrt(3.0 / 5.0);
        set({0.0, a, -a}, {8.0 / 9.0, 5.0 / 9.0, 5.0 / 9.0});
        break;
    }
    case 4: {
        const double r = 2.0 / 7.0 * std::sqrt(6.0 / 5.0);
        const double a = std::sqrt(3.0 / 7.0 - r), b = std::sqrt(3.0 / 7.0 + r);
        const double wa = (18.0 + std::sqrt(30.0)) / 36.0, wb = (18.0 - std::sqrt(30.0)) / 36.0;
        set({a, -a, b, -b}, {wa, wa, wb, wb});
        break;
    }
    case 5: {
        const double r = 2.0 * std::sqrt(10.0 / 7.0);
        const double a = std::sqrt(5.0 - r) / 3.0, b = std::sqrt(5.0 + r) / 3.0;
        const double wa = (322.0 + 13.0 * std::sqrt(70.0)) / 900.0, wb = (322.0 - 13.0 * std::sqrt(70.0)) / 900.0;
        set({0.0, a, -a, b, -b}, {128.0 / 225.0, wa, wa, wb, wb});
        break;
    }
    default:
        break;
    }
}

// On a knot interval the product of two basis functions of s'', each of degree p - 2, has degree
// 2p - 4. The p - 1 Gauss points integrate up to degree 2p - 3, so the sums are exact apart from
// rounding.
void CCalcBSplineCurve::CalcGramMatrix(CMathSpMatrix& G)
{
    const int p = m_pCurve->GetDegree();
    const CMathVector* knots = m_pCurve->GetKnots();
    const CMathVector& t = *knots;
    const int K = t.GetSize();
    const int q = p - 1;
    CMathVector nodes(q), weights(q);
    GetGaussPoints(nodes, weights);
    // Per function i (from 2) and interval j of its support: the scaled weights h v and the
    // function's values at the nodes; 0 on intervals shorter than 1e-8.
    const int first = 2, last = K - p - 2, count = last - first + 1;
    std::vector<double> hv(static_cast<std::size_t>(count) * q * q, 0.0), value(hv.size(), 0.0);
    auto slot = [q](int f, int j, int node) { return (static_cast<std::size_t>(f) * q + j) * q + node; };
    for (int i = first; i <= last; ++i)
        for (int j = 0; j < q; ++j) {
            // Half the interval length: it scales the integral from -1 .. 1 to the interval, and h
            // (x + 1) + t[i + j] takes the nodes there.
            const double h = (t[i + j + 1] - t[i + j]) * 0.5;
            if (!(t[i + j + 1] - t[i + j] >= 1e-8))
                continue;
            for (int k = 0; k < q; ++k) {
                hv[slot(i - first, j, k)] = h * weights[k];
                // Level p + 2 stands for the full degree p, as in the matrix B, so level p gives
                // the degree p - 2 of s''.
                value[slot(i - first, j, k)] = BasisFunction(knots, p, i, p, h * (nodes[k] + 1.0) + t[i + j]);
            }
        }
    // Functions further apart than p - 2 share no interval. For p = 3, functions 4 and 5 live on
    // intervals 4, 5 and 5, 6, so s takes only the value 5: j = 1 of the first, j = 0 of the
    // second.
    const int bw = p - 2;
    for (int i = first; i <= last; ++i)
        for (int k = std::max(first, i - bw); k <= std::min(last, i + bw); ++k) {
            // Common intervals: s = max(i, k) .. min(i, k) + q - 1, interval j = s - i of i.
            double sum = 0.0;
            for (int s = std::max(i, k); s <= std::min(i, k) + q - 1; ++s)
                for (int node = 0; node < q; ++node)
                    sum += hv[slot(i - first, s - i, node)] * value[slot(i - first, s - i, node)] *
                           value[slot(k - first, s - k, node)];
            G(i - first, k - first) = sum;
        }
}

void CCalcBSplineCurve::SetupSmoothingSystem(const CMathMatrix& Q, CMathSpMatrix& B, CMathSpMatrix& BtB,
                                             CMathSpMatrix& H, CMathMatrix& BtQ)
{
    const int p = m_pCurve->GetDegree();
    const CMathVector* knots = m_pCurve->GetKnots();
    const CMathVector& t = *knots;
    const int m = Q.GetRows(), n = p + m - 1;
    // The point parameters are the knots t[p] .. t[p + m - 1]. At a knot at most p functions
    // differ from 0, hence the upper band width p - 1 of B.
    for (int i = 0; i < m; ++i)
        for (int j = i; j <= i + p - 1 && j < n; ++j)
            B(i, j) = BasisFunction(knots, p, j, p + 2, t[p + i]);
    BtB.MultiplyTransposed(B, B);

    const int rows = p + m - 3;
    const double g = p * (p - 1);
    CMathSpMatrix D2(rows, n, 0, 2), G(rows, rows, p - 2, p - 2), DtG(n, rows, p, p - 2);
    for (int i = 0; i < rows; ++i) {
        // Coefficients of s'' from differencing the control points twice over their knot spans.
        // With knots one apart and p = 3, g is 6 and both products are 3 * 2, so the row is 1, -2,
        // 1.
        D2(i, i) = g / ((t[p + i + 1] - t[i + 1]) * (t[p + i + 1] - t[i + 2]));
        D2(i, i + 2) = g / ((t[p + i + 2] - t[i + 2]) * (t[p + i + 1] - t[i + 2]));
        // Each row sums to 0, so equal control points give no second derivative.
        D2(i, i + 1) = -(D2(i, i) + D2(i, i + 2));
    }
    CalcGramMatrix(G);
    DtG.MultiplyTransposed(D2, G);
    H.Multiply(DtG, D2);
    BtQ.MultiplyBanded(B, Q);
}

// The weight has to lie strictly between 0 and 1. At 0 only B^T B remains, whose rank is at most
// m, below the n = m + p - 1 unknowns; at 1 only H remains, which is 0 for every straight line.
int CCalcBSplineCurve::SolveSmoothing(const CMathSpMatrix& BtB, const CMathSpMatrix& H, const CMathMatrix& BtQ,
                                      double weight)
{
    int n, cols, kl, ku, klB, kuB;
    H.GetSize(n, cols, kl, ku);
    BtB.GetSize(n, cols, klB, kuB);
    CMathSpMatrix M(n, n, kl, ku);
    for (int i = 0; i < n; ++i)
        for (int j = std::max(0, i - kl); j <= std::min(n - 1, i + ku); ++j) {
            // H has the wider band, p against p - 1, so its outermost diagonals have no
            // counterpart in BtB.
            const bool inB = j - i >= -klB && j - i <= kuB;
            M(i, j) = weight * H(i, j) + (inB ? (1.0 - weight) * BtB(i, j) : 0.0);
        }
    // LAPACK's band storage needs kl extra rows for the fill-in of row exchanges: 10 rows for kl =
    // ku = 3.
    CMathMatrix band(2 * kl + ku + 1, n);
    M.ToLapackBand(band);
    auto X = std::make_unique<CMathMatrix>(n, 3);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            (*X)(i, c) = (1.0 - weight) * BtQ(i, c);
    if (band.SolveBanded(*X, ku, kl) != 0)
        return -1;
    m_pCurve->SetControlPoints(X.release());
    return 0;
}

int CCalcBSplineCurve::FitSmoothing(const CObjPointCloud* points, int degree, int, double weight)
{
    const int p = degree;
    const CMathMatrix Q(points->m_Points);
    const int m = Q.GetRows();
    // Degrees 3 to 6 need 2 to 5 Gauss points, exactly the tabulated sizes. This return leaves the
    // curve untouched.
    if (m <= p + 2 || p < 3 || p > 6)
        return 1;
    CObjBSplineCurve* curve = m_pCurve;
    const int oldDegree = curve->GetDegree(), oldDimension = curve->GetDimension();
    // A deep copy, because the new knots go into the curve before the solve can fail.
    std::unique_ptr<CMathVector> oldKnots;
    if (curve->GetKnots()) {
        oldKnots = std::make_unique<CMathVector>(0);
        oldKnots->Assign(*curve->GetKnots());
    }
    curve->SetDimension(3);
    curve->SetDegree(p);
    CalcChordKnots(Q);
    const int n = p + m - 1;
    CMathSpMatrix B(m, n, 0, p - 1), BtB(n, n, p - 1, p - 1), H(n, n, p, p);
    CMathMatrix BtQ(n, 3);
    SetupSmoothingSystem(Q, B, BtB, H, BtQ);
    // The control points need no restoring: SolveSmoothing replaces them only after a successful
    // solve.
    if (SolveSmoothing(BtB, H, BtQ, weight) != 0) {
        curve->SetDimension(oldDimension);
        curve->SetDegree(oldDegree);
        curve->SetKnots(oldKnots.release());
        return -1;
    }
    return 0;
}
