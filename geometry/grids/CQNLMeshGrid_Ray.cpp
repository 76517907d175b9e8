// First hit along a ray: a 3-D digital differential analyser visits the cubes pierced by the
// line in order and stops at the first cube whose nearest crossing lies before its exit.
// Empty cubes cost one bit test of the dense cube index; in an occupied cube a float test
// against each triangle's bounding sphere passes over the triangles the line surely misses,
// and the exact test of the others is kept in a per-ray mailbox, so that a triangle listed by
// several cubes is tested once per ray. Both only spare work: the crossings compared, their
// order and the answer are those of testing every triangle of every cube.
// Once PrepareRays has built the ray tree (CQNLRayTree.h), the same start point asks it
// instead; HitsOnRay asks it only whether any crossing lies ahead. The grid calls PrepareRays
// itself once the rays asked outside parallel regions would have paid for the tree.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <omp.h>

#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/grids/QnlLineBoxFaces.h"
#include "geometry/grids/QnlLineSpheres4.h"

#include "core/services/CQNLMonitor.h"
#include "core/services/QnlThreads.h"
#include "geometry/grids/CQNLRayTree.h"
#include "objects/CObjTriMesh.h"

namespace {

#if defined(__SSE2__)
// CQNLMeshGrid::LineMayCross (aheadOnly false) for four bounding spheres S (centre, radius; 16
// floats) at once, with the very float operations of the one-by-one test: bit k set when the
// line may cross triangle k.
unsigned LinesMayCross4(const float* S, const float* W, const float* dn)
{
    const QnlLineSpheres4::CTerms t = QnlLineSpheres4::Compute(S, W, dn);
    return static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(t.crossSq, _mm_mul_ps(t.reach, t.reach))));
}
#endif

// Whether CQNLMeshGrid::CubeOfPoint finds p in a cube of the grid with the box's lower
// corners lo (every other entry), cubes of the given size and n cubes along each axis,
// without computing the cube: floor(q) lies in [0, n) exactly where the same quotient q does
// (NaN in neither; the clamp to 2^30 keeps any q at or past n outside).
bool InGridBox(const float* box, float size, const int* n, const float* p)
{
    for (int a = 0; a < 3; ++a) {
        const float q = (p[a] - box[2 * a]) / size;
        if (!(q >= 0.0f && static_cast<double>(q) < static_cast<double>(n[a])))
            return false;
    }
    return true;
}

} // namespace

void CQNLMeshGrid::StartWalk(const float* W, const float* d, float R, const int* c,
                             CGridWalk& w) const
{
    for (int a = 0; a < 3; ++a) {
        w.c[a] = c[a];
        w.step[a] = d[a] < 0.0f ? -1 : 1;
        const float S = m_Box[2 * a] + (d[a] >= 0.0f ? c[a] + 1 : c[a]) * m_fCubeSize;
        if (d[a] != 0.0f && std::fabs(S - W[a]) <= std::fabs(d[a]) * R) {
            w.tMax[a] = (S - W[a]) / d[a];
            w.tDelta[a] = m_fCubeSize / std::fabs(d[a]);
        } else {
            // The line leaves the grid (or the segment ends) before this boundary.
            w.tMax[a] = R + 1.0f;
            w.tDelta[a] = 0.0f;
        }
    }
}

int CQNLMeshGrid::SkipEmptyBlock(CGridWalk& w, float limit) const
{
    int k[3];
    float T[3];
    bool leavesGrid[3];
    for (int a = 0; a < 3; ++a) {
        // Steps along a until the walk leaves the block or the grid; T[a] is the tMax at which
        // the last of them is made.
        const int toBlock = w.step[a] > 0 ? 4 - (w.c[a] & 3) : (w.c[a] & 3) + 1;
        const int toGrid = w.step[a] > 0 ? m_n[a] - w.c[a] : w.c[a] + 1;
        k[a] = std::min(toBlock, toGrid);
        leavesGrid[a] = toGrid <= toBlock;
        float t = w.tMax[a];
        for (int i = 1; i < k[a]; ++i)
            t += w.tDelta[a];
        if (!std::isfinite(t) || !std::isfinite(w.tDelta[a]))
            return -1;
        T[a] = t;
    }
    int e = 0;
    for (int a = 1; a < 3; ++a)
        if (T[a] < T[e])
            e = a;
    // The block is empty: ending anywhere in it finds what ending at its exit finds, nothing.
    if (T[e] > limit || leavesGrid[e])
        return 0;
    for (int b = 0; b < 3; ++b) {
        if (b == e)
            continue;
        int j = 0;
        float t = w.tMax[b];
        while (j < k[b] && (t < T[e] || (t == T[e] && b < e))) {
            t += w.tDelta[b];
            ++j;
        }
        w.c[b] += j * w.step[b];
        w.tMax[b] = t;
    }
    w.c[e] += k[e] * w.step[e];
    w.tMax[e] = T[e] + w.tDelta[e];
    return 1;
}

