// Construction of the mesh grid: the overlap phase runs in parallel over the triangles, each
// worker appending (triangle, i, j, k) to its own list; serial phases then create the cubes in
// list order and store each cube's triangles by counting and prefix sums.

#include "geometry/grids/CQNLMeshGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <omp.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "core/model/QnlPrefetch.h"
#include "core/services/QnlThreads.h"
#include "geometry/grids/CQNLRayTree.h"
#include "geometry/grids/QnlCubeHash.h"
#include "geometry/grids/QnlGridOverlap.h"
#include "geometry/grids/QnlTriBoxLanes.h"
#include "objects/CObjTriMesh.h"
#include "platform/LargePages.h"

namespace {

// Cube coordinates are kept far inside the int range, so that shells and walks never overflow.
constexpr double kMaxCubeCoord = 1 << 30;

// Number of cubes of the given size that cover an extent: at least 1, at most kMaxCubeCoord.
int CountCubes(float extent, float size)
{
    const float n = std::ceil(extent / size);
    if (!(n >= 1.0f))
        return 1;
    return n > static_cast<float>(kMaxCubeCoord) ? static_cast<int>(kMaxCubeCoord) : static_cast<int>(n);
}

} // namespace

CQNLMeshGrid::CQNLMeshGrid(CObjTriMesh* pMesh, float cubeSize) : m_pMesh(pMesh), m_nSource(SourceFingerprint(*pMesh))
{
    SetUpBox(cubeSize);
    BuildParallel();
}

CQNLMeshGrid::CQNLMeshGrid(CObjTriMesh* pMesh, float cubeSize, const std::vector<unsigned char>& keep)
    : m_pMesh(pMesh), m_nSource(SourceFingerprint(*pMesh))
{
    SetUpBox(cubeSize);
    BuildParallel(&keep);
}

void CQNLMeshGrid::SetUpBox(float cubeSize)
{
    if (!(cubeSize > 0.0f) || !std::isfinite(cubeSize))
        cubeSize = 1.0f;
    m_fCubeSize = cubeSize;
    float b[6];
    m_pMesh->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const float margin = 0.001f * cubeSize;
    for (int a = 0; a < 3; ++a) {
        m_Box[2 * a] = b[2 * a] - margin;
        m_Box[2 * a + 1] = b[2 * a + 1] + margin;
        m_n[a] = CountCubes(m_Box[2 * a + 1] - m_Box[2 * a], cubeSize);
    }
    m_TriScratch.reserve(1000);
}

CQNLMeshGrid::~CQNLMeshGrid() = default;

void CQNLMeshGrid::GetGridBox(float box[6]) const
{
    std::copy(m_Box, m_Box + 6, box);
}

void CQNLMeshGrid::GetCubeCounts(int& nx, int& ny, int& nz) const
{
    nx = m_n[0];
    ny = m_n[1];
    nz = m_n[2];
}

int CQNLMeshGrid::HashOf(int i, int j, int k) const
{
    return QnlCubeHash::Of(i, j, k, m_HashBits);
}

const CMeshGridCube* CQNLMeshGrid::FindCube(int i, int j, int k) const
{
    if (m_CubeIndex.IsDense()) {
        const int c = m_CubeIndex.Find(i, j, k);
        return c < 0 ? nullptr : &m_Cubes[c];
    }
    const int bucket = HashOf(i, j, k);
    if (!((m_BucketUsed[bucket >> 6] >> (bucket & 63)) & 1))
        return nullptr;
    for (int c = m_HashHeads[bucket]; c >= 0; c = m_Cubes[c].next) {
        const CMeshGridCube& cube = m_Cubes[c];
        if (cube.ix == i && cube.iy == j && cube.iz == k)
            return &cube;
    }
    return nullptr;
}

int CQNLMeshGrid::CubeCoord(float v, int axis) const
{
    const double c = std::floor((v - m_Box[2 * axis]) / m_fCubeSize);
    if (std::isnan(c))
        return static_cast<int>(-kMaxCubeCoord); // below every grid range: nothing is visited
    return static_cast<int>(std::clamp(c, -kMaxCubeCoord, kMaxCubeCoord));
}

bool CQNLMeshGrid::CubeOfPoint(const float* p, int* c) const
{
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
        if (std::isnan(p[a]))
            return false;
        c[a] = CubeCoord(p[a], a);
        inside = inside && c[a] >= 0 && c[a] < m_n[a];
    }
    return inside;
}

