// Construction of the ray tree in two passes, both in parallel over subtrees (OpenMP tasks):
// the first splits the triangles' references by the surface-area heuristic over 16 bins of
// their box centres along each axis and records the splits of a binary tree with the box of
// each range; the second gathers up to eight of its subtrees under each node, lays the nodes
// out in depth-first order (a first child right after its parent) from the subtrees' counts,
// stores the children's boxes and lists the leaves' triangles, top down; the leaves' corners
// are then copied in leaf order, stretch by stretch. The first, large ranges are
// binned and partitioned by tasks stretch by stretch, with the results of one pass.
// The splits depend only on the triangles and their order, so the tree is the same on any
// number of threads.

#include "geometry/grids/CQNLRayTree.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <omp.h>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "core/model/QnlFnv1a.h"
#include "core/model/QnlPrefetch.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr int kBins = 16;
constexpr int kLeafSize = 4;
// Ranges at least this large are split by a task of their own.
constexpr int kTaskFrom = 4096;
// Ranges of at least twice this many are binned by tasks of this many (at most kMaxBinTasks).
constexpr int kBinTaskSize = 32768;
constexpr int kMaxBinTasks = 32;
// Ranges of at most this many prims are split from their occupied bins only.
constexpr int kSmallRange = 16;
// Ranges from this many prims on are binned into two sets of bins at once.
constexpr int kTwoBinSetsFrom = 256;
// Below this depth the heuristic chooses the split; deeper (a pathological distribution)
// ranges are halved, so that no path grows longer than about 40 + log2(triangles).
constexpr int kHeuristicDepth = 40;
constexpr float kInf = std::numeric_limits<float>::infinity();
// Split records are handed to the threads this many at a time.
constexpr int kRecordBlock = 64;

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
#if defined(__SSE2__)
    void Grow(__m128 l, __m128 h)
    {
        _mm_store_ps(lo, _mm_min_ps(_mm_load_ps(lo), l));
        _mm_store_ps(hi, _mm_max_ps(_mm_load_ps(hi), h));
    }
#endif
    // Half the surface area (0 for an empty box).
    float HalfArea() const
    {
        if (!(lo[0] <= hi[0]))
            return 0.0f;
        const float x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
        return x * y + y * z + z * x;
    }
};

#if defined(__SSE2__)
// The doubled centre (lo + hi) of a prim's corners l and h as loaded: the fourth lane (the
// triangle's index beside the unused 0) is masked out before the sum, which is 0 there.
__m128 DoubledCentre(__m128 l, __m128 h)
{
    const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    return _mm_add_ps(_mm_and_ps(l, xyz), h);
}
#endif

// The box of the doubled centres (lo + hi) of prims.
void GrowCentre(CBox& box, const CPrim& p)
{
#if defined(__SSE2__)
    // In registers: a centre stored in parts and loaded whole would stall on every prim; the
    // three sums are those below.
    const __m128 c = DoubledCentre(_mm_loadu_ps(p.lo), _mm_loadu_ps(p.hi));
    box.Grow(c, c);
#else
    const float c[4] = {p.lo[0] + p.hi[0], p.lo[1] + p.hi[1], p.lo[2] + p.hi[2], 0.0f};
    box.Grow(c, c);
#endif
}

// A range of prims as its split sees it: the box of their doubled centres and their own box.
struct CRange {
    CBox centres, box;
    void Grow(const CPrim& p)
    {
        GrowCentre(centres, p);
        box.Grow(p.lo, p.hi);
    }
};

// The kBins bins along each axis of a range's centre box.
struct CBinning {
    float lo[3];
    float scale[3]; // 0 along an axis without extent
    int Of(const CPrim& p, int a) const
    {
        const int k = static_cast<int>((p.lo[a] + p.hi[a] - lo[a]) * scale[a]);
        return std::clamp(k, 0, kBins - 1);
    }
};

#if defined(__SSE2__)
// A CBinning's bins of a prim along the three axes at once, by Of's float operations lane by
// lane (the fourth lane, which holds the triangle's index, masked out first), packed a byte
// each (x lowest).
struct CBinLanes {
    __m128 lo, scale;
    explicit CBinLanes(const CBinning& bins)
        : lo(_mm_setr_ps(bins.lo[0], bins.lo[1], bins.lo[2], 0.0f)),
          scale(_mm_setr_ps(bins.scale[0], bins.scale[1], bins.scale[2], 0.0f))
    {
    }
    unsigned Of(__m128 l, __m128 h) const
    {
        const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        const __m128i last = _mm_set1_epi32(kBins - 1);
        const __m128 c = _mm_add_ps(_mm_and_ps(l, xyz), _mm_and_ps(h, xyz));
        __m128i k = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(c, lo), scale));
        k = _mm_andnot_si128(_mm_srai_epi32(k, 31), k); // below the first bin: the first
        const __m128i over = _mm_cmpgt_epi32(k, last);
        k = _mm_or_si128(_mm_andnot_si128(over, k), _mm_and_si128(over, last));
        const __m128i k16 = _mm_packs_epi32(k, k);
        return static_cast<unsigned>(_mm_cvtsi128_si32(_mm_packus_epi16(k16, k16)));
    }
};
#endif

// The surface-area heuristic's choice among the bins: the axis and the last bin of the first
// side of the cheapest split (the first in axis and bin order on a tie), bestAxis -1 when no
// split leaves prims on both sides at a finite cost.
[[maybe_unused]] void ChooseBinOneByOne(const CBox (*boxes)[kBins], const int (*counts)[kBins], const CBinning& bins, int& bestAxis,
                       int& bestBin)
{
    float bestCost = kInf;
    for (int a = 0; a < 3; ++a) {
        if (bins.scale[a] == 0.0f)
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
}

#if defined(__SSE2__)
// Half the surface area of the boxes of the lanes (x, y and z rows of their corners), by
// CBox::HalfArea's float operations lane by lane: 0 where a box is empty along x.
__m128 HalfAreas(__m128 lx, __m128 ly, __m128 lz, __m128 hx, __m128 hy, __m128 hz)
{
    const __m128 x = _mm_sub_ps(hx, lx), y = _mm_sub_ps(hy, ly), z = _mm_sub_ps(hz, lz);
    const __m128 area = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, y), _mm_mul_ps(y, z)), _mm_mul_ps(z, x));
    return _mm_and_ps(_mm_cmple_ps(lx, hx), area);
}

