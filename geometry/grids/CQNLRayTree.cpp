// Construction of the ray tree in two passes, both in parallel over subtrees (OpenMP tasks):
// the first splits the triangles' references by the surface-area heuristic over 16 bins of
// their box centres along each axis and records the splits of a binary tree; the second
// gathers up to four of its subtrees under each node, lays the nodes out in depth-first order
// (a first child right after its parent), computes the boxes bottom-up and fills the leaves.
// The splits depend only on the triangles and their order, so the tree is the same on any
// number of threads.

#include "geometry/grids/CQNLRayTree.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "objects/CObjTriMesh.h"

namespace {

constexpr int kBins = 16;
constexpr int kLeafSize = 4;
// Ranges at least this large are split by a task of their own.
constexpr int kTaskFrom = 4096;
// Ranges of at least twice this many are binned by tasks of this many (at most kMaxBinTasks).
constexpr int kBinTaskSize = 32768;
constexpr int kMaxBinTasks = 32;
// Below this depth the heuristic chooses the split; deeper (a pathological distribution)
// ranges are halved, so that no path grows longer than about 40 + log2(triangles).
constexpr int kHeuristicDepth = 40;
constexpr float kInf = std::numeric_limits<float>::infinity();

// The box of a triangle and its index (four floats each half, for the SIMD minimum and maximum).
struct CPrim {
    float lo[3];
    int tri;
    float hi[3];
    float unused;
};

// An axis-aligned box; the fourth lane of each corner is not used.
struct alignas(16) CBox {
    float lo[4] = {kInf, kInf, kInf, kInf};
    float hi[4] = {-kInf, -kInf, -kInf, -kInf};
    void Grow(const float* l, const float* h)
    {
#if defined(__SSE2__)
        _mm_store_ps(lo, _mm_min_ps(_mm_load_ps(lo), _mm_loadu_ps(l)));
        _mm_store_ps(hi, _mm_max_ps(_mm_load_ps(hi), _mm_loadu_ps(h)));
#else
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], l[a]);
            hi[a] = std::max(hi[a], h[a]);
        }
#endif
    }
    void Grow(const CBox& b) { Grow(b.lo, b.hi); }
    // Half the surface area (0 for an empty box).
    float HalfArea() const
    {
        if (!(lo[0] <= hi[0]))
            return 0.0f;
        const float x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
        return x * y + y * z + z * x;
    }
};

// The box of the doubled centres (lo + hi) of prims.
void GrowCentre(CBox& box, const CPrim& p)
{
    const float c[4] = {p.lo[0] + p.hi[0], p.lo[1] + p.hi[1], p.lo[2] + p.hi[2], 0.0f};
    box.Grow(c, c);
}

} // namespace

// The recorded splits: one record per inner node of the binary tree, numbered as the first
// pass creates them.
struct CQNLRayTree::CBuilder {
    struct CSplit {
        int mid;
        int child[2]; // records of the halves, -1 for a leaf
        int leaves;   // leaves of the subtree
        int nodes;    // nodes of the subtree once gathered kWidth-wide
    };
    // A subtree gathered under a node: its record (-1 for a leaf) and its range.
    struct CPart {
        int rec, b, e;
    };
    // Left uninitialised: each entry is written once, by the thread that first needs it.
    std::unique_ptr<CPrim[]> prims;
    std::unique_ptr<CSplit[]> splits;
    std::atomic<int> nSplits{0};
    std::atomic<int> depth{0};

    // Splits prims[b, e), whose doubled centres lie in `centres`, below level; returns the
    // record of the range (-1: a leaf).
    int Split(int b, int e, const CBox& centres, int level);
    // Where prims[b, e) are split (reordering them), with the centre boxes of both sides.
    int ChooseSplit(int b, int e, const CBox& centres, int level, CBox* sides);
    // The up to kWidth subtrees gathered under the node of record rec: the halves, then the
    // halves of the largest gathered subtree as long as there is room. Returns their number.
    int Gather(int rec, int b, int e, CPart* parts) const;
    int Leaves(const CPart& p) const { return p.rec < 0 ? 1 : splits[p.rec].leaves; }
    int Nodes(const CPart& p) const { return p.rec < 0 ? 0 : splits[p.rec].nodes; }
    // Stores the boxes of the count children (widened) in steps of the node's box (their union).
    static void Quantize(const CBox& box, const CBox* boxes, int count, CNode& N);
    // The second pass: writes the subtree of prims[b, e) (record rec, -1 for a leaf) into the
    // tree as node `node` and leaves from `leaf` on; returns its reference and its box.
    int Emit(CQNLRayTree& tree, int rec, int b, int e, int node, int leaf, CBox& box) const;
};

