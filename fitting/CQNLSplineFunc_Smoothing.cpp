// The smoothing spline of CQNLSplineFunc: with the knots at the point parameters u_j the
// control points c minimise (1 - p) sum |P_j - s(u_j)|^2 + p integral |s''|^2. s'' is
// piecewise linear between the u_j, so the integral is m^T R m for the values m = D c of s''
// at the u_j and the Gram matrix R of the hat functions on the u_j.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/CMathFloatMatrix.h"
#include "fitting/CMathFloatBandMatrix.h"
#include "fitting/CQNLSplineFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjSplineCurve.h"

namespace {

// Element (i, j) of a band matrix, 0 outside its band or its shape.
float At(const CMathFloatBandMatrix& M, int i, int j)
{
    if (i < 0 || i >= M.m_nRows || j < M.FirstCol(i) || j > M.LastCol(i))
        return 0.0f;
    return M(i, j);
}

// C = op(A) B for band matrices, op(A) = A or A^T; C is sized here with the bandwidths of the
// product, and each element sums only over the rows or columns where both factors have band.
void BandProduct(const CMathFloatBandMatrix& A, bool transposeA, const CMathFloatBandMatrix& B,
                 CMathFloatBandMatrix& C)
{
    const int rows = transposeA ? A.m_nCols : A.m_nRows;
    const int klA = transposeA ? A.m_nKu : A.m_nKl, kuA = transposeA ? A.m_nKl : A.m_nKu;
    C.SetSize(rows, B.m_nCols, klA + B.m_nKl, kuA + B.m_nKu);
    C.SetZero();
    auto a = [&](int i, int k) { return transposeA ? At(A, k, i) : At(A, i, k); };
    for (int i = 0; i < rows; ++i)
        for (int j = C.FirstCol(i); j <= C.LastCol(i); ++j) {
            const int k0 = std::max({0, i - klA, j - B.m_nKu}), k1 = std::min({B.m_nRows - 1, i + kuA, j + B.m_nKl});
            float sum = 0.0f;
            for (int k = k0; k <= k1; ++k)
                sum += a(i, k) * At(B, k, j);
            C(i, j) = sum;
        }
}

// M = wa A + wb B on the band kl = ku = bw (rows and columns from first .. first + size - 1
// of A and B, so that the inner part of a matrix can be taken).
void BandSum(float wa, const CMathFloatBandMatrix& A, float wb, const CMathFloatBandMatrix& B, int first, int size,
             int bw, CMathFloatBandMatrix& M)
{
    M.SetSize(size, size, bw, bw);
    for (int i = 0; i < size; ++i)
        for (int j = M.FirstCol(i); j <= M.LastCol(i); ++j)
            M(i, j) = wa * At(A, first + i, first + j) + wb * At(B, first + i, first + j);
}

// Solves the band system M X = rhs (bandwidths bw) into X (rhs's shape). 0, or -1 when singular.
int SolveBand(const CMathFloatBandMatrix& M, int bw, CMathFloatMatrix& rhs)
{
    CMathFloatMatrix lapack(3 * bw + 1, M.m_nCols);
    if (M.ToLapackBand(lapack) != 0)
        return -1;
    return lapack.SolveBanded(rhs, bw, bw);
}

// The second-derivative matrix D (n x n + 2, bands 0/2) and the hat-function Gram matrix R
// (n x n, bands 1/1) of the smoothing knots t.
void SecondDerivativeSystem(const std::vector<float>& t, int n, CMathFloatBandMatrix& D, CMathFloatBandMatrix& R)
{
    D.SetSize(n, n + 2, 0, 2);
    for (int j = 0; j < n; ++j) {
        const double a = 6.0 / ((static_cast<double>(t[j + 4]) - t[j + 1]) * (static_cast<double>(t[j + 4]) - t[j + 2]));
        const double c = 6.0 / ((static_cast<double>(t[j + 5]) - t[j + 2]) * (static_cast<double>(t[j + 4]) - t[j + 2]));
        D(j, j) = static_cast<float>(a);
        D(j, j + 2) = static_cast<float>(c);
        D(j, j + 1) = -(D(j, j) + D(j, j + 2));
    }
    R.SetSize(n, n, 1, 1);
    auto gap = [&t](int a, int b) { return static_cast<double>(t[b]) - t[a]; };
    R(0, 0) = static_cast<float>(gap(3, 4) / 3.0);
    if (n > 1)
        R(0, 1) = static_cast<float>(gap(3, 4) / 6.0);
    for (int j = 1; j <= n - 2; ++j) {
        R(j, j - 1) = static_cast<float>(gap(j + 2, j + 3) / 6.0);
        R(j, j) = static_cast<float>(gap(j + 2, j + 4) / 3.0);
        R(j, j + 1) = static_cast<float>(gap(j + 3, j + 4) / 6.0);
    }
    if (n > 1) {
        R(n - 1, n - 2) = static_cast<float>(gap(n + 1, n + 2) / 6.0);
        R(n - 1, n - 1) = static_cast<float>(gap(n + 1, n + 2) / 3.0);
    }
}

const float* Coords(const CQNLPt& p)
{
    return &p.x;
}

} // namespace