// ChooseBinOneByOne's choice with the three axes' sweeps side by side (lane a for axis a):
// the same areas, counts and costs, then the same scan for the cheapest.
void ChooseBin(const CBox (*boxes)[kBins], const int (*counts)[kBins], const CBinning& bins, int& bestAxis,
               int& bestBin)
{
    // The x, y, z rows of bin k's boxes of the three axes.
    auto rows = [&](int k, bool hi, __m128& x, __m128& y, __m128& z) {
        __m128 r0 = _mm_load_ps(hi ? boxes[0][k].hi : boxes[0][k].lo);
        __m128 r1 = _mm_load_ps(hi ? boxes[1][k].hi : boxes[1][k].lo);
        __m128 r2 = _mm_load_ps(hi ? boxes[2][k].hi : boxes[2][k].lo);
        __m128 r3 = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        x = r0;
        y = r1;
        z = r2;
    };
    // The three axes' boxes grown bin by bin, lane a for axis a.
    struct CLanes {
        __m128 lx = _mm_set1_ps(kInf), ly = lx, lz = lx, hx = _mm_set1_ps(-kInf), hy = hx, hz = hx;
        __m128 Areas() const { return HalfAreas(lx, ly, lz, hx, hy, hz); }
    };
    auto grow = [&](CLanes& b, int k) {
        __m128 x, y, z;
        rows(k, false, x, y, z);
        b.lx = _mm_min_ps(b.lx, x);
        b.ly = _mm_min_ps(b.ly, y);
        b.lz = _mm_min_ps(b.lz, z);
        rows(k, true, x, y, z);
        b.hx = _mm_max_ps(b.hx, x);
        b.hy = _mm_max_ps(b.hy, y);
        b.hz = _mm_max_ps(b.hz, z);
    };
    auto countsOf = [&](int k) { return _mm_setr_epi32(counts[0][k], counts[1][k], counts[2][k], 0); };
    alignas(16) float rightArea[kBins][4];
    alignas(16) int rightCount[kBins][4];
    {
        CLanes b;
        __m128i count = _mm_setzero_si128();
        for (int k = kBins - 1; k > 0; --k) {
            grow(b, k);
            count = _mm_add_epi32(count, countsOf(k));
            _mm_store_ps(rightArea[k], b.Areas());
            _mm_store_si128(reinterpret_cast<__m128i*>(rightCount[k]), count);
        }
    }
    alignas(16) float cost[kBins][4];
    alignas(16) int leftCount[kBins][4];
    {
        CLanes b;
        __m128i count = _mm_setzero_si128();
        for (int k = 0; k + 1 < kBins; ++k) {
            grow(b, k);
            count = _mm_add_epi32(count, countsOf(k));
            const __m128 right = _mm_load_ps(rightArea[k + 1]);
            const __m128i rightN = _mm_load_si128(reinterpret_cast<const __m128i*>(rightCount[k + 1]));
            _mm_store_ps(cost[k], _mm_add_ps(_mm_mul_ps(b.Areas(), _mm_cvtepi32_ps(count)),
                                             _mm_mul_ps(right, _mm_cvtepi32_ps(rightN))));
            _mm_store_si128(reinterpret_cast<__m128i*>(leftCount[k]), count);
        }
    }
    float bestCost = kInf;
    for (int a = 0; a < 3; ++a) {
        if (bins.scale[a] == 0.0f)
            continue;
        for (int k = 0; k + 1 < kBins; ++k) {
            if (leftCount[k][a] == 0 || rightCount[k + 1][a] == 0)
                continue;
            if (cost[k][a] < bestCost) {
                bestCost = cost[k][a];
                bestAxis = a;
                bestBin = k;
            }
        }
    }
}
#else
void ChooseBin(const CBox (*boxes)[kBins], const int (*counts)[kBins], const CBinning& bins, int& bestAxis,
               int& bestBin)
{
    ChooseBinOneByOne(boxes, counts, bins, bestAxis, bestBin);
}
#endif

// Gives the whole pages inside [from, to) back to the system (a hint: their contents are
// not needed any more, and they read as zeros if touched again).
void ReleasePages(void* from, void* to)
{
#if defined(__linux__)
    constexpr uintptr_t kPage = 4096;
    const uintptr_t b = (reinterpret_cast<uintptr_t>(from) + kPage - 1) / kPage * kPage;
    const uintptr_t e = reinterpret_cast<uintptr_t>(to) / kPage * kPage;
    if (b < e)
        madvise(reinterpret_cast<void*>(b), e - b, MADV_DONTNEED);
#else
    (void)from;
    (void)to;
#endif
}

// The bounds of stretch t of `parts` equal stretches of [b, b + n).
int StretchStart(int b, int n, int parts, int t)
{
    return b + static_cast<int>(static_cast<long long>(n) * t / parts);
}

} // namespace

// The recorded splits: one record per inner node of the binary tree, numbered as the first
// pass creates them.
struct CQNLRayTree::CBuilder {
    struct CSplit {
        float lo[3], hi[3]; // the box of the range's triangles
        float halfArea;     // of that box (the product sums of CBox::HalfArea, for a box that is not empty)
        int b, mid, e;
        int child[2]; // records of the halves, -1 for a leaf
        int parent;   // record of the range split into this one (-1: the root); for task ranges
        int pending;  // halves of a task range not finished yet (atomically)
        int leaves;   // leaves of the subtree
        int nodes;    // nodes of the subtree once gathered kWidth-wide
    };
    // A subtree gathered under a node: its record (-1 for a leaf) and its range.
    struct CPart {
        int rec, b, e;
    };
    // Laid out in one block (Lay), left uninitialised: each entry is written once, by the
    // thread that first needs it.
    CPrim* prims = nullptr;
    int* scratch = nullptr; // positions, for the partitions
    // The bins of the prim at each position along the three axes (a byte each, x lowest), as
    // the last binning of its range found them.
    unsigned* binOf = nullptr;
    CSplit* splits = nullptr;
    // The bytes of the arrays for n prims and `records` records, and their places in a block
    // of that many bytes (aligned to 64): the records last, whose room is mostly not used.
    static size_t Bytes(int n, size_t records) { return Offsets(n, records)[4]; }
    static std::array<size_t, 5> Offsets(int n, size_t records)
    {
        auto up = [](size_t bytes) { return (bytes + 63) / 64 * 64; };
        const size_t m = static_cast<size_t>(n);
        std::array<size_t, 5> at{};
        at[1] = up(at[0] + m * sizeof(CPrim));
        at[2] = up(at[1] + m * sizeof(int));
        at[3] = up(at[2] + m * sizeof(unsigned));
        at[4] = at[3] + records * sizeof(CSplit);
        return at;
    }
    void Lay(void* block, int n, size_t records)
    {
        char* base = static_cast<char*>(block);
        const std::array<size_t, 5> at = Offsets(n, records);
        const size_t m = static_cast<size_t>(n);
        prims = std::uninitialized_default_construct_n(reinterpret_cast<CPrim*>(base + at[0]), m) - m;
        scratch = std::uninitialized_default_construct_n(reinterpret_cast<int*>(base + at[1]), m) - m;
        binOf = std::uninitialized_default_construct_n(reinterpret_cast<unsigned*>(base + at[2]), m) - m;
        splits = std::uninitialized_default_construct_n(reinterpret_cast<CSplit*>(base + at[3]), records) - records;
    }
    // Records are taken a block at a time by each thread, which also keeps the depth it has
    // seen: records written at once by different threads then never share a cache line, and
    // no thread waits for a counter that all of them change.
    struct alignas(64) CThreadSlot {
        int next = 0, end = 0, depth = 0;
    };
    std::vector<CThreadSlot> slots;
    std::atomic<int> nBlocks{0};
    // Room for the records of n prims on nThreads threads: a tree of at most n - 1 splits, and
    // the unused rest of each thread's last block.
    static size_t Records(int n, int nThreads)
    {
        return static_cast<size_t>(std::max(1, n - 1)) + static_cast<size_t>(nThreads) * kRecordBlock;
    }
    CThreadSlot& Slot() { return slots[static_cast<size_t>(omp_get_thread_num())]; }
    // Large ranges binned and partitioned by tasks (on one thread: by the plain passes).
    bool stretchTasks = false;

