// Steps of the block-out that only RemoveUndercuts uses: the border vertices that must stay
// open, small leftover groups, the border's distance from the hull with the snapping of border
// triangles that already lie on it, and the hull samples pulled out to the kept model's rims.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <limits>
#include <omp.h>
#include <set>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "analysis/undercuts/CQNLPlanCover.h"
#include "analysis/undercuts/CQNLStepTeam.h"
#include "analysis/undercuts/CQNLUndercuts.h"
#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/QnlThreads.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"

namespace {

// Search radius (mm) for hull samples near border points and vertices.
constexpr float kSnapSearch = 10.0f;
// Border vertices this close (mm) to the hull's tangent plane are snapped onto it.
constexpr float kSnapDistance = 0.04f;
// Shadow rays of the wall straightening start this far (mm) off a vertex, as the measure's do.
constexpr float kWallRayOffset = 0.05f;
// A vertex moved out of the shadow of leaning triangles ends this share of a cell beyond them
// (small: the ends of neighbours pushing each other out add up).
constexpr float kWallClearance = 0.005f;
// Top-down passes of the wall straightening: the first carries every lean down its wall, the
// later ones settle neighbours that pushed each other out.
constexpr int kWallPasses = 3;
// Distance along the plan direction m from P to where that ray leaves the triangle A, B, C,
// all in plan coordinates (2 floats each); 0 when P lies outside already.
float PlanExit(const float* P, const float* A, const float* B, const float* C, const float* m)
{
    const float* corner[3] = {A, B, C};
    const float area = (B[0] - A[0]) * (C[1] - A[1]) - (B[1] - A[1]) * (C[0] - A[0]);
    const float sign = area < 0.0f ? -1.0f : 1.0f;
    float exit = std::numeric_limits<float>::max();
    for (int k = 0; k < 3; ++k) {
        const float* Q0 = corner[k];
        const float* Q1 = corner[(k + 1) % 3];
        // Outward normal of the edge for either orientation.
        const float eta[2] = {sign * (Q1[1] - Q0[1]), -sign * (Q1[0] - Q0[0])};
        const float along = eta[0] * m[0] + eta[1] * m[1];
        if (along <= 0.0f)
            continue;
        const float t = (eta[0] * (Q0[0] - P[0]) + eta[1] * (Q0[1] - P[1])) / along;
        exit = std::min(exit, std::max(0.0f, t));
    }
    return exit == std::numeric_limits<float>::max() ? 0.0f : exit;
}

// The least place past every stretch (from, to) of spans that begins at or before it, each
// stretch ending clearance beyond its end, from 0 on: the stretches beginning within what is
// taken are taken up, all at once, until that adds nothing (the same place as a sweep in
// order of their beginnings, without sorting them; an end that is not a number adds nothing).
float FreePlace(const std::vector<std::pair<float, float>>& spans, float clearance)
{
    static_assert(sizeof(std::pair<float, float>) == 2 * sizeof(float));
    if (spans.empty())
        return 0.0f;
    const float* span = &spans.data()->first;
    const size_t count = spans.size();
    float free = 0.0f;
    for (;;) {
        float reach = free;
        size_t k = 0;
#if defined(__SSE2__)
        // Four stretches at a time: their beginnings and ends in lanes; std::max(reach, end) is
        // maxps(end, reach), which keeps reach for an end that is not a number.
        const __m128 taken = _mm_set1_ps(free), grown = _mm_set1_ps(clearance);
        __m128 most = _mm_set1_ps(-std::numeric_limits<float>::infinity());
        for (; k + 4 <= count; k += 4) {
            const __m128 lo = _mm_loadu_ps(span + 2 * k), hi = _mm_loadu_ps(span + 2 * k + 4);
            const __m128 from = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)), to = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
            const __m128 within = _mm_cmple_ps(from, taken);
            const __m128 end = _mm_or_ps(_mm_and_ps(within, _mm_add_ps(to, grown)), _mm_andnot_ps(within, most));
            most = _mm_max_ps(end, most);
        }
        float lanes[4];
        _mm_storeu_ps(lanes, most);
        for (float lane : lanes)
            reach = std::max(reach, lane);
#endif
        for (; k < count; ++k)
            if (span[2 * k] <= free)
                reach = std::max(reach, span[2 * k + 1] + clearance);
        if (!(reach > free))
            return free;
        free = reach;
    }
}

// Rays along one direction d against the triangles of a mesh, found through plan bins (a
// square grid across d): each triangle is listed in every bin its plan box, grown by a margin,
// touches, ordered by its lowest height along d, so a ray tests only the triangles of its own
// bin near and above its start. While no vertex moves more than the margin across d (and none
// along it) the lists stay complete and need no rebuilding; the plan corners of the triangles
// around a moved vertex are brought up to date with UpdateCorners. The nearest hit is the one the
// mesh's search grid gives (nearest crossing; hits up to `back` behind the start count).
class CPlanRays {
public:
    CPlanRays(const CQNLMathCore* math, const float* d, const float* e1, const float* e2, float back)
        : m_pMath(math), m_D(d), m_E1(e1), m_E2(e2), m_fBack(back)
    {
    }

    void Plan(const float* p, float* out) const
    {
        out[0] = p[0] * m_E1[0] + p[1] * m_E1[1] + p[2] * m_E1[2];
        out[1] = p[0] * m_E2[0] + p[1] * m_E2[1] + p[2] * m_E2[2];
    }
    float Height(const float* p) const { return p[0] * m_D[0] + p[1] * m_D[1] + p[2] * m_D[2]; }
    // The bin (row by row) over which point p lies, clamped to the plan.
    int BinOf(const float* p) const
    {
        if (m_n[0] == 0)
            return 0;
        float P[2];
        Plan(p, P);
        const int i = Clamp(static_cast<int>(std::floor((P[0] - m_Origin[0]) / m_fBin)), 0);
        const int j = Clamp(static_cast<int>(std::floor((P[1] - m_Origin[1]) / m_fBin)), 1);
        return j * m_n[0] + i;
    }

