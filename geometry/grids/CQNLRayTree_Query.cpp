// First hit on a ray through the ray tree: the crossed children of a node are entered nearest
// box first, the others wait on a stack with their entry parameters; once a crossing is found,
// boxes entered beyond its distance (plus the slack) are passed over. In a leaf, a float test
// of the exact test's signed volumes rejects the triangles whose volumes surely disagree in
// sign; the others get the exact test.

#include "geometry/grids/CQNLRayTree.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "objects/CObjTriMesh.h"

namespace {

// The volumes' bound in units of the product of the L1 norms of the direction and two corner
// offsets. Each of the float volume's six terms q_i u_j w_k passes through at most seven
// roundings (the two offsets, the product, the difference, the product with q and two sums),
// so the float volume lies within 7 * 2^-24 (4.2e-7) of that product from the exact one; the
// bound's own eleven roundings take less than 1e-12 of it. 1e-6 is 2.4 times the error: a
// volume beyond it has the exact volume's sign (short of values in the subnormal range).
constexpr float kVolumeBound = 1e-6f;

} // namespace

// The signed volumes of the direction d against the corners (relative to S) surely have
// opposite signs, or the line parameter of the plane's crossing is negative. The same float
// operations lane by lane as four at once.
unsigned CQNLRayTree::MayCross(const CLeaf& L, const float* S, const float* d)
{
    const float (*v)[4] = L.v;
    constexpr int kA = CLeaf::kCorner[0], kB = CLeaf::kCorner[1], kC = CLeaf::kCorner[2], kN = CLeaf::kNormal;
    const float lq = kVolumeBound * (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]));
    const float mx = std::fabs(d[0]), my = std::fabs(d[1]), mz = std::fabs(d[2]);
    const int k = (mx >= my && mx >= mz) ? 0 : (my >= mz ? 1 : 2);
#if defined(__SSE2__)
    const __m128 sign = _mm_set1_ps(-0.0f);
    auto rel = [&](int row, int a) { return _mm_sub_ps(_mm_load_ps(v[row + a]), _mm_set1_ps(S[a])); };
    auto l1 = [&](__m128 x, __m128 y, __m128 z) {
        return _mm_add_ps(_mm_add_ps(_mm_andnot_ps(sign, x), _mm_andnot_ps(sign, y)), _mm_andnot_ps(sign, z));
    };
    const __m128 ax = rel(kA, 0), ay = rel(kA, 1), az = rel(kA, 2);
    const __m128 zero = _mm_setzero_ps();
    const __m128 qx = _mm_set1_ps(d[0]), qy = _mm_set1_ps(d[1]), qz = _mm_set1_ps(d[2]);
    // The exact test's line parameter, by its very float operations (IntersectLinePlane through
    // the first corner with the stored normal, then along the dominant axis k): a lane whose
    // parameter is negative or not a number has no crossing ahead of S.
    const __m128 nx = _mm_load_ps(v[kN]), ny = _mm_load_ps(v[kN + 1]), nz = _mm_load_ps(v[kN + 2]);
    const __m128 nd = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, qx), _mm_mul_ps(ny, qy)), _mm_mul_ps(nz, qz));
    const __m128 dist = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(zero, ax), nx), _mm_mul_ps(_mm_sub_ps(zero, ay), ny)),
                                   _mm_mul_ps(_mm_sub_ps(zero, az), nz));
    const __m128 lambda = _mm_div_ps(dist, nd);
    const __m128 sk = _mm_set1_ps(S[k]), dk = _mm_set1_ps(d[k]);
    const __m128 tau = _mm_div_ps(_mm_sub_ps(_mm_sub_ps(sk, _mm_mul_ps(lambda, dk)), sk), dk);
    const unsigned ahead = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpge_ps(tau, zero)));
    if (ahead == 0)
        return 0; // all behind S: the volumes are not needed
    const __m128 bx = rel(kB, 0), by = rel(kB, 1), bz = rel(kB, 2);
    const __m128 cx = rel(kC, 0), cy = rel(kC, 1), cz = rel(kC, 2);
    // q . (u x w)
    auto triple = [&](__m128 ux, __m128 uy, __m128 uz, __m128 wx, __m128 wy, __m128 wz) {
        const __m128 x = _mm_sub_ps(_mm_mul_ps(uy, wz), _mm_mul_ps(uz, wy));
        const __m128 y = _mm_sub_ps(_mm_mul_ps(uz, wx), _mm_mul_ps(ux, wz));
        const __m128 z = _mm_sub_ps(_mm_mul_ps(ux, wy), _mm_mul_ps(uy, wx));
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(qx, x), _mm_mul_ps(qy, y)), _mm_mul_ps(qz, z));
    };
    const __m128 vab = triple(ax, ay, az, bx, by, bz);
    const __m128 vbc = triple(bx, by, bz, cx, cy, cz);
    const __m128 vca = triple(cx, cy, cz, ax, ay, az);
    const __m128 la = l1(ax, ay, az), lb = l1(bx, by, bz), lc = l1(cx, cy, cz);
    const __m128 q = _mm_set1_ps(lq);
    const __m128 eab = _mm_mul_ps(_mm_mul_ps(q, la), lb);
    const __m128 ebc = _mm_mul_ps(_mm_mul_ps(q, lb), lc);
    const __m128 eca = _mm_mul_ps(_mm_mul_ps(q, lc), la);
    const __m128 pab = _mm_cmpgt_ps(vab, eab), nab = _mm_cmplt_ps(vab, _mm_sub_ps(zero, eab));
    const __m128 pbc = _mm_cmpgt_ps(vbc, ebc), nbc = _mm_cmplt_ps(vbc, _mm_sub_ps(zero, ebc));
    const __m128 pca = _mm_cmpgt_ps(vca, eca), nca = _mm_cmplt_ps(vca, _mm_sub_ps(zero, eca));
    const __m128 reject =
        _mm_or_ps(_mm_or_ps(_mm_or_ps(_mm_and_ps(pab, nbc), _mm_and_ps(nab, pbc)),
                            _mm_or_ps(_mm_and_ps(pbc, nca), _mm_and_ps(nbc, pca))),
                  _mm_or_ps(_mm_and_ps(pca, nab), _mm_and_ps(nca, pab)));
    return ahead & ~static_cast<unsigned>(_mm_movemask_ps(reject)) & 15u;
