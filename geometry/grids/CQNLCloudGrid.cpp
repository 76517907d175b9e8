#include "geometry/grids/CQNLCloudGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <memory>
#include <omp.h>

#include "core/services/QnlFreshArray.h"
#include "core/services/QnlRadixSort.h"
#include "core/services/QnlThreads.h"
#include "geometry/grids/QnlCubeHash.h"
#include "geometry/grids/QnlCubeRuns.h"
#include "objects/CObjPtCloud.h"

namespace {

float SquaredDistance(const float* p, const float* q)
{
    const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    const float d = dx * dx + dy * dy + dz * dz;
    return d < 0.0f ? 0.0f : d;
}

// Files n points into cubes on `threads` threads as the serial filing does: the cubes in the
// order of their first points, a cube's points in index order, each cube's start and count.
// cubeOf(i, c) gives point i's cube coordinates. The points are sorted by a code of their
// cube (the coordinates' offsets from the lowest, the index below), the runs of one code
// become the cubes, numbered by their first points. False, with nothing filed, where the code
// and the index do not fit 64 bits.
template <class CubeOf>
bool FileInParallel(size_t n, int threads, std::vector<CCloudGridCube>& cubes, std::vector<int32_t>& indices,
                    CubeOf&& cubeOf)
{
    if (n < 2 || n > static_cast<size_t>(INT32_MAX))
        return false;
    int lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
#pragma omp parallel num_threads(threads)
    {
        int mineLo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, mineHi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
#pragma omp for schedule(static)
        for (size_t i = 0; i < n; ++i) {
            int c[3];
            cubeOf(i, c);
            for (int a = 0; a < 3; ++a) {
                mineLo[a] = std::min(mineLo[a], c[a]);
                mineHi[a] = std::max(mineHi[a], c[a]);
            }
        }
#pragma omp critical
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], mineLo[a]);
            hi[a] = std::max(hi[a], mineHi[a]);
        }
    }
    uint64_t range[3];
    double cells = 1.0;
    for (int a = 0; a < 3; ++a) {
        range[a] = static_cast<uint64_t>(static_cast<int64_t>(hi[a]) - lo[a] + 1);
        cells *= static_cast<double>(range[a]);
    }
    const int indexBits = QnlRadixSort::BitsFor(n - 1);
    if (cells > 0x1p62)
        return false;
    const int codeBits = QnlRadixSort::BitsFor(range[0] * range[1] * range[2] - 1);
    if (codeBits + indexBits > 64)
        return false;
    const uint64_t indexMask = (uint64_t{1} << indexBits) - 1;
    std::unique_ptr<uint64_t[]> items = QnlFreshArray::Of<uint64_t>(n), spare = QnlFreshArray::Of<uint64_t>(n);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (size_t i = 0; i < n; ++i) {
        int c[3];
        cubeOf(i, c);
        const uint64_t code = (static_cast<uint64_t>(c[0] - lo[0]) * range[1] + static_cast<uint64_t>(c[1] - lo[1])) * range[2] +
                              static_cast<uint64_t>(c[2] - lo[2]);
        items[i] = code << indexBits | i;
    }
    QnlRadixSort::SortByBits(items, spare, n, indexBits, codeBits, threads);
    spare.reset();
    // The runs of one code (their starts in the sorted items), each run's number noted at its
    // first point; then the runs numbered as cubes in the order of their first points.
    size_t m = 0;
    const std::unique_ptr<uint32_t[]> runStart = QnlRadixSort::RunStarts(items.get(), n, indexBits, threads, m);
    std::unique_ptr<int32_t[]> runAt = QnlFreshArray::Of<int32_t>(n), cubeOfRun = QnlFreshArray::Of<int32_t>(m);
    std::vector<size_t> firsts(static_cast<size_t>(threads) + 1, 0);
