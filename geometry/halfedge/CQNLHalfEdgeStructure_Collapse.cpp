// Half-edge form of a mesh: edge collapses with their link test, ring and fold-over
// prediction, the repair of vertex links, and the removal of needle triangles.
//
// Names for a half-edge h of triangle (A, B, C): t = twin(h) in triangle (B, A, D);
// X1 = twin(Prev(h)), Y1 = twin(Next(h)), Y2 = twin(Prev(t)), X2 = twin(Next(t)).
#include "geometry/halfedge/CQNLHalfEdgeStructure.h"

#include <omp.h>

bool CQNLHalfEdgeStructure::IsCornerOfTetrahedron(CHalfEdge* h)
{
    CHalfEdge* a = h->m_pTwin;
    CHalfEdge* b = Next(h)->m_pTwin;
    CHalfEdge* c = Prev(h)->m_pTwin;
    if (!a || !b || !c)
        return false;
    CHalfEdgeVertex* apex = Next(a)->m_pTarget;
    return apex == Next(b)->m_pTarget && apex == Next(c)->m_pTarget;
}

int CQNLHalfEdgeStructure::CanCollapse(CHalfEdge* h, unsigned char borderFlag)
{
    CHalfEdgeVertex* A = Prev(h)->m_pTarget;
    CHalfEdgeVertex* B = h->m_pTarget;
    if (!A || !B)
        return -1;
    // A's neighbours, then B's; the common ones are found by marking in the vertex states.
    std::vector<CHalfEdgeVertex*> star;
    if (GetVertexStar(A, star) < 0)
        return -1;
    const size_t na = star.size();
    if (GetVertexStar(B, star) < 0)
        return -1;
    std::vector<int> saved(star.size());
    for (size_t i = 0; i < star.size(); ++i)
        saved[i] = star[i]->m_nState;
    for (size_t i = na; i < star.size(); ++i)
        star[i]->m_nState = 0;
    for (size_t i = 0; i < na; ++i)
        star[i]->m_nState = 1;
    int common = 0;
    for (size_t i = na; i < star.size(); ++i)
        common += star[i]->m_nState == 1;
    for (size_t i = 0; i < star.size(); ++i)
        star[i]->m_nState = saved[i];
    return common > 2 || (borderFlag && common > 1) ? -1 : 0;
}

namespace {

// Appends the outgoing half-edges of both ends of h through walk, then removes h and its twin.
template <class Walk>
int CollectRing(CHalfEdge* h, CHalfEdgeVertex* a, CHalfEdgeVertex* b, std::vector<CHalfEdge*>& ring, Walk&& walk)
{
    const size_t start = ring.size();
    const int result = (a ? walk(a, ring) : -1) + (b ? walk(b, ring) : -1);
    size_t w = start;
    for (size_t i = start; i < ring.size(); ++i)
        if (ring[i] != h && ring[i] != h->m_pTwin)
            ring[w++] = ring[i];
    ring.resize(w);
    return result;
}

} // namespace

int CQNLHalfEdgeStructure::GetCollapseRing(CHalfEdge* h, std::vector<CHalfEdge*>& ring)
{
    return CollectRing(h, Prev(h)->m_pTarget, h->m_pTarget, ring,
                       [this](CHalfEdgeVertex* v, std::vector<CHalfEdge*>& out) { return GetOutgoingHalfEdges(v, out); });
}

int CQNLHalfEdgeStructure::GetCollapseRingVertices(CHalfEdge* h, std::vector<CHalfEdge*>& ring)
{
    return CollectRing(h, Prev(h)->m_pTarget, h->m_pTarget, ring,
                       [this](CHalfEdgeVertex* v, std::vector<CHalfEdge*>& out) { return GetLiveOutgoingHalfEdges(v, out); });
}

int CQNLHalfEdgeStructure::PredictRingNormals(CHalfEdgeVertex* u, CHalfEdgeVertex* w, const float* position,
                                              std::vector<CHalfEdge*>& ring, std::vector<float>& normals)
{
    int result = 0;
    for (CHalfEdge* q : ring) {
        CHalfEdgeVertex* b = q->m_pTarget;
        CHalfEdgeVertex* c = Next(q)->m_pTarget;
        float n[3] = {0, 0, 0};
        if (b && c)
            m_pMath->TriangleNormal(position, Pos(b), Pos(c), n);
        normals.insert(normals.end(), n, n + 3);
        // A triangle that holds both merging vertices vanishes with the collapse.
        if (!b || !c || c == u || c == w)
            continue;
        const float* f = &m_FaceNormals[3 * static_cast<size_t>(Triangle(q))];
        if (n[0] * f[0] + n[1] * f[1] + n[2] * f[2] < 0.0f) {
            normals.clear();
            result = -1;
            break;
        }
    }
    std::vector<CHalfEdge*>().swap(ring);
    return result;
}

