// Partial reduction: a layer under one part of the element's surface is removed.
#include "casting/finishing/CCastFinCut.h"

#include <algorithm>
#include <vector>

#include "casting/finishing/CCastMeshHealing.h"
#include "meshops/intersection/CQNLBoole.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "meshops/volume/CQNLExtMCGrid.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kVoxelResolution = 0.0897f;
constexpr int kDifferenceTries = 10;

// The box is recomputed first, so the answer follows the mesh's present points and not a box left
// from before.
float LowestZ(CObjTriMesh& mesh)
{
    mesh.CalcBoundingBox();
    float x0, x1, y0, y1, z0, z1;
    mesh.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    return z0;
}

// The element minus the slab in voxel volumes, meshed and healed.
int SubtractInVolume(CObjTriMesh* element, CObjTriMesh* slab, CObjTriMesh* result)
{
    CObjTriMesh e(*element);
    e.CalcBoundingBox();
    e.CalcNormals();
    CQNLExtMCGrid volume, cut;
    if (volume.ScanConvert(&e, kVoxelResolution) != 0 || cut.ScanConvert(slab, kVoxelResolution) != 0 ||
        volume.Difference(0, 0, 0, &cut) != 0)
        return -1;
    // Cleared only once both conversions and the difference have worked: the failed Boolean may
    // have left triangles here. On an earlier return the result still holds whatever that Boolean
    // left.
    result->Clear();
    if (volume.MeshDualMC(result, true) != 0)
        return -1;
    result->CalcBoundingBox();
    result->CalcNormals();
    // With full repair off, this removes spikes and fills holes but searches for no
    // self-intersections; the part size of 100 then has no effect.
    CCastMeshHealing().HealMesh(result, 1, 0, 100);
    return 0;
}

} // namespace

int CCastFinCut::ReduceArea(CObjTriMesh* element, CObjPtCloud* line, float depth, CObjTriMesh* result)
{
    // Written as a negation so that a NaN depth is refused along with zero and negative ones.
    if (!(depth > 0.0f))
        return -1;
    CObjTriMesh inner, outer;
    if (Split(element, line, &inner, &outer) != 0)
        return -1;
    // The part whose lowest point lies higher is reduced: with lowest z of 2.5 inside and 1.0
    // outside, the inner part is taken. On a tie it is the outer one.
    CObjTriMesh& patch = LowestZ(inner) > LowestZ(outer) ? inner : outer;
    if (patch.GetNumTriangles() == 0)
        return -1;
    patch.CalcNormals();
    // At most half the depth: for a depth of 0.4, edges averaging 0.3 give 0.2, while edges
    // averaging 0.15 stay at 0.15.
    const float resolution = std::min(patch.GetAverageEdgeLength(), depth / 2.0f);
    CQNLOffsetParallel offsetter;
    offsetter.m_bSilent = 1;
    CObjTriMesh below, above;
    // One distance per patch vertex, so both lists must match the point count. The slab reaches
    // the depth to either side of the surface: 0.5 gives a slab 1.0 thick, whose upper face stays
    // clear of the surface being cut.
    const std::vector<float> down(patch.m_Points.size(), -depth), up(patch.m_Points.size(), depth);
    if (offsetter.Offset(&patch, &below, resolution, &down, -1.0f, 1.0f, 1, 1) != 0 ||
        offsetter.Offset(&patch, &above, resolution, &up, -1.0f, 1.0f, 1, 1) != 0)
        return -1;
    CObjTriMesh slab;
    if (CQNLStitchMeshes().Stitch(&above, &below, &slab, 1, 0.0f, 1) != 0)
        return -1;
    CQNLBoole boole;
    boole.m_nTries = kDifferenceTries;
    if (boole.Difference(element, &slab, result) == 0)
        return 0;
    // Any other code, a lone lower curve included, takes the voxel way.
    return SubtractInVolume(element, &slab, result);
}