    // Lists every triangle of the mesh with its plan box grown by margin, in bins about bin
    // wide (wider when the plan would need too many).
    void Build(const CObjTriMesh* mesh, float bin, float margin)
    {
        m_pMesh = mesh;
        const int triangles = mesh->GetNumTriangles();
        std::vector<float> boxes(6 * static_cast<size_t>(triangles));
        float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        float hi[2] = {-lo[0], -lo[1]};
        const int threads = QnlThreads::For(static_cast<size_t>(triangles));
        // Every thread's extent joined by min and max: the same on any number of threads.
#pragma omp parallel num_threads(threads)
        {
            float ownLo[2] = {lo[0], lo[1]}, ownHi[2] = {hi[0], hi[1]};
#pragma omp for schedule(static)
            for (int t = 0; t < triangles; ++t) {
                float* box = &boxes[6 * static_cast<size_t>(t)];
                box[0] = box[1] = box[4] = std::numeric_limits<float>::max();
                box[2] = box[3] = box[5] = -std::numeric_limits<float>::max();
                for (int v : mesh->m_Triangles[static_cast<size_t>(t)].v) {
                    const float* p = &mesh->m_Points[static_cast<size_t>(v)].x;
                    float P[2];
                    Plan(p, P);
                    for (int a = 0; a < 2; ++a)
                        box[a] = std::min(box[a], P[a] - margin), box[2 + a] = std::max(box[2 + a], P[a] + margin);
                    box[4] = std::min(box[4], Height(p)), box[5] = std::max(box[5], Height(p));
                }
                for (int a = 0; a < 2; ++a)
                    ownLo[a] = std::min(ownLo[a], box[a]), ownHi[a] = std::max(ownHi[a], box[2 + a]);
            }
#pragma omp critical(qnl_plan_rays_extent)
            for (int a = 0; a < 2; ++a)
                lo[a] = std::min(lo[a], ownLo[a]), hi[a] = std::max(hi[a], ownHi[a]);
        }
        constexpr double kMaxBins = 4.0e6;
        const double area = static_cast<double>(hi[0] - lo[0]) * static_cast<double>(hi[1] - lo[1]);
        m_fBin = std::max({bin, 1e-6f, static_cast<float>(std::sqrt(std::max(0.0, area) / kMaxBins))});
        m_Origin[0] = lo[0], m_Origin[1] = lo[1];
        m_n[0] = triangles > 0 ? static_cast<int>((hi[0] - lo[0]) / m_fBin) + 1 : 0;
        m_n[1] = triangles > 0 ? static_cast<int>((hi[1] - lo[1]) / m_fBin) + 1 : 0;
        const size_t bins = static_cast<size_t>(m_n[0]) * static_cast<size_t>(m_n[1]);
        // Counting sort of the (bin, triangle) entries, then each bin by lowest height.
        m_First.assign(bins + 1, 0);
        m_Span.assign(bins, 0.0f);
        auto range = [&](const float* box, int* b0, int* b1) {
            for (int a = 0; a < 2; ++a) {
                b0[a] = Clamp(static_cast<int>((box[a] - m_Origin[a]) / m_fBin), a);
                b1[a] = Clamp(static_cast<int>((box[2 + a] - m_Origin[a]) / m_fBin), a);
            }
        };
        // The threads count and file the entries at once: a bin's entries arrive in any order,
        // its count and span (a maximum) do not depend on it, and the sort below orders them.
        // Where every triangle's entries lie is counted alongside.
        m_EntryFirst.assign(static_cast<size_t>(triangles) + 1, 0);
        QnlThreads::ResizeTouchingPages(m_Corners, kCornerStride * static_cast<size_t>(triangles), threads);
        m_bBinsKept = m_n[0] <= std::numeric_limits<int16_t>::max() && m_n[1] <= std::numeric_limits<int16_t>::max();
        std::vector<int> fill;
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                for (size_t k = 1; k < m_First.size(); ++k)
                    m_First[k] += m_First[k - 1];
                QnlThreads::ResizeTouchingPages(m_Entries, static_cast<size_t>(m_First.back()), threads);
                fill.assign(m_First.begin(), m_First.end() - 1);
            }
#pragma omp parallel for schedule(static) num_threads(threads)
            for (int t = 0; t < triangles; ++t) {
                const float* box = &boxes[6 * static_cast<size_t>(t)];
                int b0[2], b1[2];
                range(box, b0, b1);
                if (pass == 0)
                    m_EntryFirst[static_cast<size_t>(t) + 1] = (b1[0] - b0[0] + 1) * (b1[1] - b0[1] + 1);
                for (int j = b0[1]; j <= b1[1]; ++j)
                    for (int i = b0[0]; i <= b1[0]; ++i) {
                        const size_t cell = static_cast<size_t>(j) * static_cast<size_t>(m_n[0]) + static_cast<size_t>(i);
                        if (pass == 0) {
                            __atomic_fetch_add(&m_First[cell + 1], 1, __ATOMIC_RELAXED);
                            const float span = box[5] - box[4];
                            float* kept = &m_Span[cell];
                            float seen;
                            __atomic_load(kept, &seen, __ATOMIC_RELAXED);
                            while (span > seen &&
                                   !__atomic_compare_exchange(kept, &seen, const_cast<float*>(&span), true, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
                            }
                        } else {
                            m_Entries[static_cast<size_t>(__atomic_fetch_add(&fill[cell], 1, __ATOMIC_RELAXED))] = {box[4], t};
                        }
                    }
            }
        }
        // Each bin on its own (a total order: the same lists on any number of threads).
        const long long binCount = static_cast<long long>(bins);
#pragma omp parallel for schedule(dynamic, 256) num_threads(QnlThreads::For(bins, 1024))
        for (long long cell = 0; cell < binCount; ++cell)
            std::sort(m_Entries.begin() + m_First[static_cast<size_t>(cell)], m_Entries.begin() + m_First[static_cast<size_t>(cell) + 1],
                      [](const SEntry& a, const SEntry& b) { return a.low < b.low || (a.low == b.low && a.t < b.t); });
        // Where every triangle's entries are, to keep their corners current (in any order: each
        // gets the same box).
        for (size_t t = 1; t < m_EntryFirst.size(); ++t)
            m_EntryFirst[t] += m_EntryFirst[t - 1];
        QnlThreads::ResizeTouchingPages(m_EntryOf, m_Entries.size(), threads);
        {
            fill.assign(m_EntryFirst.begin(), m_EntryFirst.end() - 1);
            const long long entries = static_cast<long long>(m_Entries.size());
#pragma omp parallel for schedule(static) num_threads(threads)
            for (long long k = 0; k < entries; ++k)
                m_EntryOf[static_cast<size_t>(__atomic_fetch_add(&fill[static_cast<size_t>(m_Entries[static_cast<size_t>(k)].t)], 1,
                                                                 __ATOMIC_RELAXED))] = static_cast<int>(k);
        }
        // The triangles' records in the order of their first entries (by first bin, then lowest
        // height): a bin's scan then reads the records of the triangles it lists in a few rising
        // runs (one for every bin they were first listed in) instead of all over the mesh.
        {
            const long long entries = static_cast<long long>(m_Entries.size());
            std::vector<int> isFirst(m_Entries.size(), 0);
#pragma omp parallel for schedule(static) num_threads(threads)
            for (int t = 0; t < triangles; ++t) {
                int lowest = std::numeric_limits<int>::max();
                for (int k = m_EntryFirst[static_cast<size_t>(t)]; k < m_EntryFirst[static_cast<size_t>(t) + 1]; ++k)
                    lowest = std::min(lowest, m_EntryOf[static_cast<size_t>(k)]);
                if (lowest < entries)
                    isFirst[static_cast<size_t>(lowest)] = 1;
            }
            // isFirst turned into every entry's count of first entries before it, in chunks.
            const int chunks = std::max(1, threads) * 4;
            const long long chunk = (entries + chunks - 1) / chunks;
            std::vector<int> before(static_cast<size_t>(chunks) + 1, 0);
#pragma omp parallel for schedule(static) num_threads(threads)
            for (int c = 0; c < chunks; ++c) {
                int count = 0;
                for (long long k = c * chunk; k < std::min(entries, (c + 1) * chunk); ++k)
                    count += isFirst[static_cast<size_t>(k)];
                before[static_cast<size_t>(c) + 1] = count;
            }
            for (int c = 0; c < chunks; ++c)
                before[static_cast<size_t>(c) + 1] += before[static_cast<size_t>(c)];
            m_SlotOf.assign(static_cast<size_t>(triangles), -1);
#pragma omp parallel for schedule(static) num_threads(threads)
            for (int c = 0; c < chunks; ++c) {
                int slot = before[static_cast<size_t>(c)];
                for (long long k = c * chunk; k < std::min(entries, (c + 1) * chunk); ++k)
                    if (isFirst[static_cast<size_t>(k)])
                        m_SlotOf[static_cast<size_t>(m_Entries[static_cast<size_t>(k)].t)] = slot++;
            }
            // A triangle listed in no bin still keeps a record of its own (after the others').
            if (before[static_cast<size_t>(chunks)] < triangles)
                for (int t = 0, slot = before[static_cast<size_t>(chunks)]; t < triangles; ++t)
                    if (m_SlotOf[static_cast<size_t>(t)] < 0)
                        m_SlotOf[static_cast<size_t>(t)] = slot++;
        }
        // The entries' records in their quads (their boxes follow with the corners).
        QnlThreads::ResizeTouchingPages(m_Quads, (m_Entries.size() + 3) / 4, threads);
        {
            const long long entries = static_cast<long long>(m_Entries.size());
#pragma omp parallel for schedule(static) num_threads(threads)
            for (long long k = 0; k < entries; ++k)
                m_Quads[static_cast<size_t>(k) / 4].slot[k % 4] = m_SlotOf[static_cast<size_t>(m_Entries[static_cast<size_t>(k)].t)];
        }
        // Bound of the rounding of plan coordinates: by the largest coordinates, grown by what a
        // vertex may move.
        float largest = 0.0f;
        for (const CQNLPt& p : mesh->m_Points)
            largest = std::max(largest, std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
        m_fPlanRounding = 4e-6f * (largest + 10.0f + 10.0f * margin);
        // A triangle writes only its own record and entries.
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int t = 0; t < triangles; ++t) {
            float* record = &m_Corners[kCornerStride * static_cast<size_t>(m_SlotOf[static_cast<size_t>(t)])];
            std::memcpy(record + kTriangleAt, &t, sizeof(t));
            if (m_bBinsKept) {
                int b0[2], b1[2];
                range(&boxes[6 * static_cast<size_t>(t)], b0, b1);
                const int16_t bins[4] = {static_cast<int16_t>(b0[0]), static_cast<int16_t>(b0[1]), static_cast<int16_t>(b1[0]),
                                         static_cast<int16_t>(b1[1])};
                std::memcpy(record + kBinsAt, bins, sizeof(bins));
            }
            UpdateCorners(t);
        }
    }

    // Every triangle the ray from O along d hits (hits up to `back` behind O count) into hits,
    // as (distance along the ray, triangle) in no particular order; the nearest one, or -1.
    int Hits(const float* O, std::vector<std::pair<float, int>>& hits) const
    {
        hits.clear();
        if (m_n[0] == 0)
            return -1;
        float P[2];
        Plan(O, P);
        const int i = static_cast<int>(std::floor((P[0] - m_Origin[0]) / m_fBin));
        const int j = static_cast<int>(std::floor((P[1] - m_Origin[1]) / m_fBin));
        if (i < 0 || j < 0 || i >= m_n[0] || j >= m_n[1])
            return -1;
        const float W[3] = {O[0] - m_fBack * m_D[0], O[1] - m_fBack * m_D[1], O[2] - m_fBack * m_D[2]};
        const float h = Height(W);
        const size_t cell = static_cast<size_t>(j) * static_cast<size_t>(m_n[0]) + static_cast<size_t>(i);
        const auto end = m_Entries.begin() + m_First[cell + 1];
        // A triangle reaching up to the start begins at most one span below it; rounding aside.
        const float slack = 1e-4f * (1.0f + std::fabs(h)) + 1e-3f * m_Span[cell];
        auto it = LowestFrom(cell, h - m_Span[cell] - slack);
        const float reach = 1e-4f * (1.0f + std::fabs(P[0]) + std::fabs(P[1]));
        int best = -1;
        float bestTau = 0.0f;
        // Most triangles of a bin lie beside the ray: the plan boxes of their corners, kept
        // beside the bin's entries, pass over them without touching the mesh.
        const size_t from = static_cast<size_t>(it - m_Entries.begin()), to = static_cast<size_t>(end - m_Entries.begin());
        // Four at a time; the others are kept in their order.
        const float* batch[4];
        float rises[4] = {0, 0, 0, 0};
        int triangles[4], batched = 0;
        auto flush = [&] {
            const unsigned beside = QnlPlanCover::Beside4(batch, batched, P, rises, m_fPlanRounding);
            for (int lane = 0; lane < batched; ++lane)
                if (!((beside >> lane) & 1u)) {
                    __builtin_prefetch(&m_pMesh->m_Triangles[static_cast<size_t>(triangles[lane])]);
                    hits.emplace_back(0.0f, triangles[lane]);
                }
            batched = 0;
        };
        // The bin's span only bounds where the triangles wholly below the start end in its list;
        // each one there is dropped by its own present heights, so the triangles that reach the
        // tests below do not depend on what else the bin lists. (The ray test cannot be left to
        // drop them: for an upright triangle whose corner the ray passes through, the plane runs
        // along the ray and the distance it gives is rounding noise, ahead of the start as often
        // as not.)
        const float below = h - 1e-4f * (1.0f + std::fabs(h));
        ForTouching(from, to, P, P, reach, [&](const float* C) {
            const float lowest = std::min(std::min(C[6], C[7]), C[8]), top = std::max(std::max(C[6], C[7]), C[8]);
            if (top < below)
                return;
            // Corners lie at most this far along d from the ray's start.
            rises[batched] = std::max(std::fabs(lowest - h), std::fabs(top - h)) + 0.01f;
            triangles[batched] = TriangleOf(C);
            batch[batched++] = C;
            if (batched == 4)
                flush();
        });
        if (batched > 0)
            flush();
        // The candidates in their order, their corners fetched together first; the hits kept in
        // place.
        for (const auto& candidate : hits)
            for (int v : m_pMesh->m_Triangles[static_cast<size_t>(candidate.second)].v)
                __builtin_prefetch(&m_pMesh->m_Points[static_cast<size_t>(v)]);
        size_t kept = 0;
        for (size_t c = 0; c < hits.size(); ++c) {
            const int t = hits[c].second;
            const CQNLMeshTri& T = m_pMesh->m_Triangles[static_cast<size_t>(t)];
            float X[3], tau;
            int code;
            if (!m_pMath->IntersectRayTriangle(W, m_D, &m_pMesh->m_Points[static_cast<size_t>(T.v[0])].x,
                                               &m_pMesh->m_Points[static_cast<size_t>(T.v[1])].x,
                                               &m_pMesh->m_Points[static_cast<size_t>(T.v[2])].x, &T.nx, X, &tau, &code) ||
                tau < 0.0f)
                continue;
            hits[kept++] = {tau, t};
            if (best < 0 || tau < bestTau)
                best = t, bestTau = tau;
        }
        hits.resize(kept);
        return best;
    }

    // The stretches (from, to) of the plan segment from O along the plan direction m, length
    // long, over which a triangle lies above O (from `back` below it on): every triangle the
    // segment's bins list, clipped to where it covers the segment in plan and stands high
    // enough. Triangles standing upright (no extent in plan) cover nothing. Unordered.
    void Cover(const float* O, const float* m, float length, std::vector<std::pair<float, float>>& out) const
    {
        out.clear();
        if (m_n[0] == 0)
            return;
        float P[2];
        Plan(O, P);
        const float Q[2] = {P[0] + length * m[0], P[1] + length * m[1]};
        const float floor = Height(O) - m_fBack;
        const float reach = 1e-4f * (1.0f + std::fabs(P[0]) + std::fabs(P[1]));
        const float lo[2] = {std::min(P[0], Q[0]) - reach, std::min(P[1], Q[1]) - reach};
        const float hi[2] = {std::max(P[0], Q[0]) + reach, std::max(P[1], Q[1]) + reach};
        int b0[2], b1[2];
        for (int a = 0; a < 2; ++a) {
            b0[a] = static_cast<int>(std::floor((lo[a] - m_Origin[a]) / m_fBin));
            b1[a] = static_cast<int>(std::floor((hi[a] - m_Origin[a]) / m_fBin));
            if (b1[a] < 0 || b0[a] >= m_n[a])
                return;
            b0[a] = Clamp(b0[a], a), b1[a] = Clamp(b1[a], a);
        }
        // The touching triangles are clipped four at a time.
        const float* batch[4];
        int batched = 0;
        auto flush = [&] {
            float from[4], to[4];
            for (unsigned covered = QnlPlanCover::Cover4(batch, batched, P, m, length, floor, from, to); covered != 0;
                 covered &= covered - 1u) {
                const int lane = __builtin_ctz(covered);
                out.emplace_back(from[lane], to[lane]);
            }
            batched = 0;
        };
        for (int j = b0[1]; j <= b1[1]; ++j)
            for (int i = b0[0]; i <= b1[0]; ++i) {
                const size_t cell = static_cast<size_t>(j) * static_cast<size_t>(m_n[0]) + static_cast<size_t>(i);
                const auto end = m_Entries.begin() + m_First[cell + 1];
                const float slack = 1e-4f * (1.0f + std::fabs(floor)) + 1e-3f * m_Span[cell];
                const auto it = LowestFrom(cell, floor - m_Span[cell] - slack);
                ForTouching(static_cast<size_t>(it - m_Entries.begin()), static_cast<size_t>(end - m_Entries.begin()), lo, hi, 0.0f,
                            [&](const float* C) {
                                // A triangle listed in several of the segment's bins is clipped
                                // only in the first of them (in the loops' order) that lists it:
                                // the box test is the same in each, and another bin's lowest-height
                                // cut drops only triangles too low to cover anything.
                                if (m_bBinsKept) {
                                    int16_t bins[4];
                                    std::memcpy(bins, C + kBinsAt, sizeof(bins));
                                    if (std::max<int>(bins[0], b0[0]) != i || std::max<int>(bins[1], b0[1]) != j)
                                        return;
                                }
                                batch[batched++] = C;
                                if (batched == 4)
                                    flush();
                            });
            }
        if (batched > 0)
            flush();
    }

    // The plan corners and heights of triangle t (and the plan box of its bin entries) from its
    // corners' present positions.
    void UpdateCorners(int t)
    {
        const CQNLMeshTri& T = m_pMesh->m_Triangles[static_cast<size_t>(t)];
        float* corners = &m_Corners[kCornerStride * static_cast<size_t>(m_SlotOf[static_cast<size_t>(t)])];
        for (int k = 0; k < 3; ++k) {
            const float* p = &m_pMesh->m_Points[static_cast<size_t>(T.v[k])].x;
            Plan(p, corners + 2 * k);
            corners[6 + k] = Height(p);
        }
        float box[4];
        BoxOf(corners, box);
        for (int k = m_EntryFirst[static_cast<size_t>(t)]; k < m_EntryFirst[static_cast<size_t>(t) + 1]; ++k) {
            const size_t e = static_cast<size_t>(m_EntryOf[static_cast<size_t>(k)]);
            SQuad& quad = m_Quads[e / 4];
            const size_t lane = e % 4;
            quad.x0[lane] = box[0], quad.y0[lane] = box[1], quad.x1[lane] = box[2], quad.y1[lane] = box[3];
        }
    }

    // The present plan corners of triangle t (2 floats each).
    const float* PlanCorners(int t) const { return Record(m_SlotOf[static_cast<size_t>(t)]); }

