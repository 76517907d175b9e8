#pragma once
// The editable half-edge form of a triangle mesh: built from a CObjTriMesh, changed in place by
// edge collapses and edge swaps, and written back into a mesh. Half-edge 3t + k runs from
// corner k to corner (k + 1) mod 3 of mesh triangle t; its successor and predecessor in the
// triangle follow from the index. Removal only clears targets: nothing is erased, so every
// index and pointer stays valid for the structure's lifetime.
//
// Sources by topic: CQNLHalfEdgeStructure.cpp (build, write-back, navigation),
// CQNLHalfEdgeStructure_Fans.cpp (fan walks), CQNLHalfEdgeStructure_Collapse.cpp (link test,
// collapse ring, collapses, link repair, needle removal), CQNLHalfEdgeStructure_Swap.cpp (edge
// swap, caps, fold-overs).

#include <initializer_list>
#include <utility>
#include <vector>

#include "core/model/CQNLBase.h"
#include "geometry/halfedge/CHalfEdge.h"
#include "geometry/halfedge/CHalfEdgeVertex.h"

class CObjTriMesh;

class CQNLHalfEdgeStructure : public CQNLBase {
public:
    // Results of BuildFromMesh.
    static constexpr int kBuildOk = 0;
    static constexpr int kNonManifoldEdge = -1;   // an edge with more than two triangles, or two
                                                  // triangles running it in the same direction
    static constexpr int kNonManifoldVertex = -2; // a vertex whose triangles form several fans
    static constexpr int kInvalidTriangle = -3;   // a vertex index out of range or repeated
    // Longest fan a walk follows before it gives up.
    static constexpr int kMaxFanSteps = 100;

    CQNLHalfEdgeStructure() = default;
    ~CQNLHalfEdgeStructure() override = default;

    // ---- Build, write-back and navigation (CQNLHalfEdgeStructure.cpp) -------------------------

    // Builds the structure from the mesh (edge topology built when missing; parallel from 1000
    // triangles upward). Only a consistently oriented two-manifold mesh is taken: otherwise the
    // structure is left empty and the kNonManifold... / kInvalidTriangle code is returned.
    int BuildFromMesh(CObjTriMesh* mesh);
    // Appends the live triangles (corners rotated by one place: source corners 1, 2, 0) and the
    // vertices they use, in order of first use, to the mesh; triangle normals are the face
    // normals, point normals zero. Vertex states keep the new point indices afterwards.
    void WriteToMesh(CObjTriMesh* mesh);

    // The following / preceding half-edge of the same triangle.
    CHalfEdge* Next(CHalfEdge* h) { return h + (Index(h) % 3 == 2 ? -2 : 1); }
    CHalfEdge* Prev(CHalfEdge* h) { return h + (Index(h) % 3 == 0 ? 2 : -1); }
    // Index of a half-edge / vertex record in its vector; triangle of a half-edge.
    int Index(const CHalfEdge* h) const { return static_cast<int>(h - m_HalfEdges.data()); }
    int Index(const CHalfEdgeVertex* v) const { return static_cast<int>(v - m_Vertices.data()); }
    int Triangle(const CHalfEdge* h) const { return Index(h) / 3; }
    // The start (target of Prev) and end vertex of the half-edge as indices into the vertex
    // vector (-1 for a null target).
    void GetHalfEdgeVertexIndices(CHalfEdge* h, int& start, int& end);
    // How many of the half-edge's two end vertices are border vertices (state 4): 0, 1 or 2.
    int CountBorderEnds(CHalfEdge* h);
    void GetVertexPosition(int vertex, float& x, float& y, float& z) const;
    void SetVertexPosition(int vertex, const float* position);
    // The half-edge from vertex a to vertex b (indices), or null. Uses the structure's scratch:
    // one caller at a time.
    CHalfEdge* FindHalfEdge(int a, int b);
    // Recomputes the face normal of the half-edge's triangle from its current targets (zero for
    // a degenerate triangle).
    void UpdateFaceNormal(CHalfEdge* h);

    // ---- Fan walks (CQNLHalfEdgeStructure_Fans.cpp); read-only ------------------------------

    // Appends the half-edges that start at the vertex: in fan order from its link, then for an
    // open fan those on the other side of the link. 0, or -1 (nothing appended) when the vertex
    // has no link or a direction needs more than kMaxFanSteps steps.
    int GetOutgoingHalfEdges(CHalfEdgeVertex* v, std::vector<CHalfEdge*>& out);
    // The same walk appending only live half-edges (targets are the neighbours); on failure -1
    // and what was appended stays.
    int GetLiveOutgoingHalfEdges(CHalfEdgeVertex* v, std::vector<CHalfEdge*>& out);
    // Appends every half-edge that starts or ends at the vertex, each once.
    void GetVertexFan(CHalfEdgeVertex* v, std::vector<CHalfEdge*>& out);
    // Appends the neighbour vertices (across the incoming border edge too); 0, or -1 with
    // nothing appended when the fan cannot be walked.
    int GetVertexStar(CHalfEdgeVertex* v, std::vector<CHalfEdgeVertex*>& out);

    // ---- Collapses (CQNLHalfEdgeStructure_Collapse.cpp) -------------------------------------