#else
    unsigned may = 0;
    for (int lane = 0; lane < 4; ++lane) {
        float r[3][3], l[3];
        for (int c = 0; c < 3; ++c) {
            for (int a = 0; a < 3; ++a)
                r[c][a] = v[CLeaf::kCorner[c] + a][lane] - S[a];
            l[c] = std::fabs(r[c][0]) + std::fabs(r[c][1]) + std::fabs(r[c][2]);
        }
        float V[3], e[3];
        for (int c = 0; c < 3; ++c) {
            const float* u = r[c];
            const float* w = r[(c + 1) % 3];
            V[c] = d[0] * (u[1] * w[2] - u[2] * w[1]) + d[1] * (u[2] * w[0] - u[0] * w[2]) +
                   d[2] * (u[0] * w[1] - u[1] * w[0]);
            e[c] = lq * l[c] * l[(c + 1) % 3];
        }
        bool reject = false;
        for (int c = 0; c < 3; ++c) {
            const int o = (c + 1) % 3;
            reject = reject || (V[c] > e[c] && V[o] < -e[o]) || (V[c] < -e[c] && V[o] > e[o]);
        }
        const float n[3] = {v[kN][lane], v[kN + 1][lane], v[kN + 2][lane]};
        const float nd = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
        const float dist = (S[0] - v[kA][lane]) * n[0] + (S[1] - v[kA + 1][lane]) * n[1] + (S[2] - v[kA + 2][lane]) * n[2];
        const float lambda = dist / nd;
        const float tau = ((S[k] - lambda * d[k]) - S[k]) / d[k];
        if (!reject && tau >= 0.0f)
            may |= 1u << lane;
    }
    return may;
#endif
}