void CQNLRayTree::CBuilder::Quantize(const CBox& box, const CBox* boxes, int count, CNode& N)
{
    for (int a = 0; a < 3; ++a) {
        const float base = box.lo[a];
        float step = (box.hi[a] - base) / 255.0f;
        // The steps reach the box's end; the children's boxes are widened, so it has extent.
        while (base + 255.0f * step < box.hi[a])
            step = std::nextafter(step, kInf);
        N.base[a] = base;
        N.step[a] = step;
        for (int c = 0; c < kWidth; ++c) {
            if (c >= count) {
                N.q[a][c] = 255; // backwards: no line crosses it
                N.q[3 + a][c] = 0;
                continue;
            }
            // Rounded outwards, checked by the very operations the query decodes with.
            int lo = std::clamp(static_cast<int>(std::floor((boxes[c].lo[a] - base) / step)), 0, 255);
            while (lo > 0 && base + static_cast<float>(lo) * step > boxes[c].lo[a])
                --lo;
            int hi = std::clamp(static_cast<int>(std::ceil((boxes[c].hi[a] - base) / step)), 0, 255);
            while (hi < 255 && base + static_cast<float>(hi) * step < boxes[c].hi[a])
                ++hi;
            N.q[a][c] = static_cast<uint8_t>(lo);
            N.q[3 + a][c] = static_cast<uint8_t>(hi);
        }
    }
}

int CQNLRayTree::CBuilder::ChooseSplit(int b, int e, const CBox& centres, int level, CBox* sides)
{
    const int n = e - b;
    auto halve = [&]() {
        const int m = b + n / 2;
        sides[0] = sides[1] = CBox();
        for (int i = b; i < e; ++i)
            GrowCentre(sides[i < m ? 0 : 1], prims[i]);
        return m;
    };
    float scale[3];
    bool any = false;
    for (int a = 0; a < 3; ++a) {
        const float extent = centres.hi[a] - centres.lo[a];
        scale[a] = extent > 0.0f ? kBins * 0.999999f / extent : 0.0f;
        any = any || extent > 0.0f;
    }
    if (!any || level >= kHeuristicDepth)
        return halve(); // every centre alike, or a pathological depth
    auto binOf = [&](const CPrim& p, int a) {
        const int k = static_cast<int>((p.lo[a] + p.hi[a] - centres.lo[a]) * scale[a]);
        return std::clamp(k, 0, kBins - 1);
    };
    // The bins of prims[from, to) added to boxes and counts.
    auto bin = [&](int from, int to, CBox (*boxes)[kBins], int (*counts)[kBins]) {
        for (int i = from; i < to; ++i) {
            const CPrim& p = prims[i];
            for (int a = 0; a < 3; ++a) {
                const int k = binOf(p, a);
                boxes[a][k].Grow(p.lo, p.hi);
                ++counts[a][k];
            }
        }
    };
    CBox boxes[3][kBins];
    int counts[3][kBins] = {};
    if (n >= 2 * kBinTaskSize) {
        // A large range (the first levels, which no other task shares) is binned by tasks of
        // its own, stretch by stretch; the bins are joined afterwards. Boxes join by minimum
        // and maximum and counts by sums, so the bins are those of one pass.
        const int parts = std::min(kMaxBinTasks, n / kBinTaskSize);
        std::vector<CBox> partBoxes(static_cast<size_t>(parts) * 3 * kBins);
        std::vector<int> partCounts(static_cast<size_t>(parts) * 3 * kBins, 0);
        for (int t = 0; t < parts; ++t) {
#pragma omp task default(shared) firstprivate(t)
            bin(b + static_cast<int>(static_cast<long long>(n) * t / parts),
                b + static_cast<int>(static_cast<long long>(n) * (t + 1) / parts),
                reinterpret_cast<CBox(*)[kBins]>(&partBoxes[static_cast<size_t>(t) * 3 * kBins]),
                reinterpret_cast<int(*)[kBins]>(&partCounts[static_cast<size_t>(t) * 3 * kBins]));
        }
#pragma omp taskwait
        for (int t = 0; t < parts; ++t)
            for (int a = 0; a < 3; ++a)
                for (int k = 0; k < kBins; ++k) {
                    const size_t at = (static_cast<size_t>(t) * 3 + a) * kBins + k;
                    boxes[a][k].Grow(partBoxes[at]);
                    counts[a][k] += partCounts[at];
                }
    } else {
        bin(b, e, boxes, counts);
    }
    float bestCost = kInf;
    int bestAxis = -1, bestBin = 0;
    for (int a = 0; a < 3; ++a) {
        if (scale[a] == 0.0f)
            continue;
        // Bins k .. end: rightArea[k], rightCount[k].
        float rightArea[kBins];
        int rightCount[kBins];
        CBox right;
        int count = 0;
        for (int k = kBins - 1; k > 0; --k) {
            right.Grow(boxes[a][k]);
            count += counts[a][k];
            rightArea[k] = right.HalfArea();
            rightCount[k] = count;
        }
        CBox left;
        count = 0;
        for (int k = 0; k + 1 < kBins; ++k) {
            left.Grow(boxes[a][k]);
            count += counts[a][k];
            if (count == 0 || rightCount[k + 1] == 0)
                continue;
            const float cost = left.HalfArea() * count + rightArea[k + 1] * rightCount[k + 1];
            if (cost < bestCost) {
                bestCost = cost;
                bestAxis = a;
                bestBin = k;
            }
        }
    }
    if (bestAxis < 0)
        return halve();
    // Two-pointer partition that collects both sides' centre boxes as it classifies.
    sides[0] = sides[1] = CBox();
    int i = b, j = e - 1;
    for (;;) {
        while (i <= j && binOf(prims[i], bestAxis) <= bestBin)
            GrowCentre(sides[0], prims[i++]);
        while (i <= j && binOf(prims[j], bestAxis) > bestBin)
            GrowCentre(sides[1], prims[j--]);
        if (i >= j)
            break;
        std::swap(prims[i], prims[j]);
    }
    return i > b && i < e ? i : halve();
}

