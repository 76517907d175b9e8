#pragma once
// The boundary of a triangle mesh: its border edges (edges without a neighbouring triangle),
// the vertices on them and the closed loops they form, also where loops touch at a singular
// vertex (a vertex with more than two border edges).
//
// Conventions:
// - Edge id: 3 x triangle + k; edge k runs from corner k to corner (k + 1) mod 3.
// - A delivered loop is a new CObjPtCloud owned by the caller: one point per border edge, a
//   copy of the mesh vertex the edge starts at, with the point state set to the edge id; the
//   first point is not repeated at the end. Its bounding box is computed and its group name is
//   "Boundary %d" with its index in the caller's vector.
// - Border counts: one int per vertex, the number of border edges at it (0 inner, 2 regular
//   border, > 2 singular); -1 marks a vertex around which the turn to the next border edge
//   failed (inconsistent orientation or a non-manifold fan).
// - Where turns fail (inconsistent orientation, non-manifold fans), the chains through such a
//   spot are dropped; on request the border edges left over are joined into loops by a second,
//   undirected walk (see RecoverOpenBorders), whose points may carry corner ids instead of
//   border edge ids.
// - Stateless: separate objects may work on separate meshes on separate threads.

#include <functional>
#include <string>
#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
struct CQNLMeshTri;
class CQNLObject;

class CQNLMeshBoundaries : public CQNLBase {
public:
    CQNLMeshBoundaries() = default;
    ~CQNLMeshBoundaries() override = default;

    // Appends every border vertex once to out (a copy of the point, state = vertex index) in
    // the order triangles, edges, start then end corner; recomputes out's box. Returns out's
    // point count (0 for a closed mesh when out was empty). bits, when given, receives one bit
    // per vertex, set for the border vertices. Builds the mesh's edge list when missing.
    int CollectBorderPoints(CObjTriMesh* mesh, CObjPtCloud* out, std::vector<bool>* bits = nullptr);

    // Appends one new polyline per closed boundary loop to out (not emptied first); loops come
    // in the order of their lowest edge id. Nothing for a mesh without triangles. With
    // recoverOpen, the border edges left outside every loop are joined into further loops
    // afterwards (RecoverOpenBorders), so that a scan whose border runs through a folded spot
    // still yields its whole border.
    void GetBoundaries(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& out, bool recoverOpen = false);

    // 0 with out replaced by the loop with the most points (the first of equal ones); -1 and
    // out unchanged when the mesh has no boundary.
    int GetLongestBoundary(CObjTriMesh* mesh, CObjPtCloud* out);

    // Whether the point at parameters s, t of the mesh's triangle tri (as the nearest-triangle
    // searches give them) lies on the marked border: at a marked corner, or on an open edge
    // whose two ends are marked (marked: one entry per vertex). The mesh's edges must be built.
    static bool OnMarkedBorder(const CObjTriMesh& mesh, const CQNLMeshTri& tri, float s, float t,
                               const std::vector<char>& marked);

    // The document command "Get Mesh Boundaries" (33070) on the selected meshes: every loop
    // is added beside its mesh, closed polyline in the palette colour of its index.
    void MeshBoundariesCommand(const std::vector<CQNLObject*>& selection);

    // ---- Steps of GetBoundaries (public for the tests) ------------------------------------

    // Fills the border counts (one per vertex); logs "#singularities: %d\n" and returns the
    // number of vertices with more than two border edges.
    int CountSingularities(CObjTriMesh* mesh, std::vector<int>& counts);
    // The border edge after (direction 1) or before (direction 0) border edge a, found by
    // turning around the vertex they share; -1 (and counts[pivot] = -1) when the turn fails.
    int NextBorderEdge(CObjTriMesh* mesh, int a, int direction, std::vector<int>& counts);
    // Walks border edges from start in the direction into list, marking them visited, until
    // the walk closes or reaches a singular vertex: 0, or -1 when a turn failed.
    int WalkBorder(CObjTriMesh* mesh, std::vector<bool>& visited, std::vector<int>& counts, int start,
                   int direction, std::vector<int>& list);
    // One chain of border edges through start, extended backwards when it ends at a singular
    // vertex, written as a polyline (start vertex of each edge, then the end vertex of the last
    // one, states = edge ids): 0, or -1 when a walk failed.
    int TraceBoundary(CObjTriMesh* mesh, std::vector<bool>& visited, std::vector<int>& counts, int start,
                      CObjPtCloud* polyline);
    // Joins chains that meet at singular vertices into closed loops and delivers every closed
    // loop to out; chains that cannot be closed are dropped (counted as deleted in the log).
    void ConnectBoundaryChains(std::vector<CObjPtCloud*>& chains, CObjTriMesh* mesh, std::vector<int>& counts,
                               std::vector<CObjPtCloud*>& out);
    // Delivers the closed chain (its closing repeat removed) as a new loop at the end of out.
    void AddClosedBoundary(CObjPtCloud* chain, CObjTriMesh* mesh, std::vector<CObjPtCloud*>& out);
    // "v0, v1, ..." : the vertex index of each chain point.
    std::string FormatBoundaryVertices(const CObjPtCloud* chain, const CObjTriMesh* mesh) const;

private:
    // Border edges that no delivered loop covers (chains broken at failed turns, around
    // folded or non-manifold spots) are walked once more as undirected edges, depth first:
    // from the lowest such edge, on along an unused border edge leaving the current vertex (the
    // lowest id), else one arriving at it; reaching a vertex already on the walk delivers that
    // cycle as a loop, a dead end steps back. Edges that lead nowhere are left out. A point reached over an edge walked backwards carries as its
    // state the corner id (3 x triangle + corner) of its vertex in that edge's triangle, so
    // that its state still names a triangle corner at the point.
    void RecoverOpenBorders(CObjTriMesh* mesh, size_t firstNew, std::vector<CObjPtCloud*>& out);
    // The shortest path over mesh edges, at most kMaxBridgeEdges long, from start to a vertex
    // that goal accepts (start first, that vertex last); empty when there is none.
    std::vector<int> PathToDeadEnd(const CObjTriMesh* mesh, int start, const std::function<bool(int)>& goal) const;
    static constexpr int kMaxBridgeEdges = 8;
    // Start / end vertex of an edge id.
    static int StartVertex(const CObjTriMesh* mesh, int edge);
    static int EndVertex(const CObjTriMesh* mesh, int edge);
};
