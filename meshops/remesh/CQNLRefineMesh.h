#pragma once
// Mesh refinement: every edge longer than a maximum length is divided into equal pieces and
// each triangle is re-triangulated with its new edge points.
//
// Only the parallel edge division is offered so far (what the scan and geometry import need);
// subdivision, edge relaxation and the refinement commands are not part of this class yet.

#include "core/CQNLBase.h"

class CObjTriMesh;

class CQNLRefineMesh : public CQNLBase {
public:
    CQNLRefineMesh() = default;
    ~CQNLRefineMesh() override = default;

    // Appends to destination (empty, not the source) the source's points unchanged, then n - 1
    // new points on every edge of length len, n = max(1, ceil(len / maxEdgeLength)), and the
    // triangulation of every triangle's polygon (corners and edge points), each result
    // triangle carrying its source triangle's normal. keepBorders 1 leaves open edges
    // undivided. 0, or -1 for a bad argument (null or shared meshes, a destination that is not
    // empty, a length not above 0, a vertex index outside the points), with the destination
    // untouched. The result does not depend on the number of threads.
    int RefineParallel(CObjTriMesh* source, CObjTriMesh* destination, float maxEdgeLength,
                       unsigned char keepBorders);
};
