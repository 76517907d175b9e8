// The hole checker of the triangulation: border walks over the welded mesh, the three passes
// that close small holes and find the largest border, and the removal of every part not
// edge-connected to that border.

#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "core/services/QnlThreads.h"
#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_TriangCloud.h"
#include "meshing/tesk/CTesk_Triangulation.h"

namespace {

constexpr int kWalked = 6;
constexpr int kReached = 4;
// Bounds a walk that never meets a walked triangle again; reaching the limit counts as a failed
// walk.
constexpr int kMaxWalkSteps = 100000;

// Triangles 0 .. n - 1 that have an open edge now. Adding triangles only closes edges, so a
// triangle missing here has none later in the same pass either; one listed is tested again when
// its turn comes.
template <class IsBorder>
std::vector<char> BorderCandidates(const CTesk_TriangCloud& cloud, int n, IsBorder isBorder)
{
    // One char per triangle lets the threads write their own elements without a race; the packed
    // bits of a vector<bool> would share bytes. The test itself must only read the mesh.
    std::vector<char> candidates(static_cast<size_t>(n), 0);
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(static_cast<size_t>(n)))
    for (int i = 0; i < n; ++i)
        candidates[static_cast<size_t>(i)] = isBorder(cloud.GetTriangle(i));
    return candidates;
}

// Calls visit(t) for each triangle 0 .. n - 1, in order, that is not walked yet and has an open
// edge when its turn comes.
template <class IsBorder, class Visit>
void ForEachBorderTriangle(CTesk_TriangCloud& cloud, int n, IsBorder isBorder, Visit visit)
{
    // The candidates are taken once, before the first visit. Triangles that visit appends lie at n
    // or above, so they start no walk here, though a walk may still pass through them.
    const std::vector<char> candidates = BorderCandidates(cloud, n, isBorder);
    for (int i = 0; i < n; ++i) {
        CTesk_Triangle* t = cloud.GetTriangle(i);
        if (t->state != kWalked && candidates[static_cast<size_t>(i)] && isBorder(t))
            visit(t);
    }
}

void SetAllStates(CTesk_TriangCloud& cloud, int state)
{
    for (CTesk_Triangle* t : cloud.GetTriangles())
        t->state = state;
}

}  // namespace

// Takes corner slots, not points, and returns the first other triangle in pa's list that also
// holds pb. Null means the edge is open, which is what every border test here rests on. With more
// than two triangles on an edge, list order decides.
CTesk_Triangle* CTesk_Triangulation::Neighbour(const CTesk_Triangle* t, int a, int b) const
{
    const CTesk_Point* pa = t->GetVertex(a);
    const CTesk_Point* pb = t->GetVertex(b);
    for (CTesk_Triangle* u : pa->GetTriangles())
        if (u != t && u->SlotOf(pb) >= 0)
            return u;
    return nullptr;
}

CTesk_Triangle* CTesk_Triangulation::NeighbourAcrossEdge01(const CTesk_Triangle* t) const
{
    return Neighbour(t, 0, 1);
}

CTesk_Triangle* CTesk_Triangulation::NeighbourAcrossEdge12(const CTesk_Triangle* t) const
{
    return Neighbour(t, 1, 2);
}

CTesk_Triangle* CTesk_Triangulation::NeighbourAcrossEdge20(const CTesk_Triangle* t) const
{
    return Neighbour(t, 2, 0);
}

bool CTesk_Triangulation::IsBorderTriangle(const CTesk_Triangle* t) const
{
    return !NeighbourAcrossEdge01(t) || !NeighbourAcrossEdge12(t) || !NeighbourAcrossEdge20(t);
}

// A triangle whose two open edges meet at a corner used by other triangles too can lie on two
// borders at once. Setting it back to 0 lets a later walk pass through it instead of ending there.
// The edges are tested afresh, so one whose hole has just been filled stays walked.
void CTesk_Triangulation::ReleaseWalked(CTesk_TriangCloud& cloud, const std::vector<int>& walked) const
{
    for (int index : walked) {
        CTesk_Triangle* t = cloud.GetTriangle(index);
        const bool open[3] = {!NeighbourAcrossEdge01(t), !NeighbourAcrossEdge12(t), !NeighbourAcrossEdge20(t)};
        // Open edges k and k + 2 (mod 3) meet at vertex k: 0-1 and 2-0 at 0, 0-1 and 1-2 at 1,
        // 1-2 and 2-0 at 2.
        for (int v = 0; v < 3; ++v)
            if (open[v] && open[(v + 2) % 3] && t->GetVertex(v)->GetTriangles().size() > 1) {
                t->state = 0;
                break;
            }
    }
}

