// Edge store of the projected-sample meshing: the directed edges of the output with their
// triangles, the front of edges waiting for a second triangle, and the open-edge counts.

#include <climits>
#include <cmath>

#include "meshing/CQNLMeshingUC.h"
#include "objects/CObjTriMesh.h"

void CQNLMeshingUC::CEdges::Init(CObjPtCloud* cloud, CObjTriMesh* output)
{
    m_Map.clear();
    m_Front.clear();
    m_pCloud = cloud;
    m_pOutput = output;
    m_bCounting = false;
}

bool CQNLMeshingUC::CEdges::FindEdge(int from, int to) const
{
    auto it = m_Map.find({from, to});
    return it == m_Map.end() || it->second.triangle < 0;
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
    m_Front.erase(CKey{from, to, 0, 0, angle});
}

void CQNLMeshingUC::CEdges::AddHalfEdge(int a, int b, const float* /*normal*/, int c, int t)
{
    auto it = m_Map.find({a, b});
    if (it != m_Map.end()) {
        // The front twin of an earlier triangle's edge (b, a) is closed.
        it->second.triangle = t;
        EraseFrontKey(a, b, it->second.angle);
        Count(a, -1);
        Count(b, -1);
        return;
    }
    m_Map[{a, b}] = CEntry{-2, t, 180};
    auto twin = m_Map.find({b, a});
    if (twin == m_Map.end())
        twin = m_Map.emplace(std::make_pair(b, a), CEntry{c, ~t, c < 0 ? 180 : FrontAngle(b, a, c)}).first;
    const CEntry& e = twin->second;
    m_Front.insert(CKey{b, a, e.candidate, e.triangle, e.angle});
    Count(a, 1);
    Count(b, 1);
}

void CQNLMeshingUC::CEdges::AddFrontTriangle(int a, int b, int c, int c1, int c2, int t)
{
    auto it = m_Map.find({a, b});
    if (it != m_Map.end())
        it->second.triangle = t;
    Count(a, -1);
    Count(b, -1);
    AddHalfEdge(b, c, nullptr, c1, t);
    AddHalfEdge(c, a, nullptr, c2, t);
}

void CQNLMeshingUC::CEdges::CollectTriangles(int v, std::set<int>& triangles) const
{
    for (auto it = m_Map.lower_bound({v, INT_MIN}); it != m_Map.end() && it->first.first == v; ++it) {
        if (it->second.triangle >= 0)
            triangles.insert(it->second.triangle);
        auto reverse = m_Map.find({it->first.second, v});
        if (reverse != m_Map.end() && reverse->second.triangle >= 0)
            triangles.insert(reverse->second.triangle);
    }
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