void CQNLSplineFunc::SetupBandSystem(const CObjPtCloud* points, CObjSplineCurve* curve, CMathFloatBandMatrix& B,
                                     CMathFloatBandMatrix& G, CMathFloatBandMatrix& H, CMathFloatMatrix& F)
{
    const std::vector<CQNLPt>& P = points->m_Points;
    const int n = static_cast<int>(P.size());
    const std::vector<float>& t = curve->m_Knots;
    B.SetSize(n, n + 2, 0, 2);
    for (int j = 0; j < n; ++j)
        for (int k = j; k <= j + 2; ++k)
            B(j, k) = curve->BasisFunction(k, 5, t[j + 3]);
    BandProduct(B, true, B, G);

    CMathFloatBandMatrix D, R, DtR;
    SecondDerivativeSystem(t, n, D, R);
    BandProduct(D, true, R, DtR);
    BandProduct(DtR, false, D, H);

    F.Resize(n + 2, 3);
    for (int k = 0; k < n + 2; ++k)
        for (int j = std::max(0, k - 2); j <= std::min(n - 1, k); ++j)
            for (int c = 0; c < 3; ++c)
                F(k, c) += B(j, k) * Coords(P[j])[c];
}

int CQNLSplineFunc::SolveBandSystem(CObjSplineCurve* curve, const CMathFloatBandMatrix& G,
                                    const CMathFloatBandMatrix& H, const CMathFloatMatrix& F, float p)
{
    const int size = G.m_nRows;
    CMathFloatBandMatrix M;
    BandSum(1.0f - p, G, p, H, 0, size, 3, M);
    CMathFloatMatrix X(size, 3);
    for (int k = 0; k < size; ++k)
        for (int c = 0; c < 3; ++c)
            X(k, c) = (1.0f - p) * F(k, c);
    if (SolveBand(M, 3, X) != 0)
        return -1;
    std::vector<CQNLPt>& C = curve->m_ControlPoints.m_Points;
    for (int k = 0; k < static_cast<int>(C.size()) && k < size; ++k) {
        C[k].x = X(k, 0);
        C[k].y = X(k, 1);
        C[k].z = X(k, 2);
    }
    return 0;
}

void CQNLSplineFunc::SetupFixedEndSystem(const CObjPtCloud* points, CObjSplineCurve* curve,
                                         CMathFloatBandMatrix& E, CMathFloatBandMatrix& K, CMathFloatMatrix& A,
                                         CMathFloatMatrix& C)
{
    // B'^T B' and D'^T R D' are the inner parts of G = B^T B and H = D^T R D; the columns of
    // the fixed end control points move to the right sides.
    const std::vector<CQNLPt>& P = points->m_Points;
    const int n = static_cast<int>(P.size());
    CMathFloatBandMatrix B, G, H;
    CMathFloatMatrix F(n + 2, 3);
    SetupBandSystem(points, curve, B, G, H, F);
    BandSum(1.0f, G, 0.0f, G, 1, n, 2, E);
    BandSum(1.0f, H, 0.0f, H, 1, n, 3, K);
    A.Resize(n, 3);
    C.Resize(n, 3);
    const float* first = Coords(P[0]);
    const float* last = Coords(P[n - 1]);
    for (int a = 0; a < n; ++a)
        for (int c = 0; c < 3; ++c) {
            A(a, c) = At(G, a + 1, 0) * first[c] + At(G, a + 1, n + 1) * last[c] - F(a + 1, c);
            C(a, c) = At(H, a + 1, 0) * first[c] + At(H, a + 1, n + 1) * last[c];
        }
}

