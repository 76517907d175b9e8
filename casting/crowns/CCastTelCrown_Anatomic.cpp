// The anatomic crown: a library tooth trimmed above the wall border line, joined to the inner
// crown below it, smoothed along the joint and thickened wherever it would fall below the
// minimum wall.
#include "casting/crowns/CCastTelCrown.h"
#include "core/services/CQNLMonitorSilence.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/intersection/CQNLBoole.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "meshops/stitch/CQNLStitchMeshes.h"

namespace {

constexpr float kMaxCapAngle = 2.6179938f; // 150 degrees

} // namespace

int CCastTelCrown::CreateAnatomicCrown(CObjTriMesh* inner, CObjTriMesh* library, CObjPtCloud* line, CObjTriMesh* out)
{
    if (!inner || !library || !line || !out)
        return -1;
    CObjTriMesh trimmed(*library);
    TrimLibraryCrown(&trimmed, line);
    if (BuildAnatomicCrown(inner, &trimmed, line, out) != 0)
        return -1;
    return LabelCrownVertices(out, &m_JoinVertices, &m_OffsetMarginCurve, library);
}

int CCastTelCrown::BuildAnatomicCrown(CObjTriMesh* inner, CObjTriMesh* library, CObjPtCloud* line, CObjTriMesh* out)
{
    if (!inner || !library || !line || !out)
        return -1;
    CObjTriMesh extended;
    if (ExtendBorderToCurve(inner, line, &extended) != 0 || ExtendBorderTowards(&extended, library) != 0)
        return -1;
    *out = *library;
    CQNLStitchMeshes stitch;
    stitch.m_bFairTransition = 1;
    if (stitch.ConnectLongestBorders(&extended, out) < 0)
        return -1;
    CQNLMeshFunc meshFunc;
    CObjPtCloud libraryBorder;
    if (meshFunc.GetLongestBorder(library, &libraryBorder) == 0) {
        std::vector<CQNLPt*> seam;
        CollectVerticesNearCurve(out, &libraryBorder, 0.001f, seam);
        if (!seam.empty())
            CQNLSmoother().SmoothMeshOnSurface(out, out, 3, &seam);
    }
    if (meshFunc.RemoveDegenerateTriangles(out, 0.1f, kMaxCapAngle, out) != 0)
        return -1;
    out->CalcNormals();
    out->CalcBoundingBox();
    return EnsureWallThickness(out, &m_WallMesh);
}

int CCastTelCrown::EnsureWallThickness(CObjTriMesh* crown, CObjTriMesh* wall)
{
    if (!crown || !wall)
        return -1;
    CObjTriMesh skirted;
    if (AddBorderSkirt(wall, &skirted) != 0)
        return -1;
    CQNLBoole boole;
    boole.m_nTries = 10;
    boole.m_bDropLowestCurve = true;
    CObjTriMesh united;
    int result;
    {
        const CQNLMonitorSilence quiet;
        result = boole.Union(crown, &skirted, &united);
    }
    if (result < 0)
        return -1;
    if (result == 1) {
        // The crown does not cut the wall: it stays as it is.
        *crown = united;
        crown->CalcBoundingBox();
        return 0;
    }
    std::vector<CObjPtCloud> curves;
    boole.GetIntersectionCurves(curves);
    CObjPtCloud seamPoints;
    for (const CObjPtCloud& c : curves)
        seamPoints.Append(&c);
    std::vector<CQNLPt*> collapse, fixed;
    if (!seamPoints.m_Points.empty()) {
        seamPoints.CalcBoundingBox();
        seamPoints.UpdateGrid(3.0f * seamPoints.GetAvgPointDistance());
        for (CQNLPt& p : united.m_Points)
            if (seamPoints.GetGrid()->FindNearestPoint(p.x, p.y, p.z, 0.001f))
                collapse.push_back(&p);
    }
    CollectVerticesNearCurve(&united, &m_OffsetMarginCurve, 0.001f, fixed);
    const float half = 0.5f * crown->GetAverageEdgeLength();
    crown->Clear();
    if (CQNLCollapseEdge().CollapseShortEdgesMarked(&united, crown, half, collapse, fixed, -1) != 0)
        return -1;
    if (CQNLMeshFunc().RemoveDegenerateTriangles(crown, 0.1f, kMaxCapAngle, crown) != 0)
        return -1;
    PushOutOfSurface(crown, wall);
    std::vector<CQNLPt*> region;
    CollectContactRegion(crown, &seamPoints, &m_JoinVertices, 0.7f, region);
    if (!region.empty())
        CQNLSmoother().SmoothMeshOutwardOnly(crown, crown, 10, &region);
    crown->CalcBoundingBox();
    return 0;
}
