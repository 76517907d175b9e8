#pragma once
// The number of borders of a mesh for tests: closed loops of open edges, as the hole finders see
// them.
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// The edge table is rebuilt first.
inline int CountBorders(CObjTriMesh& mesh)
{
    mesh.BuildEdges();
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(&mesh, borders);
    for (CObjPtCloud* b : borders)
        delete b;
    return static_cast<int>(borders.size());
}
