// The minimum-wall shell and the offset crown (offsets of the inner crown by a thickness that
// differs above and below an area-limit line), and the offset of a crown by a depth field
// closed onto the inner crown (the reductions).
#include <algorithm>

#include "casting/construction/MarkEvenlySpacedPoints.h"
#include "casting/crowns/CCastTelCrown.h"
#include "casting/crowns/CastCrownStrips.h"
#include "core/model/CQNLDataStructure.h"
#include "core/services/CQNLDocInterface.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/offset/CQNLOffsetParallel.h"
#include "meshops/repair/CQNLRepairMesh.h"
#include "meshops/stitch/CQNLStitchMeshes.h"

namespace {

constexpr float kMinimumWall = 0.05f;
constexpr float kNoSurface = 10000.0f;

// Distance from the point to the part's surface within 0.02 mm, or kNoSurface.
float NearPart(const CObjTriMesh& part, const CQNLPt& p)
{
    const CQNLMeshGrid* grid = part.GetMeshGrid();
    if (!grid)
        return kNoSurface;
    float s = 0, t = 0, d = 0;
    int code = 0;
    const float q[3] = {p.x, p.y, p.z};
    return grid->FindClosestTriangle(q, 0.02f, s, t, d, code, 0) ? d : kNoSurface;
}

// The offset of the crown layers: resolution the source's average edge length, clipped at its
// longest border.
int OffsetLayer(CObjTriMesh* source, CObjTriMesh* out, const std::vector<float>& field)
{
    CQNLOffsetParallel offsetter;
    offsetter.m_bSilent = 1;
    return offsetter.Offset(source, out, source->GetAverageEdgeLength(), &field, -1.0f, 1.0f, 1, 1) < 0 ? -1 : 0;
}

} // namespace

int CCastTelCrown::ThicknessField(CObjTriMesh* inner, CObjPtCloud* limitLine, float general, float margin,
                                  std::vector<float>& field)
{
    if (!inner || !limitLine || inner->GetNumTriangles() == 0)
        return -1;
    CObjPtCloud line;
    if (ResampleCounterClockwise(limitLine, 0.1f, &line) != 0)
        return -1;
    CObjTriMesh copy(*inner), above, below;
    CObjPtCloud projected;
    if (CQNLClipMesh().SplitMesh(&copy, &line, true, &above, &below, &projected, -1, -1,
                                 5.0f * inner->GetAverageEdgeLength()) != 0)
        return -1;
    above.UpdateMeshGrid(3.0f * above.GetAverageEdgeLength());
    below.UpdateMeshGrid(3.0f * below.GetAverageEdgeLength());
    field.assign(inner->m_Points.size(), 0.0f);
    for (size_t i = 0; i < inner->m_Points.size(); ++i) {
        const float dA = NearPart(above, inner->m_Points[i]), dB = NearPart(below, inner->m_Points[i]);
        field[i] = dB > dA ? general : margin;
    }
    return SmoothDistances(field, inner, 10, 5.0f * inner->GetAverageEdgeLength());
}

int CCastTelCrown::MinimumWallThickness(CObjTriMesh* inner, CObjPtCloud* limitLine, float general, float margin,
                                        std::vector<float>& field, CObjPtCloud* border, CObjTriMesh* shell)
{
    m_FailedStep.clear();
    constexpr const char* kOperation = "Minimum wall";
    if (!inner || !border || !shell)
        return FailStep(kOperation, "taking the inner crown", kRemedyMarginLine);
    field.assign(inner->m_Points.size(), 0.0f);
    if (ThicknessField(inner, limitLine, general, margin, field) != 0)
        return FailStep(kOperation, "dividing the inner crown at the area limit", kRemedyPageValues);
    for (float& v : field)
        v = std::max(v, kMinimumWall);
    shell->Clear();
    if (OffsetLayer(inner, shell, field) != 0)
        return FailStep(kOperation, "offsetting the inner crown by the wall thickness", kRemedyPageValues);
    // Where the margin line runs wavy over the gum, the offset can fold over itself next to its
    // border; those few crossing triangles are cut out (the border kept), since a wall that
    // crosses itself can be given no skirt and united with no crown.
    if (CQNLMeshFunc().FindSelfIntersections(shell, nullptr) != 0) {
        CQNLRepairMesh repair;
        if (repair.RemoveSelfIntersections(shell, shell, -1) != 0 || !repair.LeftClean())
            return FailStep(kOperation, "offsetting the inner crown by the wall thickness", kRemedyMarginLine);
        shell->CalcNormals();
        shell->CalcBoundingBox();
    }
    border->Clear();
    if (CQNLMeshFunc().GetLongestBorder(shell, border) != 0)
        return FailStep(kOperation, "finding the border of the wall", kRemedyMarginLine);
    MarkEvenlySpacedPoints(border, 10);
    m_WallMesh = *shell;
    m_WallMesh.CalcNormals();
    m_WallMesh.CalcBoundingBox();
    if (CQNLStitchMeshes().Stitch(inner, shell, shell, 0, 0.0f, 1) < 0)
        return FailStep(kOperation, "stitching the wall onto the inner crown", kRemedyPageValues);
    return 0;
}

int CCastTelCrown::OffsetCrown(CObjTriMesh* inner, CObjPtCloud* limitLine, float general, float margin,
                               const std::vector<float>& minDistances, CObjPtCloud* border, CObjTriMesh* raw,
                               CObjTriMesh* crown)
{
    m_FailedStep.clear();
    constexpr const char* kOperation = "Offset crown";
    if (!inner || !border || !raw || !crown || minDistances.size() != inner->m_Points.size())
        return FailStep(kOperation, "taking the inner crown and the minimum wall", kRemedyMarginLine);
    std::vector<float> field;
    if (ThicknessField(inner, limitLine, general, margin, field) != 0)
        return FailStep(kOperation, "dividing the inner crown at the area limit", kRemedyPageValues);
    for (size_t i = 0; i < field.size(); ++i)
        field[i] = std::max(field[i], minDistances[i]);
    raw->Clear();
    if (OffsetLayer(inner, raw, field) != 0)
        return FailStep(kOperation, "offsetting the inner crown by the thickness", kRemedyPageValues);
    border->Clear();
    if (CQNLMeshFunc().GetLongestBorder(raw, border) != 0)
        return FailStep(kOperation, "finding the border of the outer surface", kRemedyMarginLine);
    if (CQNLStitchMeshes().Stitch(inner, raw, crown, 0, 0.0f, 1) < 0)
        return FailStep(kOperation, "stitching the outer surface onto the inner crown", kRemedyPageValues);
    return 0;
}

int CCastTelCrown::OffsetAndStitch(CObjTriMesh* source, CObjTriMesh* out, const std::vector<float>& field)
{
    if (!source || !out || field.size() != source->m_Points.size())
        return -1;
    out->Clear();
    if (OffsetLayer(source, out, field) != 0)
        return -1;
    CQNLDocInterface* doc = QnlDocCalls(m_pDoc);
    auto* inner = doc ? dynamic_cast<CObjTriMesh*>(doc->GetObjectList().FindByName("InnerCrown")) : nullptr;
    if (!inner)
        return -1;
    if (CQNLCollapseEdge().CollapseShortEdges(out, out, inner->GetAverageEdgeLength(), true, -1) != 0)
        return -1;
    return CQNLStitchMeshes().Stitch(inner, out, out, 0, 0.0f, 1) < 0 ? -1 : 0;
}
