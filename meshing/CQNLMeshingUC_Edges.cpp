// Edge store of the projected-sample meshing: the directed edges of the output with their
// triangles, the front of edges waiting for a second triangle, and the open-edge counts.

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/services/QnlThreads.h"
#include "meshing/CQNLMeshingUC.h"
#include "objects/CObjTriMesh.h"

template <class Visit>
void CQNLMeshingUC::CEdges::ForOut(int v, Visit&& visit) const
{
    const COutList& out = m_Out[static_cast<size_t>(v)];
    const int inPlace = std::min(out.count, kInline);
    for (int k = 0; k < inPlace; ++k)
        visit(out.to[k], out.entry[k]);
    if (out.more >= 0)
        for (const COut& o : m_More[static_cast<size_t>(out.more)])
            visit(o.to, o.entry);
}

void CQNLMeshingUC::CEdges::Init(CObjPtCloud* cloud, CObjTriMesh* output, size_t points)
{
    // Every work point's list at once, its pages taken by all threads (a few hundred MB for a
    // scan; one allocation instead of one a point).
    m_Out.clear();
    QnlThreads::ResizeTouchingPages(m_Out, points, QnlThreads::For(points * sizeof(COutList) / 4096, 64));
    m_More.clear();
    m_Front.clear();
    m_nStamps = 0;
    m_nStale = 0;
    m_pCloud = cloud;
    m_pOutput = output;
    m_bCounting = false;
    m_bRegion = true;
    m_bReused = false;
    m_Lists.clear();
    m_FreeLists.clear();
}

void CQNLMeshingUC::CEdges::KeepList(int from, int to, std::vector<CQNLPt*>& list)
{
    CEntry* e = Find(from, to);
    if (!e || e->list >= 0)
        return;
    if (m_FreeLists.empty()) {
        m_FreeLists.push_back(static_cast<int>(m_Lists.size()));
        m_Lists.emplace_back();
    }
    e->list = m_FreeLists.back();
    m_FreeLists.pop_back();
    std::vector<CQNLPt*>& kept = m_Lists[static_cast<size_t>(e->list)];
    kept.swap(list);
    list.clear();
}

bool CQNLMeshingUC::CEdges::TakeList(int from, int to, std::vector<CQNLPt*>& list)
{
    CEntry* e = Find(from, to);
    if (!e || e->list < 0)
        return false;
    m_Lists[static_cast<size_t>(e->list)].swap(list);
    m_FreeLists.push_back(e->list);
    e->list = -1;
    return true;
}

void CQNLMeshingUC::CEdges::EndRegion()
{
    m_bCounting = true;
    if (m_bRegion)
        FrontFromRegion();
}

void CQNLMeshingUC::CEdges::FrontFromRegion()
{
    m_bRegion = false;
    // While the region came in, an edge waited in the front exactly while it had no triangle.
    std::vector<CKey> keys;
    for (size_t from = 0; from < m_Out.size(); ++from)
        ForOut(static_cast<int>(from), [&](int to, const CEntry& entry) {
            if (entry.triangle < 0)
                keys.push_back(CKey{static_cast<int>(from), to, entry.candidate, entry.triangle, entry.angle});
        });
    for (const CKey& key : keys)
        InsertFront(key);
}

CQNLMeshingUC::CEdges::CEntry* CQNLMeshingUC::CEdges::WaitingEntry(const CKey& key)
{
    CEntry* e = Find(key.from, key.to);
    return e && e->stamp == key.stamp ? e : nullptr;
}

