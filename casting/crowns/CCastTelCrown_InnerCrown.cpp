// The first and the last geometry of a telescopic crown: the inner crown (the stump offset by
// a spacing per zone), the final crown with the lingual band and without the model below the
// margin, and the gap check body.
#include <algorithm>
#include <cmath>

#include "casting/crowns/CCastTelCrown.h"
#include "casting/crowns/CastCrownStrips.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/intersection/CQNLBoole.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "meshops/stitch/CQNLStitchMeshes.h"

namespace {

// Stands for "this part was not found near the point". It is far larger than a real distance on a
// crown, so such a part loses the comparison to one that was found.
constexpr float kNoSurface = 10000.0f;

float NearPart(const CObjTriMesh& part, const CQNLPt& p)
{
    const CQNLMeshGrid* grid = part.GetMeshGrid();
    float s = 0, t = 0, d = 0;
    int code = 0;
    const float q[3] = {p.x, p.y, p.z};
    return grid && grid->FindClosestTriangle(q, 0.02f, s, t, d, code, 0) ? d : kNoSurface;
}

} // namespace

// The result indexes the spacing array: 0 lateral, 1 transitional, 2 occlusal. Occlusal wins ties
// with either neighbour, and transitional wins a tie with lateral. A point on the line between the
// two lower zones, (0, 0, 10000), gives 1. A point that finds no part at all has 10000 three times
// and gives 2.
int CCastTelCrown::SpacingZone(float dLateral, float dTransitional, float dOcclusal)
{
    if (dTransitional > dLateral)
        return dOcclusal <= dLateral ? 2 : 0;
    return dOcclusal <= dTransitional ? 2 : 1;
}

int CCastTelCrown::CreateInnerCrown(CObjTriMesh* upper, CObjPtCloud* zone1, CObjPtCloud* zone2, float lateral,
                                    float transitional, float occlusal, float additional, CObjTriMesh* inner,
                                    CObjTriMesh* cap)
{
    m_FailedStep.clear();
    constexpr const char* kOperation = "Inner crown";
    if (!upper || !zone1 || !zone2 || !inner || !cap || upper->GetNumTriangles() == 0)
        return FailStep(kOperation, "taking the primary crown above the margin line", kRemedyMarginLine);
    CObjTriMesh occlusalPart, rest, transitionalPart, lateralPart;
    if (SplitCrownAlong(upper, zone1, &occlusalPart, &rest) != 0)
        return FailStep(kOperation, "dividing the primary crown along the occlusal zone line", kRemedyZoneLines);
    // This cuts what the first split left over, so the two lines must be applied in this order.
    if (SplitCrownAlong(&rest, zone2, &transitionalPart, &lateralPart) != 0)
        return FailStep(kOperation, "dividing the primary crown along the lateral zone line", kRemedyZoneLines);
    // NearPart reads these grids. Without one a part reports kNoSurface for each point and its
    // zone is never told apart by distance.
    for (CObjTriMesh* part : {&lateralPart, &transitionalPart, &occlusalPart})
        part->UpdateMeshGrid(3.0f * part->GetAverageEdgeLength());
    const float spacing[3] = {lateral, transitional, occlusal};
    // One value per vertex of upper, in vertex order. The additional spacing is the base in each
    // zone: 0.01 with an occlusal spacing of 0.05 gives 0.06.
    std::vector<float> values(upper->m_Points.size(), additional);
    for (size_t i = 0; i < values.size(); ++i) {
        const CQNLPt& p = upper->m_Points[i];
        values[i] += spacing[SpacingZone(NearPart(lateralPart, p), NearPart(transitionalPart, p), NearPart(occlusalPart, p))];
    }
    const float edge = upper->GetAverageEdgeLength();
    // Smoothing has to come before the zero test, the offset and the cap, since all three read the
    // same field.
    SmoothDistances(values, upper, 3, 2.5f * edge);
    inner->Clear();
    if (std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0f; })) {
        // No spacing anywhere: the offset by 0 is the stump itself (the offset refuses a field
        // with nothing to offset).
        *inner = *upper;
        inner->CalcBoundingBox();
    } else {
        CQNLOffsetParallel offsetter;
        offsetter.m_bSilent = 1;
        if (offsetter.Offset(upper, inner, 0.75f * edge, &values, -1.0f, 1.0f, 1, 1) < 0)
            return FailStep(kOperation, "offsetting the primary crown by the spacing", kRemedyPageValues);
    }
    *cap = *upper;
    // The cap is a copy of upper, so index i names the same vertex in both. Where the spacing is
    // almost nil the cap would nearly coincide with the inner crown, so it is raised by 0.01 along
    // the normal: a spacing of 0.004 moves the point, 0.006 leaves it on the stump.
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] <= 0.005f) {
            CQNLPt& p = cap->m_Points[i];
            p.x += 0.01f * p.nx;
            p.y += 0.01f * p.ny;
            p.z += 0.01f * p.nz;
        }
    // The points were moved directly, so data derived from their old places is dropped before the
    // normals are rebuilt.
    cap->DropDerivedData();
    cap->CalcNormals();
    cap->CalcBoundingBox();
    return 0;
}

