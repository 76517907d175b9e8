// Creation of the mesh grid's cubes from the overlap lists, in parallel: the overlaps are first
// sorted (stably) by the part that owns their hash bucket, each part being one stretch of the
// buckets; each worker then creates the cubes of its own part's overlaps only. The cubes
// are numbered in the order of their first overlap, exactly as one serial pass would number
// them, whatever the number of threads. A grid of not too many cubes is numbered instead over a
// table of all its cubes (in one pass on one or two threads), with the same result. Their
// triangles are then laid out cube by cube.

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>
#include <omp.h>
#include <vector>

#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/grids/QnlCubeRuns.h"
#include "platform/LargePages.h"

bool CQNLMeshGrid::CreateCubes(const std::vector<std::vector<int>>& lists, size_t total, int nThreads,
                               QnlRawVector<int>& cubeOfOverlap)
{
    // A grid of few cubes for its overlaps numbers them over a table of every cube: in one pass
    // in list order on one or two threads, in a few passes on more.
    const size_t gridCubes = static_cast<size_t>(m_n[0]) * static_cast<size_t>(m_n[1]) * static_cast<size_t>(m_n[2]);
    if (gridCubes <= kDenseCubesPerOverlap * total + kDenseCubesAtLeast) {
        if (nThreads <= 2)
            return CreateCubesInTable(lists, total, gridCubes, nThreads, cubeOfOverlap);
        if (total < static_cast<size_t>(std::numeric_limits<int>::max()))
            return CreateCubesInTableOnThreads(lists, total, gridCubes, nThreads, cubeOfOverlap);
    }
    // A few parts per thread, handed to whichever thread is free; at most 64, so that a byte
    // names the part of an overlap.
    const int nLists = static_cast<int>(lists.size());
    const int nParts = nThreads <= 1 ? 1 : std::min(4 * nThreads, 64);
    std::vector<size_t> start(lists.size() + 1, 0);
    for (size_t l = 0; l < lists.size(); ++l)
        start[l + 1] = start[l] + lists[l].size() / 4;
    int error = 0;
    // Each part owns one stretch of the hash buckets, so that no two workers write heads that
    // share a cache line; which part owns a bucket does not change the cubes or their order.
    const long long hashSize = static_cast<long long>(m_HashHeads.size());
    auto partOfBucket = [&](int bucket) { return static_cast<int>(bucket * static_cast<long long>(nParts) / hashSize); };
    auto firstBucketOf = [&](int part) { return (part * hashSize + nParts - 1) / nParts; };
    // The overlaps sorted into bins, one per part and list, the bins of a part one after the
    // other in list order and each in list order: bin (part, list) starts at
    // binStart[part * nLists + list]. Per overlap q: its part and its position in the bins;
    // per position: the overlap's place in its list, its cube (a number local to the part) and
    // whether it created the cube. Each worker writes only its own stretch of these arrays.
    std::vector<unsigned char> partOf, created1st;
    std::vector<int> binOf, inList, cubeInBin;
    std::vector<size_t> binStart(static_cast<size_t>(nParts) * nLists + 1, 0);
    try {
        cubeOfOverlap.resize(total);
        partOf.resize(total);
        binOf.resize(total);
        inList.resize(total);
        cubeInBin.resize(total);
        created1st.resize(total);
    } catch (...) {
        return false;
    }
#pragma omp parallel for schedule(dynamic, 1) num_threads(nThreads)
    for (int l = 0; l < nLists; ++l) {
        const std::vector<int>& list = lists[l];
        std::vector<size_t> counts(static_cast<size_t>(nParts), 0);
        for (size_t e = 0; e < list.size(); e += 4) {
            const int part = partOfBucket(HashOf(list[e + 1], list[e + 2], list[e + 3]));
            partOf[start[l] + e / 4] = static_cast<unsigned char>(part);
            ++counts[part];
        }
        for (int part = 0; part < nParts; ++part)
            binStart[static_cast<size_t>(part) * nLists + l + 1] = counts[part];
    }
    for (size_t b = 1; b < binStart.size(); ++b)
        binStart[b] += binStart[b - 1];
#pragma omp parallel for schedule(dynamic, 1) num_threads(nThreads)
    for (int l = 0; l < nLists; ++l) {
        std::vector<size_t> next(static_cast<size_t>(nParts));
        for (int part = 0; part < nParts; ++part)
            next[part] = binStart[static_cast<size_t>(part) * nLists + l];
        const size_t count = lists[l].size() / 4;
        for (size_t e = 0; e < count; ++e) {
            const size_t pos = next[partOf[start[l] + e]]++;
            binOf[start[l] + e] = static_cast<int>(pos);
            inList[pos] = static_cast<int>(e);
        }
    }

    // Per part the cubes it created, chained through the shared heads by part-local indices.
    std::vector<std::vector<CMeshGridCube>> created(nParts);
    std::vector<std::vector<int>> numbered(nParts);
#pragma omp parallel for schedule(dynamic, 1) num_threads(nThreads)
    for (int part = 0; part < nParts; ++part) {
        try {
            // Grown here and moved into place at the end, as the parts' records share cache lines.
            std::vector<CMeshGridCube> cubes;
            for (int l = 0; l < nLists; ++l) {
                const std::vector<int>& list = lists[l];
                const size_t bin = static_cast<size_t>(part) * nLists + l;
                for (size_t pos = binStart[bin]; pos < binStart[bin + 1]; ++pos) {
                    const size_t e = 4 * static_cast<size_t>(inList[pos]);
                    const int i = list[e + 1], j = list[e + 2], k = list[e + 3];
                    int* link = &m_HashHeads[HashOf(i, j, k)];
                    while (*link >= 0 && !(cubes[*link].ix == i && cubes[*link].iy == j && cubes[*link].iz == k))
                        link = &cubes[*link].next;
                    int c = *link;
                    created1st[pos] = c < 0;
                    if (c < 0) {
                        CMeshGridCube cube;
                        cube.ix = i;
                        cube.iy = j;
                        cube.iz = k;
                        // The link may point into cubes: write it before the vector can move,
                        // and do not read it after.
                        c = static_cast<int>(cubes.size());
                        *link = c;
                        cubes.push_back(cube);
                    }
                    ++cubes[c].count;
                    cubeInBin[pos] = c;
                }
            }
            numbered[part].resize(cubes.size());
            created[part] = std::move(cubes);
        } catch (...) {
#pragma omp atomic write
            error = -1;
        }
    }
    if (error != 0)
        return false;

    // Global numbers in the order of the cubes' first overlaps: the first overlaps counted per
    // stretch of the overlaps, the stretches' counts summed up, then each stretch numbered.
    const int nStretches = nParts;
    std::vector<int> firstOf(static_cast<size_t>(nStretches) + 1, 0);
    auto stretch = [&](int s) { return total * static_cast<size_t>(s) / static_cast<size_t>(nStretches); };
#pragma omp parallel for schedule(dynamic, 1) num_threads(nThreads)
    for (int s = 0; s < nStretches; ++s) {
        int count = 0;
        for (size_t q = stretch(s); q < stretch(s + 1); ++q)
            count += created1st[static_cast<size_t>(binOf[q])];
        firstOf[s + 1] = count;
    }
    for (int s = 0; s < nStretches; ++s)
        firstOf[s + 1] += firstOf[s];
#pragma omp parallel for schedule(dynamic, 1) num_threads(nThreads)
    for (int s = 0; s < nStretches; ++s) {
        int next = firstOf[s];
        for (size_t q = stretch(s); q < stretch(s + 1); ++q) {
            const size_t pos = static_cast<size_t>(binOf[q]);
            if (created1st[pos])
                numbered[partOf[q]][cubeInBin[pos]] = next++;
        }
    }
    m_Cubes.resize(static_cast<size_t>(firstOf[nStretches]));
#pragma omp parallel for schedule(dynamic, 1) num_threads(nThreads)
    for (int part = 0; part < nParts; ++part) {
        const std::vector<int>& number = numbered[part];
        for (size_t c = 0; c < created[part].size(); ++c) {
            CMeshGridCube cube = created[part][c];
            if (cube.next >= 0)
                cube.next = number[cube.next];
            m_Cubes[number[c]] = cube;
        }
        for (long long bucket = firstBucketOf(part); bucket < firstBucketOf(part + 1); ++bucket)
            if (m_HashHeads[bucket] >= 0)
                m_HashHeads[bucket] = number[m_HashHeads[bucket]];
    }
    const long long n = static_cast<long long>(total);
#pragma omp parallel for schedule(dynamic, 65536) num_threads(nThreads)
    for (long long q = 0; q < n; ++q)
        cubeOfOverlap[q] = numbered[partOf[q]][cubeInBin[static_cast<size_t>(binOf[q])]];
    return true;
}