    // Splits prims[b, e) below level on the calling thread; returns the record of the range
    // (-1: a leaf), its counts filled in.
    int Split(int b, int e, const CRange& range, int level);
    // Splits the large range prims[b, e), half `side` of record parent (-1: the root), and
    // hands its large halves to tasks without waiting for them: the half that finishes last
    // fills in the record's counts (Finish).
    void SplitInTasks(int b, int e, const CRange& range, int level, int parent, int side);
    // One half of the task range of record rec is done: the last one fills in its counts and
    // passes the news on to the parent.
    void Finish(int rec);
    // Fills in the counts of record rec, whose halves are done.
    void Count(int rec);
    // Splits prims[b, e) (ChooseSplit) into a new record of the range and its split; returns
    // the record, with both sides' ranges.
    int Record(int b, int e, const CRange& range, int level, CRange* sides);
    // Where prims[b, e) are split (reordering them), with both sides' ranges.
    int ChooseSplit(int b, int e, const CRange& range, int level, CRange* sides);
#if defined(__SSE2__)
    // ChooseBin's choice for a range of at most kSmallRange prims (their bins recorded in
    // binOf), from its occupied bins only; returns the first side's size (0 with bestAxis -1).
    int ChooseSmall(int b, int e, const CBinning& bins, int& bestAxis, int& bestBin);
#endif
    // The two-pointer partition of prims[b, e) into the prims of bins <= bin along axis (the
    // bins of the binning, binOf) and the others, m - b of them the first; returns m.
    int Partition(int b, int e, int m, int axis, int bin, CRange* sides);
    // The same partition, the very same swaps, by tasks stretch by stretch (`parts` equal
    // stretches of the range, lefts[t] first-side prims in stretch t, m - b in all).
    void PartitionInTasks(int b, int e, int m, int parts, const int* lefts, int axis, int bin);
    // The up to kWidth subtrees gathered under the node of record rec: the halves, then the
    // halves of the largest gathered subtree as long as there is room. Returns their number.
    int Gather(int rec, int b, int e, CPart* parts) const;
    int Leaves(const CPart& p) const { return p.rec < 0 ? 1 : splits[p.rec].leaves; }
    int Nodes(const CPart& p) const { return p.rec < 0 ? 0 : splits[p.rec].nodes; }
    CBox Box(const CPart& p) const;
    // Stores the boxes of the count children (widened), the other slots empty.
    static void StoreBoxes(const CBox* boxes, int count, CNode& N);
    // The second pass: writes the subtree of part p into the tree as node `node` (an inner
    // one) or leaf `leaf` (its triangles only), top down; large subtrees go to tasks that
    // nobody waits for.
    void Emit(CQNLRayTree& tree, const CPart& p, int node, int leaf) const;
    // Copies the corners and normals of the leaves' triangles (as Emit listed them) into the
    // leaves, in leaf order on up to nThreads threads.
    static void FillLeaves(CQNLRayTree& tree, int nThreads);
};

void CQNLRayTree::CBuilder::StoreBoxes(const CBox* boxes, int count, CNode& N)
{
    for (int a = 0; a < 3; ++a) {
        float lo = kInf, hi = -kInf;
        for (int c = 0; c < count; ++c) {
            lo = std::min(lo, boxes[c].lo[a]);
            hi = std::max(hi, boxes[c].hi[a]);
        }
        // The grid of bounds from lo on, its last bound at or past hi.
        N.origin[a] = lo;
        N.step[a] = (hi - lo) / 255.0f;
        while (N.Bound(255, a) < hi)
            N.step[a] = std::nextafter(N.step[a], kInf);
        // Each child's codes: the nearest bounds outside its box, found from the quotient and
        // corrected by the very operations of the node tests (the bounds grow with the code).
#if defined(__SSE2__)
        // Four children at once, by the float operations of the loop below lane by lane (the
        // quotient, its clamp and truncation, and the bounds the codes step over); the codes of
        // the empty slots are 0, as there.
        const __m128 origin = _mm_set1_ps(lo), step = _mm_set1_ps(N.step[a]);
        const __m128 zero = _mm_setzero_ps(), last = _mm_set1_ps(255.0f);
        const __m128i zeros = _mm_setzero_si128(), lasts = _mm_set1_epi32(255);
        const bool flat = !(N.step[a] > 0.0f);
        auto codes = [&](__m128 v) {
            const __m128 q = flat ? zero : _mm_div_ps(_mm_sub_ps(v, origin), step);
            return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(q, zero), last));
        };
        auto bounds = [&](__m128i q) { return _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(q), step), origin); };
        for (int g = 0; g < kWidth; g += 4) {
            alignas(16) float boxLo[4], boxHi[4];
            alignas(16) int used[4];
            for (int j = 0; j < 4; ++j) {
                const int c = g + j;
                used[j] = c < count ? -1 : 0;
                boxLo[j] = c < count ? boxes[c].lo[a] : lo;
                boxHi[j] = c < count ? boxes[c].hi[a] : lo;
            }
            const __m128 vl = _mm_load_ps(boxLo), vh = _mm_load_ps(boxHi);
            __m128i l = codes(vl), h = codes(vh);
            for (;;) {
                const __m128i down = _mm_and_si128(_mm_cmpgt_epi32(l, zeros), _mm_castps_si128(_mm_cmpgt_ps(bounds(l), vl)));
                if (_mm_movemask_epi8(down) == 0)
                    break;
                l = _mm_add_epi32(l, down);
            }
            for (;;) {
                const __m128i up = _mm_and_si128(_mm_cmplt_epi32(h, lasts), _mm_castps_si128(_mm_cmplt_ps(bounds(h), vh)));
                if (_mm_movemask_epi8(up) == 0)
                    break;
                h = _mm_sub_epi32(h, up);
            }
            const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(used));
            auto bytes = [&](__m128i q) {
                const __m128i q16 = _mm_packs_epi32(_mm_and_si128(q, mask), zeros);
                return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(q16, zeros)));
            };
            const uint32_t lb = bytes(l), hb = bytes(h);
            std::memcpy(&N.lo[a][g], &lb, 4);
            std::memcpy(&N.hi[a][g], &hb, 4);
        }
