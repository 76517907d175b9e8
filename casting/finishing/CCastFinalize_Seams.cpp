// The seam reduction of Merge Elements: the two rings of triangles around the unions'
// intersection curves, away from the model surface, are smoothed, thinned and put back.
#include <vector>

#include "casting/finishing/CCastFinalize.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/reduction/CQNLReduceBand.h"
#include "meshops/repair/CQNLRepairMesh.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// A seam point marks the result vertex within this distance (mm) ...
constexpr float kSeamReach = 0.01f;
// ... unless the model surface lies within this distance (mm): seams on the model stay.
constexpr float kModelReach = 0.02f;
// The seam band is reduced within this distance (mm).
constexpr float kSeamTolerance = 0.01f;

} // namespace

void CCastFinalize::ReduceSeams(CObjTriMesh* model, CObjTriMesh* result, CObjPtCloud* seams)
{
    for (CQNLPt& p : result->m_Points)
        p.state = -1;
    if (seams->m_Points.empty() || result->m_Points.empty())
        return;
    CObjPtCloud vertices;
    vertices.m_Points = result->m_Points;
    vertices.CalcBoundingBox();
    vertices.BuildGrid(3.0f * vertices.GetAvgPointDistance());
    const CQNLCloudGrid* vertexGrid = vertices.GetGrid();
    const CQNLMeshGrid* modelGrid = nullptr;
    if (model && !model->m_Triangles.empty()) {
        model->CalcBoundingBox();
        model->UpdateMeshGrid(3.0f * model->GetAverageEdgeLength());
        modelGrid = model->GetMeshGrid();
    }
    int marked = 0;
    for (const CQNLPt& s : seams->m_Points) {
        const CQNLPt* near = vertexGrid->FindNearestPoint(s.x, s.y, s.z, kSeamReach);
        if (!near)
            continue;
        const float at[3] = {s.x, s.y, s.z};
        float u, v, distance;
        int code;
        if (modelGrid && modelGrid->FindClosestTriangle(at, kModelReach, u, v, distance, code, 0))
            continue;
        result->m_Points[static_cast<size_t>(near - vertices.m_Points.data())].state = 1;
        ++marked;
    }
    if (marked == 0)
        return;
    // The reduction is kept only when the merge result passes the casting checks after it
    // (where the smoothed band cuts through a neighbouring surface, once that crossing is
    // repaired); else the result stays as the unions and differences left it.
    CObjTriMesh before(*result);
    if (ReduceIntersectionArea(result) == 0) {
        const CCastMeshCheckResult checks = CheckCastingMesh(result);
        if (checks.Passes())
            return;
        if (checks.selfIntersections > 0 && checks.openEdges == 0 && checks.multiNeighbourEdges == 0 &&
            CQNLRepairMesh().RemoveSelfIntersections(result, result, kSmallPartLimit) == 0 &&
            CheckCastingMesh(result).Passes())
            return;
    }
    result->Swap(&before);
}

int CCastFinalize::ReduceIntersectionArea(CObjTriMesh* mesh)
{
    const int timer = m_pMonitor->StartTimer();
    int band = 0, reduced = 0;
    if (CQNLReduceBand().Reduce(mesh, kSeamTolerance, band, reduced) != 0)
        return -1;
    CloseAllHoles(mesh);
    mesh->CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, StrFormat("Reducing intersection area, %d->%d tris", band, reduced));
    return 0;
}