void CTesk_Triangulation::CheckHoles(CTesk_TriangCloud& cloud, CTesk_TriQueue& deleteQueue)
{
    m_pMonitor->Log("\n** Hole checker statistics **\n");
    const int n = cloud.GetNumTriangles();
    // TraceBorder records triangles by index and the passes fetch them again with GetTriangle, so
    // index and position must agree before the first walk.
    for (int i = 0; i < n; ++i)
        cloud.GetTriangle(i)->index = i;
    std::vector<int> walked;
    std::vector<CTesk_Point*> vertices, deferred, rectangleDeferred;

    auto isBorder = [this](const CTesk_Triangle* t) { return IsBorderTriangle(t); };

    // Pass 1: outside triangles and holes of four border vertices.
    ForEachBorderTriangle(cloud, n, isBorder, [&](CTesk_Triangle* t) {
        TraceBorder(t, walked, vertices);
        if (walked.empty()) {
            deleteQueue.Push(t);
            m_pMonitor->Log("Found an outside triangle\n");
        } else if (vertices.size() == 4) {
            // The four-cornered hole is split along the diagonal between vertices 0 and 2, which
            // both triangles share.
            AddHoleTriangle(cloud, vertices[0], vertices[1], vertices[2], rectangleDeferred);
            AddHoleTriangle(cloud, vertices[2], vertices[3], vertices[0], rectangleDeferred);
            m_pMonitor->Log("Found and closed rectangular hole.\n");
        }
        ReleaseWalked(cloud, walked);
    });
    // Without this reset, the triangles walked in pass 1 would be skipped in pass 2, and holes
    // still open would be missed.
    SetAllStates(cloud, 0);

    // Pass 2: holes of fewer than 50 border vertices are closed, bigger ones recorded.
    std::vector<int> bigHoles;
    ForEachBorderTriangle(cloud, n, isBorder, [&](CTesk_Triangle* t) {
        TraceBorder(t, walked, vertices);
        const int m = static_cast<int>(vertices.size());
        // An empty vertex list comes from a lone triangle or a failed walk and is passed over. A
        // border of 49 vertices is closed, one of 50 is only recorded.
        if (m > 0 && m < 50)
            CloseSmallHole(cloud, vertices, deferred);
        else if (m >= 50)
            bigHoles.push_back(m);
        ReleaseWalked(cloud, walked);
    });
    SetAllStates(cloud, 0);

    // Pass 3: the largest border (most triangles, the first on ties).
    std::vector<int> largest;
    int largestVertices = 0;
    // Nothing is released in this pass, so a triangle counts towards one border at most.
    ForEachBorderTriangle(cloud, n, isBorder, [&](CTesk_Triangle* t) {
        TraceBorder(t, walked, vertices);
        if (walked.size() > 50)
            m_pMonitor->LogFormat("Found border with %i triangles\n", static_cast<int>(walked.size()));
        if (walked.size() > largest.size()) {
            largest = walked;
            largestVertices = static_cast<int>(vertices.size());
        }
    });
    // The largest border can itself be among those recorded in pass 2; it is told apart by its
    // vertex count alone.
    for (int m : bigHoles)
        if (m != largestVertices)
            m_pMonitor->LogFormat("Found big hole with %i edges, that has not been closed.\n", m);

    SetAllStates(cloud, 0);
    // Without any border (a closed surface) there is no outside to remove: every triangle stays.
    if (!largest.empty()) {
        RemoveOutsideTriangles(cloud, largest, deleteQueue);
        // From here on, state 0 means the triangle stays and 1 that it was queued for deletion.
        for (CTesk_Triangle* t : cloud.GetTriangles())
            t->state = t->state == kReached ? 0 : 1;
    }
    // Added after the flood, these triangles can neither carry it across a gap nor be queued by it
    // for having been missed.
    AddDeferredTriangles(cloud, deferred);
    m_pMonitor->Log("** Hole checker end **\n");
}

