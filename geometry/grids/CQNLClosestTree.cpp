#include "geometry/grids/CQNLClosestTree.h"

#include <algorithm>
#include <limits>

#include <omp.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/math/QnlLanes.h"
#include "core/model/CQNLMeshTri.h"
#include "core/services/QnlThreads.h"
#include "objects/CObjTriMesh.h"

namespace {

// Subtrees over more triangles than this are built as tasks of their own.
constexpr int kTaskFrom = 1 << 15;
// Depth of the search stack: far beyond the depth of a median-split tree over 2^31 triangles.
constexpr int kStackDepth = 128;

#if defined(__GNUC__) && defined(__SSE2__)

// The lower bounds of CQNLClosestTree::LowerBoundsSq on the lanes lane0 .. of a wide node,
// F wide: up to the square root of the squared distance across the normal (qSq), then from
// its root q on.
template <class F, class Wide>
[[gnu::always_inline]] inline void BoundsToRoot(const Wide& W, int lane0, const float* P, F& boxSq, F& h, F& absSum,
                                                F& qSq)
{
    const F zero = {};
    F centreSq = zero;
    boxSq = h = absSum = zero;
    for (int a = 0; a < 3; ++a) {
        F lo, hi, normal, gap;
        QnlLanes::Load(W.lo[a] + lane0, lo);
        QnlLanes::Load(W.hi[a] + lane0, hi);
        const F centre = 0.5f * (lo + hi); // as SetSlab forms it
        QnlLanes::Load(W.normal[a] + lane0, normal);
        const F p = zero + P[a];
        QnlLanes::Max(lo - p, p - hi, gap);
        QnlLanes::Max(gap, zero, gap);
        boxSq = boxSq + gap * gap;
        const F v = p - centre;
        h = h + normal * v;
        centreSq = centreSq + v * v;
        absSum = absSum + reinterpret_cast<F>(reinterpret_cast<decltype(zero < zero)>(v) & 0x7fffffff);
    }
    QnlLanes::Max(centreSq - h * h, zero, qSq);
}

template <class F, class Wide>
[[gnu::always_inline]] inline void BoundsFromRoot(const Wide& W, int lane0, const F& boxSq, const F& h,
                                                  const F& absSum, const F& q, float* bound)
{
    const F zero = {};
    F half, radius, along, across, out;
    QnlLanes::Load(W.half + lane0, half);
    QnlLanes::Load(W.radius + lane0, radius);
    const float slack = 1e-6f;
    const F absH = reinterpret_cast<F>(reinterpret_cast<decltype(zero < zero)>(h) & 0x7fffffff);
    QnlLanes::Max((absH - half) - slack * (absSum + half), zero, along);
    QnlLanes::Max((q - radius) - slack * (absSum + radius), zero, across);
    QnlLanes::Max(boxSq, along * along + across * across, out);
    QnlLanes::Store(bound, out);
}

template <class Wide>
void Bounds4(const Wide& W, int lane0, const float* P, float* bound)
{
    QnlLanes::F4 boxSq, h, absSum, qSq;
    BoundsToRoot(W, lane0, P, boxSq, h, absSum, qSq);
    const QnlLanes::F4 q = reinterpret_cast<QnlLanes::F4>(_mm_sqrt_ps(reinterpret_cast<__m128>(qSq)));
    BoundsFromRoot(W, lane0, boxSq, h, absSum, q, bound);
}

template <class Wide>
[[gnu::target("avx2")]] void BoundsAvx2(const Wide& W, const float* P, float* bound)
{
    QnlLanes::F8 boxSq, h, absSum, qSq;
    BoundsToRoot(W, 0, P, boxSq, h, absSum, qSq);
    const QnlLanes::F8 q = reinterpret_cast<QnlLanes::F8>(_mm256_sqrt_ps(reinterpret_cast<__m256>(qSq)));
    BoundsFromRoot(W, 0, boxSq, h, absSum, q, bound);
}

#endif

} // namespace