private:
    int Clamp(int b, int axis) const { return std::clamp(b, 0, m_n[axis] - 1); }
    // The record in place slot: plan corners, heights, bins and triangle (see m_Corners).
    const float* Record(int slot) const { return &m_Corners[kCornerStride * static_cast<size_t>(slot)]; }
    static int TriangleOf(const float* record)
    {
        int t;
        std::memcpy(&t, record + kTriangleAt, sizeof(t));
        return t;
    }

    // Visits, in order, the records of the entries from..end whose plan box, grown by `grow`,
    // touches the plan rectangle lo..hi: none of box[0] - grow > hi[0], box[2] + grow < lo[0],
    // box[1] - grow > hi[1], box[3] + grow < lo[1]. A quad (four entries) at a time.
    template <class Visit>
    void ForTouching(size_t from, size_t end, const float* lo, const float* hi, float grow, Visit&& visit) const
    {
        constexpr int kAhead = 4;
        SWaiting waiting[kAhead];
        int first = 0, queued = 0;
        const size_t quads = (end + 3) / 4;
        for (size_t g = from / 4; g < quads; ++g) {
            const SQuad& quad = m_Quads[g];
            const size_t k0 = 4 * g;
            unsigned touching = 0;
#if defined(__SSE2__)
            const __m128 grown = _mm_set1_ps(grow);
            const __m128 beside = _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(_mm_set1_ps(hi[0]), _mm_sub_ps(_mm_load_ps(quad.x0), grown)),
                                                      _mm_cmplt_ps(_mm_add_ps(_mm_load_ps(quad.x1), grown), _mm_set1_ps(lo[0]))),
                                            _mm_or_ps(_mm_cmplt_ps(_mm_set1_ps(hi[1]), _mm_sub_ps(_mm_load_ps(quad.y0), grown)),
                                                      _mm_cmplt_ps(_mm_add_ps(_mm_load_ps(quad.y1), grown), _mm_set1_ps(lo[1]))));
            touching = ~static_cast<unsigned>(_mm_movemask_ps(beside)) & 15u;
