// Nearest-surface and radius queries of the mesh grid: shells of cubes grow around the query
// cube until the next shell cannot hold anything nearer than the best triangle so far; a
// triangle whose bounding sphere lies beyond the best distance is not measured.

#include <algorithm>
#include <cmath>
#include <tuple>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/math/QnlTriangleDistance4.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjTriMesh.h"

namespace {

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Bit k set when one of group (1 .. 4) triangles lies so far beyond the squared distance bound
// from P that it cannot come out nearer, by its bounding sphere S + 4k (centre, radius) or by
// its plane record L + 4k (unit normal n, slab half thickness e about the centre): a point of
// the triangle lies within e of the centre along n and within the radius across it, so with h
// the height of P over the centre along n and q its distance across,
// distance^2 >= (|h| - e)^2 + (q - radius)^2 (each term counted where positive). The margin is
// far beyond the rounding of the float distance routine, whose error grows with the squared
// size of the triangle and its distance: what is passed over could not have come out smaller
// than the bound even by rounding. Four triangles are tested at once where the processor
// allows (with the very operations of the one-by-one test).
inline __attribute__((always_inline)) unsigned FarSpheres(const float* S, const float* L, int group, const float* P,
                                                         float bound)
{
#if defined(__SSE2__)
    if (group == 4) {
        __m128 x = _mm_loadu_ps(S), y = _mm_loadu_ps(S + 4), z = _mm_loadu_ps(S + 8), r = _mm_loadu_ps(S + 12);
        _MM_TRANSPOSE4_PS(x, y, z, r);
        __m128 nx = _mm_loadu_ps(L), ny = _mm_loadu_ps(L + 4), nz = _mm_loadu_ps(L + 8), e = _mm_loadu_ps(L + 12);
        _MM_TRANSPOSE4_PS(nx, ny, nz, e);
        const __m128 zero = _mm_setzero_ps();
        const __m128 vx = _mm_sub_ps(x, _mm_set1_ps(P[0]));
        const __m128 vy = _mm_sub_ps(y, _mm_set1_ps(P[1]));
        const __m128 vz = _mm_sub_ps(z, _mm_set1_ps(P[2]));
        const __m128 centreSq = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)), _mm_mul_ps(vz, vz));
        const __m128 centre = _mm_sqrt_ps(centreSq);
        const __m128 lower = _mm_sub_ps(centre, r);
        const __m128 scale = _mm_add_ps(centre, _mm_mul_ps(_mm_set1_ps(3.0f), r));
        const __m128 limit =
            _mm_add_ps(_mm_set1_ps(bound), _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(1e-5f), scale), scale));
        const __m128 h = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, vx), _mm_mul_ps(ny, vy)), _mm_mul_ps(nz, vz));
        const __m128 absH = _mm_andnot_ps(_mm_set1_ps(-0.0f), h);
        const __m128 along = _mm_max_ps(_mm_sub_ps(absH, e), zero);
        const __m128 across = _mm_max_ps(_mm_sub_ps(_mm_sqrt_ps(_mm_max_ps(_mm_sub_ps(centreSq, _mm_mul_ps(h, h)), zero)), r), zero);
        const __m128 planeSq = _mm_add_ps(_mm_mul_ps(along, along), _mm_mul_ps(across, across));
        const __m128 far = _mm_or_ps(_mm_and_ps(_mm_cmpgt_ps(lower, zero), _mm_cmpgt_ps(_mm_mul_ps(lower, lower), limit)),
                                     _mm_cmpgt_ps(planeSq, limit));
        return static_cast<unsigned>(_mm_movemask_ps(far));
    }
#endif
    unsigned far = 0;
    for (int k = 0; k < group; ++k, S += 4, L += 4) {
        const float v[3] = {S[0] - P[0], S[1] - P[1], S[2] - P[2]};
        const float centreSq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        const float centre = std::sqrt(centreSq);
        const float lower = centre - S[3];
        const float scale = centre + 3.0f * S[3];
        const float limit = bound + 1e-5f * scale * scale;
        const float h = L[0] * v[0] + L[1] * v[1] + L[2] * v[2];
        const float along = std::max(std::fabs(h) - L[3], 0.0f);
        const float across = std::max(std::sqrt(std::max(centreSq - h * h, 0.0f)) - S[3], 0.0f);
        if ((lower > 0.0f && lower * lower > limit) || along * along + across * across > limit)
            far |= 1u << k;
    }
    return far;
}

