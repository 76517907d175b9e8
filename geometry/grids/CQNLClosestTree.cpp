#include "geometry/grids/CQNLClosestTree.h"

#include <algorithm>
#include <limits>

#include <omp.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/model/CQNLMeshTri.h"
#include "core/services/QnlThreads.h"
#include "objects/CObjTriMesh.h"

namespace {

// Subtrees over more triangles than this are built as tasks of their own.
constexpr int kTaskFrom = 1 << 15;
// Depth of the search stack: far beyond the depth of a median-split tree over 2^31 triangles.
constexpr int kStackDepth = 96;

} // namespace

CQNLClosestTree::CQNLClosestTree(const CObjTriMesh& mesh) : m_Mesh(mesh)
{
    const int n = mesh.GetNumTriangles();
    if (n <= 0) {
        m_bUsable = false;
        return;
    }
    const int threads = QnlThreads::For(static_cast<size_t>(n));
    std::vector<float> centres(3 * static_cast<size_t>(n));
    std::vector<int> order(static_cast<size_t>(n));
    bool finite = true;
    float longest = 0.0f;
#pragma omp parallel for schedule(static) num_threads(threads) reduction(&& : finite) reduction(max : longest)
    for (int i = 0; i < n; ++i) {
        const CQNLMeshTri& T = mesh.m_Triangles[i];
        const float* V[3] = {&mesh.m_Points[T.v[0]].x, &mesh.m_Points[T.v[1]].x, &mesh.m_Points[T.v[2]].x};
        for (int a = 0; a < 3; ++a) {
            centres[3 * static_cast<size_t>(i) + a] = (V[0][a] + V[1][a] + V[2][a]) / 3.0f;
            for (int k = 0; k < 3; ++k)
                finite = finite && std::isfinite(V[k][a]);
        }
        for (int k = 0; k < 3; ++k)
            longest = std::max(longest, m_pMath->SquaredDistance(V[k], V[(k + 1) % 3]));
        order[i] = i;
    }
    if (!finite) {
        m_bUsable = false;
        return;
    }
    m_fLongestEdge = std::sqrt(longest);
    m_Nodes.resize(static_cast<size_t>(NodesFor(n)));
    m_SlotTri.resize(static_cast<size_t>(n));
    m_SlotCorners.resize(9 * static_cast<size_t>(n));
#pragma omp parallel num_threads(threads)
#pragma omp single
    BuildNode(0, 0, n, order, centres);
}

void CQNLClosestTree::BuildNode(int node, int first, int n, std::vector<int>& order, const std::vector<float>& centres)
{
    CNode& N = m_Nodes[static_cast<size_t>(node)];
    if (n <= kLeafSize) {
        for (int a = 0; a < 3; ++a) {
            N.lo[a] = std::numeric_limits<float>::infinity();
            N.hi[a] = -std::numeric_limits<float>::infinity();
        }
        for (int k = first; k < first + n; ++k) {
            const int tri = order[static_cast<size_t>(k)];
            const CQNLMeshTri& T = m_Mesh.m_Triangles[tri];
            float* corners = &m_SlotCorners[9 * static_cast<size_t>(k)];
            for (int c = 0; c < 3; ++c) {
                const float* V = &m_Mesh.m_Points[T.v[c]].x;
                for (int a = 0; a < 3; ++a) {
                    corners[3 * c + a] = V[a];
                    N.lo[a] = std::min(N.lo[a], V[a]);
                    N.hi[a] = std::max(N.hi[a], V[a]);
                }
            }
            m_SlotTri[static_cast<size_t>(k)] = tri;
        }
        N.ref = first;
        N.count = n;
        SetSlab(N, first, n);
        return;
    }
    // The longest side of the centres' box; the lower half of the centres along it (ties by
    // triangle index) goes left.
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::numeric_limits<float>::infinity();
        hi[a] = -std::numeric_limits<float>::infinity();
    }
    for (int k = first; k < first + n; ++k) {
        const float* c = &centres[3 * static_cast<size_t>(order[static_cast<size_t>(k)])];
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > hi[axis] - lo[axis])
            axis = a;
    const int nLeft = n / 2;
    std::nth_element(order.begin() + first, order.begin() + first + nLeft, order.begin() + first + n,
                     [&](int u, int v) {
                         const float cu = centres[3 * static_cast<size_t>(u) + axis];
                         const float cv = centres[3 * static_cast<size_t>(v) + axis];
                         return cu < cv || (cu == cv && u < v);
                     });
    const int left = node + 1, right = node + 1 + NodesFor(nLeft);
    if (n > kTaskFrom) {
#pragma omp task default(shared) firstprivate(left, first, nLeft)
        BuildNode(left, first, nLeft, order, centres);
        BuildNode(right, first + nLeft, n - nLeft, order, centres);
#pragma omp taskwait
    } else {
        BuildNode(left, first, nLeft, order, centres);
        BuildNode(right, first + nLeft, n - nLeft, order, centres);
    }
    const CNode& L = m_Nodes[static_cast<size_t>(left)];
    const CNode& R = m_Nodes[static_cast<size_t>(right)];
    for (int a = 0; a < 3; ++a) {
        N.lo[a] = std::min(L.lo[a], R.lo[a]);
        N.hi[a] = std::max(L.hi[a], R.hi[a]);
    }
    N.ref = right;
    N.count = 0;
    SetSlab(N, first, n);
}