CQNLClosestTree::CQNLClosestTree(const CObjTriMesh& mesh) : m_Mesh(mesh), m_bAvx2(QnlLanes::HasAvx2())
{
    const int n = mesh.GetNumTriangles();
    if (n <= 0) {
        m_bUsable = false;
        return;
    }
    const int threads = QnlThreads::For(static_cast<size_t>(n));
    std::vector<CCentre> items(static_cast<size_t>(n));
    bool finite = true;
    float longest = 0.0f;
#pragma omp parallel for schedule(static) num_threads(threads) reduction(&& : finite) reduction(max : longest)
    for (int i = 0; i < n; ++i) {
        const CQNLMeshTri& T = mesh.m_Triangles[i];
        const float* V[3] = {&mesh.m_Points[T.v[0]].x, &mesh.m_Points[T.v[1]].x, &mesh.m_Points[T.v[2]].x};
        for (int a = 0; a < 3; ++a) {
            items[static_cast<size_t>(i)].c[a] = (V[0][a] + V[1][a] + V[2][a]) / 3.0f;
            for (int k = 0; k < 3; ++k)
                finite = finite && std::isfinite(V[k][a]);
        }
        for (int k = 0; k < 3; ++k)
            longest = std::max(longest, m_pMath->SquaredDistance(V[k], V[(k + 1) % 3]));
        items[static_cast<size_t>(i)].tri = i;
    }
    if (!finite) {
        m_bUsable = false;
        return;
    }
    m_fLongestEdge = std::sqrt(longest);
    m_Nodes.resize(static_cast<size_t>(NodesFor(n)));
    const int leaves = LeavesFor(n);
    m_LeafTri.resize(kLeafSize * static_cast<size_t>(leaves));
    m_LeafCorners.resize(static_cast<size_t>(leaves));
#pragma omp parallel num_threads(threads)
#pragma omp single
    BuildNode(0, 0, 0, n, items);
    // The eight-wide tree the queries walk: each wide node holds up to eight nodes of the binary
    // tree, an inner one opened in place of its children while there is room.
    m_Wide.reserve(m_Nodes.size() / 2 + 1);
    m_Wide.emplace_back();
    if (m_Nodes[0].count > 0)
        SetLane(m_Wide[0], 0, m_Nodes[0], 0);
    else
        Collapse(0, 0);
    m_Nodes.clear();
    m_Nodes.shrink_to_fit();
}

void CQNLClosestTree::SetLane(CWide& W, int lane, const CNode& N, int ref)
{
    for (int a = 0; a < 3; ++a) {
        W.lo[a][lane] = N.lo[a];
        W.hi[a][lane] = N.hi[a];
        W.normal[a][lane] = N.normal[a];
    }
    W.half[lane] = N.half;
    W.radius[lane] = N.radius;
    W.member[lane] = static_cast<uint32_t>(ref) * kMemberCodes + static_cast<uint32_t>(N.count);
}

void CQNLClosestTree::Collapse(int node, int wide)
{
    int lanes[kWidth] = {node + 1, m_Nodes[static_cast<size_t>(node)].ref};
    int used = 2;
    // Open the inner member of largest box surface while there is room.
    while (used < kWidth) {
        int open = -1;
        float largest = -1.0f;
        for (int k = 0; k < used; ++k) {
            const CNode& N = m_Nodes[static_cast<size_t>(lanes[k])];
            if (N.count > 0)
                continue;
            const float e[3] = {N.hi[0] - N.lo[0], N.hi[1] - N.lo[1], N.hi[2] - N.lo[2]};
            const float area = e[0] * e[1] + e[1] * e[2] + e[2] * e[0];
            if (area > largest) {
                largest = area;
                open = k;
            }
        }
        if (open < 0)
            break;
        const int inner = lanes[open];
        lanes[open] = inner + 1;
        lanes[used++] = m_Nodes[static_cast<size_t>(inner)].ref;
    }
    for (int k = 0; k < used; ++k) {
        const CNode& N = m_Nodes[static_cast<size_t>(lanes[k])];
        if (N.count > 0) {
            SetLane(m_Wide[static_cast<size_t>(wide)], k, N, N.ref);
        } else {
            const int child = static_cast<int>(m_Wide.size());
            m_Wide.emplace_back();
            SetLane(m_Wide[static_cast<size_t>(wide)], k, N, child);
            Collapse(lanes[k], child);
        }
    }
}