bool CQNLMeshGrid::CreateCubesInTable(const std::vector<std::vector<int>>& lists, size_t total, size_t gridCubes,
                                      int nThreads, QnlRawVector<int>& cubeOfOverlap)
{
    try {
        std::vector<int> numberOf; // by (k * ny + j) * nx + i
        QnlLargePages::ResizeLargeOrPlain(numberOf, gridCubes, -1);
        cubeOfOverlap.resize(total); // every entry is written below
        const size_t nx = static_cast<size_t>(m_n[0]), ny = static_cast<size_t>(m_n[1]);
        size_t q = 0;
        for (const std::vector<int>& list : lists)
            for (size_t e = 0; e < list.size(); e += 4, ++q) {
                const int i = list[e + 1], j = list[e + 2], k = list[e + 3];
                int& c = numberOf[(static_cast<size_t>(k) * ny + static_cast<size_t>(j)) * nx + static_cast<size_t>(i)];
                if (c < 0) {
                    CMeshGridCube cube;
                    cube.ix = i;
                    cube.iy = j;
                    cube.iz = k;
                    m_Cubes.push_back(cube);
                    c = static_cast<int>(m_Cubes.size()) - 1;
                }
                ++m_Cubes[static_cast<size_t>(c)].count;
                cubeOfOverlap[q] = c;
            }
        LinkHashChains(nThreads);
    } catch (...) {
        return false;
    }
    return true;
}