    // True when the half-edge's triangle is a face of a closed tetrahedron.
    bool IsCornerOfTetrahedron(CHalfEdge* h);
    // Link test of collapsing h: 0 allowed, -1 when the ends share more than two neighbours
    // (more than one with the border flag, both ends on the border) or a fan walk fails.
    int CanCollapse(CHalfEdge* h, unsigned char borderFlag);
    // Appends the outgoing half-edges of both ends without h and its twin; returns the sum of
    // the two walk results (0, -1 or -2). The ...Vertices form takes live half-edges only.
    int GetCollapseRing(CHalfEdge* h, std::vector<CHalfEdge*>& ring);
    int GetCollapseRingVertices(CHalfEdge* h, std::vector<CHalfEdge*>& ring);
    // The face normals the ring's triangles get when u and w merge at the position (three floats
    // per ring entry, in ring order); 0, or -1 with an empty output when a surviving triangle
    // would turn over. The ring is emptied in either case.
    int PredictRingNormals(CHalfEdgeVertex* u, CHalfEdgeVertex* w, const float* position,
                           std::vector<CHalfEdge*>& ring, std::vector<float>& normals);
    // Collapses h: the border end is kept when there is one, else the start. list holds the ring
    // at entry (its face normals are then set from normals, when that has three floats per
    // entry) and the removed and changed half-edges at return. Returns 0, or -1 with nothing
    // changed when the removed vertex's fan cannot be walked.
    int CollapseHalfEdge(CHalfEdge* h, std::vector<CHalfEdge*>& list, const std::vector<float>& normals);
    // Collapses a half-edge without twin, keeping its start; same lists and result.
    int CollapseBorderHalfEdge(CHalfEdge* h, std::vector<CHalfEdge*>& list, const std::vector<float>& normals);
    // Gives each listed vertex whose link was removed a live outgoing half-edge when its fan
    // still has one (null entries skipped); leaves the half-edge marks clear.
    void RepairVertexLinks(const std::vector<CHalfEdgeVertex*>& vertices);
    // Collapses every edge shorter than ratio times one of the two other edges of its triangle
    // that the link test allows; returns the number of collapses.
    int RemoveNeedles(float ratio);
    // The same among the listed half-edges only (candidates gathered before the first collapse;
    // removed ones are skipped).
    int RemoveNeedles(const std::vector<CHalfEdge*>& halfEdges, float ratio);

    // ---- Swaps (CQNLHalfEdgeStructure_Swap.cpp) ----------------------------------------------

    // Turns the edge A-B shared by (A, B, C) and (B, A, D) into C-D; 0, or -1 with nothing
    // changed (border edge, removed triangle, C-D already an edge). Face normals not updated.
    int SwapEdge(CHalfEdge* h);
    // Swaps every edge whose opposite angle is at least the limit (radians); returns the swaps.
    int SwapCaps(float angleLimit);
    // The triangle's three half-edges (index order) by decreasing opposite angle.
    void SortByOppositeAngle(CHalfEdge* h0, CHalfEdge* h1, CHalfEdge* h2, CHalfEdge* out[3]);
    // One pass over the inner triangles whose normal is within the angle of none of its three
    // neighbours': swaps one edge of each; returns the swaps.
    int FoldOverPass(float normalAngle);
    // Repeats the pass (at most 10 times) until one makes no swap; returns all swaps.
    int CorrectFoldOvers(float normalAngle);

    // ---- Data ------------------------------------------------------------------------------------

    std::vector<CHalfEdge> m_HalfEdges;
    std::vector<CHalfEdgeVertex> m_Vertices;
    std::vector<float> m_FaceNormals;
    int m_nTriangles = 0;
    // Walk marks of the link repair, one per half-edge; clear between operations.
    std::vector<bool> m_Marks;

private:
    // Checks the twins just built: every twin runs the edge backwards and points back, and
    // every vertex's triangles form one fan. kBuildOk or the failure code.
    int CheckManifold(const CObjTriMesh* mesh, const std::vector<int>& vertexMap);
    // The vertex positions of the half-edge's targets as float triples.
    const float* Pos(const CHalfEdgeVertex* v) const { return &v->x; }
    // Re-points every half-edge that ends at the start of the fan's half-edges (the removed
    // vertex) to k, except skip.
    void RetargetFan(const std::vector<CHalfEdge*>& fan, CHalfEdgeVertex* k, CHalfEdge* skip);
    // Writes the predicted normals into the ring's triangles (step shared by both collapses).
    void ApplyRingNormals(const std::vector<CHalfEdge*>& list, const std::vector<float>& normals);
    // The steps both collapses share once the kept vertex K and the removed vertex R are known:
    // walks R's fan (-1 with nothing changed when it fails), sets the ring normals, re-points
    // R's incoming half-edges to K, removes h and the listed half-edges (nulls skipped) into the
    // list, relinks K and R, joins the pairs as twins, repairs the links, appends K's fan and
    // lowers the triangle count. 0.
    int MergeEnds(CHalfEdge* h, CHalfEdgeVertex* K, CHalfEdgeVertex* R, std::vector<CHalfEdge*>& list,
                  const std::vector<float>& normals, std::initializer_list<CHalfEdge*> removed,
                  const std::vector<std::pair<CHalfEdge*, CHalfEdge*>>& joins,
                  const std::vector<CHalfEdgeVertex*>& repair, int triangles);
    // True when h and the two other half-edges of its triangle (returned) are live.
    bool LiveTriangle(CHalfEdge* h, CHalfEdge*& next, CHalfEdge*& prev)
    {
        next = Next(h);
        prev = Next(next);
        return h->m_pTarget && next->m_pTarget && prev->m_pTarget;
    }
    // Makes a and b (either may be null) twins of each other.
    static void Join(CHalfEdge* a, CHalfEdge* b);
    // One direction of the link repair walk from l; returns where it stopped.
    CHalfEdge* RepairWalk(CHalfEdge* l, bool forward);

    std::vector<CHalfEdge*> m_Scratch;
};

// The start (target of Prev) and end (target) vertex records of the half-edge.
void GetHalfEdgeEnds(CQNLHalfEdgeStructure& structure, CHalfEdge* h, CHalfEdgeVertex*& start,
                     CHalfEdgeVertex*& end);
