// Edge bookkeeping of the advancing-front mesher: the directed-edge records chained per start
// point, the ordered front of edges waiting to be extended, and the undoing of a part.

#include <cmath>

#include "meshing/CQNLMeshing.h"

namespace {
// Keeps a record for each directed edge and an ordered set, m_Front, of open edges waiting for a
// triangle. Records live in m_Pool and are chained by index from m_Head, one chain per start
// point. A record's triangle is t if triangle t runs along the edge, or ~t if the edge is open and
// t lies behind it. Adding a triangle fills its own edges and opens or closes the opposite ones,
// while the mesh points' states count open edges.
constexpr float kDegrees = 57.295776f;

// Whole degrees, halves away from zero.
int RoundDegrees(float x)
{
    const int whole = static_cast<int>(x);
    const float fraction = x - static_cast<float>(whole);
    if (x > 0.0f)
        return fraction >= 0.5f ? whole + 1 : whole;
    return fraction <= -0.5f ? whole - 1 : whole;
}
} // namespace

// Sizes the chains by the cloud's present points. In a closed triangle mesh about six edges leave
// a vertex, so room for 7 records per point seldom has to grow.
void CQNLMeshing::CEdges::Init(CObjPtCloud* cloud, CObjTriMesh* mesh)
{
    Clear();
    m_pCloud = cloud;
    m_pMesh = mesh;
    const size_t n = static_cast<size_t>(cloud->GetNumPoints());
    m_Head.assign(n, -1);
    m_Pool.reserve(7 * n);
    m_Triangles.clear();
    m_Triangles.reserve(7 * n);
}

void CQNLMeshing::CEdges::Clear()
{
    m_Head.clear();
    m_Pool.clear();
    m_Front.clear();
}

// Returns null for an unknown point or edge. The pointer holds only until the next record is
// added, which may move the pool.
const CQNLMeshing::CEdges::EdgeRecord* CQNLMeshing::CEdges::FindRecord(int from, int to) const
{
    if (from < 0 || static_cast<size_t>(from) >= m_Head.size())
        return nullptr;
    for (int r = m_Head[static_cast<size_t>(from)]; r >= 0; r = m_Pool[static_cast<size_t>(r)].next)
        if (m_Pool[static_cast<size_t>(r)].to == to)
            return &m_Pool[static_cast<size_t>(r)];
    return nullptr;
}

CQNLMeshing::CEdges::EdgeRecord* CQNLMeshing::CEdges::FindRecord(int from, int to)
{
    return const_cast<EdgeRecord*>(static_cast<const CEdges*>(this)->FindRecord(from, to));
}

bool CQNLMeshing::CEdges::IsEdgeFree(int from, int to) const
{
    const EdgeRecord* r = FindRecord(from, to);
    return !r || r->triangle < 0;
}

CQNLMeshing::CEdges::EdgeRecord& CQNLMeshing::CEdges::FindOrAddRecord(int from, int to, int candidate, int triangle,
                                                                       int angle, bool& created)
{
    created = false;
    // Points appended to the work cloud after Init (extra points of a border) get chains here.
    if (static_cast<size_t>(from) >= m_Head.size())
        m_Head.resize(static_cast<size_t>(from) + 1, -1);
    int last = -1;
    for (int r = m_Head[static_cast<size_t>(from)]; r >= 0; r = m_Pool[static_cast<size_t>(r)].next) {
        if (m_Pool[static_cast<size_t>(r)].to == to)
            return m_Pool[static_cast<size_t>(r)];
        last = r;
    }
    // The new record goes at the end of the chain, so chains keep their creation order. The
    // chain's last record is linked by its index once the record is in: growing the pool may
    // move every record, so no pointer into it is kept across the push_back.
    const int index = static_cast<int>(m_Pool.size());
    m_Pool.push_back({to, candidate, triangle, angle, -1});
    (last < 0 ? m_Head[static_cast<size_t>(from)] : m_Pool[static_cast<size_t>(last)].next) = index;
    created = true;
    return m_Pool.back();
}