#else
        auto code = [&](float v) {
            const float q = N.step[a] > 0.0f ? (v - lo) / N.step[a] : 0.0f;
            return static_cast<int>(std::clamp(q, 0.0f, 255.0f));
        };
        for (int c = 0; c < kWidth; ++c) {
            int l = 0, h = 0; // an empty slot's codes are never read
            if (c < count) {
                l = code(boxes[c].lo[a]);
                while (l > 0 && N.Bound(l, a) > boxes[c].lo[a])
                    --l;
                h = code(boxes[c].hi[a]);
                while (h < 255 && N.Bound(h, a) < boxes[c].hi[a])
                    ++h;
            }
            N.lo[a][c] = static_cast<uint8_t>(l);
            N.hi[a][c] = static_cast<uint8_t>(h);
        }
#endif
    }
}

int CQNLRayTree::CBuilder::Partition(int b, int e, int m, int axis, int bin, CRange* sides)
{
    // The two-pointer walk from both ends swaps the k-th second-side prim before m with the
    // k-th first-side prim from the end at or after m, and moves nothing else: the same swaps
    // without a branch on each prim's side. Their positions go to the range's part of the
    // scratch positions (the second-side ones before m, the first-side ones from m on).
    const int shift = 8 * axis;
    int* wrongBefore = &scratch[static_cast<size_t>(b)];
    int* wrongAfter = &scratch[static_cast<size_t>(m)];
    int w = 0;
    for (int i = b; i < m; ++i) {
        wrongBefore[w] = i;
        w += static_cast<int>((binOf[i] >> shift) & 0xffu) > bin ? 1 : 0;
    }
    int v = 0;
    for (int i = m; i < e; ++i) {
        wrongAfter[v] = i;
        v += static_cast<int>((binOf[i] >> shift) & 0xffu) <= bin ? 1 : 0;
    }
    for (int k = 0; k < w; ++k)
        std::swap(prims[wrongBefore[k]], prims[wrongAfter[w - 1 - k]]);
    // The sides grow in the walk's order: the first from its start, the second from its end
    // (in locals, which the compiler keeps in registers: sides might alias prims).
    CRange left, right;
    for (int i = b; i < m; ++i)
        left.Grow(prims[i]);
    for (int i = e - 1; i >= m; --i)
        right.Grow(prims[i]);
    sides[0] = left;
    sides[1] = right;
    return m;
}

void CQNLRayTree::CBuilder::PartitionInTasks(int b, int e, int m, int parts, const int* lefts, int axis, int bin)
{
    const int n = e - b;
    const int shift = 8 * axis;
    auto isLeft = [&](int i) { return static_cast<int>((binOf[i] >> shift) & 0xffu) <= bin; };
    // The two-pointer walk swaps the k-th second-side prim before m with the k-th first-side
    // prim from the end at or after m, and moves nothing else. Each stretch's share of both
    // kinds, then where its share starts among them:
    std::vector<int> before(static_cast<size_t>(parts) + 1, 0), after(static_cast<size_t>(parts) + 1, 0);
    for (int t = 0; t < parts; ++t) {
        const int s0 = StretchStart(b, n, parts, t), s1 = StretchStart(b, n, parts, t + 1);
        const int l = lefts[t];
        int wrongBefore = 0, wrongAfter = 0;
        if (s1 <= m) {
            wrongBefore = s1 - s0 - l;
        } else if (s0 >= m) {
            wrongAfter = l;
        } else {
            int leftBefore = 0;
            for (int i = s0; i < m; ++i)
                leftBefore += isLeft(i) ? 1 : 0;
            wrongBefore = m - s0 - leftBefore;
            wrongAfter = l - leftBefore;
        }
        before[static_cast<size_t>(t) + 1] = before[static_cast<size_t>(t)] + wrongBefore;
        after[static_cast<size_t>(t) + 1] = after[static_cast<size_t>(t)] + wrongAfter;
    }
    const int swaps = before[static_cast<size_t>(parts)];
    // The positions of the first-side prims at or after m, in order (in the range's own part
    // of the scratch positions: a range has more prims than swaps).
    int* wrongAfterAt = &scratch[static_cast<size_t>(b)];
    for (int t = 0; t < parts; ++t) {
        if (after[static_cast<size_t>(t) + 1] == after[static_cast<size_t>(t)])
            continue;
#pragma omp task default(shared) firstprivate(t)
        {
            int k = after[static_cast<size_t>(t)];
            for (int i = std::max(m, StretchStart(b, n, parts, t)), end = StretchStart(b, n, parts, t + 1); i < end; ++i)
                if (isLeft(i))
                    wrongAfterAt[k++] = i;
        }
    }
#pragma omp taskwait
    for (int t = 0; t < parts; ++t) {
        if (before[static_cast<size_t>(t) + 1] == before[static_cast<size_t>(t)])
            continue;
#pragma omp task default(shared) firstprivate(t)
        {
            int k = before[static_cast<size_t>(t)];
            for (int i = StretchStart(b, n, parts, t), end = std::min(m, StretchStart(b, n, parts, t + 1)); i < end; ++i)
                if (!isLeft(i))
                    std::swap(prims[i], prims[wrongAfterAt[swaps - 1 - k++]]);
        }
    }
#pragma omp taskwait
}