int CQNLRayTree::CBuilder::Split(int b, int e, const CBox& centres, int level)
{
    if (e - b <= kLeafSize) {
        int seen = depth.load(std::memory_order_relaxed);
        while (level > seen && !depth.compare_exchange_weak(seen, level, std::memory_order_relaxed)) {
        }
        return -1;
    }
    CBox sides[2];
    const int m = ChooseSplit(b, e, centres, level, sides);
    const int record = nSplits.fetch_add(1, std::memory_order_relaxed);
    int left = -1, right = -1;
    if (e - b >= kTaskFrom) {
#pragma omp task default(shared) shared(left)
        left = Split(b, m, sides[0], level + 1);
        right = Split(m, e, sides[1], level + 1);
#pragma omp taskwait
    } else {
        left = Split(b, m, sides[0], level + 1);
        right = Split(m, e, sides[1], level + 1);
    }
    CSplit& s = splits[record];
    s.mid = m;
    s.child[0] = left;
    s.child[1] = right;
    s.leaves = Leaves({left, b, m}) + Leaves({right, m, e});
    CPart parts[kWidth];
    const int k = Gather(record, b, e, parts);
    s.nodes = 1;
    for (int c = 0; c < k; ++c)
        s.nodes += Nodes(parts[c]);
    return record;
}

int CQNLRayTree::CBuilder::Gather(int rec, int b, int e, CPart* parts) const
{
    const CSplit& s = splits[rec];
    parts[0] = {s.child[0], b, s.mid};
    parts[1] = {s.child[1], s.mid, e};
    int k = 2;
    while (k < kWidth) {
        int open = -1;
        for (int c = 0; c < k; ++c)
            if (parts[c].rec >= 0 && (open < 0 || parts[c].e - parts[c].b > parts[open].e - parts[open].b))
                open = c;
        if (open < 0)
            break;
        // The opened subtree's halves take its place, in range order.
        const CPart p = parts[open];
        const CSplit& o = splits[p.rec];
        for (int c = k; c > open + 1; --c)
            parts[c] = parts[c - 1];
        parts[open] = {o.child[0], p.b, o.mid};
        parts[open + 1] = {o.child[1], o.mid, p.e};
        ++k;
    }
    return k;
}

