#pragma once
// Rigid-transform solver of every registration: given the corresponding points of the clouds of
// one part (a match matrix, CStorePtrMatrix.h), it finds six parameters per cloud - translation
// x, y, z and angles about x, y, z in radians, R = Rz(az) Ry(ay) Rx(ax) - that minimise the sum
// of squared pair distances, with cloud 0 of the part held fixed. Gauss-Newton on the exact
// rotation (no small-angle linearisation), single precision, at most 20 iterations, stopped by
// a CMultiDiffCheck (window 2, limit 0.0001).
//
// Parameter masks: one byte per cloud; bit m (0..5) freezes parameter m (tx, ty, tz, ax, ay,
// az); bits 6 and 7 and the byte of cloud 0 are ignored.
//
// The sums of the normal equations are bilinear in the points, so they come from each pair
// set's moments (means and central second moments, in double), gathered in one pass over the
// pairs per solve; the Gauss-Newton steps cost nothing per pair.
//
// Threads: the moments are summed in parallel over fixed blocks of pairs that are added in
// block order, so the result does not depend on the number of threads.
#include <cstdint>
#include <vector>

#include "core/model/CQNLBase.h"
#include "registration/CQNLMatchMatrixElement.h"
#include "registration/CStorePtrMatrix.h"

class CMathFloatMatrix;
struct CPairMoments;

class CQNLMatchingFunc : public CQNLBase {
public:
    CQNLMatchingFunc() = default;
    ~CQNLMatchingFunc() override = default;

    // Solves the part: parameters is a zero vector of 6 x (n - 1) floats (n = matrix size) that
    // receives the increments of clouds 1 .. n - 1 on top of the transforms under which the
    // pairs were found; masks holds n bytes or is null (all free). Returns the root-mean-square
    // pair distance at the returned parameters. The matrix must hold at least one pair.
    // Verbose logs "Initial average point distance:   %f\n".
    float SolveTransforms(const CQNLMatchMatrix* matchMatrix, CMathFloatVector& parameters,
                          const std::vector<uint8_t>* masks);

    // Normal equations N delta = g at the parameters theta (6 per cloud 1 .. n - 1) over the free
    // variables; returns the mean squared pair distance.
    float BuildNormalEquations(const CQNLMatchMatrix& matchMatrix, const float* theta,
                               const std::vector<uint8_t>& masks, CMathFloatMatrix& N,
                               CMathFloatVector& g);
    // Residual R(theta_k) a + t_k - (R(theta_j) b + t_j) of one pair; a null theta stands for
    // the fixed cloud (identity).
    void CalcResiduals(const float* a, const float* b, const float* thetaK, const float* thetaJ,
                       float* r) const;
    // The 3 x 6 derivative (row by row) of R(theta) p + t with respect to theta at point p.
    void CalcJacobian(const float* theta, const float* p, float J[18]) const;
    // Adds a 6 x 6 block (row by row) at clouds (rowCloud, colCloud) of N, or, with a null N, a
    // 6-vector at rowCloud of g, skipping frozen parameters. Clouds count from 1.
    void AddMaskedBlock(const float* block, int rowCloud, int colCloud, const std::vector<uint8_t>& masks,
                        CMathFloatMatrix* N, CMathFloatVector* g) const;

    bool m_bVerbose = false;
    int m_nMaxIterations = 20;

private:
    // The moments of element (k, j) at j x n + k (empty for missing elements).
    std::vector<CPairMoments> ElementMoments(const CQNLMatchMatrix& matchMatrix) const;
    float BuildNormalEquations(const CQNLMatchMatrix& matchMatrix, const std::vector<CPairMoments>& moments,
                               const float* theta, const std::vector<uint8_t>& masks, CMathFloatMatrix& N,
                               CMathFloatVector& g) const;
    // Offsets of the clouds' first variables (index = cloud, 0 unused) and their total.
    void CountVariables(const std::vector<uint8_t>& masks, int n);
    std::vector<int> m_VarOffset;
    int m_nVariables = 0;
};
