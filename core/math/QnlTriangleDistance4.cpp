#include "core/math/QnlTriangleDistance4.h"

#include "core/math/CQNLMathCore.h"
#include "core/math/QnlLanes.h"

namespace QnlTriangleDistance4 {

namespace {

// The scalar routine on lane k of rows that lie `stride` floats apart.
void OnLane(const CQNLMathCore& math, const float* P, const float* rows, int stride, int k, float* dSq, float* s,
            float* t, int* code)
{
    float V[9];
    for (int r = 0; r < 9; ++r)
        V[r] = rows[r * stride + k];
    dSq[k] = math.PointTriangleDistanceSq(P, V, V + 3, V + 6, &s[k], &t[k], &code[k]);
}

} // namespace

#if defined(__GNUC__) && defined(__SSE2__)

namespace {

using QnlLanes::F4;
using QnlLanes::F8;
using QnlLanes::I4;
using QnlLanes::I8;
using QnlLanes::Load;
using QnlLanes::Select;
using QnlLanes::Store;

// The bits of x where mask is set.
template <class F, class I>
[[gnu::always_inline]] inline void Keep(const I& mask, const F& x, I& out)
{
    out = mask & reinterpret_cast<I>(x);
}

template <class F>
[[gnu::always_inline]] inline void Dot(const F* u, const F* v, F& out)
{
    out = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

// The lanes headed for an edge, split by the edge routine's two end tests: at the start
// corner, else at the end corner, else on the edge between them.
template <class I>
struct EdgeLanes {
    I atStart, atEnd, side;
};

template <class I>
[[gnu::always_inline]] inline void SplitEdgeLanes(const I& toEdge, const I& startTest, const I& endTest,
                                                  EdgeLanes<I>& lanes)
{
    lanes.atStart = toEdge & startTest;
    const I rest = ~lanes.atStart & toEdge;
    lanes.atEnd = rest & endTest;
    lanes.side = ~lanes.atEnd & rest;
}

// The scalar routine's steps on W = sizeof(F) / 4 lanes, each of its branches taken as a lane
// mask: the masks below name which of its end cases (a vertex, an edge's inside, the face) a
// lane reaches. rows: the corners' nine rows, `stride` floats apart.
template <class F, class I>
[[gnu::always_inline]] inline void Lanes(const CQNLMathCore& math, const float* P, const float* rows, int stride,
                                         float* dSqOut, float* sOutAt, float* tOutAt, int* codeOut)
{
    constexpr int W = sizeof(F) / sizeof(float);
    F E0[3], E1[3], D[3];
    for (int a = 0; a < 3; ++a) {
        F A, B, C;
        Load(rows + a * stride, A);
        Load(rows + (3 + a) * stride, B);
        Load(rows + (6 + a) * stride, C);
        E0[a] = B - A;
        E1[a] = C - A;
        D[a] = A - P[a];
    }
    F a, b, c, d, e, f;
    Dot(E0, E0, a);
    Dot(E0, E1, b);
    Dot(E1, E1, c);
    Dot(E0, D, d);
    Dot(E1, D, e);
    Dot(D, D, f);
    const F zero = {}, one = zero + 1.0f, two = zero + 2.0f;
    const I all = zero == zero;
    const F det = reinterpret_cast<F>(reinterpret_cast<I>(a * c - b * b) & 0x7fffffff);
    const F ss = b * e - c * d;
    const F tt = b * d - a * e;
    const F m = (a - two * b) + c;

    const I in = (ss + tt) <= det;
    const I sNeg = ss < zero, tNeg = tt < zero;
    // Inside the wedge: regions 4, 3, 5 and 0.
    const I r4 = in & sNeg & tNeg;
    const I dNeg = d < zero;
    I toAB = (r4 & dNeg) | (in & ~sNeg & tNeg);
    I toCA = (~dNeg & r4) | (in & ~tNeg & sNeg);
    const I face = ~(sNeg | tNeg) & in;
    // Region 2.
    const I r2 = ~in & sNeg;
    const F ce = c + e, bd = b + d;
    const I over2 = ce > bd;
    I toBC = r2 & over2;
    F n = ce - bd;
    const I r2Rest = ~over2 & r2;
    const I ceLow = ce <= zero;
    I atC = r2Rest & ceLow;
    toCA = toCA | (~ceLow & r2Rest);
    // Region 6.
    const I r6 = ~(in | sNeg) & tNeg;
    const F ad = a + d, be = b + e;
    const I over6 = ad > be;
    const F n6 = ad - be;
    const I r6Over = r6 & over6;
    const I n6High = n6 >= m;
    atC = atC | (r6Over & n6High);
    const I side6 = ~n6High & r6Over;
    const I r6Rest = ~over6 & r6;
    const I adLow = ad <= zero;
    I atB = r6Rest & adLow;
    toAB = toAB | (~adLow & r6Rest);
    // Region 1.
    const I r1 = ~(in | sNeg | tNeg) & all;
    const F n1 = (ce - b) - d;
    const I n1Low = n1 <= zero;
    atC = atC | (r1 & n1Low);
    const I r1BC = ~n1Low & r1;
    toBC = toBC | r1BC;
    Select(r1BC, n1, n, n);

    // The edge routines.
    const F negD = -d, negE = -e;
    EdgeLanes<I> ab, ca;
    SplitEdgeLanes<I>(toAB, d >= zero, negD >= a, ab);
    SplitEdgeLanes<I>(toCA, e >= zero, negE >= c, ca);
    const I atA = ab.atStart | ca.atStart;
    atB = atB | ab.atEnd;
    atC = atC | ca.atEnd;
    const I sideAB = ab.side, sideCA = ca.side;
    const I bcAtB = toBC & (n >= m);
    atB = atB | bcAtB;
    const I sideBC = ~bcAtB & toBC;

    // s is a quotient on the face, edge AB and edge BC; t on the face, edge CA and region 6's
    // side of BC; each is one minus the other on the two BC cases.
    F sDen, sNum, tDen, tNum;
    Select(sideAB, a, m, sDen);
    Select(face, det, sDen, sDen);
    Select(sideAB, negD, n, sNum);
    Select(face, ss, sNum, sNum);
    Select(sideCA, c, m, tDen);
    Select(face, det, tDen, tDen);
    Select(sideCA, negE, n6, tNum);
    Select(face, tt, tNum, tNum);
    const F sQuot = sNum / sDen, tQuot = tNum / tDen;
    const I sByQuot = face | sideAB | sideBC;
    const I tByQuot = face | sideCA | side6;
    I byQuot, other, corner;
    Keep(sByQuot, sQuot, byQuot);
    Keep(side6, one - tQuot, other);
    Keep(atB, one, corner);
    const F sOut = reinterpret_cast<F>(byQuot | other | corner);
    Keep(tByQuot, tQuot, byQuot);
    Keep(sideBC, one - sQuot, other);
    Keep(atC, one, corner);
    const F tOut = reinterpret_cast<F>(byQuot | other | corner);
    const I collapsed = (sByQuot & (sDen == zero)) | (tByQuot & (tDen == zero));

    const F q = (sOut * ((a * sOut + b * tOut) + two * d) + tOut * ((b * sOut + c * tOut) + two * e)) + f;
    const I byQ = face | sideBC | side6;
    const I result = (byQ & reinterpret_cast<I>(q)) | (atA & reinterpret_cast<I>(f)) |
                     (atB & reinterpret_cast<I>((a + two * d) + f)) |
                     (atC & reinterpret_cast<I>((c + two * e) + f)) |
                     (sideAB & reinterpret_cast<I>(d * sQuot + f)) | (sideCA & reinterpret_cast<I>(e * tQuot + f));
    const I code = (atA & 4) | (atB & 5) | (atC & 6) | (sideAB & 1) | (sideCA & 3) | ((sideBC | side6) & 2);

    Store(dSqOut, result & 0x7fffffff);
    Store(sOutAt, sOut);
    Store(tOutAt, tOut);
    Store(codeOut, code);
    // Collapsed triangles and results that are not finite: the scalar routine's own fallback.
    const F resultF = reinterpret_cast<F>(result);
    const I finite = ((resultF - resultF) == zero) & ((sOut - sOut) == zero) & ((tOut - tOut) == zero);
    const I redo = collapsed | ~finite;
    if (!QnlLanes::Any(redo))
        return;
    for (int k = 0; k < W; ++k)
        if (redo[k])
            OnLane(math, P, rows, stride, k, dSqOut, sOutAt, tOutAt, codeOut);
}

#if defined(__x86_64__) || defined(__i386__)

// Corner c of triangles `low` and `high` in the lower and upper half.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 TwoRows(const CTriangle* low, const CTriangle* high, int c)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(low->corner[c])), _mm_load_ps(high->corner[c]), 1);
}

[[gnu::target("avx2")]] void GatherEightAvx2(const CTriangle* const tri[8], CCornersOf<8>& corners)
{
    for (int c = 0; c < 3; ++c) {
        // Rows of triangles k and k + 4 in the two halves; the 4 x 4 transpose within each half
        // gives the x, y and z rows of all eight.
        const __m256 r0 = TwoRows(tri[0], tri[4], c), r1 = TwoRows(tri[1], tri[5], c);
        const __m256 r2 = TwoRows(tri[2], tri[6], c), r3 = TwoRows(tri[3], tri[7], c);
        const __m256 xy01 = _mm256_unpacklo_ps(r0, r1), zw01 = _mm256_unpackhi_ps(r0, r1);
        const __m256 xy23 = _mm256_unpacklo_ps(r2, r3), zw23 = _mm256_unpackhi_ps(r2, r3);
        _mm256_store_ps(corners.v[3 * c], _mm256_shuffle_ps(xy01, xy23, 0x44));
        _mm256_store_ps(corners.v[3 * c + 1], _mm256_shuffle_ps(xy01, xy23, 0xee));
        _mm256_store_ps(corners.v[3 * c + 2], _mm256_shuffle_ps(zw01, zw23, 0x44));
    }
}

[[gnu::target("avx2")]] void DistanceSq8Avx2(const CQNLMathCore& math, const float* P,
                                                    const CCorners8& corners, CResult8& out)
{
    Lanes<F8, I8>(math, P, corners.v[0], 8, out.dSq, out.s, out.t, out.code);
}

const bool kAvx2 = QnlLanes::HasAvx2();
#endif

} // namespace

void DistanceSq(const CQNLMathCore& math, const float* P, const CCorners& corners, CResult& out)
{
    Lanes<F4, I4>(math, P, corners.v[0], 4, out.dSq, out.s, out.t, out.code);
}

void DistanceSq(const CQNLMathCore& math, const float* P, const CCorners8& corners, CResult8& out)
{
#if defined(__x86_64__) || defined(__i386__)
    if (kAvx2) {
        DistanceSq8Avx2(math, P, corners, out);
        return;
    }
#endif
    for (int h = 0; h < 8; h += 4)
        Lanes<F4, I4>(math, P, corners.v[0] + h, 8, out.dSq + h, out.s + h, out.t + h, out.code + h);
}

#else

void DistanceSq(const CQNLMathCore& math, const float* P, const CCorners& corners, CResult& out)
{
    for (int k = 0; k < 4; ++k)
        OnLane(math, P, corners.v[0], 4, k, out.dSq, out.s, out.t, out.code);
}

void DistanceSq(const CQNLMathCore& math, const float* P, const CCorners8& corners, CResult8& out)
{
    for (int k = 0; k < 8; ++k)
        OnLane(math, P, corners.v[0], 8, k, out.dSq, out.s, out.t, out.code);
}

#endif

void GatherEight(const CTriangle* const tri[8], CCornersOf<8>& corners)
{
#if defined(__GNUC__) && defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
    if (kAvx2) {
        GatherEightAvx2(tri, corners);
        return;
    }
#endif
    GatherFour(tri, 0, corners);
    GatherFour(tri, 4, corners);
}

} // namespace QnlTriangleDistance4

bool QnlLanes::HasAvx2()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}
