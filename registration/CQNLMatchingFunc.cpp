#include "registration/CQNLMatchingFunc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <omp.h>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/QnlThreads.h"
#include "core/math/CMultiDiffCheck.h"

// Sums over the pairs of one element, in double, about the means of its two point sets: a
// on cloud k, b on cloud j, alpha = a - mean a, beta = b - mean b. Every sum of the normal
// equations is a bilinear form in the points, so these moments give them for any motion
// without another pass over the pairs.
struct CPairMoments {
    double count = 0.0;
    double meanA[3] = {}, meanB[3] = {};
    double A[9] = {}, B[9] = {}, M[9] = {}; // sum alpha alpha^T, beta beta^T, alpha beta^T
};

namespace {

// Pairs per block of the parallel sums; the blocks are added in their order, so the sums do
// not depend on the number of threads.
constexpr int kPairsPerBlock = 2048;

// Rotation of one cloud and its three derivatives, each 3 x 3 row by row, and its translation.
struct CCloudMotion {
    float R[9];
    float D[3][9]; // d R / d ax, d R / d ay, d R / d az
    float t[3];
};

void Mul3(const float* A, const float* B, float* C)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            C[i * 3 + j] = A[i * 3] * B[j] + A[i * 3 + 1] * B[3 + j] + A[i * 3 + 2] * B[6 + j];
}

void Mul3x3x3(const float* A, const float* B, const float* C, float* out)
{
    float AB[9];
    Mul3(A, B, AB);
    Mul3(AB, C, out);
}

void Apply(const float* M, const float* p, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = M[i * 3] * p[0] + M[i * 3 + 1] * p[1] + M[i * 3 + 2] * p[2];
}

// R = Rz Ry Rx with the exact derivatives; a null theta gives the identity (the fixed cloud).
void MakeMotion(const float* theta, CCloudMotion& m)
{
    if (!theta) {
        std::memset(&m, 0, sizeof m);
        m.R[0] = m.R[4] = m.R[8] = 1.0f;
        return;
    }
    const float ca = std::cos(theta[3]), sa = std::sin(theta[3]);
    const float cb = std::cos(theta[4]), sb = std::sin(theta[4]);
    const float cc = std::cos(theta[5]), sc = std::sin(theta[5]);
    const float Rx[9] = {1, 0, 0, 0, ca, -sa, 0, sa, ca};
    const float Ry[9] = {cb, 0, sb, 0, 1, 0, -sb, 0, cb};
    const float Rz[9] = {cc, -sc, 0, sc, cc, 0, 0, 0, 1};
    const float dRx[9] = {0, 0, 0, 0, -sa, -ca, 0, ca, -sa};
    const float dRy[9] = {-sb, 0, cb, 0, 0, 0, -cb, 0, -sb};
    const float dRz[9] = {-sc, -cc, 0, cc, -sc, 0, 0, 0, 0};
    Mul3x3x3(Rz, Ry, Rx, m.R);
    Mul3x3x3(Rz, Ry, dRx, m.D[0]);
    Mul3x3x3(Rz, dRy, Rx, m.D[1]);
    Mul3x3x3(dRz, Ry, Rx, m.D[2]);
    m.t[0] = theta[0];
    m.t[1] = theta[1];
    m.t[2] = theta[2];
}

void Position(const CCloudMotion& m, const float* p, float* out)
{
    Apply(m.R, p, out);
    out[0] += m.t[0];
    out[1] += m.t[1];
    out[2] += m.t[2];
}

// The 3 x 6 Jacobian (row by row) of R p + t at p.
void Jacobian(const CCloudMotion& m, const float* p, float J[18])
{
    float c[3][3];
    for (int k = 0; k < 3; ++k)
        Apply(m.D[k], p, c[k]);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            J[row * 6 + col] = row == col ? 1.0f : 0.0f;
        for (int k = 0; k < 3; ++k)
            J[row * 6 + 3 + k] = c[k][row];
    }
}

// Per block of pairs: the coordinate sums (first pass) or the central products (second pass).
struct CMomentBlock {
    double v[27];
};