#pragma omp parallel num_threads(threads)
    {
        const int t = omp_get_thread_num(), team = omp_get_num_threads();
        const size_t first = n * static_cast<size_t>(t) / static_cast<size_t>(team);
        const size_t last = n * static_cast<size_t>(t + 1) / static_cast<size_t>(team);
        for (size_t i = first; i < last; ++i)
            runAt[i] = -1;
#pragma omp barrier
#pragma omp for schedule(static)
        for (size_t r = 0; r < m; ++r)
            runAt[items[runStart[r]] & indexMask] = static_cast<int32_t>(r);
        size_t noted = 0;
        for (size_t i = first; i < last; ++i)
            noted += runAt[i] >= 0 ? 1 : 0;
        firsts[static_cast<size_t>(t) + 1] = noted;
#pragma omp barrier
#pragma omp single
        for (int u = 0; u < team; ++u)
            firsts[static_cast<size_t>(u) + 1] += firsts[static_cast<size_t>(u)];
        int32_t number = static_cast<int32_t>(firsts[static_cast<size_t>(t)]);
        for (size_t i = first; i < last; ++i)
            if (runAt[i] >= 0)
                cubeOfRun[runAt[i]] = number++;
    }
    runAt.reset();
    QnlThreads::ResizeTouchingPages(cubes, m, threads);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (size_t r = 0; r < m; ++r) {
        const uint64_t code = items[runStart[r]] >> indexBits;
        CCloudGridCube& cube = cubes[static_cast<size_t>(cubeOfRun[r])];
        cube.ix = lo[0] + static_cast<int>(code / (range[1] * range[2]));
        cube.iy = lo[1] + static_cast<int>(code / range[2] % range[1]);
        cube.iz = lo[2] + static_cast<int>(code % range[2]);
        cube.next = -1;
        cube.count = static_cast<int32_t>(runStart[r + 1] - runStart[r]);
        cube.mark = 0;
    }
    int32_t start = 0;
    for (CCloudGridCube& cube : cubes) {
        cube.first = start;
        start += cube.count;
    }
    QnlThreads::ResizeTouchingPages(indices, n, threads);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (size_t r = 0; r < m; ++r) {
        size_t at = static_cast<size_t>(cubes[static_cast<size_t>(cubeOfRun[r])].first);
        for (uint32_t k = runStart[r]; k < runStart[r + 1]; ++k)
            indices[at++] = static_cast<int32_t>(items[k] & indexMask);
    }
    return true;
}

} // namespace

CQNLCloudGrid::CQNLCloudGrid(CObjPtCloud* cloud, float cubeSize) : m_pCloud(cloud)
{
    m_fCubeSize = (cubeSize > 0.0f) ? cubeSize : 1.0f;
    cloud->GetBoundingBox(m_Box[0], m_Box[1], m_Box[2], m_Box[3], m_Box[4], m_Box[5]);
    BuildFromCloud();
}

CQNLCloudGrid::CQNLCloudGrid(std::vector<CQNLPt*>& list, float cubeSize) : m_pList(&list)
{
    m_fCubeSize = (cubeSize > 0.0f) ? cubeSize : 1.0f;
    if (!list.empty()) {
        const CQNLPt& p0 = *list[0];
        const float first[6] = {p0.x, p0.x, p0.y, p0.y, p0.z, p0.z};
        std::copy(first, first + 6, m_Box);
        for (const CQNLPt* p : list) {
            const float c[3] = {p->x, p->y, p->z};
            for (int axis = 0; axis < 3; ++axis) {
                m_Box[2 * axis] = std::min(m_Box[2 * axis], c[axis]);
                m_Box[2 * axis + 1] = std::max(m_Box[2 * axis + 1], c[axis]);
            }
        }
    }
    BuildFromList();
}

void CQNLCloudGrid::BuildFromCloud()
{
    Build(m_pCloud->m_Points.size());
}

void CQNLCloudGrid::BuildFromList()
{
    Build(m_pList->size());
}

CQNLPt& CQNLCloudGrid::PointAt(int32_t index) const
{
    return m_pCloud ? m_pCloud->m_Points[index] : *(*m_pList)[index];
}

size_t CQNLCloudGrid::SourceSize() const
{
    return m_pCloud ? m_pCloud->m_Points.size() : m_pList->size();
}

int CQNLCloudGrid::Bucket(int ix, int iy, int iz) const
{
    return QnlCubeHash::Of(ix, iy, iz, m_HashBits);
}