struct CQNLMeshGrid::CRayMailbox {
    static constexpr int kBits = 9;
    static constexpr int kSlots = 1 << kBits;
    static constexpr int kMaxFilled = kSlots * 3 / 4;
    struct Entry {
        int tri;
        int code;
        float X[3];
        float tau;
        bool hit;
    };
    uint32_t ray = 0;
    int filled = 0;
    uint32_t stamp[kSlots] = {}; // a slot belongs to the running ray when its stamp is `ray`
    Entry entries[kSlots];

    // The entry of triangle tri: found (true) or a free slot for it (false); null when the
    // table is full, and the triangle is simply tested again.
    Entry* Find(int tri, bool& found)
    {
        unsigned slot = (static_cast<unsigned>(tri) * 2654435761u) >> (32 - kBits);
        while (stamp[slot] == ray) {
            if (entries[slot].tri == tri) {
                found = true;
                return &entries[slot];
            }
            slot = (slot + 1) & (kSlots - 1);
        }
        found = false;
        if (filled >= kMaxFilled)
            return nullptr;
        ++filled;
        stamp[slot] = ray;
        entries[slot].tri = tri;
        return &entries[slot];
    }
};

CQNLMeshGrid::CRayMailbox& CQNLMeshGrid::StartRay()
{
    thread_local CRayMailbox mailbox;
    if (++mailbox.ray == 0) { // the stamps wrapped round: forget them all
        std::fill(mailbox.stamp, mailbox.stamp + CRayMailbox::kSlots, 0u);
        mailbox.ray = 1;
    }
    mailbox.filled = 0;
    return mailbox;
}

float CQNLMeshGrid::IntersectRayWithCube(const float* W, const float* d, const float* dn,
                                         const CMeshGridCube& cube, CRayMailbox& mailbox,
                                         int& nTri, float* hit, float& tHit, int& code) const
{
    const int* tri = GetCubeTriangles(cube);
    float bestSq = -1.0f;
    for (int first = 0; first < cube.count; first += 4) {
        // The triangles the line surely misses have no crossing (four at once where the processor
        // allows). Their side of W is left to the exact test: along a line almost in a
        // triangle's plane its crossing point may lie far off.
        const int group = std::min(4, cube.count - first);
        unsigned may = 0;
#if defined(__SSE2__)
        if (group == 4)
            may = LinesMayCross4(CubeSphere(cube, first), W, dn);
        else
#endif
            for (int k = 0; k < group; ++k)
                if (LineMayCross(CubeSphere(cube, first + k), W, dn, false))
                    may |= 1u << k;
        // The survivors in increasing order, as one by one.
        for (; may != 0; may &= may - 1)
            TestRayTriangle(W, d, tri[first + __builtin_ctz(may)], mailbox, bestSq, nTri, hit, tHit, code);
    }
    return bestSq < 0.0f ? -1.0f : std::sqrt(bestSq);
}

void CQNLMeshGrid::TestRayTriangle(const float* W, const float* d, int t, CRayMailbox& mailbox, float& bestSq,
                                   int& nTri, float* hit, float& tHit, int& code) const
{
    bool known = false;
    CRayMailbox::Entry* entry = mailbox.Find(t, known);
    CRayMailbox::Entry fresh;
    if (!entry)
        entry = &fresh;
    if (!known) {
        const CQNLMeshTri& T = m_pMesh->m_Triangles[t];
        entry->hit = m_pMath->IntersectRayTriangle(W, d, &m_pMesh->m_Points[T.v[0]].x, &m_pMesh->m_Points[T.v[1]].x,
                                                   &m_pMesh->m_Points[T.v[2]].x, &T.nx, entry->X, &entry->tau,
                                                   &entry->code);
    }
    // Only crossings at or ahead of W compete: a nearer crossing behind W must not hide one
    // ahead of it in the same cube.
    if (!entry->hit || !(entry->tau >= 0.0f))
        return;
    const float* X = entry->X;
    const float dSq = m_pMath->SquaredDistance(W, X);
    if (bestSq < 0.0f || dSq < bestSq) {
        bestSq = dSq;
        nTri = t;
        std::copy(X, X + 3, hit);
        tHit = entry->tau;
        code = entry->code;
    }
}