// Computes crown minus mesh, although mesh comes first in the parameters. The boolean's own result
// is passed on and only negative values mean failure. A null argument returns -1 with no failed
// step recorded.
int CCastTelCrown::SubtractMesh(CObjTriMesh* mesh, CObjTriMesh* crown, CObjTriMesh* out)
{
    m_FailedStep.clear();
    if (!mesh || !crown || !out)
        return -1;
    CQNLBoole boole;
    boole.m_nTries = 10;
    const int result = boole.Difference(crown, mesh, out);
    if (result < 0)
        FailStep("Final crown", "subtracting the model below the margin line from the crown", kRemedyMarginLine);
    return result;
}

// Reads the band from m_BandLine, which must be set beforehand: each point's normal gives the
// direction and its state the width in thousandths. innerCopy is changed in place by the welded
// strip, so callers pass a mesh they can spare.
int CCastTelCrown::MergeLingualBand(CObjTriMesh* lower, CObjTriMesh* innerCopy, CObjTriMesh* raw,
                                    CObjTriMesh* /*band*/, CObjTriMesh* out)
{
    m_FailedStep.clear();
    constexpr const char* kOperation = "Final crown";
    const int n = m_BandLine.GetNumPoints();
    if (!lower || !innerCopy || !raw || !out || n < 3)
        return FailStep(kOperation, "taking the band line", kRemedyPageValues);
    CObjTriMesh upperPart, rest;
    if (SplitCrownAlong(raw, &m_BandLine, &upperPart, &rest) != 0)
        return FailStep(kOperation, "dividing the outer surface along the band line", kRemedyPageValues);
    // Must precede the border search, because the border's states are vertex indices into
    // upperPart and collapsing edges would make them stale.
    if (CQNLCollapseEdge().CollapseShortEdges(&upperPart, &upperPart, 0.5f * upperPart.GetAverageEdgeLength(), true, -1) != 0)
        return FailStep(kOperation, "removing the short edges above the band line", kRemedyPageValues);
    CObjPtCloud border;
    if (LongestBorderVertices(&upperPart, &border) != 0)
        return FailStep(kOperation, "finding the border above the band line", kRemedyPageValues);
    // Lift each border point by the band width interpolated along the nearest band segment.
    CQNLPtCloudFunc cloudFunc;
    const size_t m = border.m_Points.size();
    std::vector<int> lifted(m, -1);
    for (size_t i = 0; i < m; ++i) {
        const CQNLPt& p = border.m_Points[i];
        const float pos[3] = {p.x, p.y, p.z};
        float foot[3], arc = 0;
        int k = 0;
        cloudFunc.ClosestPointOnPolyline(pos, &m_BandLine, foot, arc, k, 1);
        // The line is closed: for the last segment, k + 1 wraps to point 0. A negative k is taken
        // as 0.
        const CQNLPt& P0 = m_BandLine.m_Points[static_cast<size_t>(std::max(k, 0) % n)];
        const CQNLPt& P1 = m_BandLine.m_Points[static_cast<size_t>((std::max(k, 0) + 1) % n)];
        const float a = std::sqrt((p.x - P0.x) * (p.x - P0.x) + (p.y - P0.y) * (p.y - P0.y) + (p.z - P0.z) * (p.z - P0.z));
        const float b = std::sqrt((p.x - P1.x) * (p.x - P1.x) + (p.y - P1.y) * (p.y - P1.y) + (p.z - P1.z) * (p.z - P1.z));
        // The nearer end weighs more. With a = 1 and b = 3, w0 is 0.75; widths of 200 and 400 then
        // give a lift of (150 + 100) / 1000 = 0.25. Equal weights avoid a division by zero when
        // both ends coincide with the point.
        const float w0 = a + b > 0.0f ? b / (a + b) : 0.5f, w1 = 1.0f - w0;
        float dir[3] = {w0 * P0.nx + w1 * P1.nx, w0 * P0.ny + w1 * P1.ny, w0 * P0.nz + w1 * P1.nz};
        m_pMath->Normalize(dir[0], dir[1], dir[2]);
        const float lift = (w0 * static_cast<float>(P0.state) + w1 * static_cast<float>(P1.state)) / 1000.0f;
        if (lift > 0.005f) {
            CQNLPt q;
            q.x = p.x + dir[0] * lift;
            q.y = p.y + dir[1] * lift;
            q.z = p.z + dir[2] * lift;
            // The count before AddPoint is the index the new point gets. Points are only appended,
            // so the border's indices stay valid.
            lifted[i] = upperPart.GetNumPoints();
            upperPart.AddPoint(q);
        }
    }
    // Each border edge gets two triangles when both ends were lifted, one when a single end was,
    // and none otherwise, so the band tapers to the border where its width runs out. All of them
    // run from Bi over the lifted side towards Bj, which keeps the winding uniform.
    for (size_t i = 0; i < m; ++i) {
        const size_t j = (i + 1) % m;
        const int Bi = border.m_Points[i].state, Bj = border.m_Points[j].state;
        const int Ai = lifted[i], Aj = lifted[j];
        auto add = [&](int x, int y, int z) {
            CQNLMeshTri t;
            t.v[0] = x, t.v[1] = y, t.v[2] = z;
            upperPart.AddTriangle(t);
        };
        if (Ai >= 0 && Aj >= 0) {
            add(Bi, Ai, Aj);
            add(Bi, Aj, Bj);
        } else if (Ai >= 0) {
            add(Bi, Ai, Bj);
        } else if (Aj >= 0) {
            add(Bi, Aj, Bj);
        }
    }
    upperPart.DropDerivedData();
    upperPart.CalcNormals();
    // The inner crown copy extended down to the raw surface's border.
    CObjPtCloud innerBorder, rawBorder;
    if (LongestBorderVertices(innerCopy, &innerBorder) != 0 || LongestBorderVertices(raw, &rawBorder) != 0)
        return FailStep(kOperation, "finding the borders of the inner crown and the outer surface", kRemedyMarginLine);
    // These states still hold vertex indices of raw, which mean nothing in innerCopy, so the
    // points are marked as new before the strip is welded there.
    MarkNewPoints(&rawBorder);
    CObjTriMesh strip;
    if (StripBetween(&innerBorder, &rawBorder, &strip) != 0 || WeldStrip(&strip, innerCopy) != 0)
        return FailStep(kOperation, "extending the inner crown to the outer surface's border", kRemedyMarginLine);
    upperPart.BuildEdges();
    CObjTriMesh joined(upperPart);
    if (CQNLStitchMeshes().ConnectLongestBorders(innerCopy, &joined) < 0)
        return FailStep(kOperation, "joining the band to the inner crown", kRemedyPageValues);
    joined.CalcNormals();
    joined.CalcBoundingBox();
    CQNLBoole boole;
    boole.m_nTries = 10;
    CObjTriMesh difference;
    // The result goes to a local mesh, and out is assigned only after success.
    if (boole.Difference(&joined, lower, &difference) < 0)
        return FailStep(kOperation, "subtracting the model below the margin line from the crown", kRemedyMarginLine);
    *out = difference;
    out->CalcBoundingBox();
    return 0;
}

// The shrunk wall is optional and does not affect the result. If the skirt fails, out still has
// its holes filled, but -1 is returned.
int CCastTelCrown::CreateGapNoGo(CObjTriMesh* wall, CObjTriMesh* inner, CObjTriMesh* out, CObjTriMesh* shrunkWall)
{
    if (!inner || !out)
        return -1;
    if (wall && shrunkWall) {
        *shrunkWall = *wall;
        for (CQNLPt& p : shrunkWall->m_Points) {
            p.x -= 0.008f * p.nx;
            p.y -= 0.008f * p.ny;
            p.z -= 0.008f * p.nz;
        }
        shrunkWall->DropDerivedData();
        shrunkWall->CalcBoundingBox();
    }
    const int skirt = AddBaseSkirt(inner, out);
    CQNLFillHole2 filler;
    filler.m_bSmoothingOnly = true;
    // The skirt is already welded to the inner crown's border, so the opening closed here is the
    // skirt's lower edge. Filling first would leave no border for the skirt to grow from.
    const int holes = filler.FindHoles(out);
    for (int h = 0; h < holes; ++h)
        filler.FillHole(h, -1, 1);
    out->CalcBoundingBox();
    return skirt == 0 ? 0 : -1;
}