int CQNLRayTree::CBuilder::Emit(CQNLRayTree& tree, int rec, int b, int e, int node, int leaf, CBox& box) const
{
    box = CBox();
    if (rec < 0) {
        CLeaf& L = tree.m_Leaves[leaf];
        int* tris = &tree.m_LeafTris[4 * static_cast<size_t>(leaf)];
        for (int lane = 0; lane < 4; ++lane) {
            const int i = b + (lane < e - b ? lane : 0);
            const CQNLMeshTri& T = tree.m_Mesh.m_Triangles[prims[i].tri];
            for (int k = 0; k < 3; ++k) {
                const CQNLPt& P = tree.m_Mesh.m_Points[T.v[k]];
                L.v[CLeaf::kCorner[k]][lane] = P.x;
                L.v[CLeaf::kCorner[k] + 1][lane] = P.y;
                L.v[CLeaf::kCorner[k] + 2][lane] = P.z;
            }
            L.v[CLeaf::kNormal][lane] = T.nx;
            L.v[CLeaf::kNormal + 1][lane] = T.ny;
            L.v[CLeaf::kNormal + 2][lane] = T.nz;
            tris[lane] = lane < e - b ? prims[i].tri : -1;
            box.Grow(prims[i].lo, prims[i].hi);
        }
        return LeafRef(leaf, e - b);
    }
    CPart parts[kWidth];
    const int k = Gather(rec, b, e, parts);
    CNode& N = tree.m_Nodes[node];
    CBox boxes[kWidth];
    int nodeOf[kWidth], leafOf[kWidth];
    for (int c = 0, nextNode = node + 1, nextLeaf = leaf; c < k; ++c) {
        nodeOf[c] = nextNode;
        leafOf[c] = nextLeaf;
        nextNode += Nodes(parts[c]);
        nextLeaf += Leaves(parts[c]);
    }
    const bool tasks = e - b >= kTaskFrom;
    for (int c = 0; c < k; ++c) {
        const CPart p = parts[c];
        if (tasks && p.e - p.b >= kTaskFrom) {
#pragma omp task default(shared) firstprivate(c, p)
            N.child[c] = Emit(tree, p.rec, p.b, p.e, nodeOf[c], leafOf[c], boxes[c]);
        } else {
            N.child[c] = Emit(tree, p.rec, p.b, p.e, nodeOf[c], leafOf[c], boxes[c]);
        }
    }
#pragma omp taskwait
    // Widened, so that a triangle's crossing lies well inside the boxes above it.
    CBox wide;
    for (int c = 0; c < k; ++c) {
        box.Grow(boxes[c]);
        for (int a = 0; a < 3; ++a) {
            boxes[c].lo[a] -= tree.m_Slack;
            boxes[c].hi[a] += tree.m_Slack;
        }
        wide.Grow(boxes[c]);
    }
    for (int c = k; c < kWidth; ++c)
        N.child[c] = kNoChild;
    Quantize(wide, boxes, k, N);
    return node;
}

CQNLRayTree::CQNLRayTree(const CObjTriMesh& mesh, const std::vector<int>& triangles, int nThreads)
    : m_Mesh(mesh), m_nTriangles(static_cast<int>(triangles.size()))
{
    const int n = m_nTriangles;
    if (n == 0)
        return;
    CBuilder builder;
    builder.prims.reset(new CPrim[static_cast<size_t>(n)]);
    builder.splits.reset(new CBuilder::CSplit[static_cast<size_t>(std::max(1, n - 1))]);
    CBox bounds, centres;
#pragma omp parallel num_threads(nThreads)
    {
        CBox b, c;
#pragma omp for schedule(static)
        for (int i = 0; i < n; ++i) {
            CPrim& p = builder.prims[i];
            p.tri = triangles[i];
            p.unused = 0.0f;
            const CQNLMeshTri& T = mesh.m_Triangles[p.tri];
            for (int a = 0; a < 3; ++a)
                p.lo[a] = p.hi[a] = (&mesh.m_Points[T.v[0]].x)[a];
            for (int k = 1; k < 3; ++k)
                for (int a = 0; a < 3; ++a) {
                    const float v = (&mesh.m_Points[T.v[k]].x)[a];
                    p.lo[a] = std::min(p.lo[a], v);
                    p.hi[a] = std::max(p.hi[a], v);
                }
            b.Grow(p.lo, p.hi);
            GrowCentre(c, p);
        }
#pragma omp critical
        {
            bounds.Grow(b);
            centres.Grow(c);
        }
#pragma omp barrier
#pragma omp single
        builder.Split(0, n, centres, 0);
    }
    float reach = 0.0f;
    for (int a = 0; a < 3; ++a)
        reach = std::max({reach, bounds.hi[a] - bounds.lo[a], std::fabs(bounds.lo[a]), std::fabs(bounds.hi[a])});
    // The float slab and volume tests round by a few units in 2^-24 of the coordinates and
    // extents involved: 1e-5 of the largest is over a hundred times that.
    m_Slack = 1e-5f * reach + 1e-6f;
    m_Depth = builder.depth.load();

    const int rootRecord = n <= kLeafSize ? -1 : 0;
    const int leaves = rootRecord < 0 ? 1 : builder.splits[0].leaves;
    const int nodes = rootRecord < 0 ? 0 : builder.splits[0].nodes;
    m_Nodes.reset(new CNode[static_cast<size_t>(std::max(1, nodes))]);
    m_Leaves.reset(new CLeaf[static_cast<size_t>(leaves)]);
    m_LeafTris.assign(4 * static_cast<size_t>(leaves), -1);
    CBox box;
#pragma omp parallel num_threads(nThreads)
#pragma omp single
    m_Root = builder.Emit(*this, rootRecord, 0, n, 0, 0, box);
    m_nNodes = nodes;
}

CQNLRayTree::~CQNLRayTree() = default;