// Angle between the normal behind the edge and that of the candidate triangle: 0 continues flat,
// 180 stands for no candidate. Whole degrees let a key be found again by exact match.
int CQNLMeshing::CEdges::FrontAngle(int from, int to, int c, const float* nb) const
{
    if (c < 0)
        return 180;
    float n[3];
    m_pMesh->CalcNormal(&m_pCloud->m_Points[static_cast<size_t>(from)].x,
                        &m_pCloud->m_Points[static_cast<size_t>(to)].x, &m_pCloud->m_Points[static_cast<size_t>(c)].x, n);
    return RoundDegrees(m_pMath->AngleBetween(nb, n) * kDegrees);
}

// An open edge counts once at both its ends. Points not yet in the mesh have a negative state and
// are skipped.
void CQNLMeshing::CEdges::Count(int v, int delta)
{
    const int m = m_pCloud->m_Points[static_cast<size_t>(v)].state;
    if (m >= 0)
        m_pMesh->m_Points[static_cast<size_t>(m)].state += delta;
}

bool CQNLMeshing::CEdges::InFront(int angle, int from, int to) const
{
    return m_Front.count(FrontKey{from, to, 0, 0, angle}) > 0;
}

void CQNLMeshing::CEdges::EraseKey(int angle, int from, int to)
{
    // Candidate and triangle are filled with 0 because angle and end points identify the key. The
    // angle must be the one it was inserted with, which the record keeps.
    m_Front.erase(FrontKey{from, to, 0, 0, angle});
}

// Enters one side of triangle t. For t = 4 and an unknown edge, from-to gets 4 and to-from gets ~4
// = -5 and joins the front. If the record exists, the neighbour had opened it: it takes t, leaves
// the front and lowers both counts.
void CQNLMeshing::CEdges::AddHalfEdge(int from, int to, const float* n, int c, int t)
{
    bool created = false;
    EdgeRecord& r = FindOrAddRecord(from, to, -2, t, 180, created);
    if (created) {
        const int angle = FrontAngle(to, from, c, n);
        bool reverseCreated = false;
        FindOrAddRecord(to, from, c, ~t, angle, reverseCreated);
        m_Front.insert(FrontKey{to, from, c, ~t, angle});
        Count(from, 1);
        Count(to, 1);
        return;
    }
    r.triangle = t;
    EraseKey(r.angle, from, to);
    Count(from, -1);
    Count(to, -1);
}

// Opens all three sides at once, with k0, k1 and k2 as candidates beyond ab, bc and ca. Unlike
// AddHalfEdge it leaves the open-edge counts alone.
void CQNLMeshing::CEdges::AddSeedTriangle(int a, int b, int c, int k0, int k1, int k2, int t)
{
    const int v[3] = {a, b, c};
    const int k[3] = {k0, k1, k2};
    float n[3];
    m_pMesh->CalcNormal(&m_pCloud->m_Points[static_cast<size_t>(a)].x, &m_pCloud->m_Points[static_cast<size_t>(b)].x,
                        &m_pCloud->m_Points[static_cast<size_t>(c)].x, n);
    for (int i = 0; i < 3; ++i) {
        const int p = v[i], q = v[(i + 1) % 3];
        bool created = false;
        FindOrAddRecord(p, q, -2, t, 180, created);
        const int angle = FrontAngle(q, p, k[i], n);
        FindOrAddRecord(q, p, k[i], ~t, angle, created);
        m_Front.insert(FrontKey{q, p, k[i], ~t, angle});
    }
    m_Triangles.insert(m_Triangles.end(), {a, b, c});
}

// Expects from-to to be popped already, as its key is not erased here, and x to carry its mesh
// index, or Count skips it. With a fresh x, from and to each lose one open edge and gain one, and
// x gains two.
void CQNLMeshing::CEdges::AddFrontTriangle(int from, int to, int x, int k1, int k2, int t)
{
    if (EdgeRecord* r = FindRecord(from, to))
        r->triangle = t;
    Count(from, -1);
    Count(to, -1);
    float n[3];
    m_pMesh->CalcNormal(&m_pCloud->m_Points[static_cast<size_t>(from)].x,
                        &m_pCloud->m_Points[static_cast<size_t>(to)].x, &m_pCloud->m_Points[static_cast<size_t>(x)].x, n);
    AddHalfEdge(to, x, n, k1, t);
    AddHalfEdge(x, from, n, k2, t);
    m_Triangles.insert(m_Triangles.end(), {from, to, x});
}