void CQNLCloudGrid::Build(size_t n)
{
    for (int axis = 0; axis < 3; ++axis) {
        const float span = std::ceil((m_Box[2 * axis + 1] - m_Box[2 * axis]) / m_fCubeSize);
        m_nCubes[axis] = (span == span) ? static_cast<int>(std::clamp(span, 0.0f, kMaxCube)) + 1 : 1;
    }
    m_ScratchPoints.reserve(1000);
    // There are at most as many cubes as points.
    m_HashBits = QnlCubeHash::BitsFor(static_cast<long long>(n));
    m_HashHeads.assign(size_t{1} << m_HashBits, -1);
    const int threads = QnlThreads::For(n);
    const bool filed = threads > 1 && FileInParallel(n, threads, m_Cubes, m_PointIndices, [this](size_t i, int* c) {
        const CQNLPt& p = PointAt(static_cast<int32_t>(i));
        c[0] = CubeIndex(p.x, 0);
        c[1] = CubeIndex(p.y, 1);
        c[2] = CubeIndex(p.z, 2);
    });
    if (filed) {
        // Each bucket's chain in the cubes' order, as the cubes' creation one by one leaves it.
        for (size_t c = m_Cubes.size(); c-- > 0;) {
            int32_t& head = m_HashHeads[Bucket(m_Cubes[c].ix, m_Cubes[c].iy, m_Cubes[c].iz)];
            m_Cubes[c].next = head;
            head = static_cast<int32_t>(c);
        }
        QnlThreads::ResizeTouchingPages(m_Positions, 3 * n, threads);
#pragma omp parallel for schedule(static) num_threads(threads)
        for (size_t at = 0; at < n; ++at) {
            const CQNLPt& p = PointAt(m_PointIndices[at]);
            m_Positions[3 * at] = p.x;
            m_Positions[3 * at + 1] = p.y;
            m_Positions[3 * at + 2] = p.z;
        }
    } else {
        // Points one after another: a cube is made when its first point comes.
        m_Cubes.reserve(1000);
        std::vector<int32_t> cubeOf(n);
        // Neighbouring points mostly share a cube: the last one found serves without the hash.
        int last[3] = {0, 0, 0}, lastCube = -1;
        for (size_t i = 0; i < n; ++i) {
            const CQNLPt& p = PointAt(static_cast<int32_t>(i));
            const int ix = CubeIndex(p.x, 0), iy = CubeIndex(p.y, 1), iz = CubeIndex(p.z, 2);
            if (lastCube < 0 || ix != last[0] || iy != last[1] || iz != last[2]) {
                lastCube = FindOrCreateCube(ix, iy, iz);
                last[0] = ix, last[1] = iy, last[2] = iz;
            }
            ++m_Cubes[lastCube].count;
            cubeOf[i] = lastCube;
        }
        m_PointIndices.resize(n);
        m_Positions.resize(3 * n);
        QnlCubeRuns::StartRuns(m_Cubes);
        for (size_t i = 0; i < n; ++i) {
            CCloudGridCube& cube = m_Cubes[cubeOf[i]];
            const size_t at = static_cast<size_t>(cube.first + cube.count++);
            m_PointIndices[at] = static_cast<int32_t>(i);
            const CQNLPt& p = PointAt(static_cast<int32_t>(i));
            m_Positions[3 * at] = p.x;
            m_Positions[3 * at + 1] = p.y;
            m_Positions[3 * at + 2] = p.z;
        }
    }
    // A scan's surface at twice its point spacing fills about one block in four of its box:
    // the dense table is allowed up to eight blocks (96 bytes) per occupied cube, so that
    // such grids find their cubes by a bit test instead of walking hash chains.
    m_CubeIndex.Build(m_nCubes, m_Cubes.size(), [this](size_t c, int* p) {
        p[0] = m_Cubes[c].ix;
        p[1] = m_Cubes[c].iy;
        p[2] = m_Cubes[c].iz;
    }, 8);
}

