// The retention area: patch, offset body and perforated grid plate.
#include <algorithm>

#include "casting/construction/CCastRetentionArea.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "core/math/CQNLMathCore.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "meshops/stitch/CQNLStitchMeshes.h"
#include "meshops/volume/CQNLDualContour.h"

namespace {

// The body below the grid reaches this far into the model.
constexpr float kBelowModel = 0.1f;

} // namespace

// Resamples the border, brings it into counter-clockwise order, splits the mesh along it and thins
// the inner part into patch. The patch is cleared only once a non-empty inner part exists, so
// earlier failures leave it as it was.
int CCastRetentionArea::CutPatch(CObjTriMesh* mesh, CObjPtCloud* border, CObjTriMesh* patch,
                                 const float* viewDirection)
{
    if (!mesh || !border || mesh->GetNumTriangles() == 0 || border->GetNumPoints() < 3)
        return -1;
    CQNLPtCloudFunc cloudFunc;
    CObjPtCloud curve;
    cloudFunc.ResampleBySpacing(border, &curve, 0.1f, 0);
    // Checked again because resampling changes the number of points.
    if (curve.GetNumPoints() < 3)
        return -1;
    bool counterClockwise;
    if (viewDirection) {
        const float z[3] = {0, 0, 1};
        float R[9];
        const float t[3] = {0, 0, 0};
        // Turning the view direction onto +z lets the sign of the XY area tell the sense of
        // rotation about that direction. Only the turned copy is measured; the curve itself stays
        // in place. Without a direction the curve is judged in the XY plane as it lies.
        m_pMath->RotationFromTo(viewDirection, z, R);
        CObjPtCloud turned;
        cloudFunc.TransformCloud(&curve, &turned, R, t);
        counterClockwise = cloudFunc.HasPositiveAreaXY(&turned);
    } else {
        counterClockwise = cloudFunc.HasPositiveAreaXY(&curve);
    }
    if (!counterClockwise)
        std::reverse(curve.m_Points.begin(), curve.m_Points.end());
    CObjTriMesh inner, outer;
    CObjPtCloud projected;
    if (CQNLClipMesh().SplitMesh(mesh, &curve, true, &inner, &outer, &projected, 0, 0,
                                 5.0f * mesh->GetAverageEdgeLength()) != 0)
        return -1;
    if (inner.GetNumTriangles() == 0)
        return -1;
    patch->Clear();
    // The limit follows the inner part's own resolution: an average edge of 0.2 collapses edges
    // shorter than 0.1.
    if (CQNLCollapseEdge().CollapseShortEdges(&inner, patch, 0.5f * inner.GetAverageEdgeLength(), true, 0) != 0)
        return -1;
    Finish(patch);
    return 0;
}

// Every vertex gets the same distance; a negative one puts the sheet on the other side of the
// patch. An empty result counts as failure even when the offset itself reports success.
int CCastRetentionArea::OffsetSurface(CObjTriMesh* patch, float distance, float resolution, CObjTriMesh* out)
{
    const std::vector<float> offsets(patch->GetNumPoints(), distance);
    out->Clear();
    if (CQNLOffsetParallel().Offset(patch, out, resolution, &offsets, -1.0f, 1.0f, 1, 1) != 0 ||
        out->GetNumTriangles() == 0)
        return -1;
    Finish(out);
    return 0;
}

// The patch is not part of the body: it lies between the two sheets. An upper sheet at 0.5 gives a
// body about 0.6 thick, from -0.1 to 0.5.
int CCastRetentionArea::CloseBelow(CObjTriMesh* patch, CObjTriMesh* upper, float resolution, CObjTriMesh* out)
{
    CObjTriMesh lower;
    if (OffsetSurface(patch, -kBelowModel, resolution, &lower) != 0)
        return -1;
    if (CQNLStitchMeshes().Stitch(&lower, upper, out, 0, 0.0f, 1) != 0)
        return -1;
    Finish(out);
    return 0;
}

int CCastRetentionArea::CreateRetentionOffset(CObjTriMesh* model, CObjPtCloud* border, float offset, CObjTriMesh* out)
{
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(offset > 0.0f))
        return -1;
    CObjTriMesh patch, upper;
    if (CutPatch(model, border, &patch) != 0)
        return -1;
    const float r = patch.GetAverageEdgeLength();
    if (OffsetSurface(&patch, offset, r, &upper) != 0)
        return -1;
    // Counted before the stitching, which receives upper through a non-const pointer. The count
    // then travels in m_nScanId, so on this body that field is a triangle count and not an id.
    const int upperTriangles = upper.GetNumTriangles();
    if (CloseBelow(&patch, &upper, r, out) != 0)
        return -1;
    out->m_nScanId = upperTriangles;
    return 0;
}

// The plate lies between the sheets at o and o + t above the patch: o = 0.5 and t = 0.4 put its
// top at 0.9. The holes come from m_HoleCentres, so CreateHolePattern has to run first for a
// perforated plate. The offset body is written before the plate, so a later -1 can leave it
// already filled.
int CCastRetentionArea::Create(CObjTriMesh* model, CObjTriMesh* patch, float o, float t, const float u[2],
                               const float v[2], float holeSize, int holeShape, float resolution,
                               const std::vector<CObjTriMesh*>& stops, CObjTriMesh* element, CObjTriMesh* offsetBody)
{
    if (!(o > 0.0f) || !(t > 0.0f) || !(resolution > 0.0f) || patch->GetNumTriangles() == 0)
        return -1;
    const float r = patch->GetAverageEdgeLength();
    CObjTriMesh upper;
    if (OffsetSurface(patch, o, r, &upper) != 0)
        return -1;
    // The plate's underside is copied before CloseBelow hands upper to the stitching.
    CObjTriMesh G(upper);
    if (CloseBelow(patch, &upper, r, offsetBody) != 0)
        return -1;
    if (CQNLRefineMesh().Subdivide(&G, &G, 0.5f * r, nullptr) != 0)
        return -1;
    Finish(&G);
    CObjTriMesh E, S, H;
    if (OffsetSurface(&G, t, 0.5f * r, &E) != 0)
        return -1;
    if (CQNLStitchMeshes().Stitch(&G, &E, &S, 0, 0.0f, 1) != 0)
        return -1;
    Finish(&S);
    // The hole bodies are closed, as the boolean below needs solids, and are placed on the plate's
    // top sheet.
    PlaceHoles(&E, &m_HoleCentres, u, v, holeSize, holeShape, 1, &H);
    element->Clear();
    // Without any hole body the plate is taken over unperforated. Here only a negative result of
    // the boolean is a failure, unlike the other steps, where any non-zero value is.
    if (H.GetNumTriangles() == 0)
        *element = S;
    else if (CQNLDualContour().VoxelBoolean(&S, &H, nullptr, element, 3, resolution) < 0)
        return -1;
    CCastMeshHealing().HealMesh(element, 1, 1, -1);
    Finish(element);
    if (stops.empty())
        return 0;
    return AddStops(model, element, offsetBody, o, t, stops);
}
