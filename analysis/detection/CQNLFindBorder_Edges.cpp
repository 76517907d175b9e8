// Edge and front bookkeeping of the border finder, and the walk of the border loops.
#include <algorithm>
#include <climits>
#include <cmath>

#include "analysis/detection/CQNLFindBorder.h"
#include "objects/CObjPtCloud.h"

namespace {

constexpr int kNoCandidate = -2;
// Front edges without a candidate get this bend too, which sorts them behind edges with a flatter
// continuation.
constexpr int kOwnedBend = 180;
// Bend marks of the border copies while they are walked.
constexpr int kUnvisited = 180;
constexpr int kVisited = 0;

} // namespace

void CQNLFindBorder::CEdges::Clear()
{
    m_Edges.clear();
    m_Front.clear();
    m_pLastFound = nullptr;
}

CQNLFindBorder::CEdges::Record* CQNLFindBorder::CEdges::Find(int from, int to)
{
    const auto it = m_Edges.find({from, to});
    return it == m_Edges.end() ? nullptr : &it->second;
}

// Takes the front edge with the smallest bend; ties go to the lower from, then the lower to. The
// front must not be empty, because its first entry is dereferenced unchecked. The record stays in
// m_Edges, still unowned, until CloseFrontEdge gives it a triangle.
CQNLFindBorder::CEdges::Record* CQNLFindBorder::CEdges::TakeFront()
{
    const FrontKey first = *m_Front.begin();
    m_Front.erase(m_Front.begin());
    return Find(std::get<1>(first), std::get<2>(first));
}

// True means that the half-edge u to v is free for a new triangle: either it is unknown or its
// triangle is still negative. The record, or null, stays in m_pLastFound.
bool CQNLFindBorder::CEdges::FindEdge(int u, int v)
{
    m_pLastFound = Find(u, v);
    return m_pLastFound == nullptr || m_pLastFound->triangle < 0;
}

// The candidate triangle is wound along the front half-edge, so a flat continuation gives about 0
// degrees. Rounding to whole degrees creates ties, which the front breaks by vertex index.
int CQNLFindBorder::CEdges::BendAngle(int to, int from, const float* normal, int candidate) const
{
    if (candidate < 0)
        return kOwnedBend;
    float n[3];
    m_pMath->TriangleNormal(Position(to), Position(from), Position(candidate), n);
    const float degrees = m_pMath->AngleBetween(normal, n) * 180.0f / 3.1415927f;
    return static_cast<int>(std::lround(degrees));
}

// The triangle passed in is the neighbour across the edge, stored as its complement: 0 becomes -1
// and 5 becomes -6, so an unowned record is negative even for triangle 0. If the half-edge already
// has a record, nothing is queued, which keeps front and map in step.
void CQNLFindBorder::CEdges::InsertFront(int from, int to, int candidate, int triangle, int bend)
{
    if (m_Edges.emplace(Key{from, to}, Record{from, to, candidate, ~triangle, bend}).second)
        m_Front.insert({bend, from, to});
}

void CQNLFindBorder::CEdges::CountEdge(int point, int change)
{
    // The state of a cloud point is an index into m_pVertices, negative when it has no vertex
    // there; the state of that vertex is the counter changed here.
    const int flag = (*m_pCloudPoints)[static_cast<std::size_t>(point)].state;
    if (flag >= 0)
        (*m_pVertices)[static_cast<std::size_t>(flag)].state += change;
}

void CQNLFindBorder::CEdges::AddSeedTriangle(int a, int b, int c, int t0, int t1, int t2, int triangle)
{
    float n[3];
    m_pMath->TriangleNormal(Position(a), Position(b), Position(c), n);
    // Each side gives an owned half-edge in the winding of the triangle and a front half-edge in
    // the opposite direction. The vertex counters are not changed here.
    const int corners[3][3] = {{a, b, t0}, {b, c, t1}, {c, a, t2}};
    for (const auto& e : corners) {
        m_Edges.emplace(Key{e[0], e[1]}, Record{e[0], e[1], kNoCandidate, triangle, kOwnedBend});
        InsertFront(e[1], e[0], e[2], triangle, BendAngle(e[1], e[0], n, e[2]));
    }
}