int CQNLCloudGrid::FindOrCreateCube(int ix, int iy, int iz)
{
    int32_t& head = m_HashHeads[Bucket(ix, iy, iz)];
    int last = -1;
    for (int c = head; c >= 0; c = m_Cubes[c].next) {
        const CCloudGridCube& cube = m_Cubes[c];
        if (cube.ix == ix && cube.iy == iy && cube.iz == iz)
            return c;
        last = c;
    }
    const int index = static_cast<int>(m_Cubes.size());
    m_Cubes.push_back({ix, iy, iz, -1, 0, 0, 0});
    if (last < 0)
        head = index;
    else
        m_Cubes[last].next = index;
    return index;
}

const CCloudGridCube* CQNLCloudGrid::FindCube(int ix, int iy, int iz) const
{
    if (m_CubeIndex.IsDense()) {
        const int c = m_CubeIndex.Find(ix, iy, iz);
        return c < 0 ? nullptr : &m_Cubes[c];
    }
    for (int c = m_HashHeads[Bucket(ix, iy, iz)]; c >= 0; c = m_Cubes[c].next) {
        const CCloudGridCube& cube = m_Cubes[c];
        if (cube.ix == ix && cube.iy == iy && cube.iz == iz)
            return &cube;
    }
    return nullptr;
}

