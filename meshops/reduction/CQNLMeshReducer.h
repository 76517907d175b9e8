#pragma once
// Quadric edge-collapse reduction of a triangle mesh to a triangle count. Every vertex carries
// the sum of the plane quadrics of its triangles; the edge whose collapse costs least (the
// summed quadric of both ends at the merged position) is collapsed next, taken from an indexed
// min-heap, until the mesh has no more than the requested number of triangles. A collapse that
// would break the neighbourhood structure or turn a triangle over is refused and its edge
// dropped. The work happens on the half-edge form of the mesh; the result is written back at
// the end.
//
// Conventions: quadric sums and costs in double; face planes, positions and the 3 x 3 solve in
// single precision, all relative to the mesh's centre (m_vShift). Vertex state 4 is a border
// vertex, 5 an inner one. The border count K(h) of a half-edge is how many of its ends are
// border vertices. A half-edge's heap position is -2 before it was ever queued and -1 once it
// left the queue; a negative position never becomes positive again within one reduction.
//
// Threads: the face quadrics and the initial costs are computed on all threads; sums, queue
// order and every collapse are those of the sequential order, so the result does not depend on
// the thread count. Sources: CQNLMeshReducer.cpp (Init, Iterate, ReduceMesh),
// CQNLMeshReducer_Quadrics.cpp (quadrics, positions, costs), commands/ (the command).

#include <vector>

#include "core/model/CQNLBase.h"
#include "geometry/halfedge/CQNLHalfEdgeStructure.h"
#include "meshops/reduction/CQNLPriorityQueue.h"
#include "meshops/reduction/CQuadric.h"

class CObjTriMesh;
class CQNLObject;

class CQNLMeshReducer : public CQNLBase {
public:
    CQNLMeshReducer();
    ~CQNLMeshReducer() override;

    // Framework command "Reduce Mesh" (33216): dialog 430 asks for the triangle count, the
    // vertex placement and the options; each selected mesh gets a reduced copy (group
    // "Reduced"); a mesh whose reduction fails or is cancelled keeps no result.
    void ReduceMeshCommand(const std::vector<CQNLObject*>& selection);

    // destination (a new empty mesh) becomes source without its multi-edge triangles, reduced
    // to at most target triangles (one to three below it when a collapse overshoots; more when
    // no edge is left to collapse). reduceBorder lets border edges collapse (to their
    // midpoint); otherwise border vertices never move. sizeWeighted weighs each face quadric by
    // its triangle's area. 0 done, -1 cancelled (ESC) or failed (a mesh that is not a
    // consistently oriented two-manifold after the multi-edge removal): the destination is
    // then undefined. The source is not changed.
    int ReduceMesh(CObjTriMesh* source, CObjTriMesh* destination, int target, int reduceBorder, int sizeWeighted);

    // Builds the half-edge form of mesh, the vertex quadrics and the queue of admitted edges.
    // Throws CCancelException on ESC and std::runtime_error when the mesh cannot be taken.
    void Init(CObjTriMesh* mesh, int reduceBorder, int sizeWeighted);
    // Collapses the cheapest edges until at most target triangles are live. Throws
    // CCancelException on ESC.
    void Iterate(int target, int reduceBorder);

    // The plane quadric of triangle t of mesh (its stored normal through p0, its first vertex),
    // times the triangle's area when sizeWeighted.
    void CalcFaceQuadric(const CObjTriMesh* mesh, int t, const float* p0, int sizeWeighted, CQuadric& out);
    // The position minimising the summed quadric of vertices a and b, or their midpoint when
    // that system is singular or badly conditioned.
    void CalcOptimalPosition(int a, int b, float* position);
    // Solves A x = -b for the symmetric A packed as xx, xy, xz, yy, yz, zz; position = x +
    // shift. 0, or -1 when A is not positive definite or its reciprocal condition is below
    // threshold.
    int SolveQuadric(float threshold, const float* packed, const float* b, float* position);
    // |Q_a + Q_b| at the position (never negative); verbose logs the quadrics and the value.
    double CalcCollapseCost(const float* position, int a, int b, bool verbose);
    // True for a half-edge without twin whose end vertex belongs to at least two triangles.
    bool IsCollapsibleBorderEdge(CHalfEdge* h);

    std::vector<CQuadric> m_vQuadrics;
    CQNLHalfEdgeStructure m_HalfEdges;
    CQNLPriorityQueue<CHalfEdge> m_Queue;
    // Vertex placement of inner edges: 0 edge midpoint, 1 optimal position.
    int m_nPlacement = 0;
    // Processors at construction; sizes the per-thread lists of the neighbour update.
    int m_nThreads = 1;
    float m_vShift[3] = {0, 0, 0};

private:
    // The collapse position of h (step rule by border count): inner edges by m_nPlacement, an
    // edge with one border end at that end, a border-to-border edge at its midpoint.
    void CollapsePosition(CHalfEdge* h, float* position);
    void Midpoint(int a, int b, float* position) const;
    int VertexIndex(const CHalfEdgeVertex* v) const { return m_HalfEdges.Index(v); }

    // Per-thread lists of the neighbour update: removals and re-costed edges.
    std::vector<std::vector<CHalfEdge*>> m_Removals;
    std::vector<std::vector<std::pair<CHalfEdge*, double>>> m_Recosts;
};