bool CQNLMeshGrid::CubeRangeOfTriangle(int tri, int* lo, int* hi) const
{
    const CQNLMeshTri& T = m_pMesh->m_Triangles[tri];
#if defined(__SSE2__)
    // The three axes side by side (the fourth lane is not used). The minimum and maximum take
    // their operands in std::min's and std::max's order, so a corner that is not a number is
    // passed over or kept exactly as one by one.
    const __m128 A = _mm_loadu_ps(&m_pMesh->m_Points[T.v[0]].x);
    const __m128 B = _mm_loadu_ps(&m_pMesh->m_Points[T.v[1]].x);
    const __m128 C = _mm_loadu_ps(&m_pMesh->m_Points[T.v[2]].x);
    const __m128 mn = _mm_min_ps(C, _mm_min_ps(B, A));
    const __m128 mx = _mm_max_ps(C, _mm_max_ps(B, A));
    // Finite where x - x is 0.
    const int finite = _mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(mn, mn), _mm_setzero_ps()),
                                                  _mm_cmpeq_ps(_mm_sub_ps(mx, mx), _mm_setzero_ps())));
    // CubeCoord of both ends along the three axes: the same float quotient, its floor within
    // the clamp (a quotient that is not a number to the lowest coordinate, as there).
    const __m128 box = _mm_setr_ps(m_Box[0], m_Box[2], m_Box[4], 0.0f);
    const __m128 size = _mm_set1_ps(m_fCubeSize);
    const __m128 low = _mm_set1_ps(static_cast<float>(-kMaxCubeCoord));
    const __m128 high = _mm_set1_ps(static_cast<float>(kMaxCubeCoord));
    auto coords = [&](__m128 v) {
        const __m128 q = _mm_min_ps(_mm_max_ps(_mm_div_ps(_mm_sub_ps(v, box), size), low), high);
        // Truncated, then one lower where that lies above (negative quotients).
        const __m128i t = _mm_cvttps_epi32(q);
        return _mm_add_epi32(t, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), q)));
    };
    if ((finite & 7) != 7)
        return false;
    alignas(16) int cl[4], ch[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cl), coords(mn));
    _mm_store_si128(reinterpret_cast<__m128i*>(ch), coords(mx));
    for (int a = 0; a < 3; ++a) {
        // Clamped to the grid: a corner outside a stale bounding box must not make the build
        // test millions of cubes that no query can reach.
        lo[a] = std::max(cl[a], 0);
        hi[a] = std::min(ch[a], m_n[a] - 1);
    }
#else
    for (int a = 0; a < 3; ++a) {
        float mn = (&m_pMesh->m_Points[T.v[0]].x)[a];
        float mx = mn;
        for (int k = 1; k < 3; ++k) {
            const float v = (&m_pMesh->m_Points[T.v[k]].x)[a];
            mn = std::min(mn, v);
            mx = std::max(mx, v);
        }
        if (!std::isfinite(mn) || !std::isfinite(mx))
            return false;
        // Clamped to the grid: a corner outside a stale bounding box must not make the build
        // test millions of cubes that no query can reach.
        lo[a] = std::max(CubeCoord(mn, a), 0);
        hi[a] = std::min(CubeCoord(mx, a), m_n[a] - 1);
    }
#endif
    return true;
}