#else
            for (unsigned j = 0; j < 4; ++j)
                if (!(hi[0] < quad.x0[j] - grow || quad.x1[j] + grow < lo[0] || hi[1] < quad.y0[j] - grow || quad.y1[j] + grow < lo[1]))
                    touching |= 1u << j;
#endif
            // Only the entries from..end of the quads at the ends.
            if (k0 < from)
                touching &= ~((1u << (from - k0)) - 1u);
            if (end - k0 < 4)
                touching &= (1u << (end - k0)) - 1u;
            if (touching == 0)
                continue;
            // The matching triangles' corners are fetched a few quads before they are visited.
            for (unsigned left = touching; left != 0; left &= left - 1u) {
                const float* C = Record(quad.slot[__builtin_ctz(left)]);
                __builtin_prefetch(C);
                __builtin_prefetch(C + 8);
            }
            if (queued == kAhead) {
                VisitQuad(waiting[first], visit);
                first = (first + 1) % kAhead;
                --queued;
            }
            waiting[(first + queued) % kAhead] = {&quad, touching};
            ++queued;
        }
        for (; queued > 0; --queued, first = (first + 1) % kAhead)
            VisitQuad(waiting[first], visit);
    }
    // Four consecutive entries of the lists: the plan boxes of their triangles' present corners
    // (least x, least y, greatest x, greatest y, lane by lane) and the places of their
    // triangles' records. The box scan reads them in aligned loads, and a touching entry's
    // record comes with its box.
    struct alignas(16) SQuad {
        float x0[4], y0[4], x1[4], y1[4];
        int slot[4];
    };
    // A quad with the lanes to visit as bits.
    struct SWaiting {
        const SQuad* quad;
        unsigned touching;
    };
    template <class Visit>
    void VisitQuad(const SWaiting& waiting, Visit& visit) const
    {
        for (unsigned touching = waiting.touching; touching != 0; touching &= touching - 1u)
            visit(Record(waiting.quad->slot[__builtin_ctz(touching)]));
    }

    // A triangle listed in a bin: its lowest height along d when listed.
    struct SEntry {
        float low;
        int t;
    };
    // The plan box of plan corners C.
    static void BoxOf(const float* C, float* box)
    {
        box[0] = std::min(std::min(C[0], C[2]), C[4]), box[1] = std::min(std::min(C[1], C[3]), C[5]);
        box[2] = std::max(std::max(C[0], C[2]), C[4]), box[3] = std::max(std::max(C[1], C[3]), C[5]);
    }
    // The first entry of the bin from the height low on.
    std::vector<SEntry>::const_iterator LowestFrom(size_t cell, float low) const
    {
        return std::partition_point(m_Entries.begin() + m_First[cell], m_Entries.begin() + m_First[cell + 1],
                                    [low](const SEntry& e) { return e.low < low; });
    }

    const CQNLMathCore* m_pMath;
    const float *m_D, *m_E1, *m_E2;
    float m_fBack;
    const CObjTriMesh* m_pMesh = nullptr;
    float m_fBin = 1.0f, m_Origin[2] = {0, 0};
    int m_n[2] = {0, 0};
    std::vector<int> m_First;
    std::vector<float> m_Span;                  // largest height extent of a triangle per bin
    std::vector<SEntry> m_Entries;                // by bin, each bin by lowest height
    std::vector<SQuad> m_Quads;                   // every four entries' boxes and triangles
    std::vector<int> m_EntryFirst, m_EntryOf;     // entries of every triangle (indices)
    // A record for every triangle, in the order of m_SlotOf: its present corners, plan (6
    // floats) and heights (3); then the bins it is listed in (least x and y, greatest x and y
    // as four 16-bit numbers) where they fit, and the triangle's number (an int).
    static constexpr size_t kCornerStride = 12, kBinsAt = 9, kTriangleAt = 11;
    std::vector<float> m_Corners;
    std::vector<int> m_SlotOf;                    // place of every triangle's record
    bool m_bBinsKept = false;
    float m_fPlanRounding = 0.0f;                 // rounding of a plan coordinate difference
};

} // namespace