void CQNLClosestTree::BuildNode(int node, int leaf, int first, int n, std::vector<CCentre>& items)
{
    CNode& N = m_Nodes[static_cast<size_t>(node)];
    if (n <= kLeafSize) {
        for (int a = 0; a < 3; ++a) {
            N.lo[a] = std::numeric_limits<float>::infinity();
            N.hi[a] = -std::numeric_limits<float>::infinity();
        }
        int* tris = &m_LeafTri[kLeafSize * static_cast<size_t>(leaf)];
        for (int k = 0; k < kLeafSize; ++k) {
            const int tri = items[static_cast<size_t>(first + std::min(k, n - 1))].tri;
            const CQNLMeshTri& T = m_Mesh.m_Triangles[tri];
            const float* V[3] = {&m_Mesh.m_Points[T.v[0]].x, &m_Mesh.m_Points[T.v[1]].x, &m_Mesh.m_Points[T.v[2]].x};
            m_LeafCorners[static_cast<size_t>(leaf)].Set(k, V[0], V[1], V[2]);
            tris[k] = k < n ? tri : -1;
            for (int c = 0; c < 3; ++c)
                for (int a = 0; a < 3; ++a) {
                    N.lo[a] = std::min(N.lo[a], V[c][a]);
                    N.hi[a] = std::max(N.hi[a], V[c][a]);
                }
        }
        N.ref = leaf;
        N.count = n;
        SetSlab(N, leaf, 1);
        return;
    }
    // The longest side of the centres' box; the lower centres along it (ties by triangle
    // index), LeftOf(n) of them, go left.
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::numeric_limits<float>::infinity();
        hi[a] = -std::numeric_limits<float>::infinity();
    }
    for (int k = first; k < first + n; ++k) {
        const float* c = items[static_cast<size_t>(k)].c;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > hi[axis] - lo[axis])
            axis = a;
    const int nLeft = LeftOf(n);
    std::nth_element(items.begin() + first, items.begin() + first + nLeft, items.begin() + first + n,
                     [axis](const CCentre& u, const CCentre& v) {
                         return u.c[axis] < v.c[axis] || (u.c[axis] == v.c[axis] && u.tri < v.tri);
                     });
    const int left = node + 1, right = node + 1 + NodesFor(nLeft);
    const int leftLeaves = LeavesFor(nLeft);
    if (n > kTaskFrom) {
#pragma omp task default(shared) firstprivate(left, leaf, first, nLeft)
        BuildNode(left, leaf, first, nLeft, items);
        BuildNode(right, leaf + leftLeaves, first + nLeft, n - nLeft, items);
#pragma omp taskwait
    } else {
        BuildNode(left, leaf, first, nLeft, items);
        BuildNode(right, leaf + leftLeaves, first + nLeft, n - nLeft, items);
    }
    const CNode& L = m_Nodes[static_cast<size_t>(left)];
    const CNode& R = m_Nodes[static_cast<size_t>(right)];
    for (int a = 0; a < 3; ++a) {
        N.lo[a] = std::min(L.lo[a], R.lo[a]);
        N.hi[a] = std::max(L.hi[a], R.hi[a]);
    }
    N.ref = right;
    N.count = 0;
    SetSlab(N, leaf, leftLeaves + LeavesFor(n - nLeft));
}