int SignOf(bool positive)
{
    return positive ? 1 : -1;
}

} // namespace

CQNLMeshTri* CQNLMeshGrid::FindClosestTriangle(const float* P, float maxDist, float& s, float& t,
                                               float& dist, int& code, int nSigned) const
{
    return FindClosest(P, nullptr, -1, maxDist, s, t, dist, code, nSigned);
}

CQNLMeshTri* CQNLMeshGrid::FindClosestTriangleFrom(const float* P, int hint, float maxDist, float& s,
                                                   float& t, float& dist, int& code, int nSigned) const
{
    return FindClosest(P, nullptr, hint, maxDist, s, t, dist, code, nSigned);
}

CQNLMeshTri* CQNLMeshGrid::FindClosestFacingTriangle(const float* P, const float* dir,
                                                     float maxDist, float& s, float& t,
                                                     float& dist, int& code, int nSigned) const
{
    return FindClosest(P, dir, -1, maxDist, s, t, dist, code, nSigned);
}

CQNLMeshTri* CQNLMeshGrid::FindClosest(const float* P, const float* dir, int hint, float maxDist, float& s,
                                       float& t, float& dist, int& code, int nSigned) const
{
    if (!(maxDist >= 0.0f) || std::isnan(P[0]) || std::isnan(P[1]) || std::isnan(P[2]))
        return nullptr;
    const float limitSq = maxDist * maxDist;
    int b[3];
    CubeOfPoint(P, b);

    CClosestSearch search{P, dir, limitSq, s, t, code};
    float reachDist = maxDist;
    if (!dir && hint >= 0 && hint < static_cast<int>(m_pMesh->m_Triangles.size())) {
        // The closest triangle lies no farther than the hint. The bound gets a margin far
        // beyond the rounding of the distance routine (as the bounding-sphere test below), so
        // that no cube holding a triangle that could come out nearer is passed over.
        const CQNLMeshTri& H = m_pMesh->m_Triangles[hint];
        const float* corner[3] = {&m_pMesh->m_Points[H.v[0]].x, &m_pMesh->m_Points[H.v[1]].x,
                                  &m_pMesh->m_Points[H.v[2]].x};
        const float dSq = m_pMath->PointTriangleDistanceSq(P, corner[0], corner[1], corner[2], &search.hintS,
                                                           &search.hintT, &search.hintCode);
        float scaleSq = m_fCubeSize * m_fCubeSize;
        for (const float* V : corner)
            scaleSq = std::max(scaleSq, m_pMath->SquaredDistance(V, P));
        const float boundSq = dSq + 1e-4f * scaleSq;
        if (std::isfinite(boundSq)) {
            search.hint = hint;
            search.hintSq = dSq;
            if (boundSq < limitSq) {
                search.limitSq = boundSq;
                reachDist = std::sqrt(boundSq);
            }
        }
    }

    // Shells before the first one that reaches the grid are empty; from the shell that covers
    // the whole grid on, every further shell only visits cubes seen already.
    long long firstShell = 0, coverShell = 0;
    for (int a = 0; a < 3; ++a) {
        const long long c = b[a], last = m_n[a] - 1;
        firstShell = std::max(firstShell, c < 0 ? -c : (c > last ? c - last : 0));
        coverShell = std::max(coverShell, std::max(c, last - c));
    }
    const double shells = std::ceil(static_cast<double>(reachDist) / m_fCubeSize);
    const long long lastShell =
        static_cast<long long>(std::min(static_cast<double>(coverShell), shells));

    // Per axis the cubes near enough to pass the distance test at all; they narrow further as
    // the best distance falls. A shell none of whose new cubes lies in these ranges ends the
    // search (the cubes it would list again were seen already).
    long long near[3][2];
    for (int a = 0; a < 3; ++a) {
        near[a][0] = std::max(0LL, b[a] - lastShell);
        near[a][1] = std::min(static_cast<long long>(m_n[a] - 1), b[a] + lastShell);
        NarrowRange(P, a, search.limitSq, near[a][0], near[a][1]);
    }
    auto visit = [&](long long i, long long j, long long k) {
        const int c[3] = {static_cast<int>(i), static_cast<int>(j), static_cast<int>(k)};
        AddClosestInCube(c, search);
    };
    auto inRange = [&](int a, long long v) { return v >= near[a][0] && v <= near[a][1]; };
    for (long long j = firstShell; j <= lastShell; ++j) {
        if (search.best >= 0) {
            const float reach = (j - 1) * m_fCubeSize;
            if (reach * reach > search.bestSq)
                break;
            if (search.bestSq < search.limitSq)
                for (int a = 0; a < 3; ++a)
                    NarrowRange(P, a, search.bestSq, near[a][0], near[a][1]);
        }
        bool newCubes = false;
        for (int a = 0; a < 3; ++a)
            newCubes = newCubes || near[a][0] <= b[a] - j || near[a][1] >= b[a] + j;
        if (!newCubes)
            break;
        long long lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::max(0LL, b[a] - j);
            hi[a] = std::min(static_cast<long long>(m_n[a] - 1), b[a] + j);
        }
        // The faces of the shell box: both x faces whole, then both y faces without the x
        // rims, then both z faces without the x and y rims; only cubes within the ranges.
        const long long yLo = std::max(lo[1], near[1][0]), yHi = std::min(hi[1], near[1][1]);
        const long long zLo = std::max(lo[2], near[2][0]), zHi = std::min(hi[2], near[2][1]);
        const long long xInLo = std::max(lo[0] + 1, near[0][0]), xInHi = std::min(hi[0] - 1, near[0][1]);
        const long long yInLo = std::max(lo[1] + 1, near[1][0]), yInHi = std::min(hi[1] - 1, near[1][1]);
        const bool xLoFace = inRange(0, lo[0]), xHiFace = hi[0] != lo[0] && inRange(0, hi[0]);
        const bool yLoFace = inRange(1, lo[1]), yHiFace = hi[1] != lo[1] && inRange(1, hi[1]);
        const bool zLoFace = inRange(2, lo[2]), zHiFace = hi[2] != lo[2] && inRange(2, hi[2]);
        if (xLoFace || xHiFace)
            for (long long y = yLo; y <= yHi; ++y)
                for (long long z = zLo; z <= zHi; ++z) {
                    if (xLoFace)
                        visit(lo[0], y, z);
                    if (xHiFace)
                        visit(hi[0], y, z);
                }
        if (yLoFace || yHiFace)
            for (long long x = xInLo; x <= xInHi; ++x)
                for (long long z = zLo; z <= zHi; ++z) {
                    if (yLoFace)
                        visit(x, lo[1], z);
                    if (yHiFace)
                        visit(x, hi[1], z);
                }
        if (zLoFace || zHiFace)
            for (long long x = xInLo; x <= xInHi; ++x)
                for (long long y = yInLo; y <= yInHi; ++y) {
                    if (zLoFace)
                        visit(x, y, lo[2]);
                    if (zHiFace)
                        visit(x, y, hi[2]);
                }
    }
    // Of triangles at the same distance the plain search keeps the one it meets first, and
    // the bound can change which that is: a tie is settled by the plain search.
    if (search.tied && search.hint >= 0)
        return FindClosest(P, dir, -1, maxDist, s, t, dist, code, nSigned);
    if (search.best < 0 || search.bestSq > limitSq)
        return nullptr;
    CQNLMeshTri* T = &m_pMesh->m_Triangles[search.best];
    dist = std::sqrt(search.bestSq);
    if (nSigned == 1)
        dist *= static_cast<float>(SideOfClosestPoint(P, T, s, t, code));
    return T;
}