void CQNLClosestTree::SetSlab(CNode& N, int first, int n) const
{
    // About the centre of the box, along the normalised sum of the triangles' area normals
    // (the triangles of a node sit in slots first .. first + n - 1).
    float normal[3] = {0.0f, 0.0f, 0.0f};
    const float* corners = &m_SlotCorners[9 * static_cast<size_t>(first)];
    for (int k = 0; k < n; ++k) {
        const float* V = corners + 9 * static_cast<size_t>(k);
        const float e0[3] = {V[3] - V[0], V[4] - V[1], V[5] - V[2]};
        const float e1[3] = {V[6] - V[0], V[7] - V[1], V[8] - V[2]};
        normal[0] += e0[1] * e1[2] - e0[2] * e1[1];
        normal[1] += e0[2] * e1[0] - e0[0] * e1[2];
        normal[2] += e0[0] * e1[1] - e0[1] * e1[0];
    }
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    const bool oriented = length > 0.0f && std::isfinite(length);
    for (int a = 0; a < 3; ++a) {
        N.centre[a] = 0.5f * (N.lo[a] + N.hi[a]);
        N.normal[a] = oriented ? normal[a] / length : 0.0f;
    }
    float radiusSq = 0.0f, half = 0.0f;
    for (size_t k = 0; k < 3 * static_cast<size_t>(n); ++k) {
        const float* V = corners + 3 * k;
        const float d[3] = {V[0] - N.centre[0], V[1] - N.centre[1], V[2] - N.centre[2]};
        radiusSq = std::max(radiusSq, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        half = std::max(half, std::fabs(N.normal[0] * d[0] + N.normal[1] * d[1] + N.normal[2] * d[2]));
    }
    N.radius = std::sqrt(radiusSq);
    // Without a normal the slab holds the sphere (and so every triangle).
    N.half = oriented ? half : N.radius;
}

CQNLClosestTree::EAnswer CQNLClosestTree::FindClosest(const float* P, int hint, float maxDist, int& tri, float& s,
                                                      float& t, float& dSq, int& code) const
{
    if (!m_bUsable || !(maxDist >= 0.0f) || !std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2]))
        return EAnswer::Undecided;
    const float limitSq = maxDist * maxDist; // may be infinite

    // The nearest so far, and whether another triangle measured exactly as near.
    int best = -1;
    float bestSq = std::numeric_limits<float>::infinity(), bestS = 0.0f, bestT = 0.0f;
    int bestCode = -1;
    bool tied = false, notFinite = false;
    // Boxes beyond `prune` hold no triangle that could measure as near as the best (or, before
    // one within the limit is found, within the limit): the margin is far beyond the rounding
    // of the box distance and of the routine (1e-5 x the squared extent, as the grid's search).
    auto pruneFor = [&](float bound) { return bound + 2.0f * Margin(bound, m_fLongestEdge); };
    float prune = pruneFor(limitSq);
    auto consider = [&](int index, const float* A, const float* B, const float* C) {
        float ss, tt;
        int cc;
        const float d = m_pMath->PointTriangleDistanceSq(P, A, B, C, &ss, &tt, &cc);
        if (std::isnan(d)) {
            notFinite = true;
        } else if (best < 0 || d < bestSq) {
            best = index;
            bestSq = d;
            bestS = ss;
            bestT = tt;
            bestCode = cc;
            tied = false;
            prune = pruneFor(std::min(limitSq, bestSq));
        } else if (d == bestSq) {
            tied = true;
        }
    };
    if (hint >= 0 && hint < m_Mesh.GetNumTriangles()) {
        const CQNLMeshTri& H = m_Mesh.m_Triangles[hint];
        consider(hint, &m_Mesh.m_Points[H.v[0]].x, &m_Mesh.m_Points[H.v[1]].x, &m_Mesh.m_Points[H.v[2]].x);
    }

    struct CPending {
        int node;
        float dSq;
    };
    CPending stack[kStackDepth];
    int top = 0;
    stack[top++] = {0, LowerBoundSq(m_Nodes[0], P)};
    while (top > 0) {
        const CPending pending = stack[--top];
        if (pending.dSq > prune)
            continue;
        int node = pending.node;
        for (;;) {
            const CNode& N = m_Nodes[static_cast<size_t>(node)];
            if (N.count > 0) {
                for (int k = N.ref; k < N.ref + N.count; ++k) {
                        const int index = m_SlotTri[static_cast<size_t>(k)];
                        if (index == best)
                            continue;
                        const float* corners = &m_SlotCorners[9 * static_cast<size_t>(k)];
                        consider(index, corners, corners + 3, corners + 6);
                    }
                break;
            }
            const int left = node + 1, right = N.ref;
            const CNode& L = m_Nodes[static_cast<size_t>(left)];
            const CNode& R = m_Nodes[static_cast<size_t>(right)];
            const float dl = LowerBoundSq(L, P), dr = LowerBoundSq(R, P);
            const bool leftFirst = dl <= dr;
            const int nearNode = leftFirst ? left : right, farNode = leftFirst ? right : left;
            const float nearSq = leftFirst ? dl : dr, farSq = leftFirst ? dr : dl;
            if (farSq <= prune) {
                if (top == kStackDepth)
                    return EAnswer::Undecided; // deeper than any tree built here: never reached
                stack[top++] = {farNode, farSq};
            }
            if (nearSq > prune)
                break;
            node = nearNode;
        }
    }
    if (notFinite)
        return EAnswer::Undecided;
    if (best < 0 || bestSq > limitSq)
        return EAnswer::None;
    if (tied)
        return EAnswer::Undecided;
    tri = best;
    s = bestS;
    t = bestT;
    dSq = bestSq;
    code = bestCode;
    return EAnswer::Found;
}

