// Ordering of the slice profiles: a coarse polyline through cell averages of a slice's points,
// then every raw point sorted by where it projects onto that polyline, and the profiles turned
// to run from the top of the stump down. Distances are taken in (u, v) unless the search grids
// measure them (3-D).
#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "meshing/tesk/CTesk_PointCloudHashGrid.h"
#include "meshing/tesk/CTesk_SliceData.h"
#include "platform/CQNLUserInterface.h"

namespace {

float Dot2(float ax, float ay, float bx, float by)
{
    return ax * bx + ay * by;
}

float Length2(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

} // namespace

// Progress runs in thousandths: slice 50 of 200 reports 250. Without slices the loop is skipped,
// so the division by n is never reached.
void CTesk_SliceData::SortSlices(float a, float b)
{
    const int timer = m_pMonitor->StartTimer();
    const int n = GetNumSlices();
    for (int k = 0; k < n; ++k) {
        QnlProgress().SetProgress(1000 * k / n);
        SortProfile(*Slice(k).m_pRawPoints, a, b);
    }
    QnlProgress().SetProgress(0);
    m_pMonitor->LogElapsed(timer, "Sorting cloud");
}

// Thins the points to one per cell of size b, strings these into a single polyline and orders the
// raw points along it. Fewer than three points stay in the order they have.
void CTesk_SliceData::SortProfile(CTesk_PointCloud& raw, float a, float b)
{
    if (raw.GetNumPoints() < 3)
        return;
    auto approx = std::make_unique<CTesk_PointCloud>(true);
    raw.ReduceByHashGrid(*approx, b);
    CQNLWaitCursor wait;
    CTesk_PointCloudHashGrid* grid = approx->GetHashGrid(b);
    // state serves as the visited mark of the chain search. A point is marked before the search
    // starts from it, so that it is not found as its own neighbour.
    for (CTesk_Point* p : approx->GetPoints())
        p->state = 0;
    // Chains of nearest unmarked neighbours within a.
    std::vector<std::unique_ptr<CTesk_PointCloud>> chains;
    const int count = approx->GetNumPoints();
    for (int first = 0; first < count; ++first) {
        CTesk_Point* p = approx->GetPoint(first);
        if (p->state != 0)
            continue;
        auto chain = std::make_unique<CTesk_PointCloud>(false);
        p->state = 1;
        chain->PushPoint(p);
        // A chain grows in one direction only. If its first point lies in the middle of the line,
        // the points on the other side form a chain of their own, which JoinChains attaches later.
        while (CTesk_Point* next = grid->FindNearestUnmarked(*p, a)) {
            next->state = 1;
            chain->PushPoint(next);
            p = next;
        }
        chains.push_back(std::move(chain));
    }
    JoinChains(chains);
    // The chains only borrow the points of approx. It takes over their order here, and the points
    // must outlive chains.clear() because the assignment below reads them.
    approx->CopyPointers(*chains.front());
    chains.clear();
    // The root of three times b is the diagonal of a cube with edge b, the farthest that a raw
    // point can be from the average of its own cell. For b = 0.01 the radius is about 0.0173.
    AssignToPolyline(*approx, raw, std::sqrt(3.0f) * b);
}

// Merges the two chains with the closest ends until one is left. There is no distance limit, so
// even far-off chains end up in the line. The list must not be empty, as the caller takes its
// front.
void CTesk_SliceData::JoinChains(std::vector<std::unique_ptr<CTesk_PointCloud>>& chains)
{
    while (chains.size() > 1) {
        const int n = static_cast<int>(chains.size());
        auto first = [&](int i) { return chains[static_cast<size_t>(i)]->GetPoints().front(); };
        auto last = [&](int i) { return chains[static_cast<size_t>(i)]->GetPoints().back(); };
        int bestI = -1, bestK = -1, bestKind = 0;
        float best = 0;
        // Kind 0: first-first, 1: last of k to first of i, 2: last-last; earlier searches and
        // pairs win ties.
        for (int kind = 0; kind < 3; ++kind)
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < n; ++k) {
                    if (k == i)
                        continue;
                    // Last of i to first of k needs no kind of its own, because the loops visit
                    // each pair in both roles.
                    const float d = kind == 0   ? m_TeskMath.SquaredDistance(first(i), first(k))
                                    : kind == 1 ? m_TeskMath.SquaredDistance(last(k), first(i))
                                                : m_TeskMath.SquaredDistance(last(k), last(i));
                    if (bestI < 0 || d < best)
                        best = d, bestI = i, bestK = k, bestKind = kind;
                }
        std::vector<CTesk_Point*>& ci = chains[static_cast<size_t>(bestI)]->GetPoints();
        std::vector<CTesk_Point*>& ck = chains[static_cast<size_t>(bestK)]->GetPoints();
        // Each kind leaves the result in chain k, and i is erased afterwards. Reversing keeps the
        // touching ends together: i = (3, 2) and k = (4, 5) touch at their first points and become
        // (2, 3, 4, 5).
        if (bestKind == 0) {
            std::vector<CTesk_Point*> joined(ci.rbegin(), ci.rend());
            joined.insert(joined.end(), ck.begin(), ck.end());
            ck.swap(joined);
        } else if (bestKind == 1) {
            ck.insert(ck.end(), ci.begin(), ci.end());
        } else {
            ck.insert(ck.end(), ci.rbegin(), ci.rend());
        }
        chains.erase(chains.begin() + bestI);
    }
}

