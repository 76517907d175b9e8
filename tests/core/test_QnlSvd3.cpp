// The 3 x 3 left singular vectors against LAPACK's driver ?GESVD (JOBU 'A', JOBVT 'N'): the
// same bits for the scatter matrices of the plane fits, for general and rank-deficient
// matrices, and for the matrices the driver scales or cannot reduce.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/math/QNLLapack.h"
#include "core/math/QnlSvd3.h"

namespace {

template <class T>
int Driver(T* a, T* s, T* u)
{
    T vt[1], work[100];
    const int three = 3, one = 1, lwork = 100;
    int info = 0;
    if constexpr (sizeof(T) == sizeof(double))
        dgesvd_("A", "N", &three, &three, a, &three, s, u, &three, vt, &one, work, &lwork, &info, 1, 1);
    else
        sgesvd_("A", "N", &three, &three, a, &three, s, u, &three, vt, &one, work, &lwork, &info, 1, 1);
    return info;
}

// Matrices of every kind the fits meet and some they should not: scatter matrices of random
// point sets (flat, along a line, all in one point), general and singular matrices, and
// scaled copies at the driver's thresholds and beyond; then NaN and infinity.
template <class T>
std::vector<std::vector<T>> Matrices()
{
    std::mt19937 rng(5);
    std::normal_distribution<double> g;
    std::vector<std::vector<T>> out;
    for (int k = 0; k < 3000; ++k) {
        const double spread[3] = {1.0, k % 3 == 0 ? 1e-4 : 0.7, k % 5 == 0 ? 0.0 : 0.05};
        std::vector<std::array<double, 3>> pts(6 + k % 30);
        for (auto& p : pts)
            for (int a = 0; a < 3; ++a)
                p[a] = spread[a] * g(rng);
        std::vector<T> S(9, T(0));
        for (const auto& p : pts)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    S[3 * c + r] += static_cast<T>(p[r] * p[c]);
        out.push_back(S);
        std::vector<T> G(9);
        for (T& v : G)
            v = static_cast<T>(g(rng));
        if (k % 7 == 0)
            for (int r = 0; r < 3; ++r)
                G[6 + r] = G[r] + G[3 + r];
        out.push_back(G);
    }
    out.push_back(std::vector<T>(9, T(0)));
    const T base[9] = {2, 1, 0, 1, 3, 1, 0, 1, 4};
    const T smallest = std::sqrt(std::numeric_limits<T>::min()) / std::numeric_limits<T>::epsilon();
    for (const T scale : {smallest / 4, smallest, smallest * 8, smallest * 32, T(1) / smallest / 32, T(1) / smallest,
                          T(4) / smallest}) {
        std::vector<T> M(base, base + 9);
        for (T& v : M)
            v *= scale / 4;
        out.push_back(M);
    }
    for (const T odd : {std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity()}) {
        std::vector<T> M(base, base + 9);
        M[4] = odd;
        out.push_back(M);
    }
    return out;
}

template <class T>
void ExpectSameBitsAsTheDriver()
{
    int checked = 0;
    for (const std::vector<T>& M : Matrices<T>()) {
        T a1[9], a2[9], s1[3], s2[3], u1[9], u2[9];
        std::memcpy(a1, M.data(), sizeof a1);
        std::memcpy(a2, M.data(), sizeof a2);
        const int info1 = QnlSvd3::LeftSingularVectors(a1, s1, u1);
        const int info2 = Driver(a2, s2, u2);
        ASSERT_EQ(info1, info2) << checked;
        ASSERT_EQ(std::memcmp(s1, s2, sizeof s1), 0) << checked;
        ASSERT_EQ(std::memcmp(u1, u2, sizeof u1), 0) << checked;
        ++checked;
    }
    EXPECT_GT(checked, 6000);
}

}  // namespace

TEST(QnlSvd3, DoubleGivesTheDriversBits)
{
    ExpectSameBitsAsTheDriver<double>();
}

TEST(QnlSvd3, FloatGivesTheDriversBits)
{
    ExpectSameBitsAsTheDriver<float>();
}
