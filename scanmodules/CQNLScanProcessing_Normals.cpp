// Scan normals from a mesh surface: the face normal of the nearest triangle, and the rough
// mesh that "Add Normals" builds from the scans themselves.

#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshing.h"
#include "meshops/fillhole/CQNLFillHole.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/CQNLScanProcessing.h"

int CQNLScanProcessing::NormalsFromMesh(CObjPtCloud* cloud, CObjTriMesh* mesh, float maxDist, CObjPtCloud* result)
{
    mesh->UpdateEdges();
    mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    result->m_Points.reserve(result->m_Points.size() + cloud->m_Points.size());
    int found = 0;
    for (const CQNLPt& p : cloud->m_Points) {
        const float P[3] = {p.x, p.y, p.z};
        float s = 0, t = 0, dist = 0;
        int code = 0;
        const CQNLMeshTri* tri = grid ? grid->FindClosestTriangle(P, maxDist, s, t, dist, code, 0) : nullptr;
        if (!tri)
            continue;
        CQNLPt q = p;
        q.nx = tri->nx, q.ny = tri->ny, q.nz = tri->nz;
        result->AddPoint(q);
        ++found;
    }
    m_pMonitor->LogFormat("Calculated %d/%d normals\n", found, cloud->GetNumPoints());
    result->CalcBoundingBox();
    result->m_bHasNormals = true;
    return found > 0 ? 0 : -1;
}

int CQNLScanProcessing::BuildRoughMesh(CObjPtCloud* cloud, CObjTriMesh* result, float spacing)
{
    CObjPtCloud sampled;
    CQNLPtCloudFunc().SpaceSample(cloud, &sampled, spacing, 1, 0);
    sampled.CalcBoundingBox();
    sampled.CalcAvgPointDistance();
    const float d = sampled.m_fAvgPointDistance;
    if (d <= 0.0f)
        return -1;
    // The base angle is given in the mesher's radians: 120 leaves the rough mesh without a
    // base-angle limit.
    if (CQNLMeshing().MeshCloud(&sampled, 2.5f * d, 120.0f, -1.0f, 0, result, 0, 0) != 0)
        return -1;
    if (CQNLMeshFunc().ClearSingleVertexConnections(result, result, 0) != 0)
        return -1;
    if (CQNLFillHole().FillHoles(result, result, true, 10.0f, false) != 0)
        return -1;
    return 0;
}
