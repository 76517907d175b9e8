#pragma once
// Four or eight float lanes as the compiler's vectors (GCC and Clang), for routines written
// once for both widths: F of floats, I of 32-bit integers (a comparison gives all bits of a
// lane where it holds). Each operation is the scalar one on each lane; the build contracts
// no multiply and add. The eight-lane form runs in routines compiled for AVX2, chosen at run
// time (HasAvx2); elsewhere its lanes are taken four at a time.
//
// The helpers take and give vectors by reference: an eight-lane vector passed by value out of
// a function compiled without AVX would change the calling convention (all of them are
// inlined into the routine that uses them).

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace QnlLanes {

#if defined(__GNUC__) && defined(__SSE2__)

typedef float F4 __attribute__((vector_size(16)));
typedef int I4 __attribute__((vector_size(16)));
typedef float F8 __attribute__((vector_size(32)));
typedef int I8 __attribute__((vector_size(32)));

template <class F>
[[gnu::always_inline]] inline void Load(const float* at, F& v)
{
    __builtin_memcpy(&v, at, sizeof v);
}

template <class V, class T>
[[gnu::always_inline]] inline void Store(T* at, const V& v)
{
    __builtin_memcpy(at, &v, sizeof v);
}

// yes where mask is set, else no.
template <class F, class I>
[[gnu::always_inline]] inline void Select(const I& mask, const F& yes, const F& no, F& out)
{
    out = reinterpret_cast<F>((mask & reinterpret_cast<I>(yes)) | (~mask & reinterpret_cast<I>(no)));
}

// The larger of x and y on each lane as the processor's max gives it: y where either is NaN.
template <class F>
[[gnu::always_inline]] inline void Max(const F& x, const F& y, F& out)
{
    out = x > y ? x : y;
}

// Whether any lane of a comparison's mask is set (one test of the lanes' sign bits).
[[gnu::always_inline]] inline bool Any(const I4& mask)
{
    return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;
}

[[gnu::always_inline]] inline bool Any(const I8& mask)
{
    I4 half[2];
    __builtin_memcpy(half, &mask, sizeof mask);
    return Any(half[0] | half[1]);
}

#endif

// The processor runs AVX2 (asked once).
bool HasAvx2();

} // namespace QnlLanes
