#include "tools/CQNLEditFunc.h"

#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

void CQNLEditFunc::CopyMeshVerticesToPtCloud(const CObjTriMesh* mesh, CObjPtCloud* cloud)
{
    cloud->m_Points.insert(cloud->m_Points.end(), mesh->m_Points.begin(), mesh->m_Points.end());
    cloud->m_bHasNormals = true;
    cloud->CalcBoundingBox();
}