void CQNLMeshingUC::CEdges::InsertFront(const CKey& key)
{
    CEntry* e = Find(key.from, key.to);
    if (!e || e->stamp >= 0)
        return;
    // An edge that has no candidate, or whose key has a triangle and so none behind it to
    // advance from, would leave the front unchanged when it came up: it never enters. Neither
    // changes later (a candidate is settled when the edge is made, or by the first candidates,
    // which put the edge in again; a triangle stays), and the other keys keep their order, so
    // every edge that advances does so at the same moment.
    if (e->candidate == -1 || key.triangle >= 0)
        return;
    e->stamp = m_nStamps++;
    m_Front.push_back(key);
    m_Front.back().stamp = e->stamp;
    std::push_heap(m_Front.begin(), m_Front.end(), CComesLater{});
}

void CQNLMeshingUC::CEdges::CompactFront()
{
    // The keys still waiting come up in the same order from any heap of them: no two of them
    // are equal (an edge waits with one copy, and the keys differ in their end points).
    size_t kept = 0;
    for (const CKey& key : m_Front) {
        if (WaitingEntry(key))
            m_Front[kept++] = key;
    }
    m_Front.resize(kept);
    std::make_heap(m_Front.begin(), m_Front.end(), CComesLater{});
    m_nStale = 0;
}

bool CQNLMeshingUC::CEdges::PopFront(CKey& key)
{
    if (m_nStale > 4096 && m_nStale > m_Front.size() / 2)
        CompactFront();
    while (!m_Front.empty()) {
        std::pop_heap(m_Front.begin(), m_Front.end(), CComesLater{});
        key = m_Front.back();
        m_Front.pop_back();
        if (CEntry* e = WaitingEntry(key)) {
            e->stamp = -1;
            return true;
        }
        m_nStale -= m_nStale > 0;
    }
    return false;
}

CQNLMeshingUC::CEdges::CEntry& CQNLMeshingUC::CEdges::Append(int from, int to, const CEntry& made)
{
    if (static_cast<size_t>(from) >= m_Out.size())
        m_Out.resize(static_cast<size_t>(from) + 1);
    COutList& out = m_Out[static_cast<size_t>(from)];
    if (out.count < kInline) {
        out.to[out.count] = to;
        out.entry[out.count] = made;
        return out.entry[out.count++];
    }
    if (out.more < 0) {
        out.more = static_cast<int>(m_More.size());
        m_More.emplace_back();
    }
    ++out.count;
    std::vector<COut>& more = m_More[static_cast<size_t>(out.more)];
    more.push_back(COut{to, made});
    return more.back().entry;
}


CQNLMeshingUC::CEdges::CEntry* CQNLMeshingUC::CEdges::Find(int from, int to)
{
    if (from < 0 || static_cast<size_t>(from) >= m_Out.size())
        return nullptr;
    COutList& out = m_Out[static_cast<size_t>(from)];
    const int inPlace = std::min(out.count, kInline);
#if defined(__SSE2__)
    // The eight end points in place compared at once; the first match of the ones in use.
    static_assert(kInline == 8, "two four-wide compares");
    const __m128i key = _mm_set1_epi32(to);
    const __m128i lo = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out.to)), key);
    const __m128i hi = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out.to + 4)), key);
    const unsigned hits = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(lo))) |
                          static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(hi))) << 4;
    const unsigned used = hits & ((1u << inPlace) - 1u);
    if (used)
        return &out.entry[__builtin_ctz(used)];
#else
    for (int k = 0; k < inPlace; ++k)
        if (out.to[k] == to)
            return &out.entry[k];
#endif
    if (out.more >= 0)
        for (COut& o : m_More[static_cast<size_t>(out.more)])
            if (o.to == to)
                return &o.entry;
    return nullptr;
}

const CQNLMeshingUC::CEdges::CEntry* CQNLMeshingUC::CEdges::Find(int from, int to) const
{
    return const_cast<CEdges*>(this)->Find(from, to);
}

bool CQNLMeshingUC::CEdges::FindEdge(int from, int to) const
{
    const CEntry* e = Find(from, to);
    return !e || e->triangle < 0;
}

