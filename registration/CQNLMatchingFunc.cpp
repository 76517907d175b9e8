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

// out (6 x 6, row by row) += A^T B for 3 x 6 A and B.
void AddAtB(const float* A, const float* B, float* out)
{
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            out[i * 6 + j] += A[i] * B[j] + A[6 + i] * B[6 + j] + A[12 + i] * B[12 + j];
}

// The rotational columns of the Jacobian of R p + t at p: c[k] = (dR / d angle k) p. The
// translational columns are the identity.
void RotationColumns(const CCloudMotion& m, const float* p, float c[3][3])
{
    for (int k = 0; k < 3; ++k)
        Apply(m.D[k], p, c[k]);
}

// Running sums of J^T J and J^T r over pairs for one cloud's Jacobians J = [I | C]: the pair
// count (the identity block), the sums of C's entries and of the residuals, and the dot
// products of C's columns with each other and with the residual. These are the very sums
// the full products J^T J and J^T r give on the 3 x 6 matrix (in the same order), whose other terms are
// products by 0 and 1; the symmetric half is summed once.
struct CJacobianSums {
    float count = 0.0f;
    float c[3][3] = {};   // c[k][row]
    float dot[3][3] = {}; // dot[x][y] for x <= y
    float r[3] = {};
    float cr[3] = {};

    void Add(const float C[3][3], const float* res)
    {
        count += 1.0f;
        for (int k = 0; k < 3; ++k)
            for (int row = 0; row < 3; ++row)
                c[k][row] += C[k][row];
        for (int x = 0; x < 3; ++x)
            for (int y = x; y < 3; ++y)
                dot[x][y] += C[x][0] * C[y][0] + C[x][1] * C[y][1] + C[x][2] * C[y][2];
        for (int i = 0; i < 3; ++i) {
            r[i] += res[i];
            cr[i] += C[i][0] * res[0] + C[i][1] * res[1] + C[i][2] * res[2];
        }
    }
    // The 6 x 6 J^T J (row by row) and the 6-vector J^T r.
    void Expand(float* jtj, float* jtr) const
    {
        std::fill(jtj, jtj + 36, 0.0f);
        for (int i = 0; i < 3; ++i) {
            jtj[i * 6 + i] = count;
            for (int k = 0; k < 3; ++k) {
                jtj[i * 6 + 3 + k] = c[k][i];
                jtj[(3 + k) * 6 + i] = c[k][i];
            }
            jtr[i] = r[i];
            jtr[3 + i] = cr[i];
        }
        for (int x = 0; x < 3; ++x)
            for (int y = x; y < 3; ++y)
                jtj[(3 + x) * 6 + 3 + y] = jtj[(3 + y) * 6 + 3 + x] = dot[x][y];
    }
};

// Sums of one element over a block of pairs: J_k^T J_k, J_j^T J_j, J_j^T J_k, J_k^T r, J_j^T r
// and the squared residuals.
struct CBlockSums {
    float kk[36], jj[36], jk[36], kr[6], jr[6], e;
};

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

float CQNLMatchingFunc::BuildNormalEquations(const CQNLMatchMatrix& matchMatrix, const float* theta,
                                             const std::vector<uint8_t>& masks, CMathFloatMatrix& N,
                                             CMathFloatVector& g)
{
    N.SetZero();
    g.SetZero();
    float E = 0.0f;
    long long P = 0;
    const int n = matchMatrix.GetRows();
    std::vector<CBlockSums> blocks;
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) {
            const CQNLMatchMatrixElement* element = matchMatrix.Get(k, j);
            if (!element || j == 0)
                continue;
            const float* a = element->m_pFirst->GetData();
            const float* b = element->m_pSecond->GetData();
            const int pairs = element->GetNumPairs();
            const float* thetaK = k >= 1 ? theta + 6 * (k - 1) : nullptr;
            const float* thetaJ = theta + 6 * (j - 1);
            CCloudMotion mk, mj;
            MakeMotion(thetaK, mk);
            MakeMotion(thetaJ, mj);
            const int nBlocks = (pairs + kPairsPerBlock - 1) / kPairsPerBlock;
            blocks.assign(static_cast<size_t>(nBlocks), CBlockSums{});
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(static_cast<size_t>(pairs)))
            for (int blk = 0; blk < nBlocks; ++blk) {
                CBlockSums& s = blocks[blk];
                const int end = std::min(pairs, (blk + 1) * kPairsPerBlock);
                CJacobianSums sk, sj;
                float e = 0.0f;
                float Ck[3][3], Cj[3][3], pa[3], pb[3], r[3];
                for (int i = blk * kPairsPerBlock; i < end; ++i) {
                    if (thetaK) {
                        Position(mk, a + 3 * i, pa);
                    } else { // the reference cloud does not move
                        pa[0] = a[3 * i];
                        pa[1] = a[3 * i + 1];
                        pa[2] = a[3 * i + 2];
                    }
                    Position(mj, b + 3 * i, pb);
                    r[0] = pa[0] - pb[0];
                    r[1] = pa[1] - pb[1];
                    r[2] = pa[2] - pb[2];
                    RotationColumns(mj, b + 3 * i, Cj);
                    sj.Add(Cj, r);
                    if (thetaK) {
                        RotationColumns(mk, a + 3 * i, Ck);
                        sk.Add(Ck, r);
                        float Jk[18], Jj[18];
                        Jacobian(mj, b + 3 * i, Jj);
                        Jacobian(mk, a + 3 * i, Jk);
                        AddAtB(Jj, Jk, s.jk);
                    }
                    e += r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
                }
                sj.Expand(s.jj, s.jr);
                sk.Expand(s.kk, s.kr);
                s.e = e;
            }
            CBlockSums sum{};
            for (const CBlockSums& s : blocks) {
                for (int i = 0; i < 36; ++i) {
                    sum.kk[i] += s.kk[i];
                    sum.jj[i] += s.jj[i];
                    sum.jk[i] += s.jk[i];
                }
                for (int i = 0; i < 6; ++i) {
                    sum.kr[i] += s.kr[i];
                    sum.jr[i] += s.jr[i];
                }
                sum.e += s.e;
            }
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
            P += pairs;
        }
    }
    g.Negate();
    return P > 0 ? E / static_cast<float>(P) : 0.0f;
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

    float d = std::sqrt(BuildNormalEquations(*matchMatrix, theta.GetData(), mask, N, g));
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
        d = std::sqrt(BuildNormalEquations(*matchMatrix, theta.GetData(), mask, N, g));
        parameters.Copy(theta);
        if (criterion.Update(d) == 0)
            break;
    }
    return d;
}