bool CQNLMeshGrid::SearchMeets(const float* P, int tri, float s, float t, float dSq) const
{
    const CQNLPt at = m_pMesh->PointAt(m_pMesh->m_Triangles[static_cast<size_t>(tri)], s, t);
    const float X[3] = {at.x, at.y, at.z};
    return SearchMeetsAt(P, tri, X, dSq);
}

bool CQNLMeshGrid::SearchMeetsAt(const float* P, int tri, const float* X, float dSq) const
{
    int c[3], b[3];
    if (!CubeOfPoint(X, c) || std::isnan(P[0]) || std::isnan(P[1]) || std::isnan(P[2]))
        return false;
    CubeOfPoint(P, b);
    const CMeshGridCube* cube = FindCube(c[0], c[1], c[2]);
    if (!cube)
        return false;
    const int* listed = GetCubeTriangles(*cube);
    return std::binary_search(listed, listed + cube->count, tri) && ReachesCube(P, b, c, dSq);
}

bool CQNLMeshGrid::ReachesCube(const float* P, const int* b, const int* c, float dSq) const
{
    // Not passed over by distance (cubes, axis ranges: each squared gap is at most their sum),
    // and its shell is reached: no earlier shell ends the search, and the last one searched
    // (from a reach of at least the distance) is not before it.
    if (!(CubeDistanceSq(P, c) <= dSq))
        return false;
    long long j = 0;
    for (int a = 0; a < 3; ++a)
        j = std::max(j, std::llabs(static_cast<long long>(c[a]) - b[a]));
    const float reach = (j - 1) * m_fCubeSize;
    if (j >= 1 && reach * reach > dSq)
        return false;
    return static_cast<double>(j) <= std::ceil(static_cast<double>(std::sqrt(dSq)) / m_fCubeSize);
}

