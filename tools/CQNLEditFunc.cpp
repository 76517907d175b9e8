#include "tools/CQNLEditFunc.h"

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

void CQNLEditFunc::CopyMeshVerticesToPtCloud(const CObjTriMesh* mesh, CObjPtCloud* cloud)
{
    cloud->m_Points.insert(cloud->m_Points.end(), mesh->m_Points.begin(), mesh->m_Points.end());
    cloud->m_bHasNormals = true;
    cloud->CalcBoundingBox();
}

void CQNLEditFunc::FlipTriMesh(CObjTriMesh* source, CObjTriMesh* destination, bool negateX, bool negateY,
                               bool negateZ)
{
    if (destination != source)
        *destination = *source;
    const float sx = negateX ? -1.0f : 1.0f, sy = negateY ? -1.0f : 1.0f, sz = negateZ ? -1.0f : 1.0f;
    for (CQNLPt& p : destination->m_Points) {
        p.x *= sx, p.y *= sy, p.z *= sz;
        p.nx *= sx, p.ny *= sy, p.nz *= sz;
    }
    for (CQNLMeshTri& t : destination->m_Triangles)
        t.nx *= sx, t.ny *= sy, t.nz *= sz;
    const bool reverse = (negateX + negateY + negateZ) % 2 == 1;
    destination->DropDerivedData();
    if (reverse)
        CQNLMeshFunc().InvertNormals(destination);
    destination->CalcBoundingBox();
}