CPairMoments PairMoments(const float* a, const float* b, int pairs)
{
    CPairMoments m;
    m.count = pairs;
    if (pairs <= 0)
        return m;
    const int nBlocks = (pairs + kPairsPerBlock - 1) / kPairsPerBlock;
    const int threads = QnlThreads::For(static_cast<size_t>(pairs));
    std::vector<CMomentBlock> blocks(static_cast<size_t>(nBlocks));
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int blk = 0; blk < nBlocks; ++blk) {
        double s[6] = {};
        const int end = std::min(pairs, (blk + 1) * kPairsPerBlock);
        for (int i = blk * kPairsPerBlock; i < end; ++i)
            for (int k = 0; k < 3; ++k) {
                s[k] += a[3 * i + k];
                s[3 + k] += b[3 * i + k];
            }
        std::copy(s, s + 6, blocks[blk].v);
    }
    for (const CMomentBlock& blk : blocks)
        for (int k = 0; k < 3; ++k) {
            m.meanA[k] += blk.v[k];
            m.meanB[k] += blk.v[3 + k];
        }
    for (int k = 0; k < 3; ++k) {
        m.meanA[k] /= pairs;
        m.meanB[k] /= pairs;
    }
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int blk = 0; blk < nBlocks; ++blk) {
        double s[27] = {};
        const int end = std::min(pairs, (blk + 1) * kPairsPerBlock);
        for (int i = blk * kPairsPerBlock; i < end; ++i) {
            double al[3], be[3];
            for (int k = 0; k < 3; ++k) {
                al[k] = a[3 * i + k] - m.meanA[k];
                be[k] = b[3 * i + k] - m.meanB[k];
            }
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    s[3 * r + c] += al[r] * al[c];
                    s[9 + 3 * r + c] += be[r] * be[c];
                    s[18 + 3 * r + c] += al[r] * be[c];
                }
        }
        std::copy(s, s + 27, blocks[blk].v);
    }
    for (const CMomentBlock& blk : blocks)
        for (int k = 0; k < 9; ++k) {
            m.A[k] += blk.v[k];
            m.B[k] += blk.v[9 + k];
            m.M[k] += blk.v[18 + k];
        }
    return m;
}

// sum over the pairs of (X u) . (Y v) for 3 x 3 X, Y (row by row) from S = sum u v^T.
double Form(const float* X, const float* Y, const double* S)
{
    double sum = 0.0;
    for (int l = 0; l < 3; ++l)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                sum += static_cast<double>(X[3 * l + i]) * Y[3 * l + j] * S[3 * i + j];
    return sum;
}

void Transpose3(const double* S, double* T)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            T[3 * j + i] = S[3 * i + j];
}

// X v for 3 x 3 X (row by row).
void ApplyD(const float* X, const double* v, double* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = X[3 * i] * v[0] + X[3 * i + 1] * v[1] + X[3 * i + 2] * v[2];
}

double Dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The sums of J^T J and J^T r over pairs for one cloud's Jacobians J = [I | C], C's columns
// c_k = (dR / d angle k) p: the pair count (the identity block), the sums of C's columns and
// of the residuals, and the dot products of C's columns with each other and with the residual.
struct CJacobianSums {
    double count = 0.0;
    double c[3][3] = {};   // c[k][row]
    double dot[3][3] = {}; // dot[x][y]
    double r[3] = {};
    double cr[3] = {};

    // The 6 x 6 J^T J (row by row) and the 6-vector J^T r.
    void Expand(float* jtj, float* jtr) const
    {
        std::fill(jtj, jtj + 36, 0.0f);
        for (int i = 0; i < 3; ++i) {
            jtj[i * 6 + i] = static_cast<float>(count);
            for (int k = 0; k < 3; ++k) {
                jtj[i * 6 + 3 + k] = static_cast<float>(c[k][i]);
                jtj[(3 + k) * 6 + i] = static_cast<float>(c[k][i]);
            }
            jtr[i] = static_cast<float>(r[i]);
            jtr[3 + i] = static_cast<float>(cr[i]);
        }
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y)
                jtj[(3 + x) * 6 + 3 + y] = static_cast<float>(dot[x][y]);
    }
};

// The sums of one element at the motions mk (cloud k, points a) and mj (cloud j, points b),
// with r = (Rk a + tk) - (Rj b + tj): J_k^T J_k, J_j^T J_j, J_j^T J_k, J_k^T r, J_j^T r and
// the squared residuals.
struct CElementSums {
    float kk[36], jj[36], jk[36], kr[6], jr[6];
    double e;
};

