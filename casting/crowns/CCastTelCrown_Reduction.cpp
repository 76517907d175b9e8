// The reductions of an anatomic crown: depths per vertex (inside a drawn region, or by tooth
// surface) that never reach deeper than the minimum wall, and the reduced crown closed onto
// the inner crown.
#include <algorithm>
#include <cmath>

#include "casting/crowns/CCastTelCrown.h"
#include "core/model/CQNLDataStructure.h"
#include "core/services/CQNLDocInterface.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "casting/crowns/CastCrownStrips.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/remesh/CQNLRefineMesh.h"

namespace {

// The document's mesh of that name (edit-locked objects skipped), or null.
CObjTriMesh* DocumentMesh(CQNLDoc* document, const char* name)
{
    // Null comes back when the document gives no interface, when no object bears the name, and
    // when the object found is not a triangle mesh, since the cast then fails. Callers need a
    // single null test.
    CQNLDocInterface* doc = QnlDocCalls(document);
    return doc ? dynamic_cast<CObjTriMesh*>(doc->GetObjectList().FindByName(name)) : nullptr;
}

// The crown refined to half its average edge length, with normals. 0 / -1.
int RefineCrown(CObjTriMesh* crown, CObjTriMesh* refined)
{
    // Halving the edge length gives the depths more vertices to act on, so a step at the edge of a
    // reduced region follows it more closely. The normals are computed here because CalcWallLimits
    // casts its rays along them.
    if (CQNLRefineMesh().RefineParallel(crown, refined, 0.5f * crown->GetAverageEdgeLength(), 0) < 0)
        return -1;
    refined->CalcNormals();
    refined->CalcBoundingBox();
    return 0;
}

} // namespace