void CQNLMeshGrid::LinkHashChains(int nThreads)
{
    // Each bucket's head is its lowest cube; the cubes that share a bucket with a lower one (few:
    // the table has more buckets than cubes) are then appended to their chains in increasing
    // order, each behind the last one appended to its head's chain.
    const int cubes = static_cast<int>(m_Cubes.size());
    std::vector<int> tail(static_cast<size_t>(cubes)); // per head: the last cube of its chain
    std::vector<std::vector<int>> behind(static_cast<size_t>(std::max(1, nThreads)));
    bool failed = false;
#pragma omp parallel num_threads(nThreads)
    {
#pragma omp for schedule(static)
        for (int c = 0; c < cubes; ++c) {
            CMeshGridCube& cube = m_Cubes[static_cast<size_t>(c)];
            cube.next = -1;
            tail[static_cast<size_t>(c)] = c;
            std::atomic_ref<int> head(m_HashHeads[HashOf(cube.ix, cube.iy, cube.iz)]);
            int seen = head.load(std::memory_order_relaxed);
            while ((seen < 0 || c < seen) && !head.compare_exchange_weak(seen, c, std::memory_order_relaxed)) {
            }
        }
        // The same stretches as above, in thread order: the lists joined are increasing.
        std::vector<int>& mine = behind[static_cast<size_t>(omp_get_thread_num())];
#pragma omp for schedule(static)
        for (int c = 0; c < cubes; ++c) {
            const CMeshGridCube& cube = m_Cubes[static_cast<size_t>(c)];
            if (m_HashHeads[HashOf(cube.ix, cube.iy, cube.iz)] != c) {
                try {
                    mine.push_back(c);
                } catch (...) {
#pragma omp atomic write
                    failed = true;
                }
            }
        }
    }
    if (failed)
        throw std::bad_alloc();
    for (const std::vector<int>& list : behind)
        for (const int c : list) {
            const CMeshGridCube& cube = m_Cubes[static_cast<size_t>(c)];
            int& last = tail[static_cast<size_t>(m_HashHeads[HashOf(cube.ix, cube.iy, cube.iz)])];
            m_Cubes[static_cast<size_t>(last)].next = c;
            last = c;
        }
}

