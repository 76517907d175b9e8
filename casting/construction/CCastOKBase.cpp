/*
 * Cuts the part of a model inside a border curve out as a patch and builds a plate on it by
 * stitching the patch to an offset, textured copy of itself. CreateBase runs the whole path: cut,
 * optional lift, then BuildPlate, which offsets, textures, stitches, smooths the seam and tries to
 * repair crossings. Steps report failure as -1, and out may by then be empty or partly filled.
 */
#include "casting/construction/CCastOKBase.h"

#include <algorithm>
#include <numeric>

#include "casting/finishing/CCastFinalize.h"
#include "casting/finishing/CCastMeshChecks.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "meshops/repair/CQNLRepairMesh.h"
#include "meshops/stitch/CQNLStitchMeshes.h"

// Needs one distance per source point, in point order. The output is cleared before the source is
// read, so the two must be different meshes.
int CCastOKBase::OffsetBy(CObjTriMesh* source, const std::vector<float>& distances, float resolution,
                          unsigned char clipMode, CObjTriMesh* out)
{
    if (distances.size() != source->m_Points.size() || !(resolution > 0.0f))
        return -1;
    out->Clear();
    if (CQNLOffsetParallel().Offset(source, out, resolution, &distances, -1.0f, 1.0f, clipMode, 1) < 0 ||
        out->GetNumTriangles() == 0)
        return -1;
    out->CalcBoundingBox();
    out->BuildEdges();
    out->CalcNormals();
    return 0;
}

// Works on a copy and swaps it in only if it passes every check; otherwise the plate keeps its
// crossings and BuildPlate still returns 0. Plates with open or multi-neighbour edges are left
// alone.
void CCastOKBase::RepairCrossings(CObjTriMesh* plate)
{
    const CCastMeshCheckResult checks = CheckCastingMesh(plate);
    if (checks.selfIntersections == 0 || checks.openEdges != 0 || checks.multiNeighbourEdges != 0)
        return;
    CObjTriMesh repaired;
    if (CQNLRepairMesh().RemoveSelfIntersections(plate, &repaired, CCastFinalize::kSmallPartLimit) == 0 &&
        CheckCastingMesh(&repaired).Passes())
        plate->Swap(&repaired);
}

int CCastOKBase::CutBasePatch(CObjTriMesh* model, CObjPtCloud* border, CObjTriMesh* patch, unsigned char flag)
{
    if (!model || !border || !patch || model->GetNumTriangles() == 0 || border->GetNumPoints() < 3)
        return -1;
    CQNLPtCloudFunc cloudFunc;
    CObjPtCloud curve;
    cloudFunc.ResampleBySpacing(border, &curve, 0.1f, 0);
    if (curve.GetNumPoints() < 3)
        return -1;
    // Flag 0 gives the curve a positive XY area, any other flag the opposite: a clockwise border
    // with flag 0 compares false with false and is reversed. Only the resampled curve turns, not
    // the caller's border.
    if (cloudFunc.HasPositiveAreaXY(&curve) == (flag != 0))
        std::reverse(curve.m_Points.begin(), curve.m_Points.end());
    CObjTriMesh inner, outer;
    CObjPtCloud projected;
    if (CQNLClipMesh().SplitMesh(model, &curve, true, &inner, &outer, &projected, -1, -1,
                                 5.0f * model->GetAverageEdgeLength()) != 0 ||
        inner.GetNumTriangles() == 0)
        return -1;
    patch->Clear();
    if (CQNLCollapseEdge().CollapseShortEdges(&inner, patch, 0.5f * inner.GetAverageEdgeLength(), true, 0) != 0 ||
        patch->GetNumTriangles() == 0)
        return -1;
    patch->m_bVertexColors = model->m_bVertexColors;
    patch->CalcBoundingBox();
    patch->BuildEdges();
    patch->CalcNormals();
    return 0;
}

int CCastOKBase::BuildPlate(CObjTriMesh* base, const std::vector<float>& thickness, unsigned char clipMode,
                            int texture, CObjTriMesh* out)
{
    if (!base || !out || base->GetNumTriangles() == 0 || thickness.size() != base->m_Points.size())
        return -1;
    CObjTriMesh top, textured;
    if (OffsetBy(base, thickness, base->GetAverageEdgeLength(), clipMode, &top) != 0)
        return -1;
    // A quarter of the mean thickness: 1.2 at every point gives 0.3.
    const float c = 0.25f * std::accumulate(thickness.begin(), thickness.end(), 0.0f) /
                    static_cast<float>(thickness.size());
    if (ApplyTexture(base, &top, texture, clipMode, c, &textured) != 0)
        return -1;
    // The stitcher gets a copy because SmoothSeam still needs the textured top afterwards.
    CObjTriMesh joinedTop(textured);
    out->Clear();
    CQNLStitchMeshes stitcher;
    const int joined = clipMode == 1 ? stitcher.Stitch(base, &joinedTop, out, 0, 0.0f, 1)
                                     : stitcher.StitchAll(base, &joinedTop, out);
    if (joined != 0 || out->GetNumTriangles() == 0)
        return -1;
    out->CalcBoundingBox();
    out->BuildEdges();
    out->CalcNormals();
    SmoothSeam(&textured, out);
    RepairCrossings(out);
    return 0;
}

int CCastOKBase::CreateBase(CObjTriMesh* model, CObjPtCloud* border, float thickness, float offset, CObjTriMesh* out)
{
    // Written as a negation so that NaN is rejected too.
    if (!(thickness > 0.0f))
        return -1;
    CObjTriMesh patch, lifted;
    if (CutBasePatch(model, border, &patch, 0) != 0)
        return -1;
    const float h = 0.5f * model->GetAverageEdgeLength();
    CObjTriMesh* base = &patch;
    if (offset > 0.001f) {
        if (OffsetBy(&patch, std::vector<float>(patch.m_Points.size(), offset), h, 1, &lifted) != 0)
            return -1;
        base = &lifted;
    }
    // The lifted mesh can have another point count than the patch, so the thicknesses are sized
    // from whichever base is used.
    return BuildPlate(base, std::vector<float>(base->m_Points.size(), thickness), 1, kWithoutTexture, out);
}
