#pragma once
// Checks shared by the half-edge tests: the structure's invariants and the comparison of a
// written-back mesh with its source.

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "geometry/halfedge/CQNLHalfEdgeStructure.h"
#include "objects/CObjTriMesh.h"

// Every live triangle's half-edges have live twins that point back and run backwards, and every
// vertex with a link starts that half-edge and the link is live.
inline void ExpectStructureSound(CQNLHalfEdgeStructure& s)
{
    int live = 0;
    for (size_t i = 0; i < s.m_HalfEdges.size(); ++i) {
        CHalfEdge* h = &s.m_HalfEdges[i];
        if (!h->m_pTarget)
            continue;
        ++live;
        ASSERT_TRUE(s.Next(h)->m_pTarget && s.Prev(h)->m_pTarget) << "half-edge " << i;
        if (CHalfEdge* t = h->m_pTwin) {
            ASSERT_EQ(t->m_pTwin, h) << "half-edge " << i;
            ASSERT_EQ(t->m_pTarget, s.Prev(h)->m_pTarget) << "half-edge " << i;
            ASSERT_EQ(s.Prev(t)->m_pTarget, h->m_pTarget) << "half-edge " << i;
        }
    }
    EXPECT_EQ(live, 3 * s.m_nTriangles);
    for (CHalfEdgeVertex& v : s.m_Vertices)
        if (v.m_pLink) {
            ASSERT_NE(v.m_pLink->m_pTarget, nullptr) << "vertex " << s.Index(&v);
            ASSERT_EQ(s.Prev(v.m_pLink)->m_pTarget, &v) << "vertex " << s.Index(&v);
        }
    for (bool mark : s.m_Marks)
        ASSERT_FALSE(mark);
    // Each vertex's live half-edges form one fan that its link reaches.
    std::vector<int> outgoing(s.m_Vertices.size(), 0);
    for (CHalfEdge& h : s.m_HalfEdges)
        if (h.m_pTarget)
            ++outgoing[s.Index(s.Prev(&h)->m_pTarget)];
    for (size_t i = 0; i < s.m_Vertices.size(); ++i) {
        if (outgoing[i] == 0)
            continue;
        std::vector<CHalfEdge*> fan;
        ASSERT_EQ(s.GetLiveOutgoingHalfEdges(&s.m_Vertices[i], fan), 0) << "vertex " << i;
        ASSERT_EQ(static_cast<int>(fan.size()), outgoing[i]) << "vertex " << i;
    }
}

// A triangle as its three corner positions starting at the given corner, for comparing meshes
// whose points were renumbered.
using PositionTriangle = std::vector<std::tuple<float, float, float>>;

inline PositionTriangle TriangleByPositions(const CObjTriMesh& mesh, const CQNLMeshTri& t, int firstCorner = 0)
{
    PositionTriangle out;
    for (int k = 0; k < 3; ++k) {
        const CQNLPt& p = mesh.m_Points[t.v[(firstCorner + k) % 3]];
        out.emplace_back(p.x, p.y, p.z);
    }
    return out;
}