int CQNLRayTree::CBuilder::ChooseSplit(int b, int e, const CRange& range, int level, CRange* sides)
{
    const int n = e - b;
    sides[0] = sides[1] = CRange();
    auto halve = [&]() {
        const int m = b + n / 2;
        sides[0] = sides[1] = CRange();
        for (int i = b; i < e; ++i)
            sides[i < m ? 0 : 1].Grow(prims[i]);
        return m;
    };
    CBinning bins;
    bool any = false;
    for (int a = 0; a < 3; ++a) {
        const float extent = range.centres.hi[a] - range.centres.lo[a];
        bins.lo[a] = range.centres.lo[a];
        bins.scale[a] = extent > 0.0f ? kBins * 0.999999f / extent : 0.0f;
        any = any || extent > 0.0f;
    }
    if (!any || level >= kHeuristicDepth)
        return halve(); // every centre alike, or a pathological depth
#if defined(__SSE2__)
    if (n <= kSmallRange) {
        int bestAxis = -1, bestBin = 0;
        const int m = b + ChooseSmall(b, e, bins, bestAxis, bestBin);
        if (bestAxis < 0 || m <= b || m >= e)
            return halve();
        return Partition(b, e, m, bestAxis, bestBin, sides);
    }
#endif
    // The bins of prims[from, to) added to boxes and counts, and with kCentres also to the
    // boxes of the bins' doubled centres.
    auto bin = [&](auto withCentres, int from, int to, CBox (*boxes)[kBins], int (*counts)[kBins],
                   CBox (*centres)[kBins]) {
        constexpr bool kCentres = decltype(withCentres)::value;
#if defined(__SSE2__)
        const CBinLanes lanes(bins);
        auto one = [&](int i, CBox (*into)[kBins], int (*intoCounts)[kBins], CBox (*intoCentres)[kBins]) {
            const __m128 l = _mm_loadu_ps(prims[i].lo), h = _mm_loadu_ps(prims[i].hi);
            const unsigned packed = lanes.Of(l, h);
            binOf[i] = packed;
            // Unrolled: constant shifts, and no loop state competing for registers.
#pragma GCC unroll 3
            for (int a = 0; a < 3; ++a) {
                const unsigned at = (packed >> (8 * a)) & 0xffu;
                into[a][at].Grow(l, h);
                ++intoCounts[a][at];
            }
            if constexpr (kCentres) {
                const __m128 c = DoubledCentre(l, h);
                for (int a = 0; a < 3; ++a)
                    intoCentres[a][(packed >> (8 * a)) & 0xffu].Grow(c, c);
            }
        };
        if (to - from < kTwoBinSetsFrom) {
            for (int i = from; i < to; ++i)
                one(i, boxes, counts, centres);
            return;
        }
        // Neighbouring prims mostly fall into the same bins: in a long range every other prim
        // goes to a second set of bins, so that consecutive updates of one bin do not wait for
        // each other. The sets join by minimum, maximum and sum, exactly.
        CBox second[3][kBins];
        int secondCounts[3][kBins] = {};
        struct CNoCentres {
            CBox (*bins)[kBins] = nullptr;
        };
        struct CCentres {
            CBox bins[3][kBins];
        };
        std::conditional_t<kCentres, CCentres, CNoCentres> secondCentres;
        int i = from;
        for (; i + 1 < to; i += 2) {
            one(i, boxes, counts, centres);
            one(i + 1, second, secondCounts, secondCentres.bins);
        }
        if (i < to)
            one(i, boxes, counts, centres);
        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < kBins; ++k) {
                boxes[a][k].Grow(second[a][k]);
                counts[a][k] += secondCounts[a][k];
                if constexpr (kCentres)
                    centres[a][k].Grow(secondCentres.bins[a][k]);
            }
#else
        for (int i = from; i < to; ++i) {
            const CPrim& p = prims[i];
            unsigned packed = 0;
            for (int a = 0; a < 3; ++a) {
                const int k = bins.Of(p, a);
                packed |= static_cast<unsigned>(k) << (8 * a);
                boxes[a][k].Grow(p.lo, p.hi);
                ++counts[a][k];
                if constexpr (kCentres)
                    GrowCentre(centres[a][k], p);
            }
            binOf[i] = packed;
        }
#endif
    };
    CBox boxes[3][kBins];
    int counts[3][kBins] = {};
    const bool large = stretchTasks && n >= 2 * kBinTaskSize;
    const int parts = large ? std::min(kMaxBinTasks, n / kBinTaskSize) : 0;
    // For a large range, its stretches' bin counts and the boxes of its bins' centres (only
    // there: the boxes of other ranges would be set up for nothing).
    std::vector<int> partCounts;
    std::vector<CBox> centres;
    if (large) {
        // A large range (the first levels, which no other task shares) is binned by tasks of
        // its own, stretch by stretch; the bins are joined afterwards. Boxes join by minimum
        // and maximum and counts by sums, so the bins are those of one pass. The bins' boxes
        // of the prims and of their centres give the sides' ranges of any split, and the
        // stretches' counts the sides' share of each stretch, without another pass over the
        // prims.
        std::vector<CBox> partBoxes(static_cast<size_t>(parts) * 3 * kBins);
        std::vector<CBox> partCentres(static_cast<size_t>(parts) * 3 * kBins);
        partCounts.assign(static_cast<size_t>(parts) * 3 * kBins, 0);
        centres.resize(3 * kBins);
        for (int t = 0; t < parts; ++t) {
#pragma omp task default(shared) firstprivate(t)
            {
                // Binned into locals and stored once: the stretches' bins lie side by side.
                CBox mine[3][kBins], mineCentres[3][kBins];
                int mineCounts[3][kBins] = {};
                bin(std::true_type(), StretchStart(b, n, parts, t), StretchStart(b, n, parts, t + 1), mine, mineCounts,
                    mineCentres);
                const size_t at = static_cast<size_t>(t) * 3 * kBins;
                std::copy_n(&mine[0][0], 3 * kBins, &partBoxes[at]);
                std::copy_n(&mineCentres[0][0], 3 * kBins, &partCentres[at]);
                std::copy_n(&mineCounts[0][0], 3 * kBins, &partCounts[at]);
            }
        }
#pragma omp taskwait
        for (int t = 0; t < parts; ++t)
            for (int a = 0; a < 3; ++a)
                for (int k = 0; k < kBins; ++k) {
                    const size_t at = (static_cast<size_t>(t) * 3 + a) * kBins + k;
                    boxes[a][k].Grow(partBoxes[at]);
                    centres[static_cast<size_t>(a) * kBins + k].Grow(partCentres[at]);
                    counts[a][k] += partCounts[at];
                }
    } else {
        bin(std::false_type(), b, e, boxes, counts, nullptr);
    }
    int bestAxis = -1, bestBin = 0;
    ChooseBin(boxes, counts, bins, bestAxis, bestBin);
    if (bestAxis < 0)
        return halve();
    int m = b;
    for (int k = 0; k <= bestBin; ++k)
        m += counts[bestAxis][k];
    if (large) {
        // Each stretch's first-side prims, and both sides' ranges, from the bins.
        std::vector<int> lefts(static_cast<size_t>(parts), 0);
        for (int t = 0; t < parts; ++t)
            for (int k = 0; k <= bestBin; ++k)
                lefts[static_cast<size_t>(t)] += partCounts[(static_cast<size_t>(t) * 3 + bestAxis) * kBins + k];
        for (int k = 0; k < kBins; ++k) {
            CRange& side = sides[k <= bestBin ? 0 : 1];
            side.box.Grow(boxes[bestAxis][k]);
            side.centres.Grow(centres[static_cast<size_t>(bestAxis) * kBins + k]);
        }
        PartitionInTasks(b, e, m, parts, lefts.data(), bestAxis, bestBin);
    } else if (m > b && m < e) {
        m = Partition(b, e, m, bestAxis, bestBin, sides);
    }
    return m > b && m < e ? m : halve();
}

