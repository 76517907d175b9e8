#include "core/math/QnlTriangleDistance4.h"

#include "core/math/CQNLMathCore.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace QnlTriangleDistance4 {

namespace {

// The scalar routine on lane k.
void OnLane(const CQNLMathCore& math, const float* P, const CCorners& corners, int k, CResult& out)
{
    float V[9];
    for (int r = 0; r < 9; ++r)
        V[r] = corners.v[r][k];
    out.dSq[k] = math.PointTriangleDistanceSq(P, V, V + 3, V + 6, &out.s[k], &out.t[k], &out.code[k]);
}

} // namespace

#if defined(__SSE2__)

namespace {

inline __m128 Select(__m128 mask, __m128 yes, __m128 no)
{
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

// The lanes headed for an edge, split by the edge routine's two end tests: at the start
// corner, else at the end corner, else on the edge between them.
struct EdgeLanes {
    __m128 atStart, atEnd, side;
};

inline EdgeLanes SplitEdgeLanes(__m128 toEdge, __m128 startTest, __m128 endTest)
{
    EdgeLanes lanes;
    lanes.atStart = _mm_and_ps(toEdge, startTest);
    const __m128 rest = _mm_andnot_ps(lanes.atStart, toEdge);
    lanes.atEnd = _mm_and_ps(rest, endTest);
    lanes.side = _mm_andnot_ps(lanes.atEnd, rest);
    return lanes;
}

inline __m128 Dot(const __m128* u, const __m128* v)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(u[0], v[0]), _mm_mul_ps(u[1], v[1])), _mm_mul_ps(u[2], v[2]));
}

// All bits of a lane where x is finite.
inline __m128 Finite(__m128 x)
{
    return _mm_cmpeq_ps(_mm_sub_ps(x, x), _mm_setzero_ps());
}

} // namespace