template <int kFlip>
inline unsigned CQNLRayTree::CrossesBoxes(const CNode& N, const float* S, const float* inv, float limit, float* tIn)
{
    // The parameter of the line at a bound, q * (step / d) + (origin - S) / d, rounds far below
    // the boxes' widening (S lies in or near the tree's box).
    constexpr bool flip[3] = {(kFlip & 1) != 0, (kFlip & 2) != 0, (kFlip & 4) != 0};
#if defined(__SSE2__)
    const __m128 limit4 = _mm_set1_ps(limit);
    const __m128i none = _mm_set1_epi32(kNoChild);
    // The entry or exit parameters of the line at the bounds of codes q[half, half + 4) along
    // axis a.
    auto slab = [&](const uint8_t* q, int a, int half) {
        int four;
        std::memcpy(&four, q + half, sizeof(four));
        const __m128i zero = _mm_setzero_si128();
        const __m128i codes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
        return _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(codes), _mm_set1_ps(N.step[a] * inv[a])),
                          _mm_set1_ps((N.origin[a] - S[a]) * inv[a]));
    };
    auto four = [&](int half) {
        const __m128 x0 = slab((flip[0] ? N.hi : N.lo)[0], 0, half);
        const __m128 x1 = slab((flip[0] ? N.lo : N.hi)[0], 0, half);
        const __m128 y0 = slab((flip[1] ? N.hi : N.lo)[1], 1, half);
        const __m128 y1 = slab((flip[1] ? N.lo : N.hi)[1], 1, half);
        const __m128 z0 = slab((flip[2] ? N.hi : N.lo)[2], 2, half);
        const __m128 z1 = slab((flip[2] ? N.lo : N.hi)[2], 2, half);
        const __m128 tn = _mm_max_ps(_mm_max_ps(x0, y0), _mm_max_ps(z0, _mm_setzero_ps()));
        const __m128 tf = _mm_min_ps(_mm_min_ps(x1, y1), _mm_min_ps(z1, limit4));
        _mm_storeu_ps(tIn + half, tn);
        const __m128 empty = _mm_castsi128_ps(
            _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(N.child + half)), none));
        return static_cast<unsigned>(_mm_movemask_ps(_mm_andnot_ps(empty, _mm_cmple_ps(tn, tf))));
    };
    static_assert(kWidth == 8, "two halves of four children");
    return four(0) | four(4) << 4;
#else
    unsigned mask = 0;
    for (int c = 0; c < kWidth; ++c) {
        float tn = 0.0f, tf = limit;
        for (int a = 0; a < 3; ++a) {
            tn = std::max(tn, static_cast<float>((flip[a] ? N.hi : N.lo)[a][c]) * (N.step[a] * inv[a]) + (N.origin[a] - S[a]) * inv[a]);
            tf = std::min(tf, static_cast<float>((flip[a] ? N.lo : N.hi)[a][c]) * (N.step[a] * inv[a]) + (N.origin[a] - S[a]) * inv[a]);
        }
        tIn[c] = tn;
        if (tn <= tf && N.child[c] != kNoChild)
            mask |= 1u << c;
    }
    return mask;
#endif
}

#if defined(__GNUC__) && defined(__x86_64__)
#define QNL_RAYTREE_WIDE 1
#endif

namespace {

#if defined(QNL_RAYTREE_WIDE)
bool ProcessorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
std::atomic<bool> g_WideNodeTests{ProcessorHasAvx2()};
#else
std::atomic<bool> g_WideNodeTests{false};
#endif

} // namespace

bool CQNLRayTree::UsesWideNodeTests()
{
    return g_WideNodeTests.load(std::memory_order_relaxed);
}

void CQNLRayTree::SetWideNodeTests(bool on)
{
#if defined(QNL_RAYTREE_WIDE)
    g_WideNodeTests.store(on && ProcessorHasAvx2(), std::memory_order_relaxed);
#endif
}

#if defined(QNL_RAYTREE_WIDE)
namespace {

// The line parameters at the bounds of eight codes q along one axis, by CrossesBoxes's float
// operations lane by lane.
__attribute__((target("avx2"))) inline __m256 Slab8(const uint8_t* q, float step, float origin, float S, float inv)
{
    long long eight;
    std::memcpy(&eight, q, sizeof(eight));
    const __m256 codes = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(eight)));
    return _mm256_add_ps(_mm256_mul_ps(codes, _mm256_set1_ps(step * inv)), _mm256_set1_ps((origin - S) * inv));
}

} // namespace