void CQNLMeshingUC::CEdges::Count(int v, int delta)
{
    if (!m_bCounting)
        return;
    const int vertex = m_pCloud->m_Points[static_cast<size_t>(v)].state;
    if (vertex >= 0)
        m_pOutput->m_Points[static_cast<size_t>(vertex)].state += delta;
}

void CQNLMeshingUC::CEdges::EraseFrontKey(int from, int to, int angle)
{
    // The front holds an edge only with the angle it was put in with: the callers pass that one.
    (void)angle;
    if (m_bRegion)
        return;
    if (CEntry* e = Find(from, to)) {
        // Its copy in the front, if any, is passed over from now on.
        m_nStale += e->stamp >= 0;
        e->stamp = -1;
    }
}

void CQNLMeshingUC::CEdges::AddHalfEdge(int a, int b, const float* /*normal*/, int c, int t)
{
    if (CEntry* it = Find(a, b)) {
        // The front twin of an earlier triangle's edge (b, a) is closed (or, in a region of
        // clashing orientations, an edge an earlier triangle used already is used again).
        m_bReused = m_bReused || it->triangle >= 0;
        it->triangle = t;
        if (it->list >= 0) {
            m_FreeLists.push_back(it->list);
            it->list = -1;
        }
        EraseFrontKey(a, b, it->angle);
        Count(a, -1);
        Count(b, -1);
        return;
    }
    // A collapsed region triangle: its edge would wait in the front with a triangle, which
    // the region's bookkeeping does not know; the front is kept key by key from here on.
    if (m_bRegion && a == b)
        FrontFromRegion();
    Append(a, b, CEntry{-2, t, 180});
    // While the region comes in, edges are made in pairs: (b, a) is new with (a, b).
    const CEntry* twin = m_bRegion ? nullptr : Find(b, a);
    const CEntry e = twin ? *twin : Append(b, a, CEntry{c, ~t, c < 0 ? 180 : FrontAngle(b, a, c)});
    if (!m_bRegion)
        InsertFront(CKey{b, a, e.candidate, e.triangle, e.angle});
    Count(a, 1);
    Count(b, 1);
}

void CQNLMeshingUC::CEdges::AddFrontTriangle(int a, int b, int c, int c1, int c2, int t)
{
    if (CEntry* it = Find(a, b)) {
        m_bReused = m_bReused || it->triangle >= 0;
        it->triangle = t;
    }
    Count(a, -1);
    Count(b, -1);
    AddHalfEdge(b, c, nullptr, c1, t);
    AddHalfEdge(c, a, nullptr, c2, t);
}

void CQNLMeshingUC::CEdges::CollectTriangles(int v, std::vector<int>& triangles) const
{
    if (v < 0 || static_cast<size_t>(v) >= m_Out.size())
        return;
    // A triangle at v uses one directed edge leaving v, which holds it unless a later triangle
    // used that edge again: only then can a triangle be missing from v's own edges, and the
    // reverses' triangles (the triangles into v) are looked up as well.
    ForOut(v, [&](int to, const CEntry& entry) {
        if (entry.triangle >= 0)
            triangles.push_back(entry.triangle);
        if (!m_bReused)
            return;
        const CEntry* reverse = Find(to, v);
        if (reverse && reverse->triangle >= 0)
            triangles.push_back(reverse->triangle);
    });
}

int CQNLMeshingUC::CEdges::FrontAngle(int a, int b, int c) const
{
    const CQNLPt& A = m_pCloud->m_Points[static_cast<size_t>(a)];
    const CQNLPt& B = m_pCloud->m_Points[static_cast<size_t>(b)];
    const CQNLPt& C = m_pCloud->m_Points[static_cast<size_t>(c)];
    const float x = m_pMath->AngleAtVertex(&A.x, &C.x, &B.x) * 57.295776f;
    const float r = x - std::trunc(x) >= 0.5f ? std::ceil(x) : (x - std::trunc(x) <= -0.5f ? std::floor(x) : std::trunc(x));
    return 180 - static_cast<int>(r);
}