void CQNLHalfEdgeStructure::ApplyRingNormals(const std::vector<CHalfEdge*>& list, const std::vector<float>& normals)
{
    if (list.empty() || normals.size() < 3 * list.size())
        return;
    for (size_t i = 0; i < list.size(); ++i) {
        float* f = &m_FaceNormals[3 * static_cast<size_t>(Triangle(list[i]))];
        f[0] = normals[3 * i];
        f[1] = normals[3 * i + 1];
        f[2] = normals[3 * i + 2];
    }
}

void CQNLHalfEdgeStructure::RetargetFan(const std::vector<CHalfEdge*>& fan, CHalfEdgeVertex* k, CHalfEdge* skip)
{
    for (CHalfEdge* g : fan) {
        if (g->m_pTwin && g->m_pTwin != skip)
            g->m_pTwin->m_pTarget = k;
        if (!Prev(g)->m_pTwin)
            Prev(g)->m_pTarget = k;
    }
}

void CQNLHalfEdgeStructure::Join(CHalfEdge* a, CHalfEdge* b)
{
    if (a)
        a->m_pTwin = b;
    if (b)
        b->m_pTwin = a;
}

int CQNLHalfEdgeStructure::CollapseHalfEdge(CHalfEdge* h, std::vector<CHalfEdge*>& list, const std::vector<float>& normals)
{
    CHalfEdge* t = h->m_pTwin;
    CHalfEdgeVertex* A = Prev(h)->m_pTarget;
    CHalfEdgeVertex* B = h->m_pTarget;
    CHalfEdgeVertex* C = Next(h)->m_pTarget;
    if (!A || !B || !C || (t && !t->m_pTarget))
        return -1;
    CHalfEdgeVertex* D = t ? Next(t)->m_pTarget : nullptr;
    CHalfEdge* X1 = Prev(h)->m_pTwin;
    CHalfEdge* Y1 = Next(h)->m_pTwin;
    CHalfEdge* Y2 = t ? Prev(t)->m_pTwin : nullptr;
    CHalfEdge* X2 = t ? Next(t)->m_pTwin : nullptr;

    if (IsCornerOfTetrahedron(h)) {
        // An isolated tetrahedron: all four faces go, and so do the links of its four vertices.
        A->m_pLink = B->m_pLink = C->m_pLink = nullptr;
        D->m_pLink = nullptr;
        h->m_pTarget = nullptr;
        for (CHalfEdge* q : {Prev(h), Next(h), t, Next(t), Prev(t), Y1, Next(Y1), Prev(Y1), X1, Next(X1), Prev(X1)}) {
            q->m_pTarget = nullptr;
            list.push_back(q);
        }
        m_nTriangles -= 4;
        return 0;
    }

    CHalfEdgeVertex* K = A;
    CHalfEdgeVertex* R = B;
    if (B->m_nState == 4)
        std::swap(K, R);
    std::vector<std::pair<CHalfEdge*, CHalfEdge*>> joins = {{X1, Y1}};
    if (t)
        joins.push_back({Y2, X2});
    return MergeEnds(h, K, R, list, normals, {t, Prev(h), t ? Prev(t) : nullptr, Next(h), t ? Next(t) : nullptr},
                     joins, {K, C, D}, t ? 2 : 1);
}

int CQNLHalfEdgeStructure::CollapseBorderHalfEdge(CHalfEdge* h, std::vector<CHalfEdge*>& list,
                                                  const std::vector<float>& normals)
{
    CHalfEdgeVertex* K = Prev(h)->m_pTarget;
    CHalfEdgeVertex* R = h->m_pTarget;
    CHalfEdgeVertex* C = Next(h)->m_pTarget;
    // A twin would be left pointing at a removed half-edge: only true border edges are taken.
    if (h->m_pTwin || !K || !R || !C)
        return -1;
    return MergeEnds(h, K, R, list, normals, {Prev(h), Next(h)}, {{Prev(h)->m_pTwin, Next(h)->m_pTwin}}, {K, C}, 1);
}

