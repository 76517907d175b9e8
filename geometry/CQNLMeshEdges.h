#pragma once
// Edge topology of one triangle mesh: the triangles around every vertex and, for every
// triangle, the triangle across each of its three edges. Edge k of a triangle runs from its
// corner k to corner (k + 1) mod 3 and is named by the edge id 3 x triangle + k.
//
// Both relations are flat arrays of triangle indices with offsets, built by counting and prefix
// sums; the queries hand out pointers into the mesh's vectors. The structure is valid only
// while the mesh's triangles and points are neither changed nor reallocated (the mesh drops it
// on every such change).

#include <vector>

#include "core/model/CQNLBase.h"

class CObjTriMesh;
struct CQNLMeshTri;
struct CQNLPt;

// One triangle corner moved onto another vertex: corner 3 x triangle + k, the vertex it held
// and the vertex it holds now.
struct CQNLCornerMove {
    size_t corner;
    int from;
    int to;
};

class CQNLMeshEdges : public CQNLBase {
public:
    // Work a build does for every vertex in its pass over the vertices, while the vertex's
    // triangles are at hand: Start(threads) before the pass, then Visit once per vertex with its
    // run of triangles (as GetVertexTriangleIndices gives it) on one of those threads (thread is
    // its number in the team, below threads), in any order and side by side.
    class CVertexVisitor {
    public:
        virtual ~CVertexVisitor() = default;
        virtual void Start(int threads) = 0;
        virtual void Visit(int thread, int vertex, const int* run, int count) = 0;
    };

    // Builds the topology of the mesh (not owned; the mesh owns this structure).
    explicit CQNLMeshEdges(CObjTriMesh* mesh, CVertexVisitor* visitor = nullptr);
    ~CQNLMeshEdges() override = default;

    // Fills both relations from the mesh's current triangles, visiting every vertex when a
    // visitor is given. The neighbour pass runs in parallel from 1000 triangles upward; the
    // result does not depend on the thread count.
    void Build(CVertexVisitor* visitor = nullptr);
    // Brings both relations up to triangles and points the mesh appended to its vectors since
    // the build, the earlier ones left as they were: the result equals a build, but only the
    // triangles around vertices of appended triangles look for neighbours again. A mesh that
    // lost records since the build is built anew.
    void ExtendOverAppended();
    // Brings both relations up to triangle corners the mesh moved from one vertex to another
    // (the moves as made, the triangles otherwise kept; points may have been appended since the
    // build): the result equals a build, but only the runs of the vertices the corners left
    // and joined are formed again, and only the triangles around those vertices look for
    // neighbours again. A mesh that lost or gained triangles since the build, or a move that
    // does not describe the mesh, gets a full build.
    void MoveCorners(const std::vector<CQNLCornerMove>& moves);

    // Appends the triangles around the vertex in increasing triangle index; returns their
    // number (0 for a vertex no triangle uses). Read-only: safe from several threads.
    int GetVertexTriangles(int vertex, std::vector<CQNLMeshTri*>& out) const;
    // Appends the neighbours across edges 0, 1, 2 (null for an open edge); returns 3.
    // Read-only: safe from several threads.
    int GetTriangleNeighbours(int triangle, std::vector<CQNLMeshTri*>& out) const;
    // Appends the one-ring of the vertex (every vertex sharing a triangle with it, in the
    // order triangles then corners, each once), marking with the point states, which must be
    // 0 on the ring; points with a non-zero state are skipped. Returns the number appended.
    int GetVertexNeighbours(int vertex, std::vector<CQNLPt*>& out);
    // The same one-ring, marking in the caller's bit vector (one bit per mesh point, clear at
    // entry and at return) instead of the point states: the form for parallel workers.
    int GetVertexNeighboursMarked(int vertex, std::vector<CQNLPt*>& out, std::vector<bool>& marks) const;
    // The same one-ring whatever the point states hold, which it neither reads nor writes.
    // Returns the size of the output afterwards (not the number appended). Read-only: safe
    // from several threads.
    int GetVertexNeighboursKeepState(int vertex, std::vector<CQNLPt*>& out) const;
    // Writes up to two ids of edges joining vertices a and b into ids (both -1 first); returns
    // how many (0 when a = b or when they share no edge).
    int GetEdgesBetween(int a, int b, int ids[2]) const;

    // The neighbour across edge k of triangle t (null for an open edge).
    CQNLMeshTri* GetNeighbour(int triangle, int edge) const;
    // Index of the neighbour across edge k of triangle t (-1 for an open edge).
    int GetNeighbourIndex(int triangle, int edge) const { return m_TriNeighbours[3 * static_cast<size_t>(triangle) + edge]; }
    // The indices of the triangles around the vertex (increasing): sets first and returns the
    // count. Read-only, allocation-free form of GetVertexTriangles for hot loops.
    int GetVertexTriangleIndices(int vertex, const int*& first) const
    {
        first = m_VertexTriangles.data() + m_VertexOffsets[vertex];
        return m_VertexOffsets[vertex + 1] - m_VertexOffsets[vertex];
    }
    // True while the mesh's vectors are the ones the structure was built over (same storage
    // and sizes); false after the mesh reallocated or resized them.
    bool MatchesMesh() const;

private:
    // Fills the three neighbour entries of triangle t from the vertex runs.
    void FindNeighbours(int t);
    void CollectRing(int vertex, std::vector<CQNLPt*>& out);
    // The triangle at position i of the vertex-triangle array.
    const CQNLMeshTri& Triangle(int i) const;

    std::vector<int> m_TriNeighbours;
    std::vector<int> m_VertexTriangles;
    std::vector<int> m_VertexOffsets;
    CObjTriMesh* m_pMesh;
    // Storage and sizes of the mesh's vectors at build time.
    const void* m_pBuiltTriangles = nullptr;
    const void* m_pBuiltPoints = nullptr;
    size_t m_nBuiltTriangles = 0;
    size_t m_nBuiltPoints = 0;
};