float CQNLClosestTree::LowerBoundSq(const CNode& N, const float* P)
{
    // Every triangle of the node lies in its box, within the slab of half thickness `half`
    // about the centre along the unit normal and within the radius of the centre: with h the
    // height of P over the centre along the normal and q its distance across, distance^2 >=
    // (|h| - half)^2 + (q - radius)^2 (each term where positive). The height is taken smaller
    // by far more than its rounding (the offset from the centre is formed first, exactly
    // rounded); the distance across is used at leaves only (a root each).
#if defined(__SSE2__)
    const __m128 p = _mm_setr_ps(P[0], P[1], P[2], 0.0f);
    const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 zero = _mm_setzero_ps();
    const __m128 gap = _mm_and_ps(
        _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_loadu_ps(N.lo), p), _mm_sub_ps(p, _mm_loadu_ps(N.hi))), zero), xyz);
    const __m128 v = _mm_and_ps(_mm_sub_ps(p, _mm_loadu_ps(N.centre)), xyz);
    const __m128 n = _mm_and_ps(_mm_loadu_ps(N.normal), xyz);
    auto sum = [](__m128 x) {
        const __m128 y = _mm_add_ps(x, _mm_movehl_ps(x, x));
        return _mm_cvtss_f32(_mm_add_ss(y, _mm_shuffle_ps(y, y, 1)));
    };
    const float boxSq = sum(_mm_mul_ps(gap, gap));
    const float h = sum(_mm_mul_ps(n, v));
    const float absSum = sum(_mm_andnot_ps(_mm_set1_ps(-0.0f), v));
#else
    float boxSq = 0.0f, h = 0.0f, absSum = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float g = std::max(std::max(N.lo[a] - P[a], P[a] - N.hi[a]), 0.0f);
        boxSq += g * g;
        const float v = P[a] - N.centre[a];
        h += N.normal[a] * v;
        absSum += std::fabs(v);
    }
#endif
    const float half = N.half;
    const float along = std::fabs(h) - half - 1e-6f * (absSum + half);
    float slabSq = along > 0.0f ? along * along : 0.0f;
    if (N.count > 0) {
        const float radius = N.radius;
        float centreSq;
#if defined(__SSE2__)
        centreSq = sum(_mm_mul_ps(v, v));
#else
        centreSq = 0.0f;
        for (int a = 0; a < 3; ++a)
            centreSq += (P[a] - N.centre[a]) * (P[a] - N.centre[a]);
#endif
        const float across = std::sqrt(std::max(centreSq - h * h, 0.0f)) - radius - 1e-6f * (absSum + radius);
        if (across > 0.0f)
            slabSq += across * across;
    }
    return boxSq > slabSq ? boxSq : slabSq;
}