// Finds for each crown vertex how far it may move inward before it meets the wall. Limits are zero
// or negative, in the same sign as the depths, so a caller combines the two with std::max. The
// crown's normals must be up to date and of unit length.
int CCastTelCrown::CalcWallLimits(CObjTriMesh* crown, CObjTriMesh* wall, std::vector<float>& limits)
{
    if (!crown || !wall)
        return -1;
    // The positive 0.1 marks a vertex without a limit. Measured limits are never above zero, so
    // the two cannot be confused, and the clamp at the end turns a mark that is left over into 0.
    limits.assign(crown->m_Points.size(), 0.1f);
    wall->UpdateMeshGrid(wall->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = wall->GetMeshGrid();
    int misses = 0;
    for (size_t i = 0; i < crown->m_Points.size(); ++i) {
        const CQNLPt& p = crown->m_Points[i];
        // The ray starts one unit outside the vertex and runs inward, so that a wall lying right
        // at the crown's surface is still in front of the start.
        const float start[3] = {p.x + p.nx, p.y + p.ny, p.z + p.nz}, down[3] = {-p.nx, -p.ny, -p.nz};
        int triangle = -1;
        float hit[3];
        if (!grid || grid->FirstHitOnRay(start, down, triangle, hit) < 0.0f || triangle < 0) {
            ++misses;
            continue;
        }
        // Measured from the vertex and not from the ray's start, so the extra unit outside does
        // not count as depth.
        const float d = std::sqrt((p.x - hit[0]) * (p.x - hit[0]) + (p.y - hit[1]) * (p.y - hit[1]) +
                                  (p.z - hit[2]) * (p.z - hit[2]));
        // The limit stops 0.02 short of the wall: a vertex 0.5 away from it gets -0.48, and one
        // only 0.01 away gets 0 and stays where it is.
        limits[i] = -std::max(d - 0.02f, 0.0f);
    }
    m_pMonitor->LogFormat("NoHits: %d\n", misses);
    if (misses > 0)
        BlurDistances(limits, crown, 50, 0.5f);
    // A limit the blurring could not fill allows no reduction at all.
    for (float& l : limits)
        l = std::min(l, 0.0f);
    return 0;
}

// Gives each vertex in the region the depth maxDepth, held back by its wall limit, and leaves the
// others at 0. With a limit of -0.48, a maxDepth of 0.3 gives -0.3 and one of 0.6 gives -0.48. A
// negative maxDepth sets no cap of its own, so the vertex goes down to its limit.
int CCastTelCrown::CalcPartialReductionDepths(CObjTriMesh* crown, CObjTriMesh* region, float maxDepth,
                                              std::vector<float>& depths)
{
    CObjTriMesh* wall = DocumentMesh(m_pDoc, "MinWallThickness");
    if (!crown || !region || !wall)
        return -1;
    const float cell = wall->GetAverageEdgeLength();
    wall->UpdateMeshGrid(cell);
    region->UpdateMeshGrid(cell);
    depths.assign(crown->m_Points.size(), 0.0f);
    std::vector<float> limits;
    if (CalcWallLimits(crown, wall, limits) != 0)
        return -1;
    const CQNLMeshGrid* grid = region->GetMeshGrid();
    for (size_t i = 0; i < crown->m_Points.size(); ++i) {
        const CQNLPt& p = crown->m_Points[i];
        const float q[3] = {p.x, p.y, p.z};
        float s, t, d;
        int code;
        // A vertex belongs to the region when a region triangle is found within the 0.02
        // tolerance. Vertices added by refining need not lie exactly on the region's triangles.
        if (!grid || !grid->FindClosestTriangle(q, 0.02f, s, t, d, code, 0))
            continue;
        depths[i] = maxDepth < 0.0f ? limits[i] : std::max(-maxDepth, limits[i]);
    }
    return 0;
}

// Takes each vertex's depth from its surface label, smooths the steps between neighbouring
// surfaces and then applies the wall limits. The depth arguments are positive inward and are
// stored negated.
int CCastTelCrown::CalcFullReductionDepths(CObjTriMesh* crown, float occlusal, float lingual, float mesial,
                                           float distal, float labial, std::vector<float>& depths)
{
    CObjTriMesh* wall = DocumentMesh(m_pDoc, "MinWallThickness");
    if (!crown || !wall)
        return -1;
    wall->UpdateMeshGrid(wall->GetAverageEdgeLength());
    depths.assign(crown->m_Points.size(), 0.0f);
    std::vector<float> limits;
    if (CalcWallLimits(crown, wall, limits) != 0)
        return -1;
    // Later bits win: a lingual and occlusal vertex takes the occlusal depth.
    const struct {
        int bit;
        float depth;
    } regions[] = {{0x800, lingual}, {0x1000, mesial}, {0x2000, distal}, {0x4000, labial}, {0x8000, occlusal}};
    for (size_t i = 0; i < crown->m_Points.size(); ++i) {
        const int state = crown->m_Points[i].state;
        // This test must come before the bit tests: a negative number such as -1 has all these
        // bits set and would take the occlusal depth.
        if (state < 0)
            continue; // unlabelled
        for (const auto& r : regions)
            if (state & r.bit)
                depths[i] = -r.depth;
    }
    // Smoothing comes before the limits, because it mixes neighbouring depths and could carry a
    // vertex past its own limit again.
    if (SmoothReductionDistances(depths, crown, 10, 0.5f, -1.0f) < 0)
        return -1;
    // The larger value is the shallower one: a smoothed depth of -0.7 with a limit of -0.48
    // becomes -0.48.
    for (size_t i = 0; i < depths.size(); ++i)
        depths[i] = std::max(depths[i], limits[i]);
    return 0;
}

// The depths are computed on the refined crown and hold one entry per refined vertex, so
// OffsetAndStitch must get that same mesh and not the crown passed in.
int CCastTelCrown::PartialReduction(CObjTriMesh* crown, CObjTriMesh* out, CObjTriMesh* region, float maxDepth)
{
    // Cleared first, so that a step noted by an earlier operation does not outlast a successful
    // run.
    m_FailedStep.clear();
    constexpr const char* kOperation = "Partial reduction";
    if (!crown || !out || !region)
        return FailStep(kOperation, "taking the crown and the area", kRemedyPageValues);
    CObjTriMesh refined;
    std::vector<float> depths;
    if (RefineCrown(crown, &refined) != 0)
        return FailStep(kOperation, "refining the crown", kRemedyMarginLine);
    if (CalcPartialReductionDepths(&refined, region, maxDepth, depths) != 0)
        return FailStep(kOperation, "computing the depths in the area", kRemedyPageValues);
    if (OffsetAndStitch(&refined, out, depths) != 0)
        return FailStep(kOperation, "offsetting the crown by the depths", kRemedyPageValues);
    return 0;
}

int CCastTelCrown::FullReduction(CObjTriMesh* crown, CObjTriMesh* out, float occlusal, float lingual, float mesial,
                                 float distal, float labial)
{
    m_FailedStep.clear();
    constexpr const char* kOperation = "Full reduction";
    if (!crown || !out)
        return FailStep(kOperation, "taking the crown", kRemedyMarginLine);
    CObjTriMesh refined;
    if (RefineCrown(crown, &refined) != 0)
        return FailStep(kOperation, "refining the crown", kRemedyMarginLine);
    // The depths are picked by the point states of the mesh they are computed for, so the labels
    // must be on the refined crown before CalcFullReductionDepths runs.
    TransferVertexLabels(crown, &refined);
    std::vector<float> depths;
    if (CalcFullReductionDepths(&refined, occlusal, lingual, mesial, distal, labial, depths) != 0)
        return FailStep(kOperation, "computing the depths", kRemedyPageValues);
    if (OffsetAndStitch(&refined, out, depths) != 0)
        return FailStep(kOperation, "offsetting the crown by the depths", kRemedyPageValues);
    return 0;
}

// Cuts the part of the mesh inside the drawn line. The area keeps the exact cut surface, while the
// shown mesh is a slightly lifted copy. Both outputs are written only after the split has
// succeeded.
int CCastTelCrown::DefineReductionArea(CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* area, CObjTriMesh* shown)
{
    if (!mesh || !line || !area || !shown || mesh->GetNumTriangles() == 0)
        return -1;
    CObjPtCloud work, projected;
    if (ResampleCounterClockwise(line, 0.1f, &work) != 0)
        return -1;
    // The split works on a copy, so the caller's mesh is not cut.
    CObjTriMesh copy(*mesh), inside, outside;
    // A split that reports success but leaves nothing inside the line also counts as a failure.
    if (CQNLClipMesh().SplitMesh(&copy, &work, true, &inside, &outside, &projected, -1, -1,
                                 5.0f * copy.GetAverageEdgeLength()) != 0 ||
        inside.GetNumTriangles() == 0)
        return -1;
    // The normals must be ready before the copies are taken, since the lift below moves the points
    // along them.
    inside.CalcNormals();
    inside.CalcBoundingBox();
    *area = inside;
    *shown = inside;
    // The lift of 0.01 keeps the shown mesh from coinciding with the surface it was cut from.
    for (CQNLPt& p : shown->m_Points) {
        p.x += 0.01f * p.nx;
        p.y += 0.01f * p.ny;
        p.z += 0.01f * p.nz;
    }
    // Data derived from the positions before the lift no longer fits, so it is dropped before the
    // box and normals are computed anew.
    shown->DropDerivedData();
    shown->CalcBoundingBox();
    shown->CalcNormals();
    return 0;
}