template <class Filter> CQNLPt* CQNLCloudGrid::FindNearest(const float* q, float maxDist, Filter&& accept) const
{
    if (!(maxDist >= 0.0f) || m_Cubes.empty())
        return nullptr;
    const int centre[3] = {CubeIndex(q[0], 0), CubeIndex(q[1], 1), CubeIndex(q[2], 2)};
    // Shells that do not yet reach the grid on some axis hold no cube, and once a shell covers
    // the whole grid on every axis further shells revisit the same cubes: the walk runs between
    // the two (this keeps far queries and huge distances from looping).
    long long firstShell = 0, reach = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const long long c = centre[axis], last = m_nCubes[axis] - 1;
        firstShell = std::max(firstShell, c > last ? c - last : (c < 0 ? -c : 0));
        reach = std::max({reach, std::llabs(c), std::llabs(c - last)});
    }
    const float shells = std::ceil(maxDist / m_fCubeSize);
    const int S = static_cast<int>(std::min<long long>(reach, static_cast<long long>(std::min(shells, kMaxCube))));
    const float maxDist2 = maxDist * maxDist;

    const CQNLPt* best = nullptr;
    float bestD = 0.0f;
    // Distance from q to the extent of the cubes with coordinate i along an axis (0 inside).
    auto gap = [&](int axis, int i) {
        const float lo = m_Box[2 * axis] + static_cast<float>(i) * m_fCubeSize;
        const float hi = m_Box[2 * axis] + static_cast<float>(i + 1) * m_fCubeSize;
        return (q[axis] < lo) ? lo - q[axis] : (q[axis] > hi ? q[axis] - hi : 0.0f);
    };
    // Whether the cube's box lies farther than the limit or the best point so far (which only
    // comes nearer: a cube passed over once stays passed over).
    auto tooFar = [&](const int* index) {
        float boxD = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float d = gap(axis, index[axis]);
            boxD += d * d;
        }
        return boxD > maxDist2 || (best && boxD > bestD);
    };
    // The accepted points of a cube replace the best when strictly nearer. The filed positions
    // are the points' own (the grid does not follow later changes); only a point nearer than
    // the best is looked up and filtered.
    auto scan = [&](const CCloudGridCube& cube) {
        const float* position = &m_Positions[3 * static_cast<size_t>(cube.first)];
        for (int k = 0; k < cube.count; ++k, position += 3) {
            const float d = SquaredDistance(position, q);
            if (best && !(d < bestD))
                continue;
            const CQNLPt& p = PointAt(m_PointIndices[cube.first + k]);
            if (!accept(p))
                continue;
            best = &p;
            bestD = d;
        }
    };
    // Visits one cube: skipped when absent or too far.
    auto visit = [&](int ix, int iy, int iz) {
        const int index[3] = {ix, iy, iz};
        if (tooFar(index))
            return;
        if (const CCloudGridCube* cube = FindCube(ix, iy, iz))
            scan(*cube);
    };
    // The dense index's cubes of a row wait in a short queue, so that their records and
    // positions are fetched from memory together; they are scanned in the queue's order, each
    // checked against the best point of then, as visit does one by one.
    struct CQueued {
        int index[3];
        const CCloudGridCube* cube;
    };
    constexpr int kQueue = 16;
    CQueued queue[kQueue];
    int queued = 0;
    auto flush = [&]() {
        for (int k = 0; k < queued; ++k)
            __builtin_prefetch(&m_Positions[3 * static_cast<size_t>(queue[k].cube->first)]);
        for (int k = 0; k < queued; ++k)
            if (!tooFar(queue[k].index))
                scan(*queue[k].cube);
        queued = 0;
    };
    auto enqueue = [&](const int* index) {
        if (tooFar(index))
            return;
        const int c = m_CubeIndex.Find(index[0], index[1], index[2]);
        if (c < 0)
            return;
        queue[queued] = {{index[0], index[1], index[2]}, &m_Cubes[c]};
        __builtin_prefetch(queue[queued].cube);
        if (++queued == kQueue)
            flush();
    };
    // Per axis the cubes near enough to pass the box test at all: a cube whose distance along
    // one axis alone exceeds the limit fails it (the float sum of the squared gaps is at least
    // each of them), so it is passed over; the ranges narrow as the best distance falls, and a
    // shell none of whose new cubes lies in them ends the search.
    int near[3][2];
    auto narrow = [&](int axis, float limit) {
        auto far = [&](int i) {
            const float d = gap(axis, i);
            return d * d > limit;
        };
        while (near[axis][0] <= near[axis][1] && far(near[axis][0]))
            ++near[axis][0];
        while (near[axis][1] >= near[axis][0] && far(near[axis][1]))
            --near[axis][1];
    };
    for (int axis = 0; axis < 3; ++axis) {
        near[axis][0] = static_cast<int>(std::max<long long>(0, static_cast<long long>(centre[axis]) - S));
        near[axis][1] = static_cast<int>(std::min<long long>(m_nCubes[axis] - 1, static_cast<long long>(centre[axis]) + S));
        narrow(axis, maxDist2);
    }
    // Visits the cubes first + v e_axis and, when second is not null, second + v e_axis, for
    // v = from .. to in turn (both at v before v + 1). With the dense index only the occupied
    // cubes are visited (an empty cube changes nothing), and a whole 4 x 4 x 4 block is stepped
    // over at once when neither row has a cube in it.
    auto row = [&](const int* first, const int* second, int axis, int from, int to) {
        int c1[3] = {first[0], first[1], first[2]}, c2[3] = {0, 0, 0};
        if (second)
            std::copy(second, second + 3, c2);
        if (!m_CubeIndex.IsDense()) {
            for (int v = from; v <= to; ++v) {
                c1[axis] = c2[axis] = v;
                visit(c1[0], c1[1], c1[2]);
                if (second)
                    visit(c2[0], c2[1], c2[2]);
            }
            return;
        }
        auto occupied = [](const int* c, uint64_t mask) {
            return (mask >> CQNLCubeIndex::BitOf(c[0], c[1], c[2])) & 1;
        };
        for (int v = from; v <= to;) {
            c1[axis] = c2[axis] = v;
            const uint64_t m1 = m_CubeIndex.BlockMask(c1[0], c1[1], c1[2]);
            const uint64_t m2 = second ? m_CubeIndex.BlockMask(c2[0], c2[1], c2[2]) : 0;
            if ((m1 | m2) == 0) {
                v = (v | 3) + 1;
                continue;
            }
            if (occupied(c1, m1))
                enqueue(c1);
            if (second && occupied(c2, m2))
                enqueue(c2);
            ++v;
        }
        flush();
    };
    for (int s = static_cast<int>(firstShell); s <= S; ++s) {
        if (best) {
            const float gapS = static_cast<float>(s - 1) * m_fCubeSize;
            if (gapS * gapS > bestD)
                break;
            if (bestD < maxDist2)
                for (int axis = 0; axis < 3; ++axis)
                    narrow(axis, bestD);
        }
        bool newCubes = false;
        for (int axis = 0; axis < 3; ++axis)
            newCubes = newCubes || near[axis][0] <= centre[axis] - s || near[axis][1] >= centre[axis] + s;
        if (!newCubes)
            break;
        int lo[3], hi[3];
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::max(centre[axis] - s, 0);
            hi[axis] = std::min(centre[axis] + s, m_nCubes[axis] - 1);
        }
        auto in = [&](int axis, int v) { return v >= near[axis][0] && v <= near[axis][1]; };
        // The faces of the shell box: both x faces whole, then both y faces without the x
        // rims, then both z faces without the x and y rims; only cubes within the ranges.
        // Faces: the cube coordinate along the face's axis for each side in range, or none.
        auto faces = [&](int axis, int& f0, int& f1) {
            f0 = in(axis, lo[axis]) ? lo[axis] : -1;
            f1 = hi[axis] > lo[axis] && in(axis, hi[axis]) ? hi[axis] : -1;
            if (f0 < 0) {
                f0 = f1;
                f1 = -1;
            }
        };
        const int zLo = std::max(lo[2], near[2][0]), zHi = std::min(hi[2], near[2][1]);
        const int xInLo = std::max(lo[0] + 1, near[0][0]), xInHi = std::min(hi[0] - 1, near[0][1]);
        const int yInLo = std::max(lo[1] + 1, near[1][0]), yInHi = std::min(hi[1] - 1, near[1][1]);
        int f0, f1;
        faces(0, f0, f1);
        if (f0 >= 0)
            for (int y = std::max(lo[1], near[1][0]); y <= std::min(hi[1], near[1][1]); ++y) {
                const int a[3] = {f0, y, 0}, b[3] = {f1, y, 0};
                row(a, f1 >= 0 ? b : nullptr, 2, zLo, zHi);
            }
        faces(1, f0, f1);
        if (f0 >= 0)
            for (int x = xInLo; x <= xInHi; ++x) {
                const int a[3] = {x, f0, 0}, b[3] = {x, f1, 0};
                row(a, f1 >= 0 ? b : nullptr, 2, zLo, zHi);
            }
        faces(2, f0, f1);
        if (f0 >= 0)
            for (int x = xInLo; x <= xInHi; ++x) {
                const int a[3] = {x, 0, f0}, b[3] = {x, 0, f1};
                row(a, f1 >= 0 ? b : nullptr, 1, yInLo, yInHi);
            }
    }
    return (best && bestD <= maxDist2) ? const_cast<CQNLPt*>(best) : nullptr;
}