// Sorts each raw point into a bucket of the polyline. Segment 0 lies before the first vertex,
// segment k is the edge from vertex k - 1 to k, segment n lies beyond the last vertex, and corner
// j belongs to vertex j + 1. Four vertices give segments 0 to 4 and corners 0 and 1. With fewer
// than two vertices raw keeps its order.
void CTesk_SliceData::AssignToPolyline(CTesk_PointCloud& polyline, CTesk_PointCloud& raw, float radius)
{
    const int n = polyline.GetNumPoints();
    if (n < 2)
        return;
    std::vector<std::vector<CTesk_Point*>> segments(static_cast<size_t>(n + 1));
    std::vector<std::vector<CTesk_Point*>> corners(static_cast<size_t>(std::max(n - 2, 0)));
    // From here on state holds the vertex index instead of the visited mark. The grid and
    // FindNearestSegment return vertices, and their position in the polyline is read from it.
    for (int i = 0; i < n; ++i)
        polyline.GetPoint(i)->state = i;
    CTesk_PointCloudHashGrid* grid = polyline.GetHashGrid(radius);
    std::vector<CTesk_Point*> unplaced;
    auto V = [&](int i) { return polyline.GetPoint(i); };
    for (CTesk_Point* p : raw.GetPoints()) {
        const CTesk_Point* nearest = grid->FindNearest(p->x, p->y, p->z, radius);
        if (!nearest) {
            // Cannot happen for the cell averages of the raw points themselves; such a point
            // keeps its place after the ordered ones rather than being lost.
            unplaced.push_back(p);
            continue;
        }
        const int f = FindNearestSegment(*p, nearest->state, polyline)->state;
        if (f == 0) {
            // The sign tells on which side of the first vertex the point projects: negative means
            // before the line begins, anything else goes to the first edge.
            p->key = Dot2(V(1)->x - V(0)->x, V(1)->y - V(0)->y, p->x - V(0)->x, p->y - V(0)->y);
            segments[p->key < 0 ? 0 : 1].push_back(p);
        } else if (f == n - 1) {
            const float ex = V(n - 1)->x - V(n - 2)->x, ey = V(n - 1)->y - V(n - 2)->y;
            const float t = Dot2(p->x - V(n - 1)->x, p->y - V(n - 1)->y, ex, ey);
            if (t >= 0) {
                p->key = t;
                segments[static_cast<size_t>(n)].push_back(p);
            } else {
                p->key = Dot2(ex, ey, p->x - V(n - 2)->x, p->y - V(n - 2)->y);
                segments[static_cast<size_t>(n - 1)].push_back(p);
            }
        } else {
            int bucket = 0;
            if (ClassifyAtVertex(*p, *V(f - 1), *V(f), *V(f + 1), bucket))
                corners[static_cast<size_t>(bucket)].push_back(p);
            else
                segments[static_cast<size_t>(bucket)].push_back(p);
        }
    }
    ConcatenateBuckets(segments, corners, raw);
    for (CTesk_Point* p : unplaced)
        raw.PushPoint(p);
}

