// Half-edge form of a mesh: walks around a vertex.
#include "geometry/halfedge/CQNLHalfEdgeStructure.h"

namespace {

// Walks the fan of v from its link: forward over Next(twin(h)) until the link comes back or a
// border is met, then, for an open fan, backward over twin(Prev(h)). Each half-edge found goes
// to take(h); a direction longer than maxSteps ends the walk with false.
template <class Structure, class Take>
bool WalkFan(Structure& s, CHalfEdge* link, int maxSteps, Take&& take)
{
    CHalfEdge* h = link;
    for (int steps = 1;; ++steps) {
        if (steps > maxSteps)
            return false;
        take(h);
        if (!h->m_pTwin)
            break;
        h = s.Next(h->m_pTwin);
        if (h == link)
            return true;
    }
    h = link;
    for (int steps = 1;; ++steps) {
        h = s.Prev(h)->m_pTwin;
        if (!h)
            return true;
        if (steps > maxSteps)
            return false;
        take(h);
    }
}

} // namespace

int CQNLHalfEdgeStructure::GetOutgoingHalfEdges(CHalfEdgeVertex* v, std::vector<CHalfEdge*>& out)
{
    if (!v->m_pLink)
        return -1;
    const size_t start = out.size();
    if (WalkFan(*this, v->m_pLink, kMaxFanSteps, [&](CHalfEdge* h) { out.push_back(h); }))
        return 0;
    out.resize(start);
    return -1;
}

int CQNLHalfEdgeStructure::GetLiveOutgoingHalfEdges(CHalfEdgeVertex* v, std::vector<CHalfEdge*>& out)
{
    if (!v->m_pLink)
        return -1;
    return WalkFan(*this, v->m_pLink, kMaxFanSteps, [&](CHalfEdge* h) {
               if (h->m_pTarget)
                   out.push_back(h);
           })
               ? 0
               : -1;
}

void CQNLHalfEdgeStructure::GetVertexFan(CHalfEdgeVertex* v, std::vector<CHalfEdge*>& out)
{
    std::vector<CHalfEdge*> outgoing;
    GetOutgoingHalfEdges(v, outgoing);
    for (CHalfEdge* h : outgoing) {
        out.push_back(h);
        if (h->m_pTwin)
            out.push_back(h->m_pTwin);
        if (!Prev(h)->m_pTwin)
            out.push_back(Prev(h));
    }
}

int CQNLHalfEdgeStructure::GetVertexStar(CHalfEdgeVertex* v, std::vector<CHalfEdgeVertex*>& out)
{
    std::vector<CHalfEdge*> outgoing;
    if (GetOutgoingHalfEdges(v, outgoing) < 0)
        return -1;
    for (CHalfEdge* h : outgoing) {
        if (h->m_pTarget)
            out.push_back(h->m_pTarget);
        if (!Prev(h)->m_pTwin && Next(h)->m_pTarget)
            out.push_back(Next(h)->m_pTarget);
    }
    return 0;
}
