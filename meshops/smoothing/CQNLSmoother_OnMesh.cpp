// Polyline smoothing on a mesh: the window filter with a veto on moves that sink into the
// model.

#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"

void CQNLSmoother::SmoothPolylineOnMesh(CObjPtCloud* src, CObjTriMesh* mesh, int filterType,
                                        int b, int closed, CObjPtCloud* dst, int iterations,
                                        float limit)
{
    // The signed distance needs the search grid and, near edges and corners, the edge
    // topology; both are caches of the mesh, built here when the caller has not.
    if (!mesh->GetMeshGrid())
        mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    mesh->UpdateEdges();
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    // A point moves only where it sinks no deeper below the surface (signed distance within
    // 1 mm, positive on the side the normals point to) than it was; without a surface within
    // 1 mm of both positions there is nothing to compare and the point stays.
    auto allowMove = [grid](const float* from, const float* to) {
        float s, t, dFrom, dTo;
        int code;
        return grid->FindClosestTriangle(from, 1.0f, s, t, dFrom, code, 1) != nullptr &&
               grid->FindClosestTriangle(to, 1.0f, s, t, dTo, code, 1) != nullptr && dFrom <= dTo;
    };
    SmoothPolylineImpl(src, allowMove, filterType, b, closed, dst, iterations, limit, false);
}