int CQNLMeshGrid::FirstMetAmong(const float* P, const int* tris, int count, float dSq) const
{
    if (std::isnan(P[0]) || std::isnan(P[1]) || std::isnan(P[2]))
        return -1;
    int b[3];
    CubeOfPoint(P, b);
    // The place of cube c in the search's order: its shell, then the face pass that visits
    // it (both x faces, then the y faces within the x rims, then the z faces within both), the
    // two running coordinates of that pass and the side (the low face first).
    auto key = [&](const int* c) {
        long long j = 0;
        for (int a = 0; a < 3; ++a)
            j = std::max(j, std::llabs(static_cast<long long>(c[a]) - b[a]));
        long long lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::max(0LL, b[a] - j);
            hi[a] = std::min(static_cast<long long>(m_n[a] - 1), b[a] + j);
        }
        int pass = 2;
        for (int a = 1; a >= 0; --a)
            if (c[a] == lo[a] || c[a] == hi[a])
                pass = a;
        const int u = pass == 0 ? c[1] : c[0];
        const int v = pass == 2 ? c[1] : c[2];
        const int side = c[pass] == lo[pass] ? 0 : 1;
        return std::make_tuple(j, pass, u, v, side);
    };
    bool any = false;
    std::tuple<long long, int, int, int, int> firstKey;
    int first[3] = {0, 0, 0};
    const CMeshGridCube* firstCube = nullptr;
    for (int m = 0; m < count; ++m) {
        int lo[3], hi[3];
        if (!CubeRangeOfTriangle(tris[m], lo, hi))
            return -1;
        for (int i = lo[0]; i <= hi[0]; ++i)
            for (int j = lo[1]; j <= hi[1]; ++j)
                for (int k = lo[2]; k <= hi[2]; ++k) {
                    const int c[3] = {i, j, k};
                    const auto at = key(c);
                    if (any && !(at < firstKey))
                        continue;
                    const CMeshGridCube* cube = FindCube(i, j, k);
                    if (!cube)
                        continue;
                    const int* listed = GetCubeTriangles(*cube);
                    if (!std::binary_search(listed, listed + cube->count, tris[m]))
                        continue;
                    any = true;
                    firstKey = at;
                    std::copy(c, c + 3, first);
                    firstCube = cube;
                }
    }
    if (!any || !ReachesCube(P, b, first, dSq))
        return -1;
    // In the cube the triangles come in list order (increasing index); none of them is passed
    // over (the bounding-sphere tests keep what could tie).
    const int* listed = GetCubeTriangles(*firstCube);
    int chosen = -1;
    for (int m = 0; m < count; ++m)
        if (std::binary_search(listed, listed + firstCube->count, tris[m]) && (chosen < 0 || tris[m] < tris[chosen]))
            chosen = m;
    return chosen;
}