void CQNLMeshGrid::SetTrianglePlane(const float* A, const float* B, const float* C, const float* centre, float* plane)
{
    const float u[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const float v[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        // No plane: the slab is the whole space, the test falls back to the sphere's.
        plane[0] = plane[1] = plane[2] = 0.0f;
        plane[3] = 0.0f;
        return;
    }
    for (float& x : n)
        x /= length;
    // The corners' distances from the plane through the centre: rounding makes them not quite 0,
    // and the triangle, their convex hull, lies within the largest of them.
    float slab = 0.0f;
    for (const float* V : {A, B, C})
        slab = std::max(slab, std::fabs(n[0] * (V[0] - centre[0]) + n[1] * (V[1] - centre[1]) + n[2] * (V[2] - centre[2])));
    plane[0] = n[0];
    plane[1] = n[1];
    plane[2] = n[2];
    plane[3] = slab * 1.0001f + 1e-6f;
}

void CQNLMeshGrid::SetCubeRecords(const float* records, int nThreads)
{
    const long long cubes = static_cast<long long>(m_Cubes.size());
    // Every float of every record is written below.
    const size_t entries = m_TriIndices.size();
    m_TriSpheres.resize(4 * entries);
    m_TriPlanes.resize(4 * entries);
    m_CubeBounds.resize(8 * static_cast<size_t>(cubes));
    const int* listed = m_TriIndices.data();
    const CQNLMeshTri* triangles = m_pMesh->m_Triangles.data();
    const CQNLPt* points = m_pMesh->m_Points.data();
    // The records of a cube's triangles lie anywhere in the per-triangle records and the mesh:
    // those of the entry kAhead entries on are fetched ahead, its corners (from the triangle
    // fetched before) half as far ahead, so that the scattered reads overlap.
    constexpr size_t kAhead = 16;
    auto fetchAhead = [&](size_t q) {
        if (q + kAhead < entries) {
            const size_t t = static_cast<size_t>(listed[q + kAhead]);
            QnlPrefetch::Line(&records[8 * t]);
            QnlPrefetch::Line(&triangles[t]);
        }
        if (q + kAhead / 2 < entries) {
            const CQNLMeshTri& T = triangles[listed[q + kAhead / 2]];
            for (int k = 0; k < 3; ++k)
                QnlPrefetch::Line(&points[T.v[k]]);
        }
    };
#pragma omp parallel num_threads(nThreads)
    {
        // The corners of a cube's triangles (x, y, z each), gathered once from the mesh for both
        // passes below.
        std::vector<float> corners;
#pragma omp for schedule(dynamic, 4096)
        for (long long c = 0; c < cubes; ++c) {
            const CMeshGridCube& cube = m_Cubes[c];
            float* S = &m_CubeBounds[8 * static_cast<size_t>(c)];
            float* L = S + 4;
            const int* tri = GetCubeTriangles(cube);
            if (corners.size() < 9 * static_cast<size_t>(cube.count))
                corners.resize(9 * static_cast<size_t>(cube.count));
            // Centre: the middle of the corners' box; normal: the sum of the triangles' unit normals.
            float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}, n[3] = {0, 0, 0};
            float* V = corners.data();
            for (int e = 0; e < cube.count; ++e) {
                const size_t q = static_cast<size_t>(cube.first + e);
                fetchAhead(q);
                // The triangle's records in cube order, so that a query reads them one after another.
                const float* record = &records[8 * static_cast<size_t>(tri[e])];
                std::copy_n(record, 4, &m_TriSpheres[4 * q]);
                std::copy_n(record + 4, 4, &m_TriPlanes[4 * q]);
                const CQNLMeshTri& T = triangles[tri[e]];
                for (int k = 0; k < 3; ++k, V += 3) {
                    const CQNLPt& P = points[T.v[k]];
                    V[0] = P.x;
                    V[1] = P.y;
                    V[2] = P.z;
                }
                const float* plane = CubePlane(cube, e);
                for (int a = 0; a < 3; ++a)
                    n[a] += plane[a];
            }
            const int nCorners = 3 * cube.count;
            if (nCorners > 0)
                std::copy_n(corners.data(), 3, lo), std::copy_n(corners.data(), 3, hi);
            for (int v = 1; v < nCorners; ++v)
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], corners[3 * static_cast<size_t>(v) + a]);
                    hi[a] = std::max(hi[a], corners[3 * static_cast<size_t>(v) + a]);
                }
            for (int a = 0; a < 3; ++a)
                S[a] = 0.5f * (lo[a] + hi[a]);
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int a = 0; a < 3; ++a)
                L[a] = length > 0.0f && std::isfinite(length) ? n[a] / length : 0.0f;
            float r2 = 0.0f, slab = 0.0f;
            for (int v = 0; v < nCorners; ++v) {
                const float* P = &corners[3 * static_cast<size_t>(v)];
                const float d[3] = {P[0] - S[0], P[1] - S[1], P[2] - S[2]};
                r2 = std::max(r2, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                slab = std::max(slab, std::fabs(L[0] * d[0] + L[1] * d[1] + L[2] * d[2]));
            }
            // Widened by far more than the rounding, as the triangles' own records.
            S[3] = std::sqrt(r2) * 1.0001f + 1e-6f;
            L[3] = slab * 1.0001f + 1e-6f;
            if (!std::isfinite(S[3]) || !std::isfinite(L[3])) {
                // A corner that is not finite: a record that never passes a cube over.
                S[3] = L[3] = std::numeric_limits<float>::infinity();
                L[0] = L[1] = L[2] = 0.0f;
            }
        }
    }
}