int CQNLHalfEdgeStructure::MergeEnds(CHalfEdge* h, CHalfEdgeVertex* K, CHalfEdgeVertex* R, std::vector<CHalfEdge*>& list,
                                     const std::vector<float>& normals, std::initializer_list<CHalfEdge*> removed,
                                     const std::vector<std::pair<CHalfEdge*, CHalfEdge*>>& joins,
                                     const std::vector<CHalfEdgeVertex*>& repair, int triangles)
{
    // The removed vertex's fan is walked before anything changes, so a failed walk leaves the
    // structure as it was.
    std::vector<CHalfEdge*> fan;
    if (GetOutgoingHalfEdges(R, fan) < 0)
        return -1;
    ApplyRingNormals(list, normals);
    RetargetFan(fan, K, h);

    h->m_pTarget = nullptr;
    list.clear();
    for (CHalfEdge* q : removed)
        if (q) {
            q->m_pTarget = nullptr;
            list.push_back(q);
        }
    if (K->m_pLink && !K->m_pLink->m_pTarget)
        K->m_pLink = R->m_pLink;
    R->m_pLink = nullptr;
    for (const auto& [a, b] : joins)
        Join(a, b);
    RepairVertexLinks(repair);
    GetVertexFan(K, list);
    m_nTriangles -= triangles;
    return 0;
}

CHalfEdge* CQNLHalfEdgeStructure::RepairWalk(CHalfEdge* l, bool forward)
{
    // Walk over the old twins until a live half-edge or the start comes back, marking the
    // half-edges passed; then retrace the same steps to clear the marks.
    auto step = [&](CHalfEdge* q) { return forward ? (q->m_pTwin ? Next(q->m_pTwin) : nullptr) : Prev(q)->m_pTwin; };
    CHalfEdge* q = l;
    while (!q->m_pTarget) {
        CHalfEdge* s = step(q);
        if (!s)
            break;
        m_Marks[Index(q)] = true;
        q = s;
        if (m_Marks[Index(q)])
            break;
    }
    for (CHalfEdge* r = l; r && m_Marks[Index(r)]; r = step(r))
        m_Marks[Index(r)] = false;
    return q;
}

void CQNLHalfEdgeStructure::RepairVertexLinks(const std::vector<CHalfEdgeVertex*>& vertices)
{
    for (CHalfEdgeVertex* v : vertices) {
        if (!v || !v->m_pLink || v->m_pLink->m_pTarget)
            continue;
        CHalfEdge* q = RepairWalk(v->m_pLink, true);
        if (!q->m_pTarget)
            q = RepairWalk(v->m_pLink, false);
        v->m_pLink = q;
    }
}

int CQNLHalfEdgeStructure::RemoveNeedles(float ratio)
{
    std::vector<CHalfEdge*> all(m_HalfEdges.size());
    for (size_t i = 0; i < m_HalfEdges.size(); ++i)
        all[i] = &m_HalfEdges[i];
    return RemoveNeedles(all, ratio);
}

int CQNLHalfEdgeStructure::RemoveNeedles(const std::vector<CHalfEdge*>& halfEdges, float ratio)
{
    const float r2 = ratio * ratio;
    // The candidates are all found before the first collapse: threads test, the list keeps the
    // given order.
    const int count = static_cast<int>(halfEdges.size());
    std::vector<unsigned char> needle(halfEdges.size(), 0);
#pragma omp parallel for num_threads(count < 1000 ? 1 : omp_get_max_threads()) schedule(static)
    for (int i = 0; i < count; ++i) {
        CHalfEdge* h = halfEdges[static_cast<size_t>(i)];
        CHalfEdge *n, *p;
        if (!LiveTriangle(h, n, p))
            continue;
        const float own = m_pMath->SquaredDistance(Pos(p->m_pTarget), Pos(h->m_pTarget));
        const float next = m_pMath->SquaredDistance(Pos(h->m_pTarget), Pos(n->m_pTarget));
        const float prev = m_pMath->SquaredDistance(Pos(n->m_pTarget), Pos(p->m_pTarget));
        needle[static_cast<size_t>(i)] = own < r2 * next || own < r2 * prev;
    }
    std::vector<CHalfEdge*> candidates;
    for (int i = 0; i < count; ++i)
        if (needle[static_cast<size_t>(i)])
            candidates.push_back(halfEdges[static_cast<size_t>(i)]);
    int collapses = 0;
    std::vector<CHalfEdge*> list;
    const std::vector<float> noNormals;
    for (CHalfEdge* h : candidates) {
        // An inner edge between two border vertices would pinch the surface into a vertex
        // shared by two fans: the border form of the link test refuses it.
        if (!h->m_pTarget || CanCollapse(h, CountBorderEnds(h) == 2) < 0)
            continue;
        list.clear();
        collapses += CollapseHalfEdge(h, list, noNormals) == 0;
    }
    return collapses;
}
