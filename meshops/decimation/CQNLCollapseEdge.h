#pragma once
// Short-edge collapse: merges the two ends of every edge not longer than a length, on a
// private copy of the mesh in an index-based half-edge form, and writes the result into a
// destination (which may be the source). Its main use is cleaning a mesh border right after a
// cut (border mode).
//
// Conventions:
// - Half-edge 3t + k of triangle t runs from corner k to corner (k + 1) mod 3 (the edge ids of
//   the mesh's edge list); its twin is the half-edge of the neighbouring triangle running the
//   other way, -1 on a border.
// - Work marks: triangle flag 1 live, -1 deleted; point state 4 border vertex, 5 inner vertex;
//   in marked mode 1 collapsible, -2 fixed, -1 any other vertex. Every result carries only the
//   point states 4 and 5.
// - A collapse is refused when its two ends share a neighbour besides the two vertices across
//   the edge, when it leaves a triangle with a smallest angle below 0.02 rad that does not
//   grow, or when it turns two adjacent triangles more than 2 rad against each other.
// - Single-threaded, no cancellation.

#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjTriMesh.h"

class CQNLObject;

class CQNLCollapseEdge : public CQNLBase {
public:
    CQNLCollapseEdge() = default;
    ~CQNLCollapseEdge() override = default;

    // Collapses the edges of the source not longer than length (mm) into the destination, in
    // at most 10 passes. borderOnly: only edges with a border end collapse, border vertices
    // keep their place (two border ends meet at the midpoint) and thin border triangles are
    // removed afterwards. progress > 0 sets the progress bar to progress x 10 per mille.
    // Returns 0; -1 with the destination untouched for a source without triangles or with a
    // position that is not a number, or a length that is negative or not finite.
    int CollapseShortEdges(CObjTriMesh* source, CObjTriMesh* destination, float length, bool borderOnly,
                           int progress);
    // Collapses only edges with an end in the collapse list, never moving a point of the fixed
    // list (a point in both is fixed); the lists point into the source's point vector. Border
    // mode is off. Returns as CollapseShortEdges.
    int CollapseShortEdgesMarked(CObjTriMesh* source, CObjTriMesh* destination, float length,
                                 const std::vector<CQNLPt*>& collapse, const std::vector<CQNLPt*>& fixed, int progress);

    // The document command "Collapse Mesh Edges" (33251) on the selected meshes.
    void CollapseEdgesCommand(const std::vector<CQNLObject*>& selection);

private:
    // Copies the source into the work mesh and builds the twin table; false for bad input.
    bool Prepare(CObjTriMesh* source, float length, int progress);
    int Collapse(CObjTriMesh* destination, float length, bool border, int progress);
    // 0 when the half-edge was collapsed, -1 when a test refused it.
    int TryCollapseEdge(int h, bool border);
    // Collects the half-edges that start or end at start(h) into the fan buffer (emptied first).
    int GatherFan(int h);
    int TestMinAngle(int x, int v, const float* target, int t, int f);
    int TestNormalFlip(int x, int v, const float* target, int t, int f);
    void RemoveThinBorderTriangles(float length);
    // Marks the ends of every live border half-edge 4 and every other vertex 5.
    void MarkBorderVertices();

    int Vertex(int h) const { return m_WorkMesh.m_Triangles[h / 3].v[h % 3]; }
    int Start(int h) const { return Vertex(h); }
    int End(int h) const { return Vertex(3 * (h / 3) + (h % 3 + 1) % 3); }
    int Opposite(int h) const { return Vertex(3 * (h / 3) + (h % 3 + 2) % 3); }
    static int Next(int h) { return 3 * (h / 3) + (h % 3 + 1) % 3; }
    static int Prev(int h) { return 3 * (h / 3) + (h % 3 + 2) % 3; }
    bool Live(int h) const { return m_WorkMesh.m_Triangles[h / 3].flag != -1; }
    const float* Pos(int v) const { return &m_WorkMesh.m_Points[v].x; }
    // Point state 4, mirrored in the border marks while they are kept (border mode).
    void MarkBorder(int v)
    {
        m_WorkMesh.m_Points[v].state = 4;
        if (!m_Border.empty())
            m_Border[v] = 1;
    }

    std::vector<int> m_Twins;
    CObjTriMesh m_WorkMesh;
    std::vector<int> m_Fan;
    std::vector<int> m_Ring;
    // Border mode: one byte per work point, 1 for a border vertex (state 4), set with the
    // states by MarkBorderVertices and the collapses. Empty in the other modes.
    std::vector<unsigned char> m_Border;
    bool m_bMarkedMode = false;
};