CElementSums SumsFromMoments(const CPairMoments& m, const CCloudMotion& mk, const CCloudMotion& mj)
{
    const double P = m.count;
    double Mt[9];
    Transpose3(m.M, Mt);
    // The residual of the means and the rotational columns at the means.
    double ra[3], rb[3], c[3], Pk[3][3], Pj[3][3];
    ApplyD(mk.R, m.meanA, ra);
    ApplyD(mj.R, m.meanB, rb);
    for (int i = 0; i < 3; ++i)
        c[i] = ra[i] + mk.t[i] - rb[i] - mj.t[i];
    for (int x = 0; x < 3; ++x) {
        ApplyD(mk.D[x], m.meanA, Pk[x]);
        ApplyD(mj.D[x], m.meanB, Pj[x]);
    }
    CJacobianSums sk, sj;
    sk.count = sj.count = P;
    for (int i = 0; i < 3; ++i)
        sk.r[i] = sj.r[i] = P * c[i];
    for (int x = 0; x < 3; ++x) {
        for (int row = 0; row < 3; ++row) {
            sk.c[x][row] = P * Pk[x][row];
            sj.c[x][row] = P * Pj[x][row];
        }
        for (int y = 0; y < 3; ++y) {
            sk.dot[x][y] = Form(mk.D[x], mk.D[y], m.A) + P * Dot3(Pk[x], Pk[y]);
            sj.dot[x][y] = Form(mj.D[x], mj.D[y], m.B) + P * Dot3(Pj[x], Pj[y]);
        }
        sk.cr[x] = P * Dot3(Pk[x], c) + Form(mk.D[x], mk.R, m.A) - Form(mk.D[x], mj.R, m.M);
        sj.cr[x] = P * Dot3(Pj[x], c) + Form(mj.D[x], mk.R, Mt) - Form(mj.D[x], mj.R, m.B);
    }
    CElementSums s{};
    sk.Expand(s.kk, s.kr);
    sj.Expand(s.jj, s.jr);
    // J_j^T J_k: the identity block, the column sums of either side, and the columns' dots.
    for (int i = 0; i < 3; ++i) {
        s.jk[i * 6 + i] = static_cast<float>(P);
        for (int y = 0; y < 3; ++y) {
            s.jk[i * 6 + 3 + y] = static_cast<float>(sk.c[y][i]);
            s.jk[(3 + y) * 6 + i] = static_cast<float>(sj.c[y][i]);
        }
    }
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            s.jk[(3 + x) * 6 + 3 + y] = static_cast<float>(P * Dot3(Pj[x], Pk[y]) + Form(mj.D[x], mk.D[y], Mt));
    const double e = P * Dot3(c, c) + Form(mk.R, mk.R, m.A) + Form(mj.R, mj.R, m.B) - 2.0 * Form(mk.R, mj.R, m.M);
    s.e = std::max(e, 0.0);
    return s;
}

} // namespace

void CQNLMatchingFunc::CountVariables(const std::vector<uint8_t>& masks, int n)
{
    m_VarOffset.assign(static_cast<size_t>(n > 1 ? n : 1) + 1, 0);
    m_nVariables = 0;
    for (int c = 1; c < n; ++c) {
        m_VarOffset[c] = m_nVariables;
        for (int p = 0; p < 6; ++p)
            if (!(masks[c] & (1u << p)))
                ++m_nVariables;
    }
}

void CQNLMatchingFunc::CalcResiduals(const float* a, const float* b, const float* thetaK, const float* thetaJ,
                                     float* r) const
{
    CCloudMotion mk, mj;
    MakeMotion(thetaK, mk);
    MakeMotion(thetaJ, mj);
    float pa[3], pb[3];
    Position(mk, a, pa);
    Position(mj, b, pb);
    for (int i = 0; i < 3; ++i)
        r[i] = pa[i] - pb[i];
}

void CQNLMatchingFunc::CalcJacobian(const float* theta, const float* p, float J[18]) const
{
    CCloudMotion m;
    MakeMotion(theta, m);
    Jacobian(m, p, J);
}

void CQNLMatchingFunc::AddMaskedBlock(const float* block, int rowCloud, int colCloud,
                                      const std::vector<uint8_t>& masks, CMathFloatMatrix* N,
                                      CMathFloatVector* g) const
{
    int row = m_VarOffset[rowCloud];
    for (int i = 0; i < 6; ++i) {
        if (masks[rowCloud] & (1u << i))
            continue;
        if (!N) {
            (*g)[row++] += block[i];
            continue;
        }
        int col = m_VarOffset[colCloud];
        for (int j = 0; j < 6; ++j) {
            if (masks[colCloud] & (1u << j))
                continue;
            (*N)(row, col++) += block[i * 6 + j];
        }
        ++row;
    }
}

