#include "geometry/grids/CQNLTrackedClosest.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <numeric>

#include <omp.h>

#include "core/math/QnlTriangleDistance4.h"
#include "core/model/CQNLMeshTri.h"
#include "core/services/QnlThreads.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/grids/QnlSpatialOrder.h"
#include "objects/CObjTriMesh.h"

namespace {

// A fresh list reaches this many times farther than the point moved since its last list (or
// its last query): points that converge move less and less, so one list serves many rounds.
constexpr float kFollow = 4.0f;
// The least reach beyond the closest distance, in longest edges of the mesh: well above the
// rounding margin, so that a point resting on the surface is answered from its list.
constexpr float kMinFollowPerEdge = 0.02f;
// Lists reaching farther than this many cubes of the grid are not collected (they would hold
// too many triangles for a slot).
constexpr float kMaxReachInCubes = 2.0f;
// After a list overflowed, a new one is collected only once its span (reach^2 - distance^2,
// which sets how much surface it covers) has shrunk below this share of the overflowed one's.
constexpr float kRetrySpan = 0.5f;
// A list is not collected where a flat surface would put more than this share of a list's
// triangles within its span (an area of pi x span against the mean triangle area): the
// triangles round the closest point (a vertex's fan) come on top, so such a list mostly
// overflows and its collection is lost work.
constexpr double kHopelessFill = 0.5;

// The squared distances measured from a list's triangles (up to sixteen, eight per result),
// compared all at once: bit k of a mask stands for listed triangle k, and bits past the count
// are never set.
class CListLanes {
public:
    static constexpr int kLanes = 16;
    CListLanes(const QnlTriangleDistance4::CResult8* measured, int count)
        : m_Valid(count >= kLanes ? 0xffffu : (1u << count) - 1u)
    {
        // Lanes past the count are filled (with the first eight again) and masked off.
        std::memcpy(m_D, measured[0].dSq, sizeof measured[0].dSq);
        std::memcpy(m_D + 8, measured[count > 8 ? 1 : 0].dSq, sizeof measured[0].dSq);
    }
    // The triangles that measure NaN.
    unsigned NanBits() const
    {
#if defined(__SSE2__)
        unsigned bits = 0;
        for (int j = 0; j < kLanes / 4; ++j) {
            const __m128 d = _mm_loadu_ps(m_D + 4 * j);
            bits |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmpunord_ps(d, d))) << (4 * j);
        }
        return bits & m_Valid;
#else
        return Bits([](float d) { return std::isnan(d); });
#endif
    }
    // The smallest value of the triangles not in `left` (NaN ones must be; one at least is
    // not): exact, as a minimum is.
    float Least(unsigned left) const
    {
        const unsigned keep = m_Valid & ~left;
        float least = std::numeric_limits<float>::infinity();
        for (int k = 0; k < kLanes; ++k)
            least = ((keep >> k) & 1u) != 0 && m_D[k] < least ? m_D[k] : least;
        return least;
    }
    // The triangles that measure exactly v.
    unsigned EqualBits(float v) const
    {
#if defined(__SSE2__)
        unsigned bits = 0;
        const __m128 value = _mm_set1_ps(v);
        for (int j = 0; j < kLanes / 4; ++j)
            bits |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(m_D + 4 * j), value))) << (4 * j);
        return bits & m_Valid;
#else
        return Bits([v](float d) { return d == v; });
#endif
    }
    // The list entries (of tri, the list's triangle numbers) that are triangle `number`.
    unsigned TriBits(const int* tri, int number) const
    {
        unsigned bits = 0;
        for (int k = 0; k < kLanes; ++k)
            bits |= (tri[k] == number ? 1u : 0u) << k;
        return bits & m_Valid;
    }

private:
#if !defined(__SSE2__)
    template <class Test>
    unsigned Bits(Test test) const
    {
        unsigned bits = 0;
        for (int k = 0; k < kLanes; ++k)
            bits |= (test(m_D[k]) ? 1u : 0u) << k;
        return bits & m_Valid;
    }
#endif
    alignas(16) float m_D[kLanes];
    unsigned m_Valid;
};

