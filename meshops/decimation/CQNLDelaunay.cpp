/*
 * Improves a triangulation by flipping diagonals in a half-edge form of the mesh, driven by a
 * stack of edges whose quadrilateral the criterion rejects. FlipEdges judges the inner edges once
 * and stacks the bad ones, then pops, judges again, flips, and judges the new diagonal and its
 * outer edges, because a flip changes just those quadrilaterals. An edge is queued through its
 * canonical half-edge, which stores its own queue slot, so slot and queue must change together.
 */
#include "meshops/decimation/CQNLDelaunay.h"

#include <algorithm>
#include <cstdio>

#include "core/services/CQNLMonitor.h"
#include "objects/CObjTriMesh.h"

namespace {

// Counts edges taken from the queue, including those found good or refused by SwapEdge, so it is
// not a limit on flips alone.
constexpr int kMaxIterations = 100000;

const float* Pos(const CHalfEdgeVertex* v)
{
    return &v->x;
}

} // namespace

// A positive dot product means that two triangles face the same way; g belongs to the diagonal
// P1-P2, t to P3-P4. With g = 0.9 and t = -0.2 the result is -1, since the flip would fold the
// surface; with the values exchanged it is 1.
int CQNLDelaunay::NormalTest(const float* P1, const float* P2, const float* P3, const float* P4) const
{
    float n1[3], n2[3], n3[3], n4[3];
    m_pMath->TriangleNormal(P1, P2, P3, n1);
    m_pMath->TriangleNormal(P1, P4, P2, n2);
    m_pMath->TriangleNormal(P1, P4, P3, n3);
    m_pMath->TriangleNormal(P3, P4, P2, n4);
    const float g = n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2];
    const float t = n3[0] * n4[0] + n3[1] * n4[1] + n3[2] * n4[2];
    if (g > 0 && t > 0)
        return 0;
    if (g > 0 && t <= 0)
        return -1;
    if (g <= 0 && t > 0)
        return 1;
    if (g < 0 && t == 0)
        return 1;
    if (g == 0 && t <= 0)
        return -1;
    if (g < 0 && t < 0)
        return -1;
    return 0; // a value that is not a number: the angles decide
}

bool CQNLDelaunay::MaxMinAngleCriterion(const float* P1, const float* P2, const float* P3, const float* P4) const
{
    if (const int n = NormalTest(P1, P2, P3, P4); n != 0)
        return n < 0;
    const float a = std::min(m_pMath->MinTriangleAngle(P1, P2, P3), m_pMath->MinTriangleAngle(P1, P4, P2));
    const float b = std::min(m_pMath->MinTriangleAngle(P1, P4, P3), m_pMath->MinTriangleAngle(P3, P4, P2));
    // Strict, so a tie rejects P1-P2: smallest angles of 30 against 25 degrees keep it, 30 against
    // 30 do not.
    return a > b;
}

bool CQNLDelaunay::MinMaxAngleCriterion(const float* P1, const float* P2, const float* P3, const float* P4) const
{
    if (const int n = NormalTest(P1, P2, P3, P4); n != 0)
        return n < 0;
    const float a = std::max(m_pMath->MaxTriangleAngle(P1, P2, P3), m_pMath->MaxTriangleAngle(P1, P4, P2));
    const float b = std::max(m_pMath->MaxTriangleAngle(P1, P4, P3), m_pMath->MaxTriangleAngle(P3, P4, P2));
    return a < b;
}

bool CQNLDelaunay::AreaCriterion(const float* P1, const float* P2, const float* P3, const float* P4) const
{
    // On a flat convex quadrilateral both sums agree up to rounding, so the fixed viewing order of
    // IsEdgeGood settles the choice.
    return m_pMath->TriangleArea(P2, P1, P4) + m_pMath->TriangleArea(P1, P2, P3) <
           m_pMath->TriangleArea(P2, P3, P4) + m_pMath->TriangleArea(P3, P1, P4);
}

bool CQNLDelaunay::IsEdgeGood(CHalfEdgeVertex* A, CHalfEdgeVertex* B, CHalfEdgeVertex* C, CHalfEdgeVertex* D)
{
    auto judge = [this](CHalfEdgeVertex* p1, CHalfEdgeVertex* p2, CHalfEdgeVertex* p3, CHalfEdgeVertex* p4) {
        switch (m_nCriterion) {
        case 0:
            return MaxMinAngleCriterion(Pos(p1), Pos(p2), Pos(p3), Pos(p4));
        case 1:
            return MinMaxAngleCriterion(Pos(p1), Pos(p2), Pos(p3), Pos(p4));
        default:
            return AreaCriterion(Pos(p1), Pos(p2), Pos(p3), Pos(p4));
        }
    };
    // If C or D has the lowest index, the other diagonal is judged and the answer negated, so the
    // same call is made before and after a flip. With A = 4, B = 9, C = 2, D = 7 it is judge(C, D,
    // B, A); after the flip C is the start and the last return makes that very call.
    const int a = m_HalfEdges.Index(A), c = m_HalfEdges.Index(C), d = m_HalfEdges.Index(D);
    if (c < a && c < d)
        return !judge(C, D, B, A);
    if (d < a && d < c)
        return !judge(D, C, A, B);
    // A is the lowest here because FlipEdges judges canonical half-edges, whose start index is
    // below the end index.
    return judge(A, B, C, D);
}