void CQNLClosestTree::SetSlab(CNode& N, int leaf, int nLeaves) const
{
    // About the centre of the box, along the normalised sum of the triangles' area normals. A
    // leaf's eight lanes are worked out side by side (lanes past its count repeat its last
    // triangle: they change no maximum, and the sum takes its triangles alone, in order).
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    for (int l = leaf; l < leaf + nLeaves; ++l) {
        const CLeafCorners& corners = m_LeafCorners[static_cast<size_t>(l)];
        const int* tris = &m_LeafTri[kLeafSize * static_cast<size_t>(l)];
        float cross[3][kLeafSize];
#pragma omp simd
        for (int k = 0; k < kLeafSize; ++k) {
            const float e0x = corners.v[3][k] - corners.v[0][k], e0y = corners.v[4][k] - corners.v[1][k],
                        e0z = corners.v[5][k] - corners.v[2][k];
            const float e1x = corners.v[6][k] - corners.v[0][k], e1y = corners.v[7][k] - corners.v[1][k],
                        e1z = corners.v[8][k] - corners.v[2][k];
            cross[0][k] = e0y * e1z - e0z * e1y;
            cross[1][k] = e0z * e1x - e0x * e1z;
            cross[2][k] = e0x * e1y - e0y * e1x;
        }
        for (int k = 0; k < kLeafSize && tris[k] >= 0; ++k) {
            nx += cross[0][k];
            ny += cross[1][k];
            nz += cross[2][k];
        }
    }
    const float normal[3] = {nx, ny, nz};
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    const bool oriented = length > 0.0f && std::isfinite(length);
    for (int a = 0; a < 3; ++a) {
        N.centre[a] = 0.5f * (N.lo[a] + N.hi[a]);
        N.normal[a] = oriented ? normal[a] / length : 0.0f;
    }
    // The farthest corner from the centre and along the normal, lane by lane (a value that is
    // NaN never counts), then over the lanes.
    const float cx = N.centre[0], cy = N.centre[1], cz = N.centre[2];
    const float ux = N.normal[0], uy = N.normal[1], uz = N.normal[2];
    float radiusSq[kLeafSize] = {}, half[kLeafSize] = {};
    for (int l = leaf; l < leaf + nLeaves; ++l) {
        const CLeafCorners& corners = m_LeafCorners[static_cast<size_t>(l)];
        for (int c = 0; c < 3; ++c)
#pragma omp simd
            for (int k = 0; k < kLeafSize; ++k) {
                const float dx = corners.v[3 * c][k] - cx, dy = corners.v[3 * c + 1][k] - cy,
                            dz = corners.v[3 * c + 2][k] - cz;
                const float r = dx * dx + dy * dy + dz * dz;
                const float h = std::fabs(ux * dx + uy * dy + uz * dz);
                radiusSq[k] = r > radiusSq[k] ? r : radiusSq[k];
                half[k] = h > half[k] ? h : half[k];
            }
    }
    float radiusSqMax = 0.0f, halfMax = 0.0f;
    for (int k = 0; k < kLeafSize; ++k) {
        radiusSqMax = std::max(radiusSqMax, radiusSq[k]);
        halfMax = std::max(halfMax, half[k]);
    }
    N.radius = std::sqrt(radiusSqMax);
    // Without a normal the slab holds the sphere (and so every triangle).
    N.half = oriented ? halfMax : N.radius;
}