float CQNLMeshGrid::FirstHitOnRay(const float* O, const float* d, int& nTri, float* hit,
                                  int* code) const
{
    nTri = -1;
    const float o[3] = {O[0], O[1], O[2]}; // hit may be O's own storage
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0.0f) || !std::isfinite(len))
        return -1.0f;
    // Start a little behind O, so that a ray starting on the surface finds it at distance 0.
    const float back = 0.001f * m_fCubeSize / len;
    float W[3];
    for (int a = 0; a < 3; ++a)
        W[a] = o[a] - back * d[a];

    // From a start in the grid the tree is asked first: the box's crossings, which only decide
    // whether its answer stands and give the point of a miss, are then worked out while the
    // last of the tree's reads from memory are on their way.
    const CQNLRayTree* tree = TreeForRay();
    const bool treeFirst = tree && InGridBox(m_Box, m_fCubeSize, m_n, W);
    int treeTri = -1, treeCode = 0;
    float treeX[3];
    if (treeFirst) {
        float tau = 0.0f;
        treeTri = tree->FirstHit(W, d, treeX, tau, treeCode);
    }

    float entry[3], exit[3];
    const bool crosses = QnlLineBoxFaces::Crossings(*m_pMath, W, d, m_Box, entry, exit);
    if (!crosses)
        return -1.0f;
    if ((exit[0] - entry[0]) * d[0] + (exit[1] - entry[1]) * d[1] + (exit[2] - entry[2]) * d[2] < 0.0f)
        std::swap_ranges(entry, entry + 3, exit);
    if ((exit[0] - W[0]) * d[0] + (exit[1] - W[1]) * d[1] + (exit[2] - W[2]) * d[2] < 0.0f)
        return -1.0f; // the box lies behind the start

    // From outside the grid's cubes the search starts where the line enters the box.
    int c[3];
    const bool inside = tree ? treeFirst : CubeOfPoint(W, c);
    const float* start = inside ? W : entry;
    const float* noHit = inside ? exit : entry;
    float X[3];
    int cc = 0;
    if (treeFirst) {
        nTri = treeTri;
        if (nTri >= 0)
            std::copy(treeX, treeX + 3, X);
        cc = treeCode;
    } else if (tree) {
        float tau = 0.0f;
        nTri = tree->FirstHit(start, d, X, tau, cc);
    } else {
        if (!inside)
            for (int a = 0; a < 3; ++a)
                c[a] = std::clamp(CubeCoord(entry[a], a), 0, m_n[a] - 1);
        // The walk's extent in units of the line parameter (d need not have length 1).
        const float R = std::sqrt(m_pMath->SquaredDistance(start, exit)) / len;
        nTri = WalkFirstHit(start, d, len, R, c, X, cc);
    }
    if (nTri >= 0) {
        if (code)
            *code = cc;
    } else {
        std::copy(noHit, noHit + 3, X);
    }
    std::copy(X, X + 3, hit);
    return std::sqrt(m_pMath->SquaredDistance(o, X));
}

const CQNLRayTree* CQNLMeshGrid::TreeForRay() const
{
    const CQNLRayTree* tree = m_RayTree.load(std::memory_order_acquire);
    if (tree || m_nRaysBeforeTree == kNeverBuildTree || omp_in_parallel())
        return tree;
    if (m_nRaysWalked.fetch_add(1, std::memory_order_relaxed) + 1 < m_nRaysBeforeTree)
        return nullptr;
    PrepareRays();
    return m_RayTree.load(std::memory_order_acquire);
}

bool CQNLMeshGrid::HitsOnRay(const float* O, const float* d) const
{
    // Without a tree the ray goes to FirstHitOnRay, which counts it.
    const CQNLRayTree* tree = m_RayTree.load(std::memory_order_acquire);
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    float W[3];
    if (tree && len > 0.0f && std::isfinite(len)) {
        // FirstHitOnRay's start, as it computes it.
        const float back = 0.001f * m_fCubeSize / len;
        for (int a = 0; a < 3; ++a)
            W[a] = O[a] - back * d[a];
    }
    if (!tree || !(len > 0.0f) || !std::isfinite(len) || !InGridBox(m_Box, m_fCubeSize, m_n, W)) {
        int tri = -1;
        float hit[3];
        FirstHitOnRay(O, d, tri, hit);
        return tri >= 0;
    }
    // From a start in the grid FirstHitOnRay asks the tree from W, unless the box test turns
    // the ray away first; that test only matters where the tree finds a crossing.
    if (!tree->AnyHit(W, d))
        return false;
    float entry[3], exit[3];
    if (!QnlLineBoxFaces::Crossings(*m_pMath, W, d, m_Box, entry, exit))
        return false;
    if ((exit[0] - entry[0]) * d[0] + (exit[1] - entry[1]) * d[1] + (exit[2] - entry[2]) * d[2] < 0.0f)
        std::swap_ranges(entry, entry + 3, exit);
    return !((exit[0] - W[0]) * d[0] + (exit[1] - W[1]) * d[1] + (exit[2] - W[2]) * d[2] < 0.0f);
}