template <int kFlip>
__attribute__((target("avx2"))) inline unsigned CQNLRayTree::CrossesBoxes8(const CNode& N, const float* S,
                                                                           const float* inv, float limit, float* tIn)
{
    // CrossesBoxes's operations in 8 lanes: mul, add, max and min in the same order and with
    // the same operands (max/min pick their second operand on NaN alike), <= ordered.
    constexpr bool flip[3] = {(kFlip & 1) != 0, (kFlip & 2) != 0, (kFlip & 4) != 0};
    // Written out (a lambda would not take the function's target, a loop was not unrolled).
    const __m256 x0 = Slab8((flip[0] ? N.hi : N.lo)[0], N.step[0], N.origin[0], S[0], inv[0]);
    const __m256 x1 = Slab8((flip[0] ? N.lo : N.hi)[0], N.step[0], N.origin[0], S[0], inv[0]);
    const __m256 y0 = Slab8((flip[1] ? N.hi : N.lo)[1], N.step[1], N.origin[1], S[1], inv[1]);
    const __m256 y1 = Slab8((flip[1] ? N.lo : N.hi)[1], N.step[1], N.origin[1], S[1], inv[1]);
    const __m256 z0 = Slab8((flip[2] ? N.hi : N.lo)[2], N.step[2], N.origin[2], S[2], inv[2]);
    const __m256 z1 = Slab8((flip[2] ? N.lo : N.hi)[2], N.step[2], N.origin[2], S[2], inv[2]);
    const __m256 tn = _mm256_max_ps(_mm256_max_ps(x0, y0), _mm256_max_ps(z0, _mm256_setzero_ps()));
    const __m256 tf = _mm256_min_ps(_mm256_min_ps(x1, y1), _mm256_min_ps(z1, _mm256_set1_ps(limit)));
    _mm256_storeu_ps(tIn, tn);
    const __m256 empty = _mm256_castsi256_ps(_mm256_cmpeq_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(N.child)), _mm256_set1_epi32(kNoChild)));
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_andnot_ps(empty, _mm256_cmp_ps(tn, tf, _CMP_LE_OS))));
}
#endif

void CQNLRayTree::Prefetch(int ref) const
{
    const char* at = ref >= 0 ? reinterpret_cast<const char*>(&m_Nodes[ref])
                              : reinterpret_cast<const char*>(&m_Leaves[~ref >> 2]);
    const int lines = ref >= 0 ? static_cast<int>(sizeof(CNode) / 64) : static_cast<int>(sizeof(CLeaf) / 64);
    for (int k = 0; k < lines; ++k)
        __builtin_prefetch(at + 64 * k);
}

void CQNLRayTree::TestLeaf(int ref, const float* S, const float* d, int& best, float& bestSq, float* X, float& tau,
                           int& code) const
{
    const int leaf = ~ref >> 2;
    const int count = (~ref & 3) + 1;
    const CLeaf& L = m_Leaves[leaf];
    // The triangles' indices lie apart from the leaves: fetched while the leaf itself is on
    // its way, read only to break a tie and for the answer at the end.
    __builtin_prefetch(&m_LeafTris[4 * static_cast<size_t>(leaf)]);
    for (unsigned may = MayCross(L, S, d) & ((1u << count) - 1); may != 0; may &= may - 1) {
        const int k = __builtin_ctz(may);
        float P[3][3], n[3];
        for (int c = 0; c < 3; ++c)
            for (int a = 0; a < 3; ++a)
                P[c][a] = L.v[CLeaf::kCorner[c] + a][k];
        for (int a = 0; a < 3; ++a)
            n[a] = L.v[CLeaf::kNormal + a][k];
        float H[3], t;
        int c;
        if (!m_Math.IntersectRayTriangle(S, d, P[0], P[1], P[2], n, H, &t, &c) || !(t >= 0.0f))
            continue;
        const float dSq = m_Math.SquaredDistance(S, H);
        const int slot = 4 * leaf + k;
        if (best < 0 || dSq < bestSq || (dSq == bestSq && m_LeafTris[slot] < m_LeafTris[best])) {
            best = slot;
            bestSq = dSq;
            std::copy(H, H + 3, X);
            tau = t;
            code = c;
        }
    }
}

int CQNLRayTree::FirstHit(const float* S, const float* d, float* X, float& tau, int& code) const
{
    const int slot = Dispatch<false>(S, d, X, tau, code);
    return slot < 0 ? -1 : m_LeafTris[slot];
}

bool CQNLRayTree::AnyHit(const float* S, const float* d) const
{
    float X[3], tau = 0.0f;
    int code = 0;
    return Dispatch<true>(S, d, X, tau, code) >= 0;
}

template <bool kAny>
int CQNLRayTree::Dispatch(const float* S, const float* d, float* X, float& tau, int& code) const
{
    if (m_nTriangles == 0)
        return -1;
    float inv[3];
    int flip = 0;
    for (int a = 0; a < 3; ++a) {
        // An axis the line (almost) does not move along: a huge inverse keeps the slab test
        // finite and leaves the boxes that hold the line's coordinate crossed.
        inv[a] = std::fabs(d[a]) > 1e-30f ? 1.0f / d[a] : (d[a] < 0.0f ? -1e30f : 1e30f);
        if (inv[a] < 0.0f)
            flip |= 1 << a;
    }
    // The walks for the eight signs of the direction, indexed by flip.
    constexpr auto walks = []<bool kWide, int... kFlip>(std::integer_sequence<int, kFlip...>) {
        if constexpr (kWide)
            return std::array<CTraversal, 8>{&TraverseWide<kFlip, kAny>...};
        else
            return std::array<CTraversal, 8>{&Traverse<kFlip, kAny>...};
    };
    constexpr auto flips = std::make_integer_sequence<int, 8>{};
    static constexpr std::array<CTraversal, 8> kFourWide = walks.template operator()<false>(flips);
#if defined(QNL_RAYTREE_WIDE)
    static constexpr std::array<CTraversal, 8> kEightWide = walks.template operator()<true>(flips);
    if (g_WideNodeTests.load(std::memory_order_relaxed))
        return kEightWide[flip](*this, S, d, inv, X, tau, code);
#endif
    return kFourWide[flip](*this, S, d, inv, X, tau, code);
}

