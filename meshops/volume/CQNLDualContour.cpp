// Remeshing and voxel Booleans of closed meshes through sparse voxel volumes.

#include "meshops/volume/CQNLDualContour.h"

#include "core/services/CQNLMonitor.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "meshops/volume/CQNLExtMCGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

// Runs whole closed meshes through sparse voxel volumes and meshes the outcome again. Remesh and
// VoxelBoolean first reject meshes with border points, before any volume is set up, then
// scan-convert the input, and VoxelBoolean combines the two volumes in A before meshing.
bool CQNLDualContour::IsOpen(CObjTriMesh* mesh)
{
    CQNLMeshBoundaries boundaries;
    CObjPtCloud border;
    return boundaries.CollectBorderPoints(mesh, &border) > 0;
}

int CQNLDualContour::Remesh(CObjTriMesh* mesh, float resolution, CObjTriMesh* result)
{
    const int total = m_pMonitor->StartTimer();
    const int closedness = m_pMonitor->StartTimer();
    if (IsOpen(mesh)) {
        m_pMonitor->Log("Open mesh!\n");
        return -1;
    }
    m_pMonitor->LogElapsed(closedness, "Checked closeness");
    CQNLExtMCGrid volume;
    if (volume.ScanConvert(mesh, resolution) != 0 || volume.MeshDualMC(result, true) != 0)
        return -1;
    m_pMonitor->LogElapsed(total, "Remeshing total");
    return 0;
}

int CQNLDualContour::VoxelBoolean(CObjTriMesh* a, CObjTriMesh* b, const float* direction, CObjTriMesh* result,
                                  int operation, float resolution)
{
    const int timer = m_pMonitor->StartTimer();
    if (IsOpen(a)) {
        m_pMonitor->Log("Open mesh 1!\n");
        return -1;
    }
    if (IsOpen(b)) {
        m_pMonitor->Log("Open mesh 2!\n");
        return -1;
    }
    m_pMonitor->LogElapsed(timer, "Checked closeness");
    float res = resolution;
    // Both volumes share this one resolution, so their voxel indices refer to the same spacing.
    // Average edges of 0.433 and 0.5 give 233.25, rounded to 233, so 0.233.
    if (res < 0)
        res = RoundToInt((a->GetAverageEdgeLength() + b->GetAverageEdgeLength()) * 0.25f * 1000.0f) * 0.001f;
    CQNLExtMCGrid A, B;
    if (A.ScanConvert(a, res) != 0 || B.ScanConvert(b, res) != 0)
        return -1;
    const int boole = m_pMonitor->StartTimer();
    int done = -1;
    if (operation == 3) {
        done = A.Difference(0, 0, 0, &B);
    } else if (operation == 1 && !direction) {
        done = A.Union(0, 0, 0, &B);
    } else if (operation == 1) {
        // SplitUnion is called on A and also takes a's volume as scan-converted, so that state is
        // handed over as a separate copy.
        CQNLExtMCGrid before(A);
        done = A.SplitUnion(0, 0, 0, &before, &B, direction);
    }
    // An operation without a branch above leaves done at -1 and ends here too.
    if (done != 0) {
        m_pMonitor->Log("Boole failed!\n");
        return -1;
    }
    m_pMonitor->LogElapsed(boole, "Boole");
    return A.MeshDualMC(result, true) == 0 ? 0 : -1;
}