#if defined(__SSE2__)
int CQNLRayTree::CBuilder::ChooseSmall(int b, int e, const CBinning& bins, int& bestAxis, int& bestBin)
{
    // The prims' bins, as the binning finds them, and which bins are occupied.
    const CBinLanes lanes(bins);
    unsigned occupied[3] = {0, 0, 0};
    for (int i = b; i < e; ++i) {
        const unsigned packed = lanes.Of(_mm_loadu_ps(prims[i].lo), _mm_loadu_ps(prims[i].hi));
        binOf[i] = packed;
        for (int a = 0; a < 3; ++a)
            occupied[a] |= 1u << ((packed >> (8 * a)) & 0xffu);
    }
    // The boxes and counts of the occupied bins only (the others are never read).
    alignas(16) float boxLo[3][kBins][4], boxHi[3][kBins][4];
    int counts[3][kBins];
    const __m128 inf = _mm_set1_ps(kInf), minusInf = _mm_set1_ps(-kInf);
    for (int a = 0; a < 3; ++a)
        for (unsigned bits = occupied[a]; bits; bits &= bits - 1) {
            const int k = __builtin_ctz(bits);
            _mm_store_ps(boxLo[a][k], inf);
            _mm_store_ps(boxHi[a][k], minusInf);
            counts[a][k] = 0;
        }
    for (int i = b; i < e; ++i) {
        const __m128 l = _mm_loadu_ps(prims[i].lo), h = _mm_loadu_ps(prims[i].hi);
        const unsigned packed = binOf[i];
        for (int a = 0; a < 3; ++a) {
            const unsigned k = (packed >> (8 * a)) & 0xffu;
            _mm_store_ps(boxLo[a][k], _mm_min_ps(_mm_load_ps(boxLo[a][k]), l));
            _mm_store_ps(boxHi[a][k], _mm_max_ps(_mm_load_ps(boxHi[a][k]), h));
            ++counts[a][k];
        }
    }
    // ChooseBin's sweeps over the occupied bins: a split after an empty bin costs what the
    // split after the occupied bin before it costs (the same boxes, counts and float
    // operations), so the first cheapest split is always after an occupied bin.
    auto halfArea = [](__m128 l, __m128 h) {
        CBox box;
        _mm_store_ps(box.lo, l);
        _mm_store_ps(box.hi, h);
        return box.HalfArea();
    };
    float bestCost = kInf;
    int bestLeft = 0;
    for (int a = 0; a < 3; ++a) {
        if (bins.scale[a] == 0.0f)
            continue;
        int order[kBins];
        int m = 0;
        for (unsigned bits = occupied[a]; bits; bits &= bits - 1)
            order[m++] = __builtin_ctz(bits);
        float rightArea[kBins];
        int rightCount[kBins];
        __m128 rl = inf, rh = minusInf;
        int count = 0;
        for (int t = m - 1; t > 0; --t) {
            const int k = order[t];
            rl = _mm_min_ps(rl, _mm_load_ps(boxLo[a][k]));
            rh = _mm_max_ps(rh, _mm_load_ps(boxHi[a][k]));
            count += counts[a][k];
            rightArea[t] = halfArea(rl, rh);
            rightCount[t] = count;
        }
        __m128 ll = inf, lh = minusInf;
        count = 0;
        for (int t = 0; t + 1 < m; ++t) {
            const int k = order[t];
            ll = _mm_min_ps(ll, _mm_load_ps(boxLo[a][k]));
            lh = _mm_max_ps(lh, _mm_load_ps(boxHi[a][k]));
            count += counts[a][k];
            const float cost = halfArea(ll, lh) * count + rightArea[t + 1] * rightCount[t + 1];
            if (cost < bestCost) {
                bestCost = cost;
                bestAxis = a;
                bestBin = k;
                bestLeft = count;
            }
        }
    }
    return bestLeft;
}
#endif

int CQNLRayTree::CBuilder::Record(int b, int e, const CRange& range, int level, CRange* sides)
{
    const int m = ChooseSplit(b, e, range, level, sides);
    CThreadSlot& slot = Slot();
    if (slot.next == slot.end) {
        slot.next = kRecordBlock * nBlocks.fetch_add(1, std::memory_order_relaxed);
        slot.end = slot.next + kRecordBlock;
    }
    const int record = slot.next++;
    CSplit& s = splits[record];
    std::copy_n(range.box.lo, 3, s.lo);
    std::copy_n(range.box.hi, 3, s.hi);
    const float x = s.hi[0] - s.lo[0], y = s.hi[1] - s.lo[1], z = s.hi[2] - s.lo[2];
    s.halfArea = x * y + y * z + z * x;
    s.b = b;
    s.mid = m;
    s.e = e;
    return record;
}

int CQNLRayTree::CBuilder::Split(int b, int e, const CRange& range, int level)
{
    if (e - b <= kLeafSize) {
        CThreadSlot& slot = Slot();
        slot.depth = std::max(slot.depth, level);
        return -1;
    }
    CRange sides[2];
    const int record = Record(b, e, range, level, sides);
    CSplit& s = splits[record];
    const int m = s.mid;
    s.child[0] = Split(b, m, sides[0], level + 1);
    s.child[1] = Split(m, e, sides[1], level + 1);
    Count(record);
    return record;
}

void CQNLRayTree::CBuilder::SplitInTasks(int b, int e, const CRange& range, int level, int parent, int side)
{
    CRange sides[2];
    const int record = Record(b, e, range, level, sides);
    CSplit& s = splits[record];
    const int m = s.mid;
    s.parent = parent;
    s.pending = 2;
    if (parent >= 0)
        splits[parent].child[side] = record;
    const int bounds[3] = {b, m, e};
    for (int h = 0; h < 2; ++h) {
        const int hb = bounds[h], he = bounds[h + 1];
        if (he - hb >= kTaskFrom) {
            const CRange half = sides[h];
#pragma omp task default(shared) firstprivate(hb, he, half, h, record, level)
            SplitInTasks(hb, he, half, level + 1, record, h);
        } else {
            s.child[h] = Split(hb, he, sides[h], level + 1);
            Finish(record);
        }
    }
}