template <int kFlip, bool kAny>
int CQNLRayTree::Traverse(const CQNLRayTree& tree, const float* S, const float* d, const float* inv, float* X,
                          float& tau, int& code)
{
    return tree.Walk<kFlip, kAny, false>(S, d, inv, X, tau, code);
}

#if defined(QNL_RAYTREE_WIDE)
template <int kFlip, bool kAny>
__attribute__((target("avx2"))) int CQNLRayTree::TraverseWide(const CQNLRayTree& tree, const float* S, const float* d,
                                                              const float* inv, float* X, float& tau, int& code)
{
    return tree.Walk<kFlip, kAny, true>(S, d, inv, X, tau, code);
}
#endif

template <int kFlip, bool kAny, bool kWide>
__attribute__((always_inline)) inline int CQNLRayTree::Walk(const float* S, const float* d, const float* inv, float* X,
                                                            float& tau, int& code) const
{
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    int best = -1;
    float bestSq = 0.0f;
    float limit = std::numeric_limits<float>::infinity();
    struct CPending {
        int ref;
        float tIn;
    };
    // Each level of nodes leaves at most kWidth - 1 children waiting.
    CPending stack[96 * (kWidth - 1)];
    int top = 0;
    int ref = m_Root;
    for (;;) {
        if (ref >= 0) {
            const CNode& N = m_Nodes[ref];
            float tIn[kWidth];
            unsigned crossed;
#if defined(QNL_RAYTREE_WIDE)
            if constexpr (kWide)
                crossed = CrossesBoxes8<kFlip>(N, S, inv, limit, tIn);
            else
#endif
                crossed = CrossesBoxes<kFlip>(N, S, inv, limit, tIn);
            // The crossed children are fetched from memory together, before any is entered.
            for (unsigned rest = crossed; rest != 0; rest &= rest - 1)
                Prefetch(N.child[__builtin_ctz(rest)]);
            if ((crossed & (crossed - 1)) == 0 && crossed != 0) {
                ref = N.child[__builtin_ctz(crossed)];
                continue;
            }
            if (kAny && crossed != 0) {
                // Any crossing ends the search: the children wait in lane order.
                for (unsigned rest = crossed & (crossed - 1); rest != 0; rest &= rest - 1)
                    stack[top++] = {N.child[__builtin_ctz(rest)], tIn[__builtin_ctz(rest)]};
                ref = N.child[__builtin_ctz(crossed)];
                continue;
            }
            if (crossed != 0) {
                // The crossed children by entry parameter (lane order on a tie): the nearest
                // is entered, the others wait, the farthest deepest.
                CPending next[kWidth];
                int k = 0;
                for (; crossed != 0; crossed &= crossed - 1) {
                    const int c = __builtin_ctz(crossed);
                    int at = k++;
                    while (at > 0 && next[at - 1].tIn > tIn[c]) {
                        next[at] = next[at - 1];
                        --at;
                    }
                    next[at] = {N.child[c], tIn[c]};
                }
                for (int c = k - 1; c > 0; --c)
                    stack[top++] = next[c];
                ref = next[0].ref;
                continue;
            }
        } else {
            const int before = best;
            TestLeaf(ref, S, d, best, bestSq, X, tau, code);
            if (kAny && best >= 0)
                return best;
            if (best != before) {
                // A triangle crossed nearer (or as near) lies in a box the line enters before
                // the crossing's distance from S, give or take the rounding and the slack.
                limit = (std::sqrt(bestSq) * (1.0f + 1e-5f) + 2.0f * m_Slack) / len;
            }
        }
        for (;;) {
            if (top == 0)
                return best;
            const CPending& p = stack[--top];
            if (p.tIn <= limit) {
                ref = p.ref;
                break;
            }
        }
    }
}
