// Model creation: the repair sequence that ends every model, and the removal of folded-over
// triangle pairs (spikes).
#include "meshops/modelling/CQNLCreateModelNew.h"

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "objects/CObjTriMesh.h"

// Repairs a mesh in place by a fixed sequence of cleanups and hole fillings, and deletes triangle
// pairs that fold back on each other across a shared edge. Deleting such pairs opens gaps, so the
// spike removal ends by running the repair sequence, but only when it has deleted something.
void CQNLCreateModelNew::RepairMesh(CObjTriMesh* mesh)
{
    CQNLMeshFunc meshFunc;
    CQNLFillHole2 filler;
    meshFunc.ClearSingleVertexConnections(mesh, mesh, 0);
    meshFunc.RemoveSmallParts(mesh, mesh, -1);
    filler.FillAllHoles(mesh, mesh, 5.0f);
    meshFunc.RemoveMultiEdges(mesh, mesh);
    meshFunc.ClearSingleVertexConnections(mesh, mesh, 0);
    meshFunc.RemoveSmallParts(mesh, mesh, -1);
    meshFunc.FillSmallHoles(mesh);
    filler.FillAllHoles(mesh, mesh, 5.0f);
}

void CQNLCreateModelNew::RemoveSpikes(CObjTriMesh* mesh)
{
    mesh->UpdateEdges();
    for (CQNLMeshTri& t : mesh->m_Triangles)
        t.flag = 0;
    const int before = mesh->GetNumTriangles();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    for (int t = 0; t < before; ++t) {
        CQNLMeshTri& a = mesh->m_Triangles[static_cast<size_t>(t)];
        for (int k = 0; k < 3; ++k) {
            const int u = edges ? edges->GetNeighbourIndex(t, k) : -1;
            if (u < 0)
                continue;
            CQNLMeshTri& b = mesh->m_Triangles[static_cast<size_t>(u)];
            // The product is negative once the normals are more than 90 degrees apart: (0, 0, 1)
            // against (0, 0.6, -0.8) gives -0.8. Triangles are only marked here, so the indices in
            // the edge table stay valid until the deletion after the loop.
            if (a.nx * b.nx + a.ny * b.ny + a.nz * b.nz < 0.0f)
                a.flag = b.flag = -1;
        }
    }
    mesh->DeleteMarkedTriangles();
    const int deleted = before - mesh->GetNumTriangles();
    m_pMonitor->LogFormat("Spike Removal: Deleted %d triangles\n", deleted);
    if (deleted != 0)
        RepairMesh(mesh);
}
