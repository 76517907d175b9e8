// The crown object's members and its zone lines: the margin cut, the occlusal line of the
// primary crown, closed lines offset over a surface and the alignment of their start points.
#include "casting/crowns/CCastTelCrown.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "casting/construction/MarkEvenlySpacedPoints.h"
#include "casting/crowns/CastCrownStrips.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/clip/CQNLClipMesh.h"
#include "meshops/decimation/CQNLCollapseEdge.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/remesh/CQNLRefineMesh.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "platform/CQNLUserInterface.h"

namespace {

constexpr int kControlPoints = 10;
constexpr float kSteepAngle = 1.0471976f; // 60 degrees

// Of the crown's height above its border, the share the occlusal table keeps clear of the
// border: the flat band of gum that a margin line drawn outside the gum line leaves inside it,
// and the gently sloped papillae, are no part of the occlusal surface.
constexpr float kOcclusalClearance = 0.25f;

// Keeps the flag 0 (the occlusal table) only on the flat triangles that lie clear of the
// mesh's border by the share of the crown's height and connect to the highest of them over
// flat triangles; the others get -1. Nothing changes when no flat triangle would be left.
void KeepOcclusalTable(CObjTriMesh* upper)
{
    CObjTriMesh copy(*upper);
    CObjPtCloud border;
    if (CQNLMeshFunc().GetLongestBorder(&copy, &border) != 0 || border.m_Points.empty())
        return;
    float b[6];
    upper->CalcBoundingBox();
    upper->GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    double mean = 0;
    for (const CQNLPt& p : border.m_Points)
        mean += p.z;
    mean /= static_cast<double>(border.m_Points.size());
    const float clearance = kOcclusalClearance * (b[5] - static_cast<float>(mean));
    if (clearance <= 0)
        return;
    border.CalcBoundingBox();
    border.UpdateGrid(clearance);
    const CQNLCloudGrid* grid = border.GetGrid();
    const size_t n = upper->m_Triangles.size();
    std::vector<char> clear(n, 0);
    int top = -1;
    for (size_t i = 0; i < n; ++i) {
        const CQNLMeshTri& t = upper->m_Triangles[i];
        if (t.flag != 0)
            continue;
        bool near = false;
        for (const int v : t.v) {
            const CQNLPt& p = upper->m_Points[static_cast<size_t>(v)];
            near = near || grid->FindNearestPoint(p.x, p.y, p.z, clearance) != nullptr;
        }
        if (near)
            continue;
        clear[i] = 1;
        const float z = upper->m_Points[static_cast<size_t>(t.v[0])].z;
        if (top < 0 || z > upper->m_Points[static_cast<size_t>(upper->m_Triangles[static_cast<size_t>(top)].v[0])].z)
            top = static_cast<int>(i);
    }
    if (top < 0)
        return;
    upper->UpdateEdges();
    const CQNLMeshEdges* edges = upper->GetEdges();
    std::vector<char> reached(n, 0);
    std::vector<int> front(1, top);
    reached[static_cast<size_t>(top)] = 1;
    while (!front.empty()) {
        const int t = front.back();
        front.pop_back();
        for (int k = 0; k < 3; ++k) {
            const int m = edges->GetNeighbourIndex(t, k);
            if (m >= 0 && clear[static_cast<size_t>(m)] && !reached[static_cast<size_t>(m)]) {
                reached[static_cast<size_t>(m)] = 1;
                front.push_back(m);
            }
        }
    }
    for (size_t i = 0; i < n; ++i)
        upper->m_Triangles[i].flag = reached[i] ? 0 : -1;
}

// The least distance between a point of one line and a point of the other.
float LeastDistance(const CObjPtCloud& a, const CObjPtCloud& b)
{
    float least = 1e30f;
    for (const CQNLPt& p : a.m_Points)
        for (const CQNLPt& q : b.m_Points)
            least = std::min(least, (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    return std::sqrt(least);
}

// Half the height between the middles of the lines' boxes.
float HalfHeight(CObjPtCloud& occlusal, CObjPtCloud& margin)
{
    float o[6], m[6];
    occlusal.GetBoundingBox(o[0], o[1], o[2], o[3], o[4], o[5]);
    margin.GetBoundingBox(m[0], m[1], m[2], m[3], m[4], m[5]);
    return ((o[4] + o[5]) / 2.0f - (m[4] + m[5]) / 2.0f) / 2.0f;
}

float Dist2(const CQNLPt& p, const float* q)
{
    return (p.x - q[0]) * (p.x - q[0]) + (p.y - q[1]) * (p.y - q[1]) + (p.z - q[2]) * (p.z - q[2]);
}

// The wait cursor for the lifetime of the object.
struct WaitCursor {
    WaitCursor() { QnlUI().BeginWaitCursor(); }
    ~WaitCursor() { QnlUI().EndWaitCursor(); }
};

} // namespace

CCastTelCrown::CCastTelCrown()
    : m_fMaxBandWidth(1.5f),
      m_fMaxBandAngle(0.5235988f),
      m_fMinBandAngle(-0.5235988f),
      m_ToothFrame{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
      m_nCutStart(-1),
      m_fCutLength(0.0f),
      m_fAlignFactor(0.5f)
{
}

CCastTelCrown::~CCastTelCrown() = default;

int CCastTelCrown::OffsetCurveOnSurface(CObjTriMesh* mesh, CObjPtCloud* line, float d, CObjPtCloud* out)
{
    if (!mesh || !line || !out || !std::isfinite(d))
        return -1;
    if (std::fabs(d) < 0.001f) {
        if (out != line) {
            out->m_Points = line->m_Points;
            out->CalcBoundingBox();
        }
        return 0;
    }
    CQNLPtCloudFunc cloudFunc;
    CObjPtCloud resampled;
    cloudFunc.ResampleBySpacing(line, &resampled, 0.25f, 0);
    if (d > 0.0f)
        resampled.ReverseOrder();
    CObjPtCloud projected;
    if (CQNLClipMesh().ProjectPolyline(&resampled, true, mesh, &projected, 5.0f * mesh->GetAverageEdgeLength()) != 0)
        return -1;
    CObjPtCloud offset;
    if (CQNLMeshFunc().OffsetCurveOnMesh(&projected, 0, mesh, std::fabs(d), &offset) != 0)
        return -1;
    out->m_Points = offset.m_Points;
    out->CalcBoundingBox();
    return 0;
}

void CCastTelCrown::AlignCurveStart(CObjPtCloud* reference, CObjPtCloud* line)
{
    if (!reference || !line || reference->m_Points.empty() || line->m_Points.empty())
        return;
    const int n = line->GetNumPoints();
    const CQNLPt& first = reference->m_Points.front();
    const float start[3] = {first.x, first.y, first.z};
    float foot[3] = {first.x, first.y, first.z};
    float arc = 0.0f;
    int segment = 0;
    CQNLPtCloudFunc().ClosestPointOnPolyline(start, line, foot, arc, segment, 1);
    segment = std::clamp(segment, 0, n - 1);
    const int next = (segment + 1) % n;
    // The nearer end of the nearest segment; the later one on a tie.
    const int s = Dist2(line->m_Points[static_cast<size_t>(next)], foot) > Dist2(line->m_Points[static_cast<size_t>(segment)], foot)
                      ? segment
                      : next;
    std::rotate(line->m_Points.begin(), line->m_Points.begin() + s, line->m_Points.end());
    MarkEvenlySpacedPoints(line, kControlPoints);
    line->CalcBoundingBox();
}

int CCastTelCrown::FailStep(const char* operation, const char* step, EStepRemedy remedy)
{
    m_FailedStep = step;
    m_nFailedStepRemedy = remedy;
    m_pMonitor->LogFormat("%s: %s failed\n", operation, step);
    return -1;
}

int CCastTelCrown::OffsetZoneLine(CObjTriMesh* mesh, CObjPtCloud* reference, float distance, CObjPtCloud* out)
{
    m_FailedStep.clear();
    if (OffsetCurveOnSurface(mesh, reference, distance, out) != 0)
        return FailStep("Area limit line", "offsetting the margin line over the inner crown to the area limit",
                        kRemedyMarginLine);
    AlignCurveStart(reference, out);
    return 0;
}

int CCastTelCrown::UpdateZoneLine(CObjPtCloud* reference, CObjTriMesh* mesh, float distance, CObjPtCloud* line)
{
    if (!line)
        return -1;
    const CObjPtCloud kept(*line);
    line->m_Points.clear();
    if (OffsetCurveOnSurface(mesh, reference, distance, line) != 0) {
        *line = kept;
        return -1;
    }
    AlignCurveStart(reference, line);
    return 0;
}

int CCastTelCrown::SplitAtMarginLine(CObjTriMesh* model, CObjPtCloud* margin, CObjTriMesh* upper, CObjTriMesh* lower,
                                     CObjPtCloud* projected)
{
    if (!model || !margin || !upper || !lower || !projected || model->GetNumTriangles() == 0)
        return -1;
    CObjPtCloud line;
    if (ResampleCounterClockwise(margin, 0.1f, &line) != 0)
        return -1;
    if (CQNLClipMesh().SplitMesh(model, &line, true, upper, lower, projected, -1, -1,
                                 5.0f * model->GetAverageEdgeLength()) != 0)
        return -1;
    CQNLCollapseEdge collapse;
    if (collapse.CollapseShortEdges(upper, upper, 0.5f * upper->GetAverageEdgeLength(), true, -1) != 0)
        return -1;
    if (CQNLRefineMesh().Subdivide(upper, upper, 0.25f, nullptr) < 0)
        return -1;
    upper->CalcAvgEdgeLength();
    if (collapse.CollapseShortEdges(lower, lower, 0.5f * upper->GetAverageEdgeLength(), true, -1) != 0)
        return -1;
    // The model below the margin is closed; the single fills' results do not matter.
    CQNLFillHole2 filler;
    filler.m_bSmoothingOnly = true;
    const int holes = filler.FindHoles(lower);
    for (int h = 0; h < holes; ++h)
        filler.FillHole(h, -1, 1);
    return 0;
}

int CCastTelCrown::FindOcclusalLine(CObjTriMesh* upper, CObjPtCloud* occlusal, bool tableOnly)
{
    if (!upper || !occlusal)
        return -1;
    const float up[3] = {0.0f, 0.0f, 1.0f};
    for (CQNLMeshTri& t : upper->m_Triangles) {
        const float n[3] = {t.nx, t.ny, t.nz};
        t.flag = m_pMath->AngleBetween(n, up) > kSteepAngle ? -1 : 0;
    }
    if (tableOnly)
        KeepOcclusalTable(upper);
    CObjTriMesh work;
    upper->CopyUnmarkedTo(&work);
    work.CalcBoundingBox();
    CObjPtCloud line;
    if (work.GetNumTriangles() == 0 || CQNLMeshFunc().GetLongestBorder(&work, &line) != 0)
        return -1;
    CQNLSmoother smoother;
    smoother.SmoothPolyline(&line, 2, 2, 1, &line, 1, -1.0f);
    smoother.SmoothPolyline(&line, 1, 3, 1, &line, 3, -1.0f);
    CObjPtCloud projected;
    if (CQNLClipMesh().ProjectPolyline(&line, true, upper, &projected, 5.0f * upper->GetAverageEdgeLength()) < 0)
        return -1;
    occlusal->m_Points = projected.m_Points;
    occlusal->CalcBoundingBox();
    return 0;
}

bool CCastTelCrown::LateralLineHolds(CObjTriMesh* upper, CObjPtCloud* margin, float h, const CObjPtCloud& occlusal,
                                     CObjPtCloud* lateral)
{
    lateral->m_Points.clear();
    if (h <= 0 || OffsetCurveOnSurface(upper, margin, h, lateral) != 0)
        return false;
    // Started as the wizard keeps it: the division's resampling starts there.
    AlignCurveStart(margin, lateral);
    // The division the inner crown makes: the crown above the occlusal line cut off, the rest
    // divided along the lateral line.
    CObjTriMesh occlusalPart, rest, transitional, lateralPart;
    CObjPtCloud line(occlusal);
    return SplitCrownAlong(upper, &line, &occlusalPart, &rest) == 0 &&
           SplitCrownAlong(&rest, lateral, &transitional, &lateralPart) == 0;
}

int CCastTelCrown::CalcZoneLines(CObjTriMesh* model, CObjPtCloud* margin, CObjTriMesh* upper, CObjTriMesh* lower,
                                 CObjPtCloud* occlusal, CObjPtCloud* lateral, float* halfHeight)
{
    m_FailedStep.clear();
    m_fZoneGap = 0;
    if (!model || !margin || !upper || !lower || !occlusal || !lateral || !halfHeight)
        return -1;
    const WaitCursor wait;
    // Each step depends on the margin line alone.
    auto fail = [this](const char* step) { return FailStep("Zone lines", step, kRemedyMarginLine); };
    upper->Clear();
    CObjPtCloud projected;
    if (SplitAtMarginLine(model, margin, upper, lower, &projected) != 0)
        return fail("dividing the model at the margin line");
    margin->m_Points = projected.m_Points;
    margin->CalcBoundingBox();
    if (FindOcclusalLine(upper, occlusal) != 0)
        return fail("finding the occlusal line above the margin line");
    // The half height between the lines' boxes, where the lateral line it gives keeps clear of
    // the occlusal line all round the tooth.
    *halfHeight = HalfHeight(*occlusal, *margin);
    if (!LateralLineHolds(upper, margin, *halfHeight, *occlusal, lateral)) {
        // Else the occlusal line of the occlusal table alone (where the flat triangles reach the
        // margin line, a tall premolar's papillae or a band of gum inside a wide margin line
        // laid it onto the margin line), and its half height; where that does not hold either,
        // half the gap between the lines: closer to the margin than the gap, the lateral line
        // cannot reach the occlusal line.
        CObjPtCloud table;
        if (FindOcclusalLine(upper, &table, true) == 0) {
            occlusal->m_Points = table.m_Points;
            occlusal->CalcBoundingBox();
        }
        m_fZoneGap = LeastDistance(*occlusal, *margin);
        *halfHeight = HalfHeight(*occlusal, *margin);
        if (!LateralLineHolds(upper, margin, *halfHeight, *occlusal, lateral)) {
            *halfHeight = 0.5f * m_fZoneGap;
            lateral->m_Points.clear();
            if (OffsetCurveOnSurface(upper, margin, *halfHeight, lateral) != 0)
                return fail("offsetting the margin line to the lateral line");
        }
    }
    m_fZoneGap = LeastDistance(*occlusal, *margin);
    MarkEvenlySpacedPoints(occlusal, kControlPoints);
    MarkEvenlySpacedPoints(margin, kControlPoints);
    AlignCurveStart(margin, lateral);
    return 0;
}