void CQNLMeshGrid::BuildParallel(const std::vector<unsigned char>* keep)
{
    const int m = static_cast<int>(m_pMesh->m_Triangles.size());
    if (keep && keep->size() != static_cast<size_t>(m))
        keep = nullptr; // a mask of another mesh: the whole grid
    int error = 0;
    long long total = 0, missing = 0;
    const int nThreads = QnlThreads::For(static_cast<size_t>(m));
    // The triangles go out in chunks of consecutive triangles, handed to whichever thread is
    // free (on a loaded machine a thread may stall for a while, and a fixed share per thread
    // would make the whole team wait for it); each chunk appends quadruples (triangle, i, j, k)
    // to its own list, so the lists read in chunk order run through the triangles in
    // increasing order.
    const int nChunks = nThreads == 1 ? 1 : std::min(16 * nThreads, (m + 2047) / 2048);
    const int chunk = (m + nChunks - 1) / nChunks;
    std::vector<std::vector<int>> lists(nChunks);

    const int timerBuild = m_pMonitor->StartTimer();
    const int timerPhase = m_pMonitor->StartTimer();
    CQNLMonitorSilence silence;

    const float size = m_fCubeSize;
    const float sizes[3] = {size, size, size};
    // The sphere and plane records of every inserted triangle side by side (8 floats, half a
    // cache line), written by the thread that inserts it (the records of the others are never
    // read).
    QnlRawVector<float> records(8 * static_cast<size_t>(m));
#pragma omp parallel for schedule(dynamic, 1) num_threads(nThreads) reduction(+ : total, missing)
    for (int c = 0; c < nChunks; ++c) {
        // Filled here and moved into place at the end: the lists' own records lie side by side,
        // and a thread appending through them would share its cache lines with the others'.
        std::vector<int> list;
        const auto append = [&list](int t, int i, int j, int k) {
            list.push_back(t);
            list.push_back(i);
            list.push_back(j);
            list.push_back(k);
        };
        const int end = std::min(m, (c + 1) * chunk);
        try {
            // Room for two cubes per triangle: most lists never grow. A list of many
            // megabytes (one thread's) is offered large pages.
            const size_t room = 8 * static_cast<size_t>(std::max(0, end - c * chunk));
            QnlLargePages::ReserveLargeOrPlain(list, room);
        } catch (...) {
#pragma omp atomic write
            error = -1;
        }
        for (int t = c * chunk; t < end; ++t) {
            int failed;
#pragma omp atomic read
            failed = error;
            if (failed)
                break;
            if (keep && !(*keep)[static_cast<size_t>(t)])
                continue; // left out: counts as inserted
            try {
                int lo[3], hi[3];
                if (!CubeRangeOfTriangle(t, lo, hi)) {
                    ++missing;
                    continue;
                }
                const CQNLMeshTri& T = m_pMesh->m_Triangles[t];
                const float* A = &m_pMesh->m_Points[T.v[0]].x;
                const float* B = &m_pMesh->m_Points[T.v[1]].x;
                const float* C = &m_pMesh->m_Points[T.v[2]].x;
                float* sphere = &records[8 * static_cast<size_t>(t)];
                float r2 = 0.0f;
                for (int a = 0; a < 3; ++a)
                    sphere[a] = (A[a] + B[a] + C[a]) / 3.0f;
                for (const float* V : {A, B, C})
                    r2 = std::max(r2, (V[0] - sphere[0]) * (V[0] - sphere[0]) + (V[1] - sphere[1]) * (V[1] - sphere[1]) +
                                          (V[2] - sphere[2]) * (V[2] - sphere[2]));
                // Widened by far more than the rounding of the centre and the radius.
                sphere[3] = std::sqrt(r2) * 1.0001f + 1e-6f;
                SetTrianglePlane(A, B, C, sphere, sphere + 4);
                const bool oneCube = lo[0] == hi[0] && lo[1] == hi[1] && lo[2] == hi[2];
                int inserted = 0;
                if (oneCube) {
                    const float corner[3] = {m_Box[0] + lo[0] * size, m_Box[2] + lo[1] * size,
                                             m_Box[4] + lo[2] * size};
                    if (QnlGridOverlap::WellInsideCube(corner, size, A, B, C) ||
                        m_pMath->TriangleBoxOverlap(corner, sizes, A, B, C)) {
                        append(t, lo[0], lo[1], lo[2]);
                        ++inserted;
                    }
                } else {
                    // The range's cubes in (i, j, k) order, tested four at a time; a short last
                    // batch repeats its first cube in the unused lanes.
                    float xs[4], ys[4], zs[4];
                    int cube[4][3];
                    int n = 0;
                    const auto flush = [&] {
                        for (int l = n; l < 4; ++l) {
                            xs[l] = xs[0];
                            ys[l] = ys[0];
                            zs[l] = zs[0];
                        }
                        const int hits = QnlTriBoxLanes::Overlaps(xs, ys, zs, size, A, B, C);
                        for (int l = 0; l < n; ++l)
                            if (hits >> l & 1) {
                                append(t, cube[l][0], cube[l][1], cube[l][2]);
                                ++inserted;
                            }
                        n = 0;
                    };
                    for (int i = lo[0]; i <= hi[0]; ++i)
                        for (int j = lo[1]; j <= hi[1]; ++j)
                            for (int k = lo[2]; k <= hi[2]; ++k) {
                                xs[n] = m_Box[0] + i * size;
                                ys[n] = m_Box[2] + j * size;
                                zs[n] = m_Box[4] + k * size;
                                cube[n][0] = i;
                                cube[n][1] = j;
                                cube[n][2] = k;
                                if (++n == 4)
                                    flush();
                            }
                    if (n)
                        flush();
                }
                total += inserted;
                missing += inserted == 0;
            } catch (...) {
#pragma omp atomic write
                error = -1;
            }
        }
        lists[c] = std::move(list);
    }
    silence.End();
    m_pMonitor->LogElapsed(timerPhase, "Cube overlaps");

    // There are at most as many cubes as overlaps.
    m_HashBits = QnlCubeHash::BitsFor(total);
    const int hashSize = 1 << m_HashBits;
    // Of many megabytes for a large mesh: sized uninitialised, then filled with -1 on all threads.
    m_HashHeads.clear();
    m_HashHeads.resize(static_cast<size_t>(hashSize));
#pragma omp parallel for schedule(static) num_threads(nThreads)
    for (int bucket = 0; bucket < hashSize; ++bucket)
        m_HashHeads[static_cast<size_t>(bucket)] = -1;
    m_BucketUsed.assign(hashSize / 64, 0);
    m_Cubes.reserve(1000);
    if (error != 0)
        return; // a failed worker leaves a grid without cubes, on which every query finds nothing

    QnlRawVector<int> cubeOfOverlap;
    if (!CreateCubes(lists, static_cast<size_t>(total), nThreads, cubeOfOverlap)) {
        m_HashHeads.assign(hashSize, -1);
        m_Cubes.clear();
        return; // as for a failed worker above
    }
    const int words = hashSize / 64;
#pragma omp parallel for schedule(dynamic, 1024) num_threads(nThreads)
    for (int word = 0; word < words; ++word) {
        uint64_t used = 0;
        for (int bit = 0; bit < 64; ++bit)
            used |= static_cast<uint64_t>(m_HashHeads[64 * word + bit] >= 0) << bit;
        m_BucketUsed[word] = used;
    }
    // Up to eight blocks (96 bytes) per occupied cube: the fine grids of thin castings spread
    // over the arch have a large box for their cubes, and without the index every cube a ray
    // or segment walk crosses is looked up in the hash instead of passed over by a bit test.
    m_CubeIndex.Build(m_n, m_Cubes.size(), [this](size_t c, int* p) {
        p[0] = m_Cubes[c].ix;
        p[1] = m_Cubes[c].iy;
        p[2] = m_Cubes[c].iz;
    }, 8);
    m_pMonitor->LogElapsed(timerPhase, "Creating cubes");

    if (missing > 0)
        m_pMonitor->LogFormat("Grid insertion: %d triangles not inserted !\n", static_cast<int>(missing));

    StoreTriangles(lists, cubeOfOverlap, static_cast<size_t>(total), nThreads);
    SetCubeRecords(records.data(), nThreads);
    // Every triangle inserted (left-out ones count as inserted, so not for a part).
    m_bListsAll = !keep && missing == 0;
    // The tree's build costs about as much as walking an eighth as many rays as it holds
    // triangles (0.34 us a triangle on one thread against 2.4 to 2.7 us a walked ray on the
    // 1.6 M-triangle scan; a ray through the tree costs 0.5 to 0.9 us).
    const int64_t held = m_bListsAll ? static_cast<int64_t>(m_pMesh->m_Triangles.size())
                                     : static_cast<int64_t>(m_TriIndices.size());
    m_nRaysBeforeTree = std::max<int64_t>(64, held / 8);
    m_pMonitor->LogElapsed(timerPhase, "Storing tris");
    m_pMonitor->LogFormat("Parallel grid (%d threads): %.3f sec\n", nThreads,
                          m_pMonitor->GetElapsed(timerBuild));
}

CQNLMeshGrid::CSegmentScratch& CQNLMeshGrid::Fitted(CSegmentScratch& scratch) const
{
    // A query leaves its bits clear, so a set only has to grow to the mesh.
    const size_t words = (m_pMesh->m_Triangles.size() + 63) / 64;
    if (scratch.bits.size() < words)
        scratch.bits.resize(words, 0);
    return scratch;
}
