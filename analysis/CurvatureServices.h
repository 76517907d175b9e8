#pragma once
// Small services shared by the curvature classes: status and progress through the progress
// service, the per-point block loop (parallel inside a block, progress between
// blocks), the double-precision plane fit of a neighbourhood and the principal curvatures of
// a 3 x 3 curvature tensor.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/services/QnlThreads.h"

namespace QnlCurv {

void Status(const std::string& text);

// The wait cursor for the lifetime of the object.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
void StatusFormat(const char* format, int a, int b);
void Progress(int perMille);

// Points a thread should get at least before one more joins a block (each point is a
// neighbourhood query and a fit).
constexpr size_t kPointsPerThread = 256;

// Runs body(i, sum, countA, countB) for i = 0 .. n-1 in `blocks` blocks (at least 8192 points
// each), the points of a block in parallel; progress i * 1000 / n is shown between blocks.
// Few blocks: each ends with the team's barrier, and on a busy machine a descheduled thread
// keeps the others waiting there (twenty blocks took twice as long as one). The three accumulators
// are summed over the points (integers: the result does not depend on the thread count).
// body must only write to what belongs to point i.
template <class F>
void ForBlocks(int n, int blocks, F&& body, long long& sum, int& countA, int& countB)
{
    const int kBlock = n / blocks > 8192 ? n / blocks : 8192;
    for (int start = 0; start < n; start += kBlock) {
        Progress(static_cast<int>(static_cast<long long>(start) * 1000 / n));
        const int end = n - start < kBlock ? n : start + kBlock;
        long long s = 0;
        int a = 0, b = 0;
#pragma omp parallel for schedule(dynamic, 64) reduction(+ : s, a, b) \
    num_threads(QnlThreads::For(static_cast<size_t>(end - start), kPointsPerThread))
        for (int i = start; i < end; ++i)
            body(i, s, a, b);
        sum += s;
        countA += a;
        countB += b;
    }
}

// Five blocks: the loops that query and fit a neighbourhood per point.
template <class F>
void ForBlocks(int n, F&& body, long long& sum, int& countA, int& countB)
{
    ForBlocks(n, 5, std::forward<F>(body), sum, countA, countB);
}

// body(i) for i = 0 .. n-1 in parallel as one block (progress only at its start): the cheap
// per-point loops, where every further barrier would cost more than the loop.
template <class F>
void ForPoints(int n, F&& body)
{
    long long unused = 0;
    int a = 0, b = 0;
    ForBlocks(n, 1, [&](int i, long long&, int&, int&) { body(i); }, unused, a, b);
}

// Centroid (single-precision mean) and unit normal of n points read through coords(i, xyz):
// the scatter matrix about the centroid is summed in double precision from single-precision
// products and decomposed as DGESVD does it (QnlSvd3, through CRegMathCore::FitPlaneSvd); the
// normal is the left singular vector of the smallest singular value, with the sign the
// decomposition gives.
void FitPlaneScatter(int n, const float* xyz, float* centroid, float* normal);

template <class F>
void FitPlaneSvd(int n, F&& coords, float* centroid, float* normal)
{
    thread_local std::vector<float> xyz;
    xyz.resize(3 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        coords(i, xyz.data() + 3 * i);
    FitPlaneScatter(n, xyz.data(), centroid, normal);
}

// The first two rows of the rotation turning the unit normal onto z: two unit vectors
// perpendicular to it (frame[0..2] and frame[3..5]). 0, or -1 for an unusable normal.
int TangentFrame(const float* normal, float* frame);

// The rotation turning the normal onto z (rows: two tangent directions, then the unit normal).
// 0, or -1 for an unusable normal.
int NormalFrame(const float* normal, float* R);

// Solves A x = b in place (A column-major n x n, n up to 8; b becomes x) with SGETRF and SGETRS.
// 0, or -1 when either reports a non-zero info.
int SolveSmall(int n, float* A, float* b);

// Principal curvatures of the symmetric tensor M (column-major 3 x 3) at a point with unit
// normal N: eigen decomposition with SSYEV, the two tangent eigenvalues m_a, m_b give
// 3 m_a - m_b and 3 m_b - m_a, the one of larger magnitude first (ties: the second). 0 with
// the outputs written, -1 (untouched) on a solver error.
int PrincipalFromTensor(const float* M, const float* N, float& k1, float& k2, float& mean, float* dir1,
                        float* dir2);

}  // namespace QnlCurv