void CQNLUndercuts::CollectBorderVertices(CObjTriMesh* mesh, CObjPtCloud* cloud)
{
    std::vector<int> saved;
    saved.reserve(mesh->m_Points.size());
    for (CQNLPt& p : mesh->m_Points) {
        saved.push_back(p.state);
        p.state = -1;
    }
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k) {
            if (edges->GetNeighbourIndex(t, k) >= 0)
                continue;
            const int v = mesh->m_Triangles[static_cast<size_t>(t)].v[k];
            CQNLPt& p = mesh->m_Points[static_cast<size_t>(v)];
            if (p.state >= 0)
                continue;
            p.state = v;
            cloud->AddPoint(p);
        }
    cloud->CalcBoundingBox();
    for (size_t i = 0; i < saved.size(); ++i)
        mesh->m_Points[i].state = saved[i];
}

void CQNLUndercuts::MarkSmallGroups(CObjTriMesh* mesh, int minimum)
{
    for (CQNLMeshTri& t : mesh->m_Triangles)
        if (t.flag != -1)
            t.flag = -2;
    mesh->UpdateEdges();
    int label = 0;
    std::vector<CQNLMeshTri*> stack;
    for (CQNLMeshTri& t : mesh->m_Triangles)
        if (t.flag == -2) {
            stack.assign(1, &t);
            FloodFillGroup(mesh, label++, stack);
        }
    std::vector<int> sizes(static_cast<size_t>(label), 0);
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        if (t.flag >= 0)
            ++sizes[static_cast<size_t>(t.flag)];
    int deleted = 0;
    for (CQNLMeshTri& t : mesh->m_Triangles)
        if (t.flag >= 0 && sizes[static_cast<size_t>(t.flag)] < minimum) {
            t.flag = -1;
            ++deleted;
        }
    m_pMonitor->LogFormat("Deleted %d tris\n", deleted);
}

