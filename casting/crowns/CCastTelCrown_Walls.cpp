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
#include "meshops/fillhole/CQNLFillHole2.h"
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

// The source with every hole but its longest border filled, and the field carried to the
// fill's new vertices from the nearest vertex of the source. False when there was no such
// hole, or a fill moved or dropped a vertex of the source (the field would no longer fit).
bool FillHolesButBorder(const CObjTriMesh& source, const std::vector<float>& field, CObjTriMesh* filled,
                        std::vector<float>* filledField)
{
    *filled = source;
    CQNLFillHole2 filler;
    const int holes = filler.FindHoles(filled);
    int border = -1;
    for (int i = 0; i < holes; ++i)
        if (border < 0 || filler.GetHoleBoundary(i)->GetNumPoints() > filler.GetHoleBoundary(border)->GetNumPoints())
            border = i;
    int merged = 0;
    for (int i = 0; i < holes; ++i)
        if (i != border)
            merged += filler.FillHole(i, 0, 1) == 0 ? 1 : 0;
    filler.ClearHoles();
    const size_t n = source.m_Points.size();
    if (merged == 0 || filled->m_Points.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (filled->m_Points[i].x != source.m_Points[i].x || filled->m_Points[i].y != source.m_Points[i].y ||
            filled->m_Points[i].z != source.m_Points[i].z)
            return false;
    CObjPtCloud kept;
    for (size_t i = 0; i < n; ++i) {
        CQNLPt p = source.m_Points[i];
        p.state = static_cast<int>(i);
        kept.AddPoint(p);
    }
    kept.CalcBoundingBox();
    *filledField = field;
    filledField->resize(filled->m_Points.size());
    for (size_t i = n; i < filled->m_Points.size(); ++i) {
        const CQNLPt& p = filled->m_Points[i];
        const CQNLPt* q = kept.FindNearestPoint(p.x, p.y, p.z);
        (*filledField)[i] = q ? field[static_cast<size_t>(q->state)] : field.front();
    }
    filled->CalcNormals();
    filled->CalcBoundingBox();
    return true;
}

// The offset of the crown layers: resolution the source's average edge length (or the one
// given), clipped at its longest border.
int OffsetLayer(CObjTriMesh* source, CObjTriMesh* out, const std::vector<float>& field, float resolution = 0.0f)
{
    CQNLOffsetParallel offsetter;
    offsetter.m_bSilent = 1;
    const float cell = resolution > 0.0f ? resolution : source->GetAverageEdgeLength();
    return offsetter.Offset(source, out, cell, &field, -1.0f, 1.0f, 1, 1) < 0 ? -1 : 0;
}

// OffsetLayer over the source with its holes (all but its border) filled. The offset of a
// source with a hole has a hole over it; one near the border (a flaw of the scan the inner
// crown carries) merges with the cut at the border into a notch of the layer's border, into
// which the skirt across the minimum wall's border folds.
int OffsetWholeLayer(CObjTriMesh* source, CObjTriMesh* out, const std::vector<float>& field)
{
    CObjTriMesh filled;
    std::vector<float> filledField;
    if (!FillHolesButBorder(*source, field, &filled, &filledField))
        return OffsetLayer(source, out, field);
    return OffsetLayer(&filled, out, filledField, source->GetAverageEdgeLength());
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
    if (OffsetWholeLayer(inner, shell, field) != 0)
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