double Distance(const float* a, const float* b)
{
    const double d[3] = {static_cast<double>(a[0]) - b[0], static_cast<double>(a[1]) - b[1],
                         static_cast<double>(a[2]) - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

} // namespace

void CQNLTrackedClosest::Prepare(const CQNLMeshGrid* grid, const CObjTriMesh* mesh, int n)
{
    const int nTriangles = mesh->GetNumTriangles();
    const bool sameMesh = grid == m_pGrid && mesh == m_pMesh && nTriangles == m_nTriangles;
    if (sameMesh && n == GetNumPoints())
        return;
    if (!sameMesh) {
        m_pGrid = grid;
        m_pMesh = mesh;
        m_nTriangles = nTriangles;
        float longestSq = 0.0f;
#pragma omp parallel for schedule(static) reduction(max : longestSq) num_threads(QnlThreads::For(static_cast<size_t>(nTriangles)))
        for (int i = 0; i < nTriangles; ++i) {
            const CQNLMeshTri& T = mesh->m_Triangles[i];
            for (int k = 0; k < 3; ++k) {
                const float lSq = m_pMath->SquaredDistance(&mesh->m_Points[T.v[k]].x, &mesh->m_Points[T.v[(k + 1) % 3]].x);
                if (lSq > longestSq) // a non-finite length never counts
                    longestSq = lSq;
            }
        }
        m_Corners.resize(static_cast<size_t>(nTriangles));
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(static_cast<size_t>(nTriangles)))
        for (int i = 0; i < nTriangles; ++i) {
            const CQNLMeshTri& T = mesh->m_Triangles[i];
            m_Corners[i].Set(&mesh->m_Points[T.v[0]].x, &mesh->m_Points[T.v[1]].x, &mesh->m_Points[T.v[2]].x);
        }
        m_fLongestEdge = std::sqrt(longestSq);
        m_fMinFollow = kMinFollowPerEdge * m_fLongestEdge;
        // Summed on one thread in triangle order: the same on any number of threads.
        double area = 0.0;
        for (const CQNLMeshTri& T : mesh->m_Triangles) {
            const float* A = &mesh->m_Points[T.v[0]].x;
            const float* B = &mesh->m_Points[T.v[1]].x;
            const float* C = &mesh->m_Points[T.v[2]].x;
            const double u[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
            const double v[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
            const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            const double a = 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (std::isfinite(a))
                area += a;
        }
        m_dMeanArea = nTriangles > 0 ? area / nTriangles : 0.0;
        m_pTree = std::make_unique<CQNLClosestTree>(*mesh);
    }
    m_Slots.resize(static_cast<size_t>(std::max(n, 0)));
    Forget();
}

void CQNLTrackedClosest::Forget()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (CSlot& slot : m_Slots) {
        slot.anchor[0] = slot.anchor[1] = slot.anchor[2] = nan;
        slot.reach = 0.0f;
        slot.overflowSpan = 0.0f;
        slot.count = -1;
        slot.inCubeKnown = false;
        slot.last[0] = slot.last[1] = slot.last[2] = nan;
        slot.lastMaxDist = nan;
        slot.lastTri = -1;
    }
    m_ListAnswers.assign(m_bStatistics ? m_Slots.size() : 0, 0);
    m_RepeatAnswers.assign(m_bStatistics ? m_Slots.size() : 0, 0);
    m_GridAnswers.assign(m_bStatistics ? m_Slots.size() : 0, 0);
    m_Order.clear();
    m_Rank.clear();
    m_bSlotsUsed.store(false, std::memory_order_relaxed);
}

const std::vector<uint32_t>& CQNLTrackedClosest::VisitOrder(const std::vector<CQNLPt>& points)
{
    if (m_Order.size() != points.size()) {
        m_Order = QnlSpatialOrder::Of(points);
        // The slots are laid out in the same order (while none holds anything yet), so that
        // the queries read them one after another.
        if (!m_bSlotsUsed.load(std::memory_order_relaxed) && m_Order.size() == m_Slots.size()) {
            m_Rank.resize(m_Order.size());
            for (size_t k = 0; k < m_Order.size(); ++k)
                m_Rank[m_Order[k]] = static_cast<uint32_t>(k);
        }
    }
    return m_Order;
}

long long CQNLTrackedClosest::GetListAnswers() const
{
    return std::accumulate(m_ListAnswers.begin(), m_ListAnswers.end(), 0LL);
}

long long CQNLTrackedClosest::GetRepeatAnswers() const
{
    return std::accumulate(m_RepeatAnswers.begin(), m_RepeatAnswers.end(), 0LL);
}

long long CQNLTrackedClosest::GetGridAnswers() const
{
    return std::accumulate(m_GridAnswers.begin(), m_GridAnswers.end(), 0LL);
}

const CQNLMeshTri* CQNLTrackedClosest::Find(int point, const float* P, float maxDist, float& s, float& t, float& dist,
                                            int& code)
{
    return FindInSlot(m_Rank.empty() ? static_cast<size_t>(point) : m_Rank[static_cast<size_t>(point)], P, maxDist, s,
                      t, dist, code);
}

const CQNLMeshTri* CQNLTrackedClosest::FindInSlot(size_t at, const float* P, float maxDist, float& s, float& t,
                                                  float& dist, int& code)
{
    if (!m_bSlotsUsed.load(std::memory_order_relaxed))
        m_bSlotsUsed.store(true, std::memory_order_relaxed);
    CSlot& slot = m_Slots[at];
    // A converged sample often stays put to the last bit: the same query gets the same answer.
    if (P[0] == slot.last[0] && P[1] == slot.last[1] && P[2] == slot.last[2] && maxDist == slot.lastMaxDist) {
        if (!m_ListAnswers.empty()) {
            ++m_ListAnswers[at];
            ++m_RepeatAnswers[at];
        }
        if (slot.lastTri < 0)
            return nullptr;
        s = slot.lastS;
        t = slot.lastT;
        dist = slot.lastDist;
        code = slot.lastCode;
        return &m_pMesh->m_Triangles[static_cast<size_t>(slot.lastTri)];
    }
    const CQNLMeshTri* T = nullptr;
    if (slot.count >= 0 && AnswerFromList(slot, P, maxDist, T, s, t, dist, code)) {
        if (!m_ListAnswers.empty())
            ++m_ListAnswers[at];
    } else {
        CQNLClosestTree::CTies ties;
        float dSq = 0.0f;
        const QnlTriangleDistance4::CTriangle* hint =
            slot.lastTri >= 0 ? &m_Corners[static_cast<size_t>(slot.lastTri)] : nullptr;
        switch (m_pTree->FindClosest(P, slot.lastTri, maxDist, ties, dSq, hint)) {
        case CQNLClosestTree::EAnswer::Found: {
            // The one the grid's search keeps, where the grid can tell it. A single nearest
            // one's closest point is formed from the corners' copy, which the caller reads
            // next anyway (the hierarchy measured its own), not from the mesh's records.
            int k = -1;
            if (ties.count == 1) {
                float X[3];
                m_Corners[static_cast<size_t>(ties.tri[0])].PointAt(ties.s[0], ties.t[0], X);
                k = m_pGrid->SearchMeetsAt(P, ties.tri[0], X, dSq) ? 0 : -1;
            } else {
                // The caller reads the answer's corners next: fetched while the grid tells.
                const char* corners = reinterpret_cast<const char*>(&m_Corners[static_cast<size_t>(ties.tri[0])]);
                __builtin_prefetch(corners);
                __builtin_prefetch(corners + sizeof(QnlTriangleDistance4::CTriangle) - 1);
                k = m_pGrid->FirstMetAmong(P, ties.tri, ties.count, dSq);
            }
            if (k >= 0) {
                T = &m_pMesh->m_Triangles[static_cast<size_t>(ties.tri[k])];
                s = ties.s[k];
                t = ties.t[k];
                code = ties.code[k];
                dist = std::sqrt(dSq);
                break;
            }
            [[fallthrough]];
        }
        case CQNLClosestTree::EAnswer::Undecided:
            if (!m_GridAnswers.empty())
                ++m_GridAnswers[at];
            T = m_pGrid->FindClosestTriangleFrom(P, slot.lastTri, maxDist, s, t, dist, code, 0);
            break;
        case CQNLClosestTree::EAnswer::None:
            break;
        }
        Collect(slot, P, T ? dist : maxDist);
    }
    std::copy(P, P + 3, slot.last);
    slot.lastMaxDist = maxDist;
    slot.lastTri = T ? static_cast<int>(T - m_pMesh->m_Triangles.data()) : -1;
    if (T) {
        slot.lastS = s;
        slot.lastT = t;
        slot.lastDist = dist;
        slot.lastCode = code;
    }
    return T;
}

bool CQNLTrackedClosest::AnswerFromList(CSlot& slot, const float* P, float maxDist, const CQNLMeshTri*& T,
                                        float& s, float& t, float& dist, int& code) const
{
    if (!(maxDist >= 0.0f))
        return false;
    // Every triangle left out of the list lies farther than `rest` from P.
    const double move = Distance(P, slot.anchor);
    if (!(move < slot.reach))
        return false;
    const float rest = static_cast<float>((slot.reach - move) * (1.0 - 1e-6));
    const float othersSq = rest * rest - RoundingMargin(rest);

    // The listed triangles, measured eight at a time exactly as the routine the grid's search
    // uses (lanes past the count repeat the last triangle and are not looked at).
    static_assert(kListSize <= CListLanes::kLanes && kListSize % 8 == 0);
    QnlTriangleDistance4::CResult8 measured[kListSize / 8];
    for (int at = 0; at < slot.count; at += 8) {
        const QnlTriangleDistance4::CTriangle* eight[8];
        for (int j = 0; j < 8; ++j)
            eight[j] = &m_Corners[static_cast<size_t>(slot.tri[std::min(at + j, slot.count - 1)])];
        QnlTriangleDistance4::CCorners8 corners;
        QnlTriangleDistance4::Gather(eight, corners);
        QnlTriangleDistance4::DistanceSq(*m_pMath, P, corners, measured[at / 8]);
    }
    const auto dSq = [&](int k) { return measured[k / 8].dSq[k % 8]; };
    // The nearest is the first of the smallest value in list order. Where the last answer is
    // listed it is looked at first, else the first listed: when that one measures NaN it stays
    // the nearest (nothing compares below it), and the list cannot certify an answer.
    // Otherwise NaN values never win, and the first of the smallest of the others does: the
    // lanes are compared all at once, as bit masks over the list (bit k: listed triangle k).
    int best = -1;
    unsigned nearest = 0; // the listed triangles that measure exactly as near as the best
    if (slot.count > 0) {
        const CListLanes lanes(measured, slot.count);
        const unsigned last = lanes.TriBits(slot.tri, slot.lastTri);
        const int start = last ? 31 - std::countl_zero(last) : 0;
        const unsigned nan = lanes.NanBits();
        if ((nan >> start) & 1u)
            return false;
        nearest = lanes.EqualBits(lanes.Least(nan));
        best = std::countr_zero(nearest);
    }
    const float limitSq = maxDist * maxDist;
    if (best < 0 || !(dSq(best) < othersSq)) {
        // Nothing listed is surely nearer than what lies beyond the reach: only "none within
        // maxDist" can be told.
        if (othersSq > limitSq && (best < 0 || dSq(best) > limitSq)) {
            T = nullptr;
            return true;
        }
        return false;
    }
    // The list's nearest is the nearest of all, as the routine measures it.
    if (dSq(best) > limitSq) {
        T = nullptr;
        return true;
    }
    // Near maxDist the grid's search may pass over the cube of the nearest.
    if (dSq(best) > limitSq - RoundingMargin(maxDist))
        return false;
    bool inside = false;
    for (unsigned m = nearest; m != 0; m &= m - 1) {
        const int k = std::countr_zero(m);
        inside = inside || measured[k / 8].code[k % 8] == 0;
    }
    const bool tied = (nearest & (nearest - 1)) != 0;
    if (tied && inside) {
        // Of triangles at exactly the closest distance the grid's search names the first it
        // meets; it looks at the point's own cube first, in increasing triangle order. When
        // none of them is listed there, the order of the later cubes decides: ask the grid.
        // A point that stays in its anchor's cube (a converged sample) meets such ties round
        // after round: which listed triangles that cube holds is looked up once per list.
        int c[3], a[3];
        if (!m_pGrid->CubeOfPoint(P, c))
            return false;
        const bool anchorCube = m_pGrid->CubeOfPoint(slot.anchor, a) && a[0] == c[0] && a[1] == c[1] && a[2] == c[2];
        uint32_t inCube = 0;
        if (anchorCube && slot.inCubeKnown) {
            inCube = slot.inCube;
        } else if (const CMeshGridCube* cube = m_pGrid->FindCube(c[0], c[1], c[2])) {
            const int* cubeTri = m_pGrid->GetCubeTriangles(*cube);
            for (int k = 0; k < slot.count; ++k)
                if ((anchorCube || ((nearest >> k) & 1u)) &&
                    std::binary_search(cubeTri, cubeTri + cube->count, slot.tri[k]))
                    inCube |= 1u << k;
        }
        if (anchorCube) {
            slot.inCube = static_cast<uint16_t>(inCube);
            slot.inCubeKnown = true;
        }
        int first = -1;
        for (int k = 0; k < slot.count; ++k)
            if ((((nearest & inCube) >> k) & 1u) != 0 && (first < 0 || slot.tri[k] < slot.tri[first]))
                first = k;
        if (first < 0)
            return false;
        best = first;
    }
    T = &m_pMesh->m_Triangles[slot.tri[best]];
    s = measured[best / 8].s[best % 8];
    t = measured[best / 8].t[best % 8];
    code = measured[best / 8].code[best % 8];
    dist = std::sqrt(dSq(best));
    return true;
}

void CQNLTrackedClosest::Collect(CSlot& slot, const float* P, float dist) const
{
    const double move = Distance(P, slot.anchor);
    std::copy(P, P + 3, slot.anchor);
    slot.count = -1;
    slot.inCubeKnown = false;
    const float follow = static_cast<float>(kFollow * move);
    if (!(follow >= 0.0f) || !(dist >= 0.0f)) // first query, or nothing to measure from
        return;
    const float reach = dist + std::max(follow, m_fMinFollow);
    if (!(reach <= kMaxReachInCubes * m_pGrid->GetCubeSize()))
        return;
    // A list about a point so far off the surface, or with such a reach, that one collected
    // under like terms lately held too many triangles would overflow as well: the grid answers
    // until the point has settled.
    const float span = reach * reach - dist * dist;
    if (slot.overflowSpan > 0.0f && span > kRetrySpan * slot.overflowSpan)
        return;
    if (std::numbers::pi * span > kHopelessFill * kListSize * m_dMeanArea)
        return;
    // Every triangle whose true distance is at most reach comes out at most boundSq, and its
    // closest point lies within cubeReach.
    const float boundSq = reach * reach + RoundingMargin(reach);
    const float cubeReach = std::sqrt(boundSq + 2.0f * RoundingMargin(reach));
    // The hierarchy lists the same triangles as the grid's cubes within cubeReach would, without
    // looking up the cubes (the grid where the hierarchy cannot tell). Its list is put in
    // triangle order: exact ties on edges and corners then go to the lowest triangle, as the
    // grid's search mostly has them.
    int n = m_pTree->CollectWithin(P, boundSq, slot.tri, kListSize);
    if (n == -2)
        n = m_pGrid->CollectTrianglesWithin(P, cubeReach, boundSq, slot.tri, kListSize, m_Corners.data());
    else if (n > 0)
        std::sort(slot.tri, slot.tri + n);
    if (n < 0) {
        slot.overflowSpan = span;
        return;
    }
    slot.overflowSpan = 0.0f;
    slot.reach = reach;
    slot.count = static_cast<int8_t>(n);
}