int CQNLSplineFunc::SolveFixedEndSystem(const CObjPtCloud* points, CObjSplineCurve* curve,
                                        const CMathFloatBandMatrix& E, const CMathFloatBandMatrix& K,
                                        const CMathFloatMatrix& A, const CMathFloatMatrix& C, float p)
{
    const int n = E.m_nRows;
    CMathFloatBandMatrix M;
    BandSum(p, K, 1.0f - p, E, 0, n, 3, M);
    CMathFloatMatrix X(n, 3);
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < 3; ++c)
            X(k, c) = -((1.0f - p) * A(k, c) + p * C(k, c));
    if (SolveBand(M, 3, X) != 0)
        return -1;
    std::vector<CQNLPt>& Q = curve->m_ControlPoints.m_Points;
    const std::vector<CQNLPt>& P = points->m_Points;
    for (int k = 0; k < n; ++k) {
        Q[k + 1].x = X(k, 0);
        Q[k + 1].y = X(k, 1);
        Q[k + 1].z = X(k, 2);
    }
    Q[0].x = P.front().x, Q[0].y = P.front().y, Q[0].z = P.front().z;
    Q[n + 1].x = P.back().x, Q[n + 1].y = P.back().y, Q[n + 1].z = P.back().z;
    return 0;
}

void CQNLSplineFunc::CalcDistances(const CObjPtCloud* points, CObjSplineCurve* curve, float stepTolerance,
                                   float* out)
{
    CObjSplineCurve first, second;
    curve->CalcDerivative(&first);
    first.CalcDerivative(&second);
    const std::vector<CQNLPt>& P = points->m_Points;
    for (int i = 0; i < static_cast<int>(P.size()); ++i) {
        float m = curve->m_Knots[i + 3], r2 = 0.0f;
        int steps = 0;
        float dm = 0.0f;
        do {
            float s[3], d1[3], d2[3];
            curve->Evaluate(m, s[0], s[1], s[2]);
            first.Evaluate(m, d1[0], d1[1], d1[2]);
            second.Evaluate(m, d2[0], d2[1], d2[2]);
            const float r[3] = {P[i].x - s[0], P[i].y - s[1], P[i].z - s[2]};
            r2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
            const float rd1 = r[0] * d1[0] + r[1] * d1[1] + r[2] * d1[2];
            const float rd2 = r[0] * d2[0] + r[1] * d2[1] + r[2] * d2[2];
            dm = rd1 / (d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2] - rd2);
            m += dm;
            ++steps;
        } while (m >= 0.0f && m <= 1.0f && std::fabs(dm) > stepTolerance && steps < 20);
        out[i] = r2 > 0.0f ? r2 : 0.0f;
    }
}

int CQNLSplineFunc::FitSmoothingSpline(CObjPtCloud* points, CObjSplineCurve* curve, float tolerance, bool fixedEnds)
{
    if (points == nullptr || points->GetNumPoints() < 2 || !(tolerance > 0.0f) ||
        !(TotalChordLength(points) > 0.0f))
        return -1;
    const int n = points->GetNumPoints();
    // The curve is built aside and handed over only when every solve succeeded.
    CObjSplineCurve work;
    work.m_Knots.reserve(static_cast<std::size_t>(n) + 6);
    work.m_ControlPoints.m_Points.reserve(static_cast<std::size_t>(n) + 2);
    std::vector<float> dist(static_cast<std::size_t>(n), 0.0f);
    CalcSmoothingKnots(points, &work);
    for (int k = 0; k < n + 2; ++k)
        work.AddControlPoint(0, 0, 0);

    CMathFloatBandMatrix B, G, H, E, K;
    CMathFloatMatrix F(n + 2, 3), A(n, 3), C(n, 3);
    if (fixedEnds)
        SetupFixedEndSystem(points, &work, E, K, A, C);
    else
        SetupBandSystem(points, &work, B, G, H, F);

    double p = 0.5, pl = 0.0, dl = 0.0, pu = 1.0, du = -1.0;
    for (int iteration = 1;; ++iteration) {
        const float w = static_cast<float>(p);
        const int solved = fixedEnds ? SolveFixedEndSystem(points, &work, E, K, A, C, w)
                                     : SolveBandSystem(&work, G, H, F, w);
        if (solved != 0)
            return -1;
        CalcDistances(points, &work, 1e-6f, dist.data());
        const double dmax = std::sqrt(*std::max_element(dist.begin(), dist.end()));
        double next;
        if (tolerance > dmax) {
            pl = p, dl = dmax;
            next = du > 0.0 ? p + (pu - p) * (tolerance - dmax) / (du - dmax) : (pu + p) / 2.0;
        } else {
            pu = p, du = dmax;
            next = pl + (p - pl) * (tolerance - dl) / (dmax - dl);
        }
        if (next > 0.999 || (dmax >= 0.9 * tolerance && dmax <= 1.1 * tolerance) || iteration >= 50)
            break;
        p = next;
    }
    curve->Clear();
    curve->m_Knots = work.m_Knots;
    curve->m_ControlPoints.m_Points = work.m_ControlPoints.m_Points;
    return 0;
}