void CTesk_Triangulation::RemoveOutsideTriangles(CTesk_TriangCloud& cloud, const std::vector<int>& triangles,
                                                 CTesk_TriQueue& deleteQueue)
{
    if (triangles.empty())
        return;
    CTesk_TriQueue reached;
    for (int index : triangles) {
        CTesk_Triangle* t = cloud.GetTriangle(index);
        t->state = kReached;
        reached.Push(t);
    }
    // A triangle is marked when it is pushed, not when it is popped, so it enters the queue only
    // once and the loop ends. The flood crosses edges only: a part that touches the border's part
    // at a single point is not reached.
    while (CTesk_Triangle* t = reached.Pop()) {
        CTesk_Triangle* neighbours[3] = {NeighbourAcrossEdge01(t), NeighbourAcrossEdge12(t), NeighbourAcrossEdge20(t)};
        for (CTesk_Triangle* u : neighbours)
            if (u && u->state != kReached) {
                u->state = kReached;
                reached.Push(u);
            }
    }
    for (CTesk_Triangle* t : cloud.GetTriangles())
        if (t->state != kReached) {
            deleteQueue.Push(t);
            m_pMonitor->Log("Deleted an outside triangle\n");
        }
}

// Walks from pivot to pivot until the next triangle is already walked. Around a three-sided hole
// P, Q, R, starting on edge P-Q with pivot Q, it collects Q, R, P and three triangles. Both lists
// come back empty for a triangle with three open edges and for a failed walk.
void CTesk_Triangulation::TraceBorder(CTesk_Triangle* t, std::vector<int>& triangles, std::vector<CTesk_Point*>& vertices)
{
    triangles.clear();
    vertices.clear();
    const bool o01 = !NeighbourAcrossEdge01(t), o12 = !NeighbourAcrossEdge12(t), o20 = !NeighbourAcrossEdge20(t);
    if (o01 && o12 && o20)
        return;
    triangles.push_back(t->index);
    t->state = kWalked;

    // A corner used by this triangle alone has no other triangle to go on to, so the pivot must be
    // the corner after it.
    auto alone = [t](int k) { return t->GetVertex(k)->GetTriangles().size() == 1; };
    int first, extra = -1, pivot;
    if (o01 && o12) {
        first = 0;
        if (alone(1))
            extra = 1, pivot = 2;
        else
            pivot = 1;
    } else if (o01 && o20) {
        if (alone(0))
            first = 1, extra = 0, pivot = 2;
        else
            first = 0, pivot = 1;
    } else if (o12 && o20) {
        if (alone(2))
            first = 0, extra = 2, pivot = 1;
        else
            first = 1, pivot = 2;
    } else if (o01) {
        first = 0, pivot = 1;
    } else if (o12) {
        first = 1, pivot = 2;
    } else {
        first = 0, pivot = 2;
    }
    // True when the walk leaves first in the triangle's own corner order 0, 1, 2, 0. With only
    // edge 0-1 open, first 0 and pivot 1 give true; with only 2-0 open, first 0 and pivot 2 give
    // false.
    const bool forward = (first + 1) % 3 == (extra >= 0 ? extra : pivot);

    CTesk_Point* p = t->GetVertex(pivot);
    vertices.push_back(p);
    CTesk_Triangle* current = t;
    for (int step = 0; step < kMaxWalkSteps; ++step) {
        CTesk_Triangle* u = nullptr;
        CTesk_Point *next = nullptr, *between = nullptr;
        if (!FindNextBorderTriangle(current, p, forward, u, next, between))
            break;
        if (u->state == kWalked)
            return;
        if (between)
            vertices.push_back(between);
        vertices.push_back(next);
        u->state = kWalked;
        triangles.push_back(u->index);
        current = u;
        p = next;
    }
    // Also reached when no next triangle was found. The triangles passed keep their walked state
    // until the next SetAllStates, so they start no further walk in this pass.
    triangles.clear();  // failed walk
    vertices.clear();
}