CQNLClosestTree::EAnswer CQNLClosestTree::FindClosest(const float* P, int hint, float maxDist, CTies& ties,
                                                      float& dSq,
                                                      const QnlTriangleDistance4::CTriangle* hintCorners) const
{
    if (!m_bUsable || !(maxDist >= 0.0f) || !std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2]))
        return EAnswer::Undecided;
    const float limitSq = maxDist * maxDist; // may be infinite

    // The nearest so far and those measured exactly as near (more than a set holds: none).
    float bestSq = std::numeric_limits<float>::infinity();
    ties.count = 0;
    bool overflow = false, notFinite = false;
    // Boxes beyond `prune` hold no triangle that could measure as near as the best (or, before
    // one within the limit is found, within the limit): the margin is far beyond the rounding
    // of the box distance and of the routine (1e-5 x the squared extent, as the grid's search).
    auto pruneFor = [&](float bound) { return bound + 2.0f * Margin(bound, m_fLongestEdge); };
    float prune = pruneFor(limitSq);
    auto consider = [&](int index, float d, float ss, float tt, int cc) {
        if (std::isnan(d)) {
            notFinite = true;
            return;
        }
        if (ties.count > 0 && d > bestSq)
            return;
        if (ties.count == 0 || d < bestSq) {
            bestSq = d;
            ties.count = 0;
            overflow = false;
            prune = pruneFor(std::min(limitSq, bestSq));
        } else if (ties.count == CTies::kMax) {
            overflow = true;
            return;
        }
        const int k = ties.count++;
        ties.tri[k] = index;
        ties.s[k] = ss;
        ties.t[k] = tt;
        ties.code[k] = cc;
    };
    if (hint >= 0 && hint < m_Mesh.GetNumTriangles()) {
        const float* V[3];
        if (hintCorners) {
            for (int c = 0; c < 3; ++c)
                V[c] = hintCorners->corner[c];
        } else {
            const CQNLMeshTri& H = m_Mesh.m_Triangles[hint];
            for (int c = 0; c < 3; ++c)
                V[c] = &m_Mesh.m_Points[H.v[c]].x;
        }
        float ss, tt;
        int cc;
        const float d = m_pMath->PointTriangleDistanceSq(P, V[0], V[1], V[2], &ss, &tt, &cc);
        consider(hint, d, ss, tt, cc);
    }

    // Pending wide nodes and leaves (count > 0: a leaf's first slot and count) with the lower
    // bound of their distance; of a wide node's members within reach the nearest is taken next.
    struct CPending {
        int ref;
        int count;
        float dSq;
    };
    CPending stack[kStackDepth];
    int top = 0;
    stack[top++] = {0, 0, 0.0f};
    while (top > 0) {
        const CPending pending = stack[--top];
        if (pending.dSq > prune)
            continue;
        if (pending.count > 0) {
            QnlTriangleDistance4::CResultOf<kLeafSize> measured;
            QnlTriangleDistance4::DistanceSq(*m_pMath, P, m_LeafCorners[static_cast<size_t>(pending.ref)], measured);
            // Once a best is known only a triangle measured at most as near, or NaN, changes
            // anything: most leaves opened hold none (lanes past the count repeat the last
            // triangle, so all eight lanes are looked at).
            if (ties.count > 0) {
                unsigned near = 0;
                for (int k = 0; k < kLeafSize; ++k)
                    near |= (measured.dSq[k] > bestSq ? 0u : 1u) << k;
                if (near == 0)
                    continue;
            }
            const int* tris = &m_LeafTri[kLeafSize * static_cast<size_t>(pending.ref)];
            for (int k = 0; k < pending.count; ++k)
                if (tris[k] != hint) // measured first
                    consider(tris[k], measured.dSq[k], measured.s[k], measured.t[k], measured.code[k]);
            continue;
        }
        const CWide& W = m_Wide[static_cast<size_t>(pending.ref)];
        float bound[kWidth];
        LowerBoundsSq(W, P, bound);
        if (top + kWidth > kStackDepth)
            return EAnswer::Undecided; // deeper than any tree built here: never reached
        if (ties.count == 0) {
            // Nothing measured yet: the members within reach, farthest pushed first, so that
            // the search reaches a near triangle soon.
            int lane[kWidth], n = 0;
            for (int k = 0; k < kWidth; ++k)
                if (bound[k] <= prune) {
                    int at = n++;
                    for (; at > 0 && bound[lane[at - 1]] < bound[k]; --at)
                        lane[at] = lane[at - 1];
                    lane[at] = k;
                }
            for (int k = 0; k < n; ++k) {
                const int child = W.Child(lane[k]), count = W.Count(lane[k]);
                Prefetch(child, count);
                stack[top++] = {child, count, bound[lane[k]]};
            }
        } else {
            // With a best distance to prune by, every member within it is opened in any order:
            // pushed without sorting or branching.
            for (int k = 0; k < kWidth; ++k) {
                stack[top] = {W.Child(k), W.Count(k), bound[k]};
                top += bound[k] <= prune ? 1 : 0;
            }
        }
    }
    if (notFinite || overflow)
        return EAnswer::Undecided;
    if (ties.count == 0 || bestSq > limitSq)
        return EAnswer::None;
    dSq = bestSq;
    return EAnswer::Found;
}