void CQNLUndercuts::FloodFillGroup(CObjTriMesh* mesh, int label, std::vector<CQNLMeshTri*>& stack)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    CQNLMeshTri* first = mesh->m_Triangles.data();
    while (!stack.empty()) {
        CQNLMeshTri* t = stack.back();
        stack.pop_back();
        t->flag = label;
        const int index = static_cast<int>(t - first);
        for (int k = 0; k < 3; ++k) {
            const int n = edges->GetNeighbourIndex(index, k);
            if (n >= 0 && first[n].flag == -2)
                stack.push_back(&first[n]);
        }
    }
}

float CQNLUndercuts::SnapBorderToHull(CObjTriMesh* model, CObjPtCloud* samples, CObjPtCloud* border)
{
    float result = 0.0f;
    if (border->GetNumPoints() < 10)
        return result;
    model->UpdateEdges();
    samples->CalcBoundingBox();
    samples->CalcAvgPointDistance();
    samples->BuildGrid(3.0f * samples->m_fAvgPointDistance);
    const CQNLCloudGrid* grid = samples->GetGrid();
    const CQNLMeshEdges* edges = model->GetEdges();
    const CQNLMeshTri* first = model->m_Triangles.data();
    std::set<int> snapped;
    std::vector<CQNLMeshTri*> around;
    // Distance of p from the tangent plane of sample q, with the foot on it.
    auto planeDistance = [this](const float* p, const CQNLPt* q, float* foot) {
        const float origin[3] = {q->x, q->y, q->z}, normal[3] = {q->nx, q->ny, q->nz};
        m_pMath->ProjectPointOnPlane(p, origin, normal, foot);
        return (p[0] - q->x) * q->nx + (p[1] - q->y) * q->ny + (p[2] - q->z) * q->nz;
    };
    for (const CQNLPt& b : border->m_Points) {
        if (b.state < 0 || b.state / 3 >= model->GetNumTriangles())
            continue;
        const int v = model->m_Triangles[static_cast<size_t>(b.state / 3)].v[b.state % 3];
        around.clear();
        edges->GetVertexTriangles(v, around);
        const CQNLPt* q = grid ? grid->FindNearestPoint(b.x, b.y, b.z, kSnapSearch) : nullptr;
        if (!q || around.empty())
            continue;
        if (std::none_of(around.begin(), around.end(), [](const CQNLMeshTri* t) { return t->flag != 0; }))
            continue;
        const float p[3] = {b.x, b.y, b.z};
        float foot[3];
        result = std::max(result, std::fabs(planeDistance(p, q, foot)));
        for (CQNLMeshTri* t : around) {
            if (t->flag != -1)
                continue;
            int done = 0;
            for (int w : t->v) {
                if (snapped.count(w)) {
                    ++done;
                    continue;
                }
                CQNLPt& P = model->m_Points[static_cast<size_t>(w)];
                const CQNLPt* s = grid->FindNearestPoint(P.x, P.y, P.z, kSnapSearch);
                const float x[3] = {P.x, P.y, P.z};
                if (s && std::fabs(planeDistance(x, s, foot)) <= kSnapDistance) {
                    P.x = foot[0], P.y = foot[1], P.z = foot[2];
                    snapped.insert(w);
                    ++done;
                }
            }
            if (done == 3)
                t->flag = 1;
        }
    }
    (void)first;
    for (CQNLMeshTri& t : model->m_Triangles)
        if (t.flag == 1)
            t.flag = 0;
    return result;
}

void CQNLUndercuts::CorrectHull(CObjTriMesh* kept, CObjPtCloud* samples, float cell)
{
    kept->UpdateEdges();
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(kept, borders);
    CObjPtCloud plan;
    CQNLPtCloudFunc cloudFunc;
    for (CObjPtCloud* b : borders) {
        CObjPtCloud resampled;
        cloudFunc.ResampleBySpacing(b, &resampled, cell / 4.0f, 0);
        delete b;
        for (CQNLPt p : resampled.m_Points) {
            p.nx = p.z;
            p.ny = p.nz = 0.0f;
            p.z = 0.0f;
            plan.AddPoint(p);
        }
    }
    if (plan.GetNumPoints() == 0 || kept->GetNumTriangles() == 0)
        return;
    plan.CalcBoundingBox();
    plan.CalcAvgPointDistance();
    plan.BuildGrid(3.0f * plan.m_fAvgPointDistance);
    kept->UpdateMeshGrid(kept->GetAverageEdgeLength());
    const CQNLCloudGrid* grid = plan.GetGrid();
    const CQNLMeshGrid* keptGrid = kept->GetMeshGrid();
    const float up[3] = {0, 0, 1};
    ParallelLoop(
        samples->GetNumPoints(),
        [&](int i) {
            CQNLPt& s = samples->m_Points[static_cast<size_t>(i)];
            const float O[3] = {s.x, s.y, s.z};
            int triangle = -1;
            float hit[3];
            keptGrid->FirstHitOnRay(O, up, triangle, hit);
            if (triangle < 0)
                return;
            std::vector<CQNLPt*> near;
            grid->GetPointsInRadius(s.x, s.y, 0.0f, near, cell);
            const CQNLPt* best = nullptr;
            for (const CQNLPt* q : near)
                if (q->nx >= s.z && (!best || q->nx - s.z < best->nx - s.z))
                    best = q;
            if (best) {
                s.x = best->x;
                s.y = best->y;
            }
        },
        true);
}