bool CQNLMeshGrid::CreateCubesInTableOnThreads(const std::vector<std::vector<int>>& lists, size_t total,
                                               size_t gridCubes, int nThreads, QnlRawVector<int>& cubeOfOverlap)
{
    const int nLists = static_cast<int>(lists.size());
    std::vector<size_t> start(lists.size() + 1, 0);
    for (size_t l = 0; l < lists.size(); ++l)
        start[l + 1] = start[l] + lists[l].size() / 4;
    QnlRawVector<int> lowest; // per grid cube (by (k * ny + j) * nx + i): its lowest overlap
    std::vector<int> created(lists.size() + 1, 0);
    try {
        lowest.resize(gridCubes);
        cubeOfOverlap.resize(total); // every entry is written below
    } catch (...) {
        return false;
    }
    // Until the cubes are numbered: an overlap that creates its cube (any other notes ~ the one
    // that does, from -1 down).
    constexpr int kCreates = std::numeric_limits<int>::min();
    const size_t nx = static_cast<size_t>(m_n[0]), ny = static_cast<size_t>(m_n[1]);
    auto cell = [&](const std::vector<int>& list, size_t e) {
        return (static_cast<size_t>(list[e + 3]) * ny + static_cast<size_t>(list[e + 2])) * nx +
               static_cast<size_t>(list[e + 1]);
    };
    const long long cells = static_cast<long long>(gridCubes);
#pragma omp parallel num_threads(nThreads)
    {
#pragma omp for schedule(static)
        for (long long c = 0; c < cells; ++c)
            lowest[static_cast<size_t>(c)] = std::numeric_limits<int>::max();
#pragma omp for schedule(dynamic, 1)
        for (int l = 0; l < nLists; ++l) {
            const std::vector<int>& list = lists[l];
            for (size_t e = 0, q = start[l]; e < list.size(); e += 4, ++q) {
                std::atomic_ref<int> low(lowest[cell(list, e)]);
                int seen = low.load(std::memory_order_relaxed);
                while (static_cast<int>(q) < seen &&
                       !low.compare_exchange_weak(seen, static_cast<int>(q), std::memory_order_relaxed)) {
                }
            }
        }
        // The overlaps that create their cube, counted per list; each overlap notes whether it
        // creates its cube (kCreates) or which overlap does (~lowest), so that the passes below
        // read the table no more.
#pragma omp for schedule(dynamic, 1)
        for (int l = 0; l < nLists; ++l) {
            const std::vector<int>& list = lists[l];
            int count = 0;
            for (size_t e = 0, q = start[l]; e < list.size(); e += 4, ++q) {
                const int low = lowest[cell(list, e)];
                const bool creates = low == static_cast<int>(q);
                count += creates;
                cubeOfOverlap[q] = creates ? kCreates : ~low;
            }
            created[static_cast<size_t>(l) + 1] = count;
        }
    }
    for (int l = 0; l < nLists; ++l)
        created[static_cast<size_t>(l) + 1] += created[static_cast<size_t>(l)];
    try {
        m_Cubes.resize(static_cast<size_t>(created[static_cast<size_t>(nLists)]));
    } catch (...) {
        return false;
    }
#pragma omp parallel num_threads(nThreads)
    {
        // The creators number their cubes in list order; each keeps its cube in its own entry.
#pragma omp for schedule(dynamic, 1)
        for (int l = 0; l < nLists; ++l) {
            const std::vector<int>& list = lists[l];
            int next = created[static_cast<size_t>(l)];
            for (size_t e = 0, q = start[l]; e < list.size(); e += 4, ++q)
                if (cubeOfOverlap[q] == kCreates) {
                    CMeshGridCube& cube = m_Cubes[static_cast<size_t>(next)];
                    cube.ix = list[e + 1];
                    cube.iy = list[e + 2];
                    cube.iz = list[e + 3];
                    cubeOfOverlap[q] = next++;
                }
        }
        // Every other overlap takes the cube of its cube's creator (which the pass above
        // numbered; no creator's entry changes here); each counts itself.
#pragma omp for schedule(dynamic, 1)
        for (int l = 0; l < nLists; ++l) {
            for (size_t q = start[l]; q < start[l + 1]; ++q) {
                const int noted = cubeOfOverlap[q];
                if (noted < 0)
                    cubeOfOverlap[q] = cubeOfOverlap[static_cast<size_t>(~noted)];
                std::atomic_ref<int>(m_Cubes[static_cast<size_t>(cubeOfOverlap[q])].count)
                    .fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
    try {
        LinkHashChains(nThreads);
    } catch (...) {
        return false;
    }
    return true;
}

void CQNLMeshGrid::StoreTriangles(const std::vector<std::vector<int>>& lists, const QnlRawVector<int>& cubeOfOverlap,
                                  size_t total, int nThreads)
{
    m_TriIndices.resize(total);
    QnlCubeRuns::StartRuns(m_Cubes);
    // Every list drops its triangles into their cubes' runs at once; a cube that triangles of
    // several lists share gets them in any order, so each run is sorted afterwards: a triangle
    // overlaps a cube once, and the runs end up increasing as one pass in list order leaves them.
    const int nLists = static_cast<int>(lists.size());
    std::vector<size_t> start(lists.size() + 1, 0);
    for (size_t l = 0; l < lists.size(); ++l)
        start[l + 1] = start[l] + lists[l].size() / 4;
#pragma omp parallel for schedule(dynamic, 1) num_threads(nThreads)
    for (int l = 0; l < nLists; ++l) {
        const std::vector<int>& list = lists[l];
        for (size_t e = 0, q = start[l]; e < list.size(); e += 4, ++q) {
            CMeshGridCube& cube = m_Cubes[cubeOfOverlap[q]];
            const int slot = std::atomic_ref<int>(cube.count).fetch_add(1, std::memory_order_relaxed);
            m_TriIndices[static_cast<size_t>(cube.first + slot)] = list[e];
        }
    }
    const long long cubes = static_cast<long long>(m_Cubes.size());
#pragma omp parallel for schedule(dynamic, 4096) num_threads(nThreads)
    for (long long c = 0; c < cubes; ++c) {
        int* run = &m_TriIndices[static_cast<size_t>(m_Cubes[c].first)];
        const int count = m_Cubes[c].count;
        if (!std::is_sorted(run, run + count))
            std::sort(run, run + count);
    }
}