std::vector<CPairMoments> CQNLMatchingFunc::ElementMoments(const CQNLMatchMatrix& matchMatrix) const
{
    const int n = matchMatrix.GetRows();
    std::vector<CPairMoments> moments(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (int j = 1; j < n; ++j)
        for (int k = 0; k < n; ++k)
            if (const CQNLMatchMatrixElement* element = matchMatrix.Get(k, j))
                moments[static_cast<size_t>(j) * n + k] =
                    PairMoments(element->m_pFirst->GetData(), element->m_pSecond->GetData(), element->GetNumPairs());
    return moments;
}

float CQNLMatchingFunc::BuildNormalEquations(const CQNLMatchMatrix& matchMatrix, const float* theta,
                                             const std::vector<uint8_t>& masks, CMathFloatMatrix& N,
                                             CMathFloatVector& g)
{
    CountVariables(masks, matchMatrix.GetRows());
    return BuildNormalEquations(matchMatrix, ElementMoments(matchMatrix), theta, masks, N, g);
}

float CQNLMatchingFunc::BuildNormalEquations(const CQNLMatchMatrix& matchMatrix,
                                             const std::vector<CPairMoments>& moments, const float* theta,
                                             const std::vector<uint8_t>& masks, CMathFloatMatrix& N,
                                             CMathFloatVector& g) const
{
    N.SetZero();
    g.SetZero();
    double E = 0.0;
    double P = 0.0;
    const int n = matchMatrix.GetRows();
    for (int j = 1; j < n; ++j) {
        for (int k = 0; k < n; ++k) {
            if (!matchMatrix.Get(k, j))
                continue;
            const CPairMoments& m = moments[static_cast<size_t>(j) * n + k];
            const float* thetaK = k >= 1 ? theta + 6 * (k - 1) : nullptr;
            CCloudMotion mk, mj;
            MakeMotion(thetaK, mk);
            MakeMotion(theta + 6 * (j - 1), mj);
            const CElementSums sum = SumsFromMoments(m, mk, mj);
            // g collects -J^T r here and is negated at the end.
            float minusJr[6];
            for (int i = 0; i < 6; ++i)
                minusJr[i] = -sum.jr[i];
            AddMaskedBlock(minusJr, j, j, masks, nullptr, &g);
            AddMaskedBlock(sum.jj, j, j, masks, &N, nullptr);
            if (thetaK) {
                float kj[36], minusJk[36];
                for (int r = 0; r < 6; ++r)
                    for (int c = 0; c < 6; ++c) {
                        minusJk[r * 6 + c] = -sum.jk[r * 6 + c];
                        kj[c * 6 + r] = -sum.jk[r * 6 + c];
                    }
                AddMaskedBlock(sum.kr, k, k, masks, nullptr, &g);
                AddMaskedBlock(sum.kk, k, k, masks, &N, nullptr);
                AddMaskedBlock(minusJk, j, k, masks, &N, nullptr);
                AddMaskedBlock(kj, k, j, masks, &N, nullptr);
            }
            E += sum.e;
            P += m.count;
        }
    }
    g.Negate();
    return P > 0 ? static_cast<float>(E / P) : 0.0f;
}

float CQNLMatchingFunc::SolveTransforms(const CQNLMatchMatrix* matchMatrix, CMathFloatVector& parameters,
                                        const std::vector<uint8_t>* masks)
{
    CMultiDiffCheck criterion;
    criterion.Init(2, 0.0001f, false);
    const int n = matchMatrix->GetRows();
    const std::vector<uint8_t> noMasks(static_cast<size_t>(n), 0);
    const std::vector<uint8_t>& mask = masks ? *masks : noMasks;
    CountVariables(mask, n);
    const int m = m_nVariables;
    const int nParams = 6 * (n > 1 ? n - 1 : 0);
    CMathFloatVector delta(m);
    CMathFloatVector theta(nParams);
    CMathFloatMatrix N(m > 0 ? m : 1, m > 0 ? m : 1);
    CMathFloatVector g(m);

    // One pass over the pairs; every Gauss-Newton step then works on their moments.
    const std::vector<CPairMoments> moments = ElementMoments(*matchMatrix);
    float d = std::sqrt(BuildNormalEquations(*matchMatrix, moments, theta.GetData(), mask, N, g));
    if (m_bVerbose)
        m_pMonitor->LogFormat("Initial average point distance:   %f\n", d);
    for (int it = 0; it < m_nMaxIterations; ++it) {
        if (m > 0)
            delta.SolveLinear(N, g); // a failed factorisation leaves delta zero
        int v = 0;
        for (int c = 1; c < n; ++c)
            for (int p = 0; p < 6; ++p)
                if (!(mask[c] & (1u << p)))
                    theta[6 * (c - 1) + p] += delta[v++];
        d = std::sqrt(BuildNormalEquations(*matchMatrix, moments, theta.GetData(), mask, N, g));
        parameters.Copy(theta);
        if (criterion.Update(d) == 0)
            break;
    }
    return d;
}
