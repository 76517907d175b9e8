#include "core/math/QnlSvd3.h"

#include <cmath>
#include <limits>

#include "core/math/QNLLapack.h"

namespace {

// The LAPACK routines of one precision.
struct Double {
    using T = double;
    static void Gebd2(const int* m, const int* n, T* a, const int* lda, T* d, T* e, T* tq, T* tp, T* w, int* info)
    {
        dgebd2_(m, n, a, lda, d, e, tq, tp, w, info);
    }
    static void Org2r(const int* m, const int* n, const int* k, T* a, const int* lda, const T* tau, T* w, int* info)
    {
        dorg2r_(m, n, k, a, lda, tau, w, info);
    }
    static void Bdsqr(const int* n, const int* ncvt, const int* nru, T* d, T* e, T* vt, const int* ldvt, T* u,
                      const int* ldu, T* c, const int* ldc, T* w, int* info)
    {
        const int ncc = 0;
        dbdsqr_("U", n, ncvt, nru, &ncc, d, e, vt, ldvt, u, ldu, c, ldc, w, info, 1);
    }
    static void Gesvd(T* a, T* s, T* u, int* info)
    {
        T vt[1], work[100];
        const int three = 3, one = 1, lwork = 100;
        dgesvd_("A", "N", &three, &three, a, &three, s, u, &three, vt, &one, work, &lwork, info, 1, 1);
    }
};

struct Float {
    using T = float;
    static void Gebd2(const int* m, const int* n, T* a, const int* lda, T* d, T* e, T* tq, T* tp, T* w, int* info)
    {
        sgebd2_(m, n, a, lda, d, e, tq, tp, w, info);
    }
    static void Org2r(const int* m, const int* n, const int* k, T* a, const int* lda, const T* tau, T* w, int* info)
    {
        sorg2r_(m, n, k, a, lda, tau, w, info);
    }
    static void Bdsqr(const int* n, const int* ncvt, const int* nru, T* d, T* e, T* vt, const int* ldvt, T* u,
                      const int* ldu, T* c, const int* ldc, T* w, int* info)
    {
        const int ncc = 0;
        sbdsqr_("U", n, ncvt, nru, &ncc, d, e, vt, ldvt, u, ldu, c, ldc, w, info, 1);
    }
    static void Gesvd(T* a, T* s, T* u, int* info)
    {
        T vt[1], work[100];
        const int three = 3, one = 1, lwork = 100;
        sgesvd_("A", "N", &three, &three, a, &three, s, u, &three, vt, &one, work, &lwork, info, 1, 1);
    }
};

// True when the driver leaves the matrix unscaled and reduces it as it stands: its largest
// magnitude lies within [sqrt(safe minimum) / eps, eps / sqrt(safe minimum)]. The bounds are
// taken a factor 16 inside the driver's, so that near them the driver decides.
template <class T>
bool Unscaled(const T* a)
{
    static const T small = T(16) * std::sqrt(std::numeric_limits<T>::min()) / std::numeric_limits<T>::epsilon();
    static const T big = T(1) / small;
    T largest = 0;
    for (int i = 0; i < 9; ++i) {
        const T m = std::fabs(a[i]);
        if (!(m <= big))  // too large, infinite or no number
            return false;
        largest = m > largest ? m : largest;
    }
    return largest >= small;
}

template <class L>
int Decompose(typename L::T* a, typename L::T* s, typename L::T* u)
{
    using T = typename L::T;
    int info = 0;
    if (!Unscaled(a)) {
        L::Gesvd(a, s, u, &info);
        return info;
    }
    // The driver's path for a matrix with no more rows than 1.6 times its columns: bidiagonal
    // form in a (diagonal in s, off-diagonal e, reflector factors tauq and taup), the lower
    // triangle with the left reflectors copied to u and expanded there into Q, then the QR
    // sweeps that turn Q into the left singular vectors.
    const int three = 3, one = 1;
    T e[3], tauq[3], taup[3], work[12], none[1];
    L::Gebd2(&three, &three, a, &three, s, e, tauq, taup, work, &info);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            u[3 * j + i] = i >= j ? a[3 * j + i] : T(0);
    L::Org2r(&three, &three, &three, u, &three, tauq, work, &info);
    const int ncvt = 0;
    L::Bdsqr(&three, &ncvt, &three, s, e, none, &one, u, &three, none, &one, work, &info);
    return info;
}

}  // namespace

namespace QnlSvd3 {

int LeftSingularVectors(double* a, double* s, double* u)
{
    return Decompose<Double>(a, s, u);
}

int LeftSingularVectors(float* a, float* s, float* u)
{
    return Decompose<Float>(a, s, u);
}

}  // namespace QnlSvd3