int CQNLMeshGrid::WalkFirstHit(const float* start, const float* d, float len, float R, const int* c, float* X,
                               int& code) const
{
    const float dn[3] = {d[0] / len, d[1] / len, d[2] / len};
    CRayMailbox& mailbox = StartRay();
    CGridWalk w;
    StartWalk(start, d, R, c, w);
    for (;;) {
        if (const CMeshGridCube* cube = FindCube(w.c[0], w.c[1], w.c[2])) {
            int tri = -1;
            float tHit = 0.0f;
            if (IntersectRayWithCube(start, d, dn, *cube, mailbox, tri, X, tHit, code) >= 0.0f && tHit >= 0.0f &&
                tHit <= w.tMax[0] && tHit <= w.tMax[1] && tHit <= w.tMax[2])
                return tri;
        }
        if (!StepToOccupied(w, std::numeric_limits<float>::infinity()))
            return -1;
    }
}

void CQNLMeshGrid::PrepareRays() const
{
    std::call_once(m_RayTreeOnce, [this] {
        // The tree holds the triangles the cubes list, each once, in increasing order: all of
        // them where the grid inserted every triangle, else marked on all threads, then each
        // thread's stretch of triangles counted and copied to its place.
        const int m = static_cast<int>(m_pMesh->m_Triangles.size());
        std::vector<int> triangles;
        if (m_bListsAll) {
            triangles.resize(static_cast<size_t>(m));
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(triangles.size()))
            for (int t = 0; t < m; ++t)
                triangles[static_cast<size_t>(t)] = t;
        } else {
            ListTriangles(triangles);
        }
        const int timer = m_pMonitor->StartTimer();
        m_pRayTreeOwner = std::make_unique<CQNLRayTree>(*m_pMesh, triangles, QnlThreads::For(triangles.size()));
        m_RayTree.store(m_pRayTreeOwner.get(), std::memory_order_release);
        m_pMonitor->LogFormat("Ray tree (%d triangles, %d leaves, depth %d): %.3f sec\n",
                              m_pRayTreeOwner->GetNumTriangles(), m_pRayTreeOwner->GetNumLeaves(),
                              m_pRayTreeOwner->GetDepth(), m_pMonitor->GetElapsed(timer));
    });
}

void CQNLMeshGrid::ListTriangles(std::vector<int>& triangles) const
{
    const int m = static_cast<int>(m_pMesh->m_Triangles.size());
    const int64_t entries = static_cast<int64_t>(m_TriIndices.size());
    const int threads = QnlThreads::For(m_TriIndices.size());
    std::vector<unsigned char> listed(static_cast<size_t>(m), 0);
    std::vector<int> before(static_cast<size_t>(threads) + 1, 0);
#pragma omp parallel num_threads(threads)
    {
#pragma omp for schedule(static)
        for (int64_t i = 0; i < entries; ++i)
            std::atomic_ref<unsigned char>(listed[static_cast<size_t>(m_TriIndices[static_cast<size_t>(i)])])
                .store(1, std::memory_order_relaxed);
        const int nTeam = omp_get_num_threads(), me = omp_get_thread_num();
        const int from = static_cast<int>(static_cast<int64_t>(m) * me / nTeam);
        const int to = static_cast<int>(static_cast<int64_t>(m) * (me + 1) / nTeam);
        int count = 0;
        for (int t = from; t < to; ++t)
            count += listed[static_cast<size_t>(t)];
        before[static_cast<size_t>(me) + 1] = count;
#pragma omp barrier
#pragma omp single
        {
            for (int k = 0; k < nTeam; ++k)
                before[static_cast<size_t>(k) + 1] += before[static_cast<size_t>(k)];
            triangles.resize(static_cast<size_t>(before[static_cast<size_t>(nTeam)]));
        }
        int at = before[static_cast<size_t>(me)];
        for (int t = from; t < to; ++t)
            if (listed[static_cast<size_t>(t)])
                triangles[static_cast<size_t>(at++)] = t;
    }
}