// The vertex nearest to a point need not belong to the nearest edge, so the edges around it are
// compared too, up to three before and two from it on. The result is the start vertex of the
// closest edge; on equal distances the earlier candidate stays.
CTesk_Point* CTesk_SliceData::FindNearestSegment(const CTesk_Point& p, int nearest, const CTesk_PointCloud& polyline)
{
    const int n = polyline.GetNumPoints();
    const int a = nearest;
    std::vector<int> candidates;
    for (int i = a - 1; i >= std::max(0, a - 3); --i)
        candidates.push_back(i);
    for (int i = a; i < std::min(a + 2, n - 2); ++i)
        candidates.push_back(i);
    CTesk_Point* bestVertex = polyline.GetPoint(a);
    float best = 0;
    bool first = true;
    for (int i : candidates) {
        const CTesk_Point* v0 = polyline.GetPoint(i);
        const CTesk_Point* v1 = polyline.GetPoint(i + 1);
        const float ex = v1->x - v0->x, ey = v1->y - v0->y;
        const float s0 = Dot2(p.x - v0->x, p.y - v0->y, ex, ey);
        const float s1 = Dot2(p.x - v1->x, p.y - v1->y, ex, ey);
        float d;
        CTesk_Point* vertex = polyline.GetPoint(i);
        // Opposite signs mean that the point projects inside the edge. For the edge (0,0) to
        // (2,0), the point (0.5,1) gives 1 and -3 and uses the perpendicular distance 1; (3,1)
        // gives 6 and 2 and uses the distance to the nearer end, root 2. An edge of length zero
        // gives 0 and so never reaches the division.
        if (s0 * s1 < 0) {
            d = std::fabs(ex * (p.y - v0->y) - ey * (p.x - v0->x)) / Length2(ex, ey);
        } else {
            d = std::min(Length2(p.x - v0->x, p.y - v0->y), Length2(p.x - v1->x, p.y - v1->y));
            // The first segment examined stands for the nearest vertex itself.
            if (first)
                vertex = polyline.GetPoint(a);
        }
        if (first || d < best) {
            best = d;
            bestVertex = vertex;
        }
        first = false;
    }
    return bestVertex;
}

// Decides whether p belongs to the edge before v, the edge after it or the wedge outside the bend.
// It returns 1 for a corner bucket and 0 for a segment bucket, and needs v.state to hold the
// vertex index.
int CTesk_SliceData::ClassifyAtVertex(CTesk_Point& p, const CTesk_Point& a, const CTesk_Point& v, const CTesk_Point& b,
                                      int& bucket)
{
    const float la = Length2(v.x - a.x, v.y - a.y), lb = Length2(b.x - v.x, b.y - v.y);
    const float h = Dot2(v.x - a.x, v.y - a.y, p.x - v.x, p.y - v.y) / la;
    const float r = Dot2(b.x - v.x, b.y - v.y, p.x - v.x, p.y - v.y) / lb;
    const int index = v.state;
    if (h < 0 && r < 0) {
        // Measured from a, the start of the edge, just as r below is measured from the start of
        // the next one. An edge between two inner vertices can receive points through either of
        // them, and their keys then share one origin.
        p.key = Dot2(p.x - a.x, p.y - a.y, v.x - a.x, v.y - a.y) / la;
        bucket = index;
        return 0;
    }
    if (r > 0 && h != 0) {
        p.key = r;
        bucket = index + 1;
        return 0;
    }
    const float lp = Length2(p.x - v.x, p.y - v.y);
    // The sum of the two cosines grows while the direction turns through the wedge. At a
    // right-angled bend it runs from -1, square to the first edge, through 0 in the middle to 1,
    // square to the second. A point on the vertex itself gets 0.
    p.key = lp > 0 ? (h + r) / lp : 0.0f;
    bucket = index - 1;
    return 1;
}

// Each corner follows the edge that leads to it. For four vertices the order is segment 0, segment
// 1, corner 0, segment 2, corner 1, segment 3, segment 4. Points with equal keys may come out in
// any order.
void CTesk_SliceData::ConcatenateBuckets(std::vector<std::vector<CTesk_Point*>>& segments,
                                         std::vector<std::vector<CTesk_Point*>>& corners, CTesk_PointCloud& raw)
{
    const int n = static_cast<int>(segments.size()) - 1;
    m_pWork->Clear();
    auto append = [&](std::vector<CTesk_Point*>& bucket) {
        std::sort(bucket.begin(), bucket.end(), [](const CTesk_Point* x, const CTesk_Point* y) { return x->key < y->key; });
        for (CTesk_Point* p : bucket)
            m_pWork->PushPoint(p);
    };
    append(segments[0]);
    for (int k = 1; k <= n - 1; ++k) {
        append(segments[static_cast<size_t>(k)]);
        if (k <= n - 2)
            append(corners[static_cast<size_t>(k - 1)]);
    }
    append(segments[static_cast<size_t>(n)]);
    // The work cloud may hold fewer points than raw (unplaced points): raw is rebuilt.
    raw.GetPoints() = m_pWork->GetPoints();
    // Clearing must only drop the pointers, since raw now holds the same points. The work cloud is
    // shared, so it is left empty for the next profile.
    m_pWork->Clear();
}

// Compares just the two end points, so it is meaningful only once the profiles are sorted.
// Afterwards the first point has the smaller or an equal x.
void CTesk_SliceData::OrientSlices()
{
    for (const auto& slice : m_Slices) {
        CTesk_PointCloud& raw = *slice->m_pRawPoints;
        if (raw.GetNumPoints() > 0 && raw.GetPoint(0)->x > raw.GetPoint(raw.GetNumPoints() - 1)->x)
            raw.Reverse();
    }
}