bool CTesk_Triangulation::FindNextBorderTriangle(CTesk_Triangle* t, CTesk_Point* pivot, bool forward,
                                                 CTesk_Triangle*& next, CTesk_Point*& newPivot,
                                                 CTesk_Point*& extra) const
{
    auto openAtPivot = [this, pivot](const CTesk_Triangle* u) {
        const int s = u->SlotOf(pivot);
        // The edges at slot s are (s, s + 1) and (s + 2, s).
        return !Neighbour(u, s, (s + 1) % 3) || !Neighbour(u, (s + 2) % 3, s);
    };
    // Counts the border triangles at the pivot, t included. On a plain border there are at most
    // two, one at each end of the fan; more mean that several fans meet at this point.
    int c = 0;
    for (const CTesk_Triangle* u : pivot->GetTriangles())
        c += openAtPivot(u);
    for (CTesk_Triangle* u : pivot->GetTriangles()) {
        if (u == t || !openAtPivot(u))
            continue;
        extra = nullptr;
        if (StepAroundVertex(t, u, pivot, forward, c, newPivot, extra)) {
            next = u;
            return true;
        }
    }
    return false;
}

// Looks for t one or two edge crossings away from u, turning about p. With two or more triangles
// between them in the fan, u counts as not connected.
bool CTesk_Triangulation::IsConnectedAround(const CTesk_Triangle* t, const CTesk_Triangle* u, const CTesk_Point* p) const
{
    const int s = u->SlotOf(p);
    const CTesk_Triangle* near[2] = {Neighbour(u, s, (s + 1) % 3), Neighbour(u, (s + 2) % 3, s)};
    for (const CTesk_Triangle* w : near) {
        if (!w)
            continue;
        if (w == t)
            return true;
        const int ws = w->SlotOf(p);
        if (Neighbour(w, ws, (ws + 1) % 3) == t || Neighbour(w, (ws + 2) % 3, ws) == t)
            return true;
    }
    return false;
}

bool CTesk_Triangulation::StepAroundVertex(CTesk_Triangle* t, CTesk_Triangle* u, CTesk_Point* pivot, bool forward,
                                           int c, CTesk_Point*& newPivot, CTesk_Point*& extra) const
{
    // Where several fans meet, a triangle seen to belong to t's own fan is passed over, so that
    // the walk crosses the gap to another fan.
    if (c > 2 && IsConnectedAround(t, u, pivot))
        return false;
    // Open edge k of u runs from vertex k to vertex k + 1 in u's cycle.
    const bool open[3] = {!Neighbour(u, 0, 1), !Neighbour(u, 1, 2), !Neighbour(u, 2, 0)};
    const int count = open[0] + open[1] + open[2];
    if (count == 1) {
        const int k = open[0] ? 0 : open[1] ? 1 : 2;
        CTesk_Point *x = u->GetVertex(k), *y = u->GetVertex((k + 1) % 3);
        // Going forward, the open edge must start at the pivot; going backward, it must end there.
        // Each triangle is judged by its own corner order, so the walk relies on neighbours being
        // oriented alike.
        if ((pivot == x && !forward) || (pivot == y && forward))
            return false;
        newPivot = pivot == x ? y : x;
        return true;
    }
    if (count != 2)
        return false;
    // Two open edges (w, x) and (x, y) meet at corner x: the closed edge is (y, w).
    const int closed = !open[0] ? 0 : !open[1] ? 1 : 2;
    // If edge 0-1 is the closed one, x is corner 2, w is corner 1 and y is corner 0, so the open
    // edges are 1-2 and 2-0.
    const int ix = (closed + 2) % 3;
    CTesk_Point *w = u->GetVertex((ix + 2) % 3), *x = u->GetVertex(ix), *y = u->GetVertex((ix + 1) % 3);
    if (pivot == x) {
        if (!t || Neighbour(u, (ix + 1) % 3, (ix + 2) % 3) == t)
            return false;
        newPivot = forward ? y : w;
        return true;
    }
    if ((pivot == w && !forward) || (pivot == y && forward))
        return false;
    // A tip used by u alone offers no next triangle, so the walk passes it in one step: from w it
    // reports x as extra and goes on at y. If other triangles meet at x, the search must resume
    // there.
    if (x->GetTriangles().size() == 1) {
        extra = x;
        newPivot = pivot == w ? y : w;
    } else {
        newPivot = x;
    }
    return true;
}