void CQNLRayTree::CBuilder::Finish(int rec)
{
    // The release of each half's news and the acquire of the last one make both halves'
    // records visible to the thread that counts.
    while (rec >= 0 && std::atomic_ref<int>(splits[rec].pending).fetch_sub(1, std::memory_order_acq_rel) == 1) {
        Count(rec);
        rec = splits[rec].parent;
    }
}

void CQNLRayTree::CBuilder::Count(int rec)
{
    CSplit& s = splits[rec];
    s.leaves = Leaves({s.child[0], s.b, s.mid}) + Leaves({s.child[1], s.mid, s.e});
    // Up to kWidth leaves: the gather opens every subtree (each opening adds a part, and
    // parts of the subtrees left would add up to more than kWidth), so all the leaves hang
    // from one node.
    if (s.leaves <= kWidth) {
        s.nodes = 1;
        return;
    }
    CPart parts[kWidth];
    const int k = Gather(rec, s.b, s.e, parts);
    s.nodes = 1;
    for (int c = 0; c < k; ++c)
        s.nodes += Nodes(parts[c]);
}

int CQNLRayTree::CBuilder::Gather(int rec, int b, int e, CPart* parts) const
{
    const CSplit& s = splits[rec];
    parts[0] = {s.child[0], b, s.mid};
    parts[1] = {s.child[1], s.mid, e};
    // The half areas of the parts' boxes (read once per part; a leaf's is never looked at).
    float area[kWidth];
    auto areaOf = [&](const CPart& p) { return p.rec < 0 ? 0.0f : splits[p.rec].halfArea; };
    area[0] = areaOf(parts[0]);
    area[1] = areaOf(parts[1]);
    int k = 2;
    while (k < kWidth) {
        int open = -1;
        float openArea = 0.0f;
        for (int c = 0; c < k; ++c) {
            if (parts[c].rec < 0)
                continue;
            if (open < 0 || area[c] > openArea) {
                open = c;
                openArea = area[c];
            }
        }
        if (open < 0)
            break;
        // The opened subtree's halves take its place, in range order.
        const CPart p = parts[open];
        const CSplit& o = splits[p.rec];
        for (int c = k; c > open + 1; --c) {
            parts[c] = parts[c - 1];
            area[c] = area[c - 1];
        }
        parts[open] = {o.child[0], p.b, o.mid};
        parts[open + 1] = {o.child[1], o.mid, p.e};
        area[open] = areaOf(parts[open]);
        area[open + 1] = areaOf(parts[open + 1]);
        ++k;
    }
    return k;
}

CBox CQNLRayTree::CBuilder::Box(const CPart& p) const
{
    CBox box;
    if (p.rec >= 0) {
        const CSplit& s = splits[p.rec];
        box.Grow(s.lo, s.hi);
        return box;
    }
    for (int i = p.b; i < p.e; ++i)
        box.Grow(prims[i].lo, prims[i].hi);
    return box;
}

void CQNLRayTree::CBuilder::Emit(CQNLRayTree& tree, const CPart& p, int node, int leaf) const
{
    if (p.rec < 0) {
        // The leaf's triangles only; FillLeaves copies their corners and normals afterwards.
        int* tris = &tree.m_LeafTris[4 * static_cast<size_t>(leaf)];
        for (int lane = 0; lane < 4; ++lane)
            tris[lane] = lane < p.e - p.b ? prims[p.b + lane].tri : -1;
        return;
    }
    CPart parts[kWidth];
    const int k = Gather(p.rec, p.b, p.e, parts);
    CNode& N = tree.m_Nodes[node];
    // The children's boxes, widened so that a triangle's crossing lies well inside the boxes
    // above it.
    CBox boxes[kWidth];
    int nodeOf[kWidth], leafOf[kWidth];
    for (int c = 0, nextNode = node + 1, nextLeaf = leaf; c < k; ++c) {
        nodeOf[c] = nextNode;
        leafOf[c] = nextLeaf;
        nextNode += Nodes(parts[c]);
        nextLeaf += Leaves(parts[c]);
        N.child[c] = parts[c].rec < 0 ? LeafRef(leafOf[c], parts[c].e - parts[c].b) : nodeOf[c];
        boxes[c] = Box(parts[c]);
        for (int a = 0; a < 3; ++a) {
            boxes[c].lo[a] -= tree.m_Slack;
            boxes[c].hi[a] += tree.m_Slack;
        }
    }
    for (int c = k; c < kWidth; ++c)
        N.child[c] = kNoChild;
    StoreBoxes(boxes, k, N);
    for (int c = 0; c < k; ++c) {
        const CPart child = parts[c];
        if (child.e - child.b >= kTaskFrom) {
            const int childNode = nodeOf[c], childLeaf = leafOf[c];
#pragma omp task default(shared) firstprivate(child, childNode, childLeaf)
            Emit(tree, child, childNode, childLeaf);
        } else {
            Emit(tree, child, nodeOf[c], leafOf[c]);
        }
    }
}

CQNLRayTree::CQNLRayTree(const CObjTriMesh& mesh, const std::vector<int>& triangles, int nThreads)
    : m_Mesh(mesh), m_nTriangles(static_cast<int>(triangles.size()))
{
    const int n = m_nTriangles;
    if (n == 0)
        return;
    // The builder works in a block of leaves, room for as many leaves as there are triangles
    // (the most there can be): once it is done, the leaves are laid over the pages it has
    // faulted in already. Pages never touched take no memory.
    const size_t records = CBuilder::Records(n, nThreads);
    QnlRawVector<CLeaf> block(
        std::max(static_cast<size_t>(n), (CBuilder::Bytes(n, records) + sizeof(CLeaf) - 1) / sizeof(CLeaf)));
    CBuilder builder;
    builder.Lay(block.data(), n, records);
    builder.slots.resize(static_cast<size_t>(std::max(1, nThreads)));
    builder.stretchTasks = nThreads > 1;
    CRange all;
#pragma omp parallel num_threads(nThreads)
    {
        CRange mine;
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
            mine.Grow(p);
        }
#pragma omp critical
        {
            all.centres.Grow(mine.centres);
            all.box.Grow(mine.box);
        }
#pragma omp barrier
        // Large ranges go to tasks that wait for nobody: a thread waiting for its own tasks
        // could run nothing else meanwhile.
#pragma omp single
        if (n >= kTaskFrom)
            builder.SplitInTasks(0, n, all, 0, -1, 0);
        else
            builder.Split(0, n, all, 0);
    }
    const CBox& bounds = all.box;
    float reach = 0.0f;
    for (int a = 0; a < 3; ++a)
        reach = std::max({reach, bounds.hi[a] - bounds.lo[a], std::fabs(bounds.lo[a]), std::fabs(bounds.hi[a])});
    // The float slab and volume tests round by a few units in 2^-24 of the coordinates and
    // extents involved: 1e-5 of the largest is over a hundred times that.
    m_Slack = 1e-5f * reach + 1e-6f;
    for (const CBuilder::CThreadSlot& slot : builder.slots)
        m_Depth = std::max(m_Depth, slot.depth);

    const int rootRecord = n <= kLeafSize ? -1 : 0;
    const int leaves = rootRecord < 0 ? 1 : builder.splits[0].leaves;
    const int nodes = rootRecord < 0 ? 0 : builder.splits[0].nodes;
    m_Nodes.resize(static_cast<size_t>(std::max(1, nodes)));
    m_LeafTris.resize(4 * static_cast<size_t>(leaves));
    m_Root = rootRecord < 0 ? LeafRef(0, n) : 0;