CQNLMeshGrid::CClosestSearch::CClosestSearch(const float* p, const float* d, float limit, float& sOut,
                                             float& tOut, int& codeOut)
    : P(p), dir(d), limitSq(limit), s(sOut), t(tOut), code(codeOut), tested(StartTable())
{
}

CQNLMeshGrid::CClosestSearch::CTestedTable& CQNLMeshGrid::CClosestSearch::StartTable()
{
    thread_local CTestedTable table;
    if (++table.search == 0) { // the stamps wrapped round: forget them all
        std::fill(table.stamp, table.stamp + kTestedSlots, 0u);
        table.search = 1;
    }
    return table;
}

bool CQNLMeshGrid::CClosestSearch::FirstTest(int tri)
{
    if (nTested >= kMaxTested)
        return true; // table full: later triangles are tested again, which changes nothing
    unsigned slot = (static_cast<unsigned>(tri) * 2654435761u) >> (32 - kTestedBits);
    while (tested.stamp[slot] == tested.search) {
        if (tested.tri[slot] == tri)
            return false;
        slot = (slot + 1) & (kTestedSlots - 1);
    }
    tested.stamp[slot] = tested.search;
    tested.tri[slot] = tri;
    ++nTested;
    return true;
}

void CQNLMeshGrid::AddClosestInCube(const int* c, CClosestSearch& search) const
{
    // The distance test needs only the coordinates: a cube too far away is not looked up.
    const float cubeSq = CubeDistanceSq(search.P, c);
    if (cubeSq > search.limitSq || (search.best >= 0 && cubeSq > search.bestSq))
        return;
    const CMeshGridCube* cube = FindCube(c[0], c[1], c[2]);
    if (!cube)
        return;
    const int* tri = GetCubeTriangles(*cube);
    if (search.best >= 0 || search.hint >= 0) {
        // All of the cube's triangles at once (the bound as for the groups below).
        const float bound = search.best < 0 ? search.hintSq
                                            : (search.hint < 0 ? search.bestSq : std::min(search.bestSq, search.hintSq));
        const float* record = &m_CubeBounds[8 * static_cast<size_t>(cube - m_Cubes.data())];
        if (FarSpheres(record, record + 4, 1, search.P, bound) != 0)
            return;
    }
    for (int first = 0; first < cube->count; first += 4) {
        const int group = std::min(4, cube->count - first);
        // The triangles of the group whose bounding sphere lies beyond the bound cannot be
        // nearer (the hint's distance bounds the best one, so it serves before a best is
        // found). The bound at the start of the group serves the whole group: a later, smaller
        // one would only pass more over.
        unsigned far = 0;
        if (search.best >= 0 || search.hint >= 0) {
            const float bound = search.best < 0 ? search.hintSq
                                                : (search.hint < 0 ? search.bestSq : std::min(search.bestSq, search.hintSq));
            far = FarSpheres(CubeSphere(*cube, first), CubePlane(*cube, first), group, search.P, bound);
        }
        for (int e = first; e < first + group; ++e) {
            if ((far >> (e - first)) & 1)
                continue;
            const CQNLMeshTri& T = m_pMesh->m_Triangles[tri[e]];
            if (search.dir && Dot(&T.nx, search.dir) < 0.0f)
                continue;
            // A triangle listed by several cubes gives the same distance again: it could not win.
            if (!search.FirstTest(tri[e]))
                continue;
            float ss, tt;
            int cc;
            float dSq;
            if (tri[e] == search.hint) { // measured already, with the same routine
                ss = search.hintS;
                tt = search.hintT;
                cc = search.hintCode;
                dSq = search.hintSq;
            } else {
                dSq = m_pMath->PointTriangleDistanceSq(search.P, &m_pMesh->m_Points[T.v[0]].x,
                                                       &m_pMesh->m_Points[T.v[1]].x, &m_pMesh->m_Points[T.v[2]].x,
                                                       &ss, &tt, &cc);
            }
            if (search.best >= 0 && dSq == search.bestSq)
                search.tied = true;
            if (search.best < 0 || dSq < search.bestSq) {
                search.tied = false;
                search.best = tri[e];
                search.bestSq = dSq;
                search.s = ss;
                search.t = tt;
                search.code = cc;
            }
        }
    }
}