CQNLPt* CQNLCloudGrid::FindNearestPoint(float x, float y, float z, float maxDist) const
{
    const float q[3] = {x, y, z};
    return FindNearest(q, maxDist, [](const CQNLPt&) { return true; });
}

CQNLPt* CQNLCloudGrid::FindNearestPointWithNormal(float x, float y, float z, float nx, float ny, float nz,
                                                  float maxDist, float minDot) const
{
    const float q[3] = {x, y, z};
    return FindNearest(q, maxDist,
                       [&](const CQNLPt& p) { return p.nx * nx + p.ny * ny + p.nz * nz >= minDot; });
}

CQNLPt* CQNLCloudGrid::FindNearestOtherPoint(int index, float maxDist) const
{
    if (index < 0 || static_cast<size_t>(index) >= SourceSize())
        return nullptr;
    const CQNLPt& self = PointAt(index);
    const float q[3] = {self.x, self.y, self.z};
    return FindNearest(q, maxDist, [&](const CQNLPt& p) { return &p != &self; });
}

CQNLPt* CQNLCloudGrid::FindNearestOtherMarkedPoint(int index, float maxDist) const
{
    if (index < 0 || static_cast<size_t>(index) >= SourceSize())
        return nullptr;
    const CQNLPt& self = PointAt(index);
    const float q[3] = {self.x, self.y, self.z};
    return FindNearest(q, maxDist, [&](const CQNLPt& p) { return &p != &self && p.state == 1; });
}