CHalfEdge* CQNLDelaunay::Canonical(CHalfEdge* h)
{
    int s, e;
    m_HalfEdges.GetHalfEdgeVertexIndices(h, s, e);
    // A border half-edge running from the higher to the lower index would give null, so callers
    // pass half-edges that have a twin.
    return s < e ? h : h->m_pTwin;
}

bool CQNLDelaunay::IsHalfEdgeGood(CHalfEdge* h)
{
    if (!h->m_pTwin)
        return true;
    CHalfEdgeVertex* A = m_HalfEdges.Prev(h)->m_pTarget;
    CHalfEdgeVertex* B = h->m_pTarget;
    CHalfEdgeVertex* C = m_HalfEdges.Next(h)->m_pTarget;
    CHalfEdgeVertex* D = m_HalfEdges.Next(h->m_pTwin)->m_pTarget;
    return IsEdgeGood(A, B, C, D);
}

int CQNLDelaunay::CollectOuterEdges(CHalfEdge* h, std::vector<CHalfEdge*>& list)
{
    if (!h->m_pTwin)
        return 0;
    CHalfEdge* t = h->m_pTwin;
    CHalfEdge* outer[4] = {m_HalfEdges.Next(h), m_HalfEdges.Next(m_HalfEdges.Next(h)), m_HalfEdges.Next(t),
                           m_HalfEdges.Next(m_HalfEdges.Next(t))};
    int n = 0;
    for (CHalfEdge* e : outer)
        if (e->m_pTwin) {
            list.push_back(Canonical(e));
            ++n;
        }
    return n;
}

void CQNLDelaunay::Enqueue(CHalfEdge* h)
{
    h->m_nQueueSlot = static_cast<int>(m_Queue.size());
    m_Queue.push_back(h);
}

void CQNLDelaunay::Dequeue(CHalfEdge* h)
{
    const int slot = h->m_nQueueSlot;
    // Leaves the queue alone when h is not in it.
    if (slot < 0 || slot >= static_cast<int>(m_Queue.size()) || m_Queue[static_cast<size_t>(slot)] != h)
        return;
    h->m_nQueueSlot = -1;
    CHalfEdge* last = m_Queue.back();
    m_Queue.pop_back();
    // The last entry fills the gap without shifting: removing a from [a, b, c] gives [c, b], and
    // the slot of c becomes 0.
    if (last != h) {
        m_Queue[static_cast<size_t>(slot)] = last;
        last->m_nQueueSlot = slot;
    }
}

int CQNLDelaunay::FlipEdges(CObjTriMesh* source, int criterion, CObjTriMesh* destination)
{
    const int timer = m_pMonitor->StartTimer();
    if (criterion < 0 || criterion > 2 || !source || source->GetNumTriangles() == 0)
        return -1;
    m_nCriterion = criterion;
    if (m_HalfEdges.BuildFromMesh(source) != CQNLHalfEdgeStructure::kBuildOk)
        return -1;
    m_Queue.clear();
    int inner = 0;
    for (CHalfEdge& h : m_HalfEdges.m_HalfEdges) {
        if (!h.m_pTwin)
            continue;
        int s, e;
        m_HalfEdges.GetHalfEdgeVertexIndices(&h, s, e);
        if (s > e)
            continue;
        ++inner;
        if (!IsHalfEdgeGood(&h))
            Enqueue(&h);
    }
    if (m_Queue.empty()) {
        if (destination != source)
            *destination = *source;
        m_pMonitor->LogElapsed(timer, "0 edge flips");
        return 0;
    }
    int iterations = 0, flips = 0;
    std::vector<CHalfEdge*> list;
    while (!m_Queue.empty() && iterations < kMaxIterations) {
        CHalfEdge* h = m_Queue.back();
        m_Queue.pop_back();
        h->m_nQueueSlot = -1;
        ++iterations;
        // Earlier flips may have made the edge good since it was queued.
        if (IsHalfEdgeGood(h))
            continue;
        list.clear();
        // The flip replaces the quadrilaterals of these edges and voids their verdicts, so they
        // leave the queue first.
        CollectOuterEdges(h, list);
        for (CHalfEdge* e : list)
            Dequeue(e);
        // After a refused flip the outer edges are all queued, even those that were not before, as
        // a pop judges them again. h stays out, but a later flip beside it can queue it again.
        if (m_HalfEdges.SwapEdge(h) != 0) {
            for (CHalfEdge* e : list)
                Enqueue(e);
            continue;
        }
        ++flips;
        list.clear();
        // The flipped edge has new ends, so its canonical half-edge is determined anew.
        list.push_back(Canonical(h));
        CollectOuterEdges(h, list);
        for (CHalfEdge* e : list)
            if (e->m_nQueueSlot < 0 && !IsHalfEdgeGood(e))
                Enqueue(e);
    }
    destination->Clear();
    m_HalfEdges.WriteToMesh(destination);
    char label[160];
    std::snprintf(label, sizeof label, "%d inner edges, %d edge flips, %d iterations, max = %d", inner, flips,
                  iterations, kMaxIterations);
    m_pMonitor->LogElapsed(timer, label);
    return flips;
}