void DistanceSq(const CQNLMathCore& math, const float* P, const CCorners& corners, CResult& out)
{
    // The scalar routine's steps, with each of its branches taken as a lane mask: the masks
    // below name which of its end cases (a vertex, an edge's inside, the face) a lane reaches.
    __m128 E0[3], E1[3], D[3];
    for (int a = 0; a < 3; ++a) {
        const __m128 A = _mm_load_ps(corners.v[a]);
        E0[a] = _mm_sub_ps(_mm_load_ps(corners.v[3 + a]), A);
        E1[a] = _mm_sub_ps(_mm_load_ps(corners.v[6 + a]), A);
        D[a] = _mm_sub_ps(A, _mm_set1_ps(P[a]));
    }
    const __m128 a = Dot(E0, E0), b = Dot(E0, E1), c = Dot(E1, E1);
    const __m128 d = Dot(E0, D), e = Dot(E1, D), f = Dot(D, D);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 det = _mm_andnot_ps(sign, _mm_sub_ps(_mm_mul_ps(a, c), _mm_mul_ps(b, b)));
    const __m128 ss = _mm_sub_ps(_mm_mul_ps(b, e), _mm_mul_ps(c, d));
    const __m128 tt = _mm_sub_ps(_mm_mul_ps(b, d), _mm_mul_ps(a, e));
    const __m128 m = _mm_add_ps(_mm_sub_ps(a, _mm_mul_ps(two, b)), c);

    const __m128 in = _mm_cmple_ps(_mm_add_ps(ss, tt), det);
    const __m128 sNeg = _mm_cmplt_ps(ss, zero), tNeg = _mm_cmplt_ps(tt, zero);
    // Inside the wedge: regions 4, 3, 5 and 0.
    const __m128 r4 = _mm_and_ps(in, _mm_and_ps(sNeg, tNeg));
    const __m128 dNeg = _mm_cmplt_ps(d, zero);
    __m128 toAB = _mm_or_ps(_mm_and_ps(r4, dNeg), _mm_and_ps(in, _mm_andnot_ps(sNeg, tNeg)));
    __m128 toCA = _mm_or_ps(_mm_andnot_ps(dNeg, r4), _mm_and_ps(in, _mm_andnot_ps(tNeg, sNeg)));
    const __m128 face = _mm_andnot_ps(_mm_or_ps(sNeg, tNeg), in);
    // Region 2.
    const __m128 r2 = _mm_andnot_ps(in, sNeg);
    const __m128 ce = _mm_add_ps(c, e), bd = _mm_add_ps(b, d);
    const __m128 over2 = _mm_cmpgt_ps(ce, bd);
    __m128 toBC = _mm_and_ps(r2, over2);
    __m128 n = _mm_sub_ps(ce, bd);
    const __m128 r2Rest = _mm_andnot_ps(over2, r2);
    const __m128 ceLow = _mm_cmple_ps(ce, zero);
    __m128 atC = _mm_and_ps(r2Rest, ceLow);
    toCA = _mm_or_ps(toCA, _mm_andnot_ps(ceLow, r2Rest));
    // Region 6.
    const __m128 r6 = _mm_andnot_ps(_mm_or_ps(in, sNeg), tNeg);
    const __m128 ad = _mm_add_ps(a, d), be = _mm_add_ps(b, e);
    const __m128 over6 = _mm_cmpgt_ps(ad, be);
    const __m128 n6 = _mm_sub_ps(ad, be);
    const __m128 r6Over = _mm_and_ps(r6, over6);
    const __m128 n6High = _mm_cmpge_ps(n6, m);
    atC = _mm_or_ps(atC, _mm_and_ps(r6Over, n6High));
    const __m128 side6 = _mm_andnot_ps(n6High, r6Over);
    const __m128 r6Rest = _mm_andnot_ps(over6, r6);
    const __m128 adLow = _mm_cmple_ps(ad, zero);
    __m128 atB = _mm_and_ps(r6Rest, adLow);
    toAB = _mm_or_ps(toAB, _mm_andnot_ps(adLow, r6Rest));
    // Region 1.
    const __m128 r1 = _mm_andnot_ps(_mm_or_ps(in, _mm_or_ps(sNeg, tNeg)), _mm_cmpeq_ps(zero, zero));
    const __m128 n1 = _mm_sub_ps(_mm_sub_ps(ce, b), d);
    const __m128 n1Low = _mm_cmple_ps(n1, zero);
    atC = _mm_or_ps(atC, _mm_and_ps(r1, n1Low));
    const __m128 r1BC = _mm_andnot_ps(n1Low, r1);
    toBC = _mm_or_ps(toBC, r1BC);
    n = Select(r1BC, n1, n);

    // The edge routines.
    const __m128 negD = _mm_xor_ps(d, sign), negE = _mm_xor_ps(e, sign);
    const EdgeLanes ab = SplitEdgeLanes(toAB, _mm_cmpge_ps(d, zero), _mm_cmpge_ps(negD, a));
    const EdgeLanes ca = SplitEdgeLanes(toCA, _mm_cmpge_ps(e, zero), _mm_cmpge_ps(negE, c));
    const __m128 atA = _mm_or_ps(ab.atStart, ca.atStart);
    atB = _mm_or_ps(atB, ab.atEnd);
    atC = _mm_or_ps(atC, ca.atEnd);
    const __m128 sideAB = ab.side, sideCA = ca.side;
    const __m128 bcAtB = _mm_and_ps(toBC, _mm_cmpge_ps(n, m));
    atB = _mm_or_ps(atB, bcAtB);
    const __m128 sideBC = _mm_andnot_ps(bcAtB, toBC);

    // s is a quotient on the face, edge AB and edge BC; t on the face, edge CA and region 6's
    // side of BC; each is one minus the other on the two BC cases.
    const __m128 sDen = Select(face, det, Select(sideAB, a, m));
    const __m128 sQuot = _mm_div_ps(Select(face, ss, Select(sideAB, negD, n)), sDen);
    const __m128 tDen = Select(face, det, Select(sideCA, c, m));
    const __m128 tQuot = _mm_div_ps(Select(face, tt, Select(sideCA, negE, n6)), tDen);
    const __m128 sByQuot = _mm_or_ps(face, _mm_or_ps(sideAB, sideBC));
    const __m128 tByQuot = _mm_or_ps(face, _mm_or_ps(sideCA, side6));
    const __m128 sOut = _mm_or_ps(_mm_and_ps(sByQuot, sQuot),
                                  _mm_or_ps(_mm_and_ps(side6, _mm_sub_ps(one, tQuot)), _mm_and_ps(atB, one)));
    const __m128 tOut = _mm_or_ps(_mm_and_ps(tByQuot, tQuot),
                                  _mm_or_ps(_mm_and_ps(sideBC, _mm_sub_ps(one, sQuot)), _mm_and_ps(atC, one)));
    const __m128 collapsed = _mm_or_ps(_mm_and_ps(sByQuot, _mm_cmpeq_ps(sDen, zero)),
                                       _mm_and_ps(tByQuot, _mm_cmpeq_ps(tDen, zero)));

    const __m128 q = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(sOut, _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, sOut), _mm_mul_ps(b, tOut)), _mm_mul_ps(two, d))),
                   _mm_mul_ps(tOut, _mm_add_ps(_mm_add_ps(_mm_mul_ps(b, sOut), _mm_mul_ps(c, tOut)), _mm_mul_ps(two, e)))),
        f);
    const __m128 byQ = _mm_or_ps(face, _mm_or_ps(sideBC, side6));
    __m128 result = _mm_and_ps(byQ, q);
    result = _mm_or_ps(result, _mm_and_ps(atA, f));
    result = _mm_or_ps(result, _mm_and_ps(atB, _mm_add_ps(_mm_add_ps(a, _mm_mul_ps(two, d)), f)));
    result = _mm_or_ps(result, _mm_and_ps(atC, _mm_add_ps(_mm_add_ps(c, _mm_mul_ps(two, e)), f)));
    result = _mm_or_ps(result, _mm_and_ps(sideAB, _mm_add_ps(_mm_mul_ps(d, sQuot), f)));
    result = _mm_or_ps(result, _mm_and_ps(sideCA, _mm_add_ps(_mm_mul_ps(e, tQuot), f)));

    __m128i code = _mm_and_si128(_mm_castps_si128(atA), _mm_set1_epi32(4));
    code = _mm_or_si128(code, _mm_and_si128(_mm_castps_si128(atB), _mm_set1_epi32(5)));
    code = _mm_or_si128(code, _mm_and_si128(_mm_castps_si128(atC), _mm_set1_epi32(6)));
    code = _mm_or_si128(code, _mm_and_si128(_mm_castps_si128(sideAB), _mm_set1_epi32(1)));
    code = _mm_or_si128(code, _mm_and_si128(_mm_castps_si128(sideCA), _mm_set1_epi32(3)));
    code = _mm_or_si128(code, _mm_and_si128(_mm_castps_si128(_mm_or_ps(sideBC, side6)), _mm_set1_epi32(2)));

    _mm_store_ps(out.dSq, _mm_andnot_ps(sign, result));
    _mm_store_ps(out.s, sOut);
    _mm_store_ps(out.t, tOut);
    _mm_store_si128(reinterpret_cast<__m128i*>(out.code), code);
    // Collapsed triangles and results that are not finite: the scalar routine's own fallback.
    const __m128 finite = _mm_and_ps(Finite(result), _mm_and_ps(Finite(sOut), Finite(tOut)));
    const int redo = _mm_movemask_ps(_mm_or_ps(collapsed, _mm_andnot_ps(finite, _mm_cmpeq_ps(zero, zero))));
    for (int k = 0; redo != 0 && k < 4; ++k)
        if (redo & (1 << k))
            OnLane(math, P, corners, k, out);
}

#else

void DistanceSq(const CQNLMathCore& math, const float* P, const CCorners& corners, CResult& out)
{
    for (int k = 0; k < 4; ++k)
        OnLane(math, P, corners, k, out);
}

#endif

} // namespace QnlTriangleDistance4
