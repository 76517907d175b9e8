// The mesh toolbox: border loops, traced by the mesh boundary finder.
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

void CQNLMeshFunc::GetBorders(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& borders)
{
    if (mesh->GetNumTriangles() == 0)
        return;
    mesh->UpdateEdges();
    CQNLMeshBoundaries().GetBoundaries(mesh, borders);
}

int CQNLMeshFunc::GetLongestBorder(CObjTriMesh* mesh, CObjPtCloud* output)
{
    return CQNLMeshBoundaries().GetLongestBoundary(mesh, output);
}
