#include "casting/library/CastLibraryParts.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"

// Three subdivisions of the icosahedron (642 vertices): round enough for beads of a few
// millimetres, small enough to place hundreds of them.
int MakeNormSphere(CObjTriMesh* mesh)
{
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    CQNLMeshFunc().MakeIcosphere(origin, 1.0f, 3, mesh);
    return mesh->GetNumTriangles() > 0 ? 0 : -1;
}
