// The mesh toolbox: removal of thin walls and the mesh repair behind "Repair Mesh".
#include <cmath>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/repair/CQNLRepairMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "geometry/editfunc/CQNLEditFunc.h"

namespace {

// A vertex counts as new to the repaired mesh when no source vertex lies this close.
constexpr float kSameVertexDistance = 0.001f;
// Old vertices this close to a new one are smoothed with it.
constexpr float kSmoothingReach = 1.0f;
constexpr int kSmoothingPasses = 10;

} // namespace

int CQNLMeshFunc::RemoveThinWalls(CObjTriMesh* source, CObjTriMesh* destination, float wallDistance,
                                  float maxHoleSize, int minPartSize)
{
    const int before = source->GetNumTriangles();
    const int n = source->GetNumPoints();
    // One mark per point instead of the point states, so the caller's states survive.
    std::vector<unsigned char> marked(n, 0);
    if (wallDistance > 0.0f && before > 0) {
        source->CalcBoundingBox();
        source->UpdateMeshGrid(0.5f * source->GetAverageEdgeLength());
        const CQNLMeshGrid* grid = source->GetMeshGrid();
        const CQNLPt* pts = source->m_Points.data();
#pragma omp parallel for schedule(dynamic, 1024) num_threads(CObjTriMesh::ThreadCount(static_cast<size_t>(n)))
        for (int i = 0; i < n; ++i) {
            const CQNLPt& p = pts[i];
            // The segment behind the point, from just below the surface to the wall distance.
            const float P[3] = {p.x - 0.01f * p.nx, p.y - 0.01f * p.ny, p.z - 0.01f * p.nz};
            const float E[3] = {p.x - wallDistance * p.nx, p.y - wallDistance * p.ny, p.z - wallDistance * p.nz};
            std::vector<CQNLMeshTri*> crossed;
            std::vector<int> codes;
            std::vector<float> hits;
            grid->GetTrianglesOnSegmentMT(P, E, crossed, codes, hits);
            marked[i] = !crossed.empty();
        }
    }
    for (CQNLMeshTri& t : source->m_Triangles)
        t.flag = marked[t.v[0]] || marked[t.v[1]] || marked[t.v[2]] ? -1 : 0;
    source->CopyUnmarkedTo(destination);
    destination->CalcBoundingBox();
    const int removed = before - destination->GetNumTriangles();
    m_pMonitor->LogFormat("Deleted %d tris\n", removed);

    CQNLFillHole2 filler;
    if (filler.FillAllHoles(destination, destination, maxHoleSize) == -2)
        return -2;
    CQNLMeshFunc parts;
    parts.RemovePartsSmallerThan(destination, destination, static_cast<float>(minPartSize));
    return removed;
}

int CQNLMeshFunc::RepairMesh(CObjTriMesh* source, CObjTriMesh* destination, float wallDistance,
                             float maxHoleSize, int minPartSize)
{
    CObjTriMesh work;
    work = *source;
    CQNLRepairMesh repair;
    // ESC in a step leaves the destination as it was.
    if (repair.RemoveSelfIntersections(&work, &work, minPartSize) == -2)
        return -2;
    // The self-intersection step reports through its deleted-triangle count.
    const bool intersectionsRepaired = repair.GetDeletedTriangles() > 0;
    const int thinWallTriangles = RemoveThinWalls(&work, &work, wallDistance, maxHoleSize, minPartSize);
    if (thinWallTriangles == -2)
        return -2;
    if (!intersectionsRepaired && thinWallTriangles == 0) {
        if (destination != source)
            *destination = *source;
        return 0;
    }

    // New vertices: those of the work copy with no source vertex at their place.
    CObjPtCloud old;
    CQNLEditFunc edit;
    edit.CopyMeshVerticesToPtCloud(source, &old);
    old.UpdateGrid(3.0f * old.GetAvgPointDistance());
    const CQNLCloudGrid* oldGrid = old.GetGrid();
    const int n = work.GetNumPoints();
    std::vector<unsigned char> fresh(n, 0);
    const CQNLPt* pts = work.m_Points.data();
#pragma omp parallel for schedule(static) num_threads(CObjTriMesh::ThreadCount(static_cast<size_t>(n)))
    for (int i = 0; i < n; ++i)
        fresh[i] = oldGrid->FindNearestPoint(pts[i].x, pts[i].y, pts[i].z, kSameVertexDistance) == nullptr;
    CObjPtCloud added;
    std::vector<CQNLPt*> moving;
    for (int i = 0; i < n; ++i)
        if (fresh[i]) {
            added.AddPoint(work.m_Points[i]);
            moving.push_back(&work.m_Points[i]);
        }
    repair.AppendVerticesNear(&work, &added, kSmoothingReach, &fresh, moving);
    CQNLSmoother smoother;
    smoother.SmoothMeshOnSurface(&work, destination, kSmoothingPasses, &moving);
    return 0;
}
