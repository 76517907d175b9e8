// Half-edge form of a mesh: edge swaps, cap swaps and the correction of fold-overs.
#include "geometry/halfedge/CQNLHalfEdgeStructure.h"

#include <algorithm>
#include <cmath>

#include "core/services/CQNLMonitor.h"

namespace {

// True when one of v's outgoing half-edges ends at w; also true when v's fan cannot be walked
// (the swap is then refused as if the edge existed).
bool JoinedOrUnknown(CQNLHalfEdgeStructure& s, CHalfEdgeVertex* v, CHalfEdgeVertex* w)
{
    std::vector<CHalfEdge*> out;
    if (s.GetOutgoingHalfEdges(v, out) < 0)
        return true;
    return std::any_of(out.begin(), out.end(), [w](CHalfEdge* q) { return q->m_pTarget == w; });
}

} // namespace

int CQNLHalfEdgeStructure::SwapEdge(CHalfEdge* h)
{
    CHalfEdge* t = h->m_pTwin;
    if (!h->m_pTarget || !t || !t->m_pTarget)
        return -1;
    CHalfEdge* Nh = Next(h);
    CHalfEdge* Ph = Prev(h);
    CHalfEdge* Nt = Next(t);
    CHalfEdge* Pt = Prev(t);
    CHalfEdgeVertex* A = Ph->m_pTarget;
    CHalfEdgeVertex* B = h->m_pTarget;
    CHalfEdgeVertex* C = Nh->m_pTarget;
    CHalfEdgeVertex* D = Nt->m_pTarget;
    // C = D would make both new triangles degenerate.
    if (!C || !D || C == D || JoinedOrUnknown(*this, C, D) || JoinedOrUnknown(*this, D, C))
        return -1;

    CHalfEdge* tNh = Nh->m_pTwin;
    CHalfEdge* tPh = Ph->m_pTwin;
    CHalfEdge* tNt = Nt->m_pTwin;
    CHalfEdge* tPt = Pt->m_pTwin;
    // (A, B, C) and (B, A, D) become (C, D, B) and (D, C, A).
    h->m_pTarget = D;
    t->m_pTarget = C;
    Nh->m_pTarget = B;
    Ph->m_pTarget = C;
    Nt->m_pTarget = A;
    Pt->m_pTarget = D;
    Join(Nh, tPt);
    Join(Ph, tNh);
    Join(Nt, tPh);
    Join(Pt, tNt);
    A->m_pLink = Pt;
    B->m_pLink = Ph;
    C->m_pLink = Nt;
    D->m_pLink = Nh;
    return 0;
}

int CQNLHalfEdgeStructure::SwapCaps(float angleLimit)
{
    int swaps = 0;
    for (CHalfEdge& e : m_HalfEdges) {
        CHalfEdge* h = &e;
        CHalfEdge *n, *p;
        if (!LiveTriangle(h, n, p))
            continue;
        // The angle at the corner opposite h.
        if (m_pMath->AngleAtVertex(Pos(h->m_pTarget), Pos(n->m_pTarget), Pos(p->m_pTarget)) >= angleLimit)
            swaps += SwapEdge(h) == 0;
    }
    return swaps;
}

void CQNLHalfEdgeStructure::SortByOppositeAngle(CHalfEdge* h0, CHalfEdge* h1, CHalfEdge* h2, CHalfEdge* out[3])
{
    struct Entry {
        CHalfEdge* h;
        float angle;
    };
    Entry e[3];
    CHalfEdge* order[3] = {h1, h2, h0};
    for (int i = 0; i < 3; ++i) {
        CHalfEdge* h = order[i];
        e[i] = {h, m_pMath->AngleAtVertex(Pos(h->m_pTarget), Pos(Next(h)->m_pTarget), Pos(Prev(h)->m_pTarget))};
    }
    std::stable_sort(e, e + 3, [](const Entry& a, const Entry& b) { return a.angle > b.angle; });
    for (int i = 0; i < 3; ++i)
        out[i] = e[i].h;
}

int CQNLHalfEdgeStructure::FoldOverPass(float normalAngle)
{
    const float c = std::cos(normalAngle);
    const int triangles = static_cast<int>(m_HalfEdges.size() / 3);
    int foldOvers = 0, swaps = 0;
    for (int i = 0; i < triangles; ++i) {
        CHalfEdge* h = &m_HalfEdges[3 * static_cast<size_t>(i)];
        // Removed triangles keep their twins and are passed over.
        if (!h[0].m_pTarget || !h[0].m_pTwin || !h[1].m_pTwin || !h[2].m_pTwin)
            continue;
        const float* n = &m_FaceNormals[3 * static_cast<size_t>(i)];
        bool agrees = false;
        for (int k = 0; k < 3 && !agrees; ++k) {
            const float* m = &m_FaceNormals[3 * static_cast<size_t>(Triangle(h[k].m_pTwin))];
            agrees = n[0] * m[0] + n[1] * m[1] + n[2] * m[2] > c;
        }
        if (agrees)
            continue;
        ++foldOvers;
        CHalfEdge* sorted[3];
        SortByOppositeAngle(&h[0], &h[1], &h[2], sorted);
        for (CHalfEdge* q : sorted)
            if (SwapEdge(q) == 0) {
                UpdateFaceNormal(q);
                UpdateFaceNormal(q->m_pTwin);
                ++swaps;
                break;
            }
    }
    m_pMonitor->LogFormat("%d fold-over(s), %d edge swap(s)\n", foldOvers, swaps);
    return swaps;
}

int CQNLHalfEdgeStructure::CorrectFoldOvers(float normalAngle)
{
    int total = 0;
    for (int pass = 0; pass < 10; ++pass) {
        const int swaps = FoldOverPass(normalAngle);
        total += swaps;
        if (swaps == 0)
            break;
    }
    return total;
}