int CQNLMeshGrid::CollectTrianglesWithin(const float* P, float reach, float boundSq, int* out, int capacity,
                                         const QnlTriangleDistance4::CTriangle* corners) const
{
    if (!(reach >= 0.0f) || std::isnan(P[0]) || std::isnan(P[1]) || std::isnan(P[2]))
        return 0;
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::max(CubeCoord(P[a] - reach, a), 0);
        hi[a] = std::min(CubeCoord(P[a] + reach, a), m_n[a] - 1);
    }
    const float reachSq = reach * reach;
    int count = 0;
    for (int i = lo[0]; i <= hi[0]; ++i)
        for (int j = lo[1]; j <= hi[1]; ++j)
            for (int k = lo[2]; k <= hi[2]; ++k) {
                const int c[3] = {i, j, k};
                if (CubeDistanceSq(P, c) > reachSq)
                    continue;
                const CMeshGridCube* cube = FindCube(i, j, k);
                if (!cube)
                    continue;
                const float* record = &m_CubeBounds[8 * static_cast<size_t>(cube - m_Cubes.data())];
                if (FarSpheres(record, record + 4, 1, P, boundSq) != 0)
                    continue;
                const int* tri = GetCubeTriangles(*cube);
                for (int first = 0; first < cube->count; first += 4) {
                    const int group = std::min(4, cube->count - first);
                    const unsigned far = FarSpheres(CubeSphere(*cube, first), CubePlane(*cube, first), group, P, boundSq);
                    // The group's triangles still to measure, measured together.
                    int lane[4], n = 0;
                    for (int e = first; e < first + group; ++e)
                        if (!((far >> (e - first)) & 1) && std::find(out, out + count, tri[e]) == out + count)
                            lane[n++] = tri[e];
                    if (n == 0)
                        continue;
                    QnlTriangleDistance4::CCorners four;
                    if (corners) {
                        const QnlTriangleDistance4::CTriangle* listed[4];
                        for (int j = 0; j < 4; ++j)
                            listed[j] = &corners[lane[std::min(j, n - 1)]];
                        QnlTriangleDistance4::Gather(listed, four);
                    } else {
                        for (int j = 0; j < 4; ++j) {
                            const CQNLMeshTri& T = m_pMesh->m_Triangles[lane[std::min(j, n - 1)]];
                            four.Set(j, &m_pMesh->m_Points[T.v[0]].x, &m_pMesh->m_Points[T.v[1]].x,
                                     &m_pMesh->m_Points[T.v[2]].x);
                        }
                    }
                    QnlTriangleDistance4::CResult measured;
                    QnlTriangleDistance4::DistanceSq(*m_pMath, P, four, measured);
                    for (int j = 0; j < n; ++j) {
                        if (measured.dSq[j] > boundSq)
                            continue;
                        if (count == capacity)
                            return -1;
                        out[count++] = lane[j];
                    }
                }
            }
    return count;
}