#pragma omp parallel num_threads(nThreads)
#pragma omp single
    builder.Emit(*this, {rootRecord, 0, n}, 0, 0);
    // The builder's arrays are not read from here on: the leaves take their place, and the
    // pages past them that the builder wrote go back to the system.
    m_Leaves = std::move(block);
    m_Leaves.resize(static_cast<size_t>(leaves));
    std::uninitialized_default_construct_n(m_Leaves.data(), m_Leaves.size());
    ReleasePages(m_Leaves.data() + m_Leaves.size(),
                 reinterpret_cast<char*>(m_Leaves.data()) + CBuilder::Bytes(n, records));
    CBuilder::FillLeaves(*this, nThreads);
    m_nNodes = nodes;
}

void CQNLRayTree::CBuilder::FillLeaves(CQNLRayTree& tree, int nThreads)
{
    const int leaves = tree.GetNumLeaves();
    const CQNLMeshTri* triangles = tree.m_Mesh.m_Triangles.data();
    const CQNLPt* points = tree.m_Mesh.m_Points.data();
    // The triangles' records are fetched kAhead leaves before their leaf is filled, their
    // corners half as far ahead (from the records fetched before), so that the scattered
    // reads of the mesh overlap.
    constexpr int kAhead = 16;
    auto fetchTriangles = [&](int j) {
        for (int lane = 0; lane < 4; ++lane) {
            const int t = tree.m_LeafTris[4 * static_cast<size_t>(j) + lane];
            if (t >= 0)
                QnlPrefetch::Line(&triangles[t]);
        }
    };
    auto fetchCorners = [&](int j) {
        for (int lane = 0; lane < 4; ++lane) {
            const int t = tree.m_LeafTris[4 * static_cast<size_t>(j) + lane];
            if (t >= 0)
                for (int k = 0; k < 3; ++k)
                    QnlPrefetch::Line(&points[triangles[t].v[k]]);
        }
    };
#pragma omp parallel num_threads(nThreads)
    {
        // One stretch of leaves per thread, each faulting in its own part of the leaves.
        const int nTeam = omp_get_num_threads(), me = omp_get_thread_num();
        const int from = static_cast<int>(static_cast<long long>(leaves) * me / nTeam);
        const int to = static_cast<int>(static_cast<long long>(leaves) * (me + 1) / nTeam);
        for (int j = from; j < std::min(to, from + kAhead); ++j)
            fetchTriangles(j);
        for (int j = from; j < std::min(to, from + kAhead / 2); ++j)
            fetchCorners(j);
        for (int j = from; j < to; ++j) {
            if (j + kAhead < to)
                fetchTriangles(j + kAhead);
            if (j + kAhead / 2 < to)
                fetchCorners(j + kAhead / 2);
            // Lanes past the leaf's count repeat its first triangle.
            const int* tris = &tree.m_LeafTris[4 * static_cast<size_t>(j)];
            CLeaf& L = tree.m_Leaves[static_cast<size_t>(j)];
            for (int lane = 0; lane < 4; ++lane) {
                const CQNLMeshTri& T = triangles[tris[lane] >= 0 ? tris[lane] : tris[0]];
                for (int k = 0; k < 3; ++k) {
                    const CQNLPt& P = points[T.v[k]];
                    L.v[CLeaf::kCorner[k]][lane] = P.x;
                    L.v[CLeaf::kCorner[k] + 1][lane] = P.y;
                    L.v[CLeaf::kCorner[k] + 2][lane] = P.z;
                }
                L.v[CLeaf::kNormal][lane] = T.nx;
                L.v[CLeaf::kNormal + 1][lane] = T.ny;
                L.v[CLeaf::kNormal + 2][lane] = T.nz;
            }
        }
    }
}

CQNLRayTree::~CQNLRayTree() = default;

bool CQNLRayTree::SameAs(const CQNLRayTree& other) const
{
    if (m_nTriangles != other.m_nTriangles || m_Root != other.m_Root || m_Depth != other.m_Depth ||
        m_nNodes != other.m_nNodes || m_Slack != other.m_Slack || m_LeafTris != other.m_LeafTris)
        return false;
    // Field by field, bit for bit (the nodes' padding is never written).
    for (int i = 0; i < m_nNodes; ++i) {
        const CNode &A = m_Nodes[i], &B = other.m_Nodes[i];
        if (std::memcmp(A.origin, B.origin, sizeof(A.origin)) != 0 || std::memcmp(A.step, B.step, sizeof(A.step)) != 0 ||
            std::memcmp(A.lo, B.lo, sizeof(A.lo)) != 0 || std::memcmp(A.hi, B.hi, sizeof(A.hi)) != 0 ||
            std::memcmp(A.child, B.child, sizeof(A.child)) != 0)
            return false;
    }
    return m_nTriangles == 0 ||
           std::memcmp(m_Leaves.data(), other.m_Leaves.data(), sizeof(CLeaf) * static_cast<size_t>(GetNumLeaves())) == 0;
}

uint64_t CQNLRayTree::Fingerprint() const
{
    CFnv1a h;
    const int head[4] = {m_nTriangles, m_Root, m_Depth, m_nNodes};
    h.Add(head, sizeof head);
    h.AddValue(m_Slack);
    // Field by field (the nodes' padding is never written).
    for (int i = 0; i < m_nNodes; ++i) {
        const CNode& N = m_Nodes[i];
        h.Add(N.child, sizeof N.child);
        h.Add(N.origin, sizeof N.origin);
        h.Add(N.step, sizeof N.step);
        h.Add(N.lo, sizeof N.lo);
        h.Add(N.hi, sizeof N.hi);
    }
    h.Add(m_LeafTris.data(), sizeof(int) * m_LeafTris.size());
    if (m_nTriangles > 0)
        h.Add(m_Leaves.data(), sizeof(CLeaf) * static_cast<size_t>(GetNumLeaves()));
    return h.Value();
}