// Expects the edge to have left the front already, as after TakeFront, since only its record is
// updated. When both other sides are new, from and to lose one count and regain it, while k gains
// 2.
void CQNLFindBorder::CEdges::CloseFrontEdge(int from, int to, int k, int t1, int t2, int triangle)
{
    if (Record* r = Find(from, to))
        r->triangle = triangle;
    CountEdge(from, -1);
    CountEdge(to, -1);
    float n[3];
    m_pMath->TriangleNormal(Position(from), Position(to), Position(k), n);
    AddTriangleEdge(to, k, n, t1, triangle);
    AddTriangleEdge(k, from, n, t2, triangle);
}

void CQNLFindBorder::CEdges::AddTriangleEdge(int u, int v, const float* normal, int candidate, int triangle)
{
    // The front key contains the bend, so r->bend must still be the value InsertFront queued, or
    // the erase would miss the entry.
    if (Record* r = Find(u, v)) {
        // The front half-edge of a neighbouring triangle: now owned by this one.
        m_Front.erase({r->bend, u, v});
        r->triangle = triangle;
        CountEdge(u, -1);
        CountEdge(v, -1);
        return;
    }
    m_Edges.emplace(Key{u, v}, Record{u, v, kNoCandidate, triangle, kOwnedBend});
    InsertFront(v, u, candidate, triangle, BendAngle(v, u, normal, candidate));
    CountEdge(u, +1);
    CountEdge(v, +1);
}

int CQNLFindBorder::CEdges::ExtractBorder(CObjPtCloud* out)
{
    std::map<Key, Record> border;
    double facing = 0.0;
    for (const auto& [key, r] : m_Edges) {
        if (r.triangle >= 0) {
            // Added once per owned half-edge, so a triangle can count several times; only the sign
            // of the sum is used.
            facing += (*m_pNormals)[static_cast<std::size_t>(r.triangle)].z;
            continue;
        }
        if (const auto owned = m_Edges.find({r.to, r.from}); owned != m_Edges.end() && owned->second.triangle >= 0) {
            // The visit marks go into a copy, because the bend in m_Edges must keep matching the
            // front keys.
            Record copy = owned->second;
            copy.bend = kUnvisited;
            border.emplace(owned->first, copy);
        }
    }
    std::vector<CQNLPt> longest, loop;
    for (const auto& [key, r] : border) {
        if (r.bend == kVisited)
            continue;
        loop.clear();
        ChainBorder(border, key, loop);
        // Longest means most points, not greatest length; among equal loops the first in key order
        // stays.
        if (loop.size() > longest.size())
            longest.swap(loop);
    }
    if (longest.empty())
        return -1;
    if (facing < 0.0)
        std::reverse(longest.begin(), longest.end());
    out->Clear();
    out->m_Points = std::move(longest);
    out->CalcBoundingBox();
    return 0;
}

void CQNLFindBorder::CEdges::ChainBorder(std::map<Key, Record>& border, const Key& start, std::vector<CQNLPt>& out) const
{
    Record* r = &border.at(start);
    while (true) {
        r->bend = kVisited;
        out.push_back((*m_pCloudPoints)[static_cast<std::size_t>(r->from)]);
        // The first usable record leaving r's end, in increasing end vertex; the start record
        // counts as unvisited so that the walk can come back to it.
        Record* next = nullptr;
        // Keys sort by start vertex first, so this lands on the first record leaving r->to. Border
        // edges 1-2, 2-3 and 3-1 give the points 1, 2, 3; the start point is not repeated at the
        // end.
        for (auto it = border.lower_bound({r->to, INT_MIN}); it != border.end() && it->first.first == r->to; ++it) {
            if (it->first == start || it->second.bend != kVisited) {
                next = &it->second;
                break;
            }
            const auto reverse = border.find({it->second.to, it->second.from});
            if (reverse != border.end() && reverse->second.bend != kVisited) {
                next = &reverse->second;
                break;
            }
        }
        // A vertex without a continuation ends the loop with the points so far.
        if (next == nullptr || (next->from == start.first && next->to == start.second))
            return;
        r = next;
    }
}