void CQNLMeshing::CEdges::SetCandidate(int from, int to, int c)
{
    EdgeRecord* r = FindRecord(from, to);
    if (!r)
        return;
    // The key sits in the front under the old angle, so that is saved before the record changes.
    // An edge not in the front only has its record updated.
    const int old = r->angle;
    r->candidate = c;
    int angle = 180;
    if (c >= 0 && r->triangle < 0) {
        const CQNLMeshTri& behind = m_pMesh->m_Triangles[static_cast<size_t>(~r->triangle)];
        const float nb[3] = {behind.nx, behind.ny, behind.nz};
        angle = FrontAngle(from, to, c, nb);
    }
    r->angle = angle;
    auto it = m_Front.find(FrontKey{from, to, 0, 0, old});
    if (it == m_Front.end())
        return;
    m_Front.erase(it);
    m_Front.insert(FrontKey{from, to, c, r->triangle, angle});
}

void CQNLMeshing::CEdges::RequeueFrontEdge(int from, int to)
{
    const EdgeRecord* r = FindRecord(from, to);
    if (r && r->triangle < 0)
        m_Front.insert(FrontKey{from, to, r->candidate, r->triangle, r->angle});
}

bool CQNLMeshing::CEdges::PopFront(FrontKey& key)
{
    if (m_Front.empty())
        return false;
    key = *m_Front.begin();
    m_Front.erase(m_Front.begin());
    return true;
}

// Takes the record out of its chain only; it stays in m_Pool, unreachable, until Clear.
void CQNLMeshing::CEdges::Unlink(int from, int to)
{
    int* link = &m_Head[static_cast<size_t>(from)];
    // The first record of a chain is older than any other: when it goes, the point had no
    // record before the removed triangles and its chain is emptied.
    if (*link >= 0 && m_Pool[static_cast<size_t>(*link)].to == to) {
        *link = -1;
        return;
    }
    while (*link >= 0) {
        EdgeRecord& r = m_Pool[static_cast<size_t>(*link)];
        if (r.next >= 0 && m_Pool[static_cast<size_t>(r.next)].to == to) {
            r.next = m_Pool[static_cast<size_t>(r.next)].next;
            return;
        }
        link = &r.next;
    }
}

void CQNLMeshing::CEdges::RemoveTrianglesFrom(int first)
{
    const int T = first;
    for (size_t i = 0; i + 2 < m_Triangles.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const int v = m_Triangles[i + static_cast<size_t>(k)], w = m_Triangles[i + static_cast<size_t>((k + 1) % 3)];
            EdgeRecord* r = FindRecord(v, w);
            if (!r || (r->triangle >= 0 && r->triangle < T))
                continue;
            // With T = 10, values from -10 (~9) to -1 are open edges of older triangles, and -11
            // or less lie behind removed ones. A removed triangle's edge with an older one
            // opposite is reopened, with candidate -1 until SetCandidate changes it.
            if (r->triangle >= -T) {
                const EdgeRecord* reverse = FindRecord(w, v);
                if (reverse && reverse->triangle >= -T && reverse->triangle < T) {
                    // The older triangle on the other side keeps this edge in its front.
                    r->candidate = -1;
                    r->triangle = ~reverse->triangle;
                    continue;
                }
            }
            Unlink(v, w);
        }
}

// A triangle is recorded on its three directed edges, one starting at each corner, so the outgoing
// chain is enough to find those around a point. The pointers last only until the mesh's triangle
// list grows.
void CQNLMeshing::CEdges::CollectTriangles(int point, std::set<const CQNLMeshTri*>& triangles) const
{
    if (point < 0 || static_cast<size_t>(point) >= m_Head.size())
        return;
    for (int r = m_Head[static_cast<size_t>(point)]; r >= 0; r = m_Pool[static_cast<size_t>(r)].next) {
        const int t = m_Pool[static_cast<size_t>(r)].triangle;
        if (t >= 0 && t < m_pMesh->GetNumTriangles())
            triangles.insert(&m_pMesh->m_Triangles[static_cast<size_t>(t)]);
    }
}
