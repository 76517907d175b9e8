#pragma once
// Edge flips that improve a triangulation without moving or adding vertices: the diagonal of
// the quadrilateral of two adjacent triangles is flipped whenever the criterion prefers the
// other one, until no flip is wanted (at most 100000 iterations). Criteria: 0 max-min angle
// (Delaunay), 1 min-max angle, 2 smallest area. Works on the half-edge form of the mesh, so
// only a consistently oriented two-manifold mesh is flipped.
//
// Each quadrilateral is judged from its lowest-indexed vertex, so both diagonals are judged by
// the same arithmetic and a flip is never undone by rounding; on equal quality the diagonal
// that does not touch the lowest-indexed vertex wins.

#include <vector>

#include "core/model/CQNLBase.h"
#include "geometry/halfedge/CQNLHalfEdgeStructure.h"

class CObjTriMesh;
class CQNLObject;

class CQNLDelaunay : public CQNLBase {
public:
    CQNLDelaunay() = default;
    ~CQNLDelaunay() override = default;

    // Flips the source's edges by the criterion into the destination (may be the source).
    // Returns the number of flips; -1 (destination untouched) for a criterion other than 0, 1,
    // 2 or a source without triangles or that is not an oriented two-manifold.
    int FlipEdges(CObjTriMesh* source, int criterion, CObjTriMesh* destination);
    // Command "Delaunay" (33557) on the selected meshes (commands/meshops/).
    void DelaunayCommand(const std::vector<CQNLObject*>& selection);

    // True when the diagonal A-B of the quadrilateral (A, B, C) + (B, A, D) stays.
    bool IsEdgeGood(CHalfEdgeVertex* A, CHalfEdgeVertex* B, CHalfEdgeVertex* C, CHalfEdgeVertex* D);
    // True when the diagonal P1-P2 with P3 on its own side and P4 on the twin side stays.
    bool MaxMinAngleCriterion(const float* P1, const float* P2, const float* P3, const float* P4) const;
    bool MinMaxAngleCriterion(const float* P1, const float* P2, const float* P3, const float* P4) const;
    bool AreaCriterion(const float* P1, const float* P2, const float* P3, const float* P4) const;
    // Appends the canonical half-edges of the four outer edges of h's quadrilateral that have
    // a twin; returns how many (0 when h has none).
    int CollectOuterEdges(CHalfEdge* h, std::vector<CHalfEdge*>& list);

    int m_nCriterion = 0;
    CQNLHalfEdgeStructure m_HalfEdges;
    std::vector<CHalfEdge*> m_Queue;

private:
    // -1 keep, 1 flip, 0 undecided by the normals (compare angles).
    int NormalTest(const float* P1, const float* P2, const float* P3, const float* P4) const;
    // The canonical half-edge of an edge (start index below end index).
    CHalfEdge* Canonical(CHalfEdge* h);
    // Judges the quadrilateral of h; true when it stays.
    bool IsHalfEdgeGood(CHalfEdge* h);
    void Enqueue(CHalfEdge* h);
    void Dequeue(CHalfEdge* h);
};