void CQNLUndercuts::StraightenWalls(CObjTriMesh* mesh, const std::vector<unsigned char>& movable, float cell)
{
    const int points = mesh->GetNumPoints();
    if (mesh->GetNumTriangles() == 0 || movable.size() != static_cast<size_t>(points) || !(cell > 0.0f))
        return;
    const float* d = m_Direction;
    // Plan frame: two unit axes across the direction.
    const bool alongX = std::fabs(d[0]) >= 0.9f;
    float e1[3] = {alongX ? -d[2] : 0.0f, alongX ? 0.0f : d[2], alongX ? d[0] : -d[1]}; // d x (y or x axis)
    m_pMath->Normalize(e1[0], e1[1], e1[2]);
    const float e2[3] = {d[1] * e1[2] - d[2] * e1[1], d[2] * e1[0] - d[0] * e1[2], d[0] * e1[1] - d[1] * e1[0]};
    // The rays start behind their origin as those of the mesh's search grid (cube = average
    // edge). No vertex moves more than a cell in all, so lists grown by a cell serve every pass.
    CPlanRays rays(m_pMath, d, e1, e2, 0.001f * mesh->GetAverageEdgeLength());
    rays.Build(mesh, 2.0f * cell, 1.01f * cell);
    // Triangles around every vertex (index lists by vertex).
    std::vector<int> first(static_cast<size_t>(points) + 1, 0), around;
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        for (int v : t.v)
            ++first[static_cast<size_t>(v) + 1];
    for (int v = 0; v < points; ++v)
        first[static_cast<size_t>(v) + 1] += first[static_cast<size_t>(v)];
    around.resize(static_cast<size_t>(first.back()));
    {
        std::vector<int> fill(first.begin(), first.end() - 1);
        for (int t = 0; t < mesh->GetNumTriangles(); ++t)
            for (int v : mesh->m_Triangles[static_cast<size_t>(t)].v)
                around[static_cast<size_t>(fill[static_cast<size_t>(v)]++)] = t;
    }

    const float clearance = kWallClearance * cell;
    std::vector<float> travelled(static_cast<size_t>(points), 0.0f), shift(2 * static_cast<size_t>(points), 0.0f);
    std::vector<unsigned char> moves(static_cast<size_t>(points), 0), marked(static_cast<size_t>(points), 0);
    std::vector<int> active, moved, turned;
    // The band (counted from 1) in which a triangle was last brought up to date.
    std::vector<int> turnedIn(static_cast<size_t>(mesh->GetNumTriangles()), 0);
    for (int v = 0; v < points; ++v)
        if (movable[static_cast<size_t>(v)])
            active.push_back(v);

    // One vertex: out along the plan side its nearest occluder faces, past every triangle over
    // it at once, again from the new place until a ray along the direction leaves the mesh.
    auto walk = [&](int v) {
        thread_local std::vector<std::pair<float, int>> hits;
        thread_local std::vector<std::pair<float, float>> spans;
        const CQNLPt& p = mesh->m_Points[static_cast<size_t>(v)];
        float m[2] = {0.0f, 0.0f}, step = 0.0f;
        for (;;) {
            const float origin[3] = {p.x + step * (m[0] * e1[0] + m[1] * e2[0]) + kWallRayOffset * d[0],
                                     p.y + step * (m[0] * e1[1] + m[1] * e2[1]) + kWallRayOffset * d[1],
                                     p.z + step * (m[0] * e1[2] + m[1] * e2[2]) + kWallRayOffset * d[2]};
            const int nearest = rays.Hits(origin, hits);
            if (nearest < 0)
                break;
            if (step == 0.0f) {
                // The side the triangle faces in plan: the wall's outside, over which a leaning
                // wall hangs (a triangle met from behind rises towards the inside instead).
                // Moving out leaves the wall upright or widening downwards.
                const CQNLMeshTri& T = mesh->m_Triangles[static_cast<size_t>(nearest)];
                m[0] = T.nx * e1[0] + T.ny * e1[1] + T.nz * e1[2];
                m[1] = T.nx * e2[0] + T.ny * e2[1] + T.nz * e2[2];
                const float length = std::sqrt(m[0] * m[0] + m[1] * m[1]);
                if (!(length > 1e-6f))
                    return;
                m[0] /= length, m[1] /= length;
                // Straight to the first free place along m: past the stretches that triangles
                // over the way cover, joined where they meet. The rays check it below (their
                // tolerances are not the plan's) and walk on from there if need be.
                const float room = cell - travelled[static_cast<size_t>(v)];
                rays.Cover(origin, m, room, spans);
                const float free = FreePlace(spans, clearance);
                if (free > room)
                    return;
                if (free > 0.0f) {
                    step = free;
                    continue;
                }
            }
            // Along m the vertex must leave every triangle over it; each is convex, so past the
            // farthest exit none of them is over it any more.
            float P[2], exit = 0.0f;
            rays.Plan(origin, P);
            for (const auto& hit : hits) {
                const float* C = rays.PlanCorners(hit.second);
                exit = std::max(exit, PlanExit(P, C, C + 2, C + 4, m));
            }
            step += exit + clearance;
            // A lean is less than a cell; a vertex under a wide overhang stays where it is.
            if (travelled[static_cast<size_t>(v)] + step > cell)
                return;
        }
        if (step == 0.0f)
            return;
        shift[2 * static_cast<size_t>(v)] = step * m[0];
        shift[2 * static_cast<size_t>(v) + 1] = step * m[1];
        travelled[static_cast<size_t>(v)] += step;
        moves[static_cast<size_t>(v)] = 1;
    };

    int passes = 0, movedTotal = 0, bands = 0;
    std::vector<size_t> bandFirst;
    std::vector<std::pair<float, int>> byHeight, heightSpare;
    std::vector<std::pair<int, int>> byBin;
    // One team for all bands: a band ends when its last walk has, without a barrier waiting
    // for threads that other processes keep off the cores.
    const int threads = omp_get_max_threads();
    std::vector<std::vector<int>> foundBy(static_cast<size_t>(std::max(1, threads)));
    CQNLStepTeam::Run(threads, [&](CQNLStepTeam& team) {
    for (; passes < kWallPasses && !active.empty(); ++passes) {
        // Top down in bands of height: a vertex is looked at against the positions the bands
        // above it have left (its shadow comes from above), so a lean travels down a whole wall
        // in one pass. Within a band every vertex reads the positions from before the band, so
        // the moves depend neither on the order nor on the number of threads.
        // The heights, their order and the bands' orders below on all threads, in runs.
        constexpr int kOrderRun = 4096;
        const int count = static_cast<int>(active.size());
        const int orderRuns = (count + kOrderRun - 1) / kOrderRun;
        byHeight.resize(active.size());
        team.Step(orderRuns, [&](int run) {
            for (int j = run * kOrderRun; j < std::min(count, (run + 1) * kOrderRun); ++j) {
                const int v = active[static_cast<size_t>(j)];
                byHeight[static_cast<size_t>(j)] = {rays.Height(&mesh->m_Points[static_cast<size_t>(v)].x), v};
            }
        });
        team.Sort(byHeight, heightSpare,
                  [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
                      return a.first > b.first || (a.first == b.first && a.second < b.second);
                  },
                  threads > 1 ? 2 * threads : 1);
        // Only a vertex's own walk moves it, so the bands follow from the heights of now.
        bandFirst.clear();
        for (size_t first = 0; first < active.size();) {
            bandFirst.push_back(first);
            const float top = byHeight[first].first;
            ++first;
            while (first < active.size() && top - byHeight[first].first <= kWallRayOffset)
                ++first;
        }
        bandFirst.push_back(active.size());
        // Within a band the walks read only what the bands above left, so their order is free:
        // by plan bin, neighbours walk one after the other through the same lists.
        byBin.resize(active.size());
        team.Step(static_cast<int>(bandFirst.size()) - 1, [&](int band) {
            const size_t from = bandFirst[static_cast<size_t>(band)], to = bandFirst[static_cast<size_t>(band) + 1];
            for (size_t j = from; j < to; ++j) {
                const int v = byHeight[j].second;
                byBin[j] = {rays.BinOf(&mesh->m_Points[static_cast<size_t>(v)].x), v};
            }
            std::sort(byBin.begin() + static_cast<std::ptrdiff_t>(from), byBin.begin() + static_cast<std::ptrdiff_t>(to));
            for (size_t j = from; j < to; ++j)
                active[j] = byBin[j].second;
        });
        moved.clear();
        for (size_t band = 0; band + 1 < bandFirst.size(); ++band, ++bands) {
            const size_t from = bandFirst[band], to = bandFirst[band + 1];
            team.Step(static_cast<int>(to - from), [&](int j) { walk(active[from + static_cast<size_t>(j)]); });
            const size_t movedBefore = moved.size();
            for (size_t j = from; j < to; ++j) {
                const int v = active[j];
                if (!moves[static_cast<size_t>(v)])
                    continue;
                moves[static_cast<size_t>(v)] = 0;
                moved.push_back(v);
                CQNLPt& p = mesh->m_Points[static_cast<size_t>(v)];
                const float u = shift[2 * static_cast<size_t>(v)], w = shift[2 * static_cast<size_t>(v) + 1];
                p.x += u * e1[0] + w * e2[0];
                p.y += u * e1[1] + w * e2[1];
                p.z += u * e1[2] + w * e2[2];
            }
            // The moved vertices' triangles turn and widen: their normals guide the bands below
            // and their plan corners let the rays find them. Each from the band's final
            // positions, once, writing only its own normal, corners and entries.
            turned.clear();
            for (size_t k = movedBefore; k < moved.size(); ++k) {
                const int v = moved[k];
                for (int a = first[static_cast<size_t>(v)]; a < first[static_cast<size_t>(v) + 1]; ++a) {
                    const int t = around[static_cast<size_t>(a)];
                    if (turnedIn[static_cast<size_t>(t)] != bands + 1) {
                        turnedIn[static_cast<size_t>(t)] = bands + 1;
                        turned.push_back(t);
                    }
                }
            }
            // In runs of triangles: one is a fraction of a microsecond.
            constexpr int kTurnedRun = 64;
            const int turnedCount = static_cast<int>(turned.size());
            team.Step((turnedCount + kTurnedRun - 1) / kTurnedRun, [&](int run) {
                for (int k = run * kTurnedRun; k < std::min(turnedCount, (run + 1) * kTurnedRun); ++k) {
                    const int t = turned[static_cast<size_t>(k)];
                    mesh->CalcTriangleNormal(t, &mesh->m_Triangles[static_cast<size_t>(t)].nx);
                    rays.UpdateCorners(t);
                }
            });
        }
        movedTotal += static_cast<int>(moved.size());
        // A move changes the triangles around the vertex, which hang over vertices up to two
        // rings away (a wall leans over its own neighbourhood): only those are looked at again
        // (none after the last pass). The threads claim each vertex once; the next pass orders
        // them by height, so the order found does not matter.
        active.clear();
        if (passes + 1 >= kWallPasses)
            continue;
        constexpr int kMovedRun = 256;
        const int movedCount = static_cast<int>(moved.size());
        team.Step((movedCount + kMovedRun - 1) / kMovedRun, [&](int run) {
            std::vector<int>& found = foundBy[static_cast<size_t>(omp_get_thread_num())];
            for (int k = run * kMovedRun; k < std::min(movedCount, (run + 1) * kMovedRun); ++k) {
                const int v = moved[static_cast<size_t>(k)];
                for (int a = first[static_cast<size_t>(v)]; a < first[static_cast<size_t>(v) + 1]; ++a)
                    for (int w : mesh->m_Triangles[static_cast<size_t>(around[static_cast<size_t>(a)])].v)
                        for (int b = first[static_cast<size_t>(w)]; b < first[static_cast<size_t>(w) + 1]; ++b)
                            for (int u : mesh->m_Triangles[static_cast<size_t>(around[static_cast<size_t>(b)])].v) {
                                unsigned char* mark = &marked[static_cast<size_t>(u)];
                                if (movable[static_cast<size_t>(u)] && !__atomic_load_n(mark, __ATOMIC_RELAXED) &&
                                    !__atomic_exchange_n(mark, static_cast<unsigned char>(1), __ATOMIC_RELAXED))
                                    found.push_back(u);
                            }
            }
        });
        for (std::vector<int>& found : foundBy) {
            active.insert(active.end(), found.begin(), found.end());
            found.clear();
        }
        for (int u : active)
            marked[static_cast<size_t>(u)] = 0;
    }
    });
    mesh->DeleteMeshGrid();
    mesh->CalcBoundingBox();
    m_pMonitor->LogFormat("Walls straightened: %d moves in %d passes (%d bands)\n", movedTotal, passes, bands);
}
