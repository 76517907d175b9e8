#pragma once
// The triangle mesh object (type code 2): an indexed triangle mesh with the derived data it
// builds on demand (edge lengths, edge topology, search grid, crease normals, reduced copy,
// display list) and drops when its triangles change.
//
// Data layout fixed here so that the grids, drawing and toolboxes can be written against it;
// the class's operations are added beside it.

#include <vector>

#include "core/CQNLMeshTri.h"
#include "core/CQNLObject.h"
#include "core/CQNLPt.h"

class CQNLMeshEdges;
class CQNLMeshGrid;

class CObjTriMesh : public CQNLObject {
public:
    std::vector<CQNLMeshTri> m_Triangles;
    std::vector<CQNLPt> m_Points;
};