int CQNLMeshGrid::SideOfClosestPoint(const float* P, const CQNLMeshTri* T, float s, float t,
                                     int code) const
{
    const std::vector<CQNLPt>& pts = m_pMesh->m_Points;
    const CQNLPt at = m_pMesh->PointAt(*T, s, t);
    const float D[3] = {P[0] - at.x, P[1] - at.y, P[2] - at.z};
    const float* nT = &T->nx;
    const CQNLMeshEdges* edges = m_pMesh->GetEdges();
    const int triIndex = static_cast<int>(T - m_pMesh->m_Triangles.data());

    if (code >= 1 && code <= 3 && edges) {
        const CQNLMeshTri* N = edges->GetNeighbour(triIndex, code - 1);
        const int sideT = SignOf(Dot(nT, D) >= 0.0f);
        if (!N)
            return sideT;
        const int sideN = SignOf(Dot(&N->nx, D) >= 0.0f);
        if (sideT == sideN)
            return sideT;
        const float sum[3] = {nT[0] + N->nx, nT[1] + N->ny, nT[2] + N->nz};
        return SignOf(Dot(sum, D) > 0.0f);
    }
    if (code >= 4 && code <= 6 && edges) {
        // Angle-weighted normal of the corner's vertex.
        const int vertex = T->v[code - 4];
        std::vector<CQNLMeshTri*> around;
        edges->GetVertexTriangles(vertex, around);
        float n[3] = {0, 0, 0};
        for (const CQNLMeshTri* R : around) {
            const int c = R->v[0] == vertex ? 0 : (R->v[1] == vertex ? 1 : 2);
            const float angle = m_pMath->AngleAtVertex(&pts[R->v[(c + 1) % 3]].x, &pts[vertex].x,
                                                       &pts[R->v[(c + 2) % 3]].x);
            n[0] += R->nx * angle;
            n[1] += R->ny * angle;
            n[2] += R->nz * angle;
        }
        return SignOf(Dot(n, D) > 0.0f);
    }
    // Inside the triangle, or no edge list to consult: the triangle's own normal decides.
    return SignOf(Dot(nT, D) >= 0.0f);
}

template <class CubeFn>
void CQNLMeshGrid::ForEachCubeNear(const float* c, float r, CubeFn&& fn) const
{
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::max(CubeCoord(c[a] - r, a), 0);
        hi[a] = std::min(CubeCoord(c[a] + r, a), m_n[a] - 1);
    }
    for (int i = lo[0]; i <= hi[0]; ++i)
        for (int j = lo[1]; j <= hi[1]; ++j)
            for (int k = lo[2]; k <= hi[2]; ++k)
                if (const CMeshGridCube* cube = FindCube(i, j, k))
                    fn(GetCubeTriangles(*cube), cube->count);
}

int CQNLMeshGrid::GetVerticesInRadius(float x, float y, float z, std::vector<CQNLPt*>& out,
                                      float r)
{
    const float c[3] = {x, y, z};
    const float rSq = r * r;
    m_PtScratch.clear();
    ForEachCubeNear(c, r, [&](const int* tri, int count) {
        for (int e = 0; e < count; ++e)
            for (int corner = 0; corner < 3; ++corner) {
                CQNLPt& p = m_pMesh->m_Points[m_pMesh->m_Triangles[tri[e]].v[corner]];
                if (p.state != 0)
                    continue;
                p.state = 1;
                m_PtScratch.push_back(&p);
                if (m_pMath->SquaredDistance(&p.x, c) <= rSq)
                    out.push_back(&p);
            }
    });
    for (CQNLPt* p : m_PtScratch)
        p->state = 0;
    return static_cast<int>(out.size());
}

int CQNLMeshGrid::GetTrianglesInRadius(float x, float y, float z, std::vector<CQNLMeshTri*>& out,
                                       float r)
{
    const float c[3] = {x, y, z};
    const float rSq = r * r;
    m_TriScratch.clear();
    ForEachCubeNear(c, r, [&](const int* tri, int count) {
        for (int e = 0; e < count; ++e) {
            CQNLMeshTri& T = m_pMesh->m_Triangles[tri[e]];
            if (T.flag != 0)
                continue;
            float s, t;
            int code;
            const float dSq = m_pMath->PointTriangleDistanceSq(
                c, &m_pMesh->m_Points[T.v[0]].x, &m_pMesh->m_Points[T.v[1]].x,
                &m_pMesh->m_Points[T.v[2]].x, &s, &t, &code);
            if (dSq > rSq)
                continue; // stays unmarked: another cube may list it again
            out.push_back(&T);
            T.flag = 1;
            m_TriScratch.push_back(&T);
        }
    });
    for (CQNLMeshTri* T : m_TriScratch)
        T->flag = 0;
    return static_cast<int>(m_TriScratch.size());
}