int CQNLClosestTree::CollectWithin(const float* P, float boundSq, int* out, int capacity) const
{
    if (!m_bUsable || !(boundSq >= 0.0f) || !std::isfinite(boundSq) || !std::isfinite(P[0]) ||
        !std::isfinite(P[1]) || !std::isfinite(P[2]))
        return -2;
    // A triangle that measures within boundSq has every lower bound within prune (see FindClosest).
    const float prune = boundSq + 2.0f * Margin(boundSq, m_fLongestEdge);
    int count = 0;
    int stack[kStackDepth];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const CWide& W = m_Wide[static_cast<size_t>(stack[--top])];
        float bound[kWidth];
        LowerBoundsSq(W, P, bound);
        if (top + kWidth > kStackDepth)
            return -2; // deeper than any tree built here: never reached
        for (int k = 0; k < kWidth; ++k) {
            if (!(bound[k] <= prune))
                continue;
            if (W.Count(k) == 0) {
                stack[top++] = W.Child(k);
                continue;
            }
            QnlTriangleDistance4::CResultOf<kLeafSize> measured;
            QnlTriangleDistance4::DistanceSq(*m_pMath, P, m_LeafCorners[static_cast<size_t>(W.Child(k))], measured);
            const int* tris = &m_LeafTri[kLeafSize * static_cast<size_t>(W.Child(k))];
            for (int j = 0; j < W.Count(k); ++j) {
                if (std::isnan(measured.dSq[j]))
                    return -2;
                if (measured.dSq[j] > boundSq)
                    continue;
                if (count == capacity)
                    return -1;
                out[count++] = tris[j];
            }
        }
    }
    return count;
}

void CQNLClosestTree::Prefetch(int ref, int count) const
{
#if defined(__SSE2__)
    const char* at = count > 0 ? reinterpret_cast<const char*>(&m_LeafCorners[static_cast<size_t>(ref)])
                               : reinterpret_cast<const char*>(&m_Wide[static_cast<size_t>(ref)]);
    const size_t bytes = count > 0 ? sizeof(CLeafCorners) : sizeof(CWide);
    for (size_t line = 0; line < bytes; line += 64)
        _mm_prefetch(at + line, _MM_HINT_T0);
    if (count > 0)
        _mm_prefetch(reinterpret_cast<const char*>(&m_LeafTri[kLeafSize * static_cast<size_t>(ref)]), _MM_HINT_T0);
#endif
}

void CQNLClosestTree::LowerBoundsSq(const CWide& W, const float* P, float* bound) const
{
    // Every triangle of a member lies in its box, within the slab of half thickness `half`
    // about the centre along the unit normal and within the radius of the centre: with h the
    // height of P over the centre along the normal and q its distance across, distance^2 >=
    // (|h| - half)^2 + (q - radius)^2 (each term where positive). Both terms are taken smaller
    // by far more than their rounding (the offsets from the centre are formed first, exactly
    // rounded). An empty member's box runs backwards from infinity: it is never within reach.
#if defined(__GNUC__) && defined(__SSE2__)
    if (m_bAvx2) {
        BoundsAvx2(W, P, bound);
        return;
    }
    for (int lane0 = 0; lane0 < kWidth; lane0 += 4)
        Bounds4(W, lane0, P, bound + lane0);
#else
    for (int k = 0; k < kWidth; ++k) {
        float boxSq = 0.0f, h = 0.0f, centreSq = 0.0f, absSum = 0.0f;
        for (int a = 0; a < 3; ++a) {
            const float g = std::max(std::max(W.lo[a][k] - P[a], P[a] - W.hi[a][k]), 0.0f);
            boxSq += g * g;
            const float v = P[a] - 0.5f * (W.lo[a][k] + W.hi[a][k]);
            h += W.normal[a][k] * v;
            centreSq += v * v;
            absSum += std::fabs(v);
        }
        const float along = std::max(std::fabs(h) - W.half[k] - 1e-6f * (absSum + W.half[k]), 0.0f);
        const float across = std::max(std::sqrt(std::max(centreSq - h * h, 0.0f)) - W.radius[k] -
                                          1e-6f * (absSum + W.radius[k]),
                                      0.0f);
        bound[k] = std::max(boxSq, along * along + across * across);
    }
#endif
}
