// Curve-aligned inlay detection: the entries, the local frame, the tracking of the analysed
// records and the smoothing of the tracked line onto the model.

#include "prepline/CQNLPLDetectionInlay3.h"

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "prepline/CQNLPLDetection.h"
#include "prepline/CQNLPLInlayTools.h"
#include "prepline/CQNLPLSegmentation.h"
#include "prepline/PLGuideCurve.h"
#include "prepline/tracking/CQNLPLTrackingInlay2.h"

namespace {

// Twice the signed area of the curve's outline seen from +z.
double SignedArea(const CObjPtCloud& curve)
{
    // Sums the cross products of successive points, with the modulo closing the outline. The unit
    // square run counter-clockwise gives +2, clockwise -2; the caller uses only the sign.
    const std::vector<CQNLPt>& P = curve.m_Points;
    double area = 0.0;
    for (size_t i = 0; i < P.size(); ++i) {
        const CQNLPt &a = P[i], &b = P[(i + 1) % P.size()];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return area;
}

// The share of the part's points that lie inside the curve's outline seen from +z.
double EnclosedShare(const CObjPtCloud& part, const CObjPtCloud& curve)
{
    const std::vector<CQNLPt>& C = curve.m_Points;
    size_t inside = 0;
    for (const CQNLPt& p : part.m_Points) {
        bool in = false;
        // Even-odd test: each edge crossed on the +x side of the point flips the flag. Starting j
        // at the last point includes the closing edge. The height test comes first and ensures
        // that the two y values differ before they are divided by.
        for (size_t i = 0, j = C.size() - 1; i < C.size(); j = i++)
            if ((C[i].y > p.y) != (C[j].y > p.y) &&
                p.x < (C[j].x - C[i].x) * (p.y - C[i].y) / (C[j].y - C[i].y) + C[i].x)
                in = !in;
        inside += in ? 1 : 0;
    }
    // An empty part counts as 0, which avoids a division by zero.
    return part.m_Points.empty() ? 0.0 : static_cast<double>(inside) / static_cast<double>(part.m_Points.size());
}

// Frees the clouds as well as the list, so the caller must own them and no pointer to them may be
// used afterwards.
void DeleteAll(std::vector<CObjPtCloud*>& clouds)
{
    for (CObjPtCloud* c : clouds)
        delete c;
    clouds.clear();
}

// The tracked line smoothed and resampled at the spacing into out.
void SmoothAndResample(const CObjPtCloud* tracked, float spacing, CObjPtCloud& out)
{
    CObjPtCloud work;
    PLSmoothTrackedLine(*tracked, work);
    CQNLPtCloudFunc().ResampleBySpacing(&work, &out, spacing, 0);
}

} // namespace

void CQNLPLDetectionInlay3::LocalFrame(const float* centre, const float* direction, const CObjPtCloud& base,
                                       CRun& run)
{
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    // Maps the centre to the origin and the opening direction to +z. R and t stay in the run
    // because the model must be moved with the same pair, and the results are taken back with its
    // inverse.
    m_pMath->TransformFromDirections(centre, origin, direction, up, run.R, run.t, false);
    CQNLPtCloudFunc().TransformCloud(const_cast<CObjPtCloud*>(&base), &run.guide, run.R, run.t);
    // The sections keep the side to the right of the curve's direction: the outer side when
    // it runs counter-clockwise seen from the opening.
    if (SignedArea(run.guide) < 0.0)
        run.guide.ReverseOrder();
    run.guide.CalcBoundingBox();
}

// Fills the run stage by stage: frame, turned mesh, slices along the guide curve, their parts,
// then level slices. Each stage reads what the one before left. A null mesh, one without
// triangles, a count below 1 or a failed stage gives -1.
int CQNLPLDetectionInlay3::PrepareMesh(CObjTriMesh* mesh, int count, CRun& run)
{
    if (!mesh || mesh->m_Triangles.empty() || count < 1)
        return -1;
    // The base search works on a cloud, so the vertices are copied into the member cloud, which
    // each call overwrites.
    m_VertexCloud.Clear();
    m_VertexCloud.m_Points = mesh->m_Points;
    m_VertexCloud.CalcBoundingBox();
    CObjPtCloud base;
    float centre[3], direction[3];
    if (CQNLPLInlayTools().FindBaseInCloud(&m_VertexCloud, &base, centre, direction, -1.0f) < 0 ||
        base.GetNumPoints() < 2)
        return -1;
    LocalFrame(centre, direction, base, run);
    CQNLMeshFunc().TransformMesh(mesh, &run.mesh, run.R, run.t);
    // The vertices are moved with the same transform as the mesh, which keeps both in one frame.
    CQNLPtCloudFunc().TransformCloud(&m_VertexCloud, &m_VertexCloud, run.R, run.t);
    m_VertexCloud.m_fAvgPointDistance = -1.0f;
    // The grid sorts points by position, so it can be built only after the vertices have been
    // moved.
    m_VertexCloud.UpdateGrid(3.0f * m_VertexCloud.GetAvgPointDistance());
    if (SliceMeshAlongCurve(&run.mesh, &run.guide, count, run.slices) != 0 ||
        AnalyseSlicesInMesh(&run.mesh, run.slices, run.parts) != 0)
        return -1;
    float lowest, highest;
    // The level slices are cut only over the heights where the guide slices found candidates,
    // which is why those slices must already be analysed. Without a usable range the run fails.
    if (CandidateHeightRange(run.slices, lowest, highest) < 0)
        return -1;
    std::vector<CObjPtCloud*> contours;
    // The contours are allocated on the heap. The result is kept instead of returned at once, so
    // they are freed on success and on failure alike.
    int result = SliceMeshHorizontally(&run.mesh, contours, lowest, highest);
    if (result == 0)
        result = AnalyseLevelSlicesInMesh(&run.mesh, contours, run.levels);
    DeleteAll(contours);
    return result == 0 ? 0 : -1;
}

// The cloud counterpart of the mesh preparation. The turned points go into the run's own cloud,
// which the slicing and analysis then use in place of the caller's.
int CQNLPLDetectionInlay3::PrepareCloud(CObjPtCloud* cloud, int count, float halfWidth, CRun& run)
{
    if (!cloud || cloud->GetNumPoints() < 3 || count < 1)
        return -1;
    CObjPtCloud base;
    float centre[3], direction[3];
    if (CQNLPLInlayTools().FindBaseInCloud(cloud, &base, centre, direction, -1.0f) < 0 || base.GetNumPoints() < 2)
        return -1;
    LocalFrame(centre, direction, base, run);
    CQNLPtCloudFunc().TransformCloud(cloud, &run.cloud, run.R, run.t);
    run.cloud.CalcBoundingBox();
    float lowest, highest;
    // The order of this chain matters: the analysis supplies the candidates, the range reads them,
    // and the level slices use the two heights it sets. The first failure stops the chain, so the
    // heights are never read unset.
    if (SliceCloudAlongCurve(&run.cloud, &run.guide, count, halfWidth, run.slices) != 0 ||
        AnalyseSlicesInCloud(&run.cloud, run.slices, run.parts) != 0 ||
        CandidateHeightRange(run.slices, lowest, highest) < 0 ||
        AddLevelSlicesInCloud(&run.cloud, run.levels, halfWidth, lowest, highest) != 0)
        return -1;
    return 0;
}

// Tracks into a local cloud and writes the caller's line only on success, turned back into the
// model's frame. After -1 the line is as it was.
int CQNLPLDetectionInlay3::DetectPL(CObjTriMesh* mesh, int count, CObjPtCloud* line)
{
    CRun run;
    CObjPtCloud found;
    if (!line || PrepareMesh(mesh, count, run) != 0 ||
        TrackInMesh(&run.mesh, run.slices, run.levels, run.parts, &found, 0) != 0)
        return -1;
    CQNLPtCloudFunc().InverseTransformCloud(&found, line, run.R, run.t);
    return 0;
}

int CQNLPLDetectionInlay3::DetectPLInCloud(CObjPtCloud* cloud, int count, float halfWidth, CObjPtCloud* line)
{
    CRun run;
    CObjPtCloud found;
    // The null test comes first, so nothing is computed when there is nowhere to put the line.
    // Preparation must succeed before the tracking reads the run.
    if (!line || PrepareCloud(cloud, count, halfWidth, run) != 0 ||
        TrackInCloud(&run.cloud, run.slices, run.levels, run.parts, &found, 0) != 0)
        return -1;
    CQNLPtCloudFunc().InverseTransformCloud(&found, line, run.R, run.t);
    return 0;
}

// Tracking and cutting both happen in the local frame, and only the end of a successful run turns
// line, cap and jaw back. The outputs are therefore in the model's frame only when 0 is returned.
int CQNLPLDetectionInlay3::DetectAndSplitMesh(CObjTriMesh* mesh, int count, CObjPtCloud* line, CObjTriMesh* cap,
                                              CObjTriMesh* jaw, int mode)
{
    CRun run;
    if (!line || !cap || !jaw || PrepareMesh(mesh, count, run) != 0)
        return -1;
    if (mode == 1) {
        // The tracking result is not tested here, so the viewer also opens on a run that could not
        // be tracked. The line stays in the local frame to match the vertices and slices shown
        // with it.
        TrackInMesh(&run.mesh, run.slices, run.levels, run.parts, line, 1);
        if (m_OpenDebugViewer) {
            CObjPtCloud vertices;
            vertices.m_Points = run.mesh.m_Points;
            vertices.CalcBoundingBox();
            m_OpenDebugViewer(vertices, run.slices, *line, &run.levels);
        }
        return -2;
    }
    if (TrackInMesh(&run.mesh, run.slices, run.levels, run.parts, line, 0) != 0)
        return -1;
    CObjPtCloud projected;
    // The cut needs mesh and line in the same frame, so it must come before the line is turned
    // back.
    if (CQNLPLDetection().CutAlongPL(&run.mesh, line, cap, jaw, &projected) != 0)
        return -1;
    CQNLPtCloudFunc().InverseTransformCloud(line, line, run.R, run.t);
    CQNLMeshFunc meshFunc;
    meshFunc.InverseTransformMesh(cap, cap, run.R, run.t);
    meshFunc.InverseTransformMesh(jaw, jaw, run.R, run.t);
    return 0;
}

int CQNLPLDetectionInlay3::DetectAndSplitCloud(CObjPtCloud* cloud, int count, float halfWidth, CObjPtCloud* line,
                                               CObjPtCloud* cap, CObjPtCloud* jaw, int mode)
{
    CRun run;
    if (!line || !cap || !jaw || PrepareCloud(cloud, count, halfWidth, run) != 0)
        return -1;
    // As with the mesh, inspection shows everything in the local frame and returns -2 whether or
    // not a viewer is set.
    if (mode == 1) {
        TrackInCloud(&run.cloud, run.slices, run.levels, run.parts, line, 1);
        if (m_OpenDebugViewer)
            m_OpenDebugViewer(run.cloud, run.slices, *line, &run.levels);
        return -2;
    }
    if (TrackInCloud(&run.cloud, run.slices, run.levels, run.parts, line, 0) != 0)
        return -1;
    // The local copy is divided by the line into the enclosed cap and the surrounding jaw.
    CObjPtCloud first, second;
    // A division that leaves one side empty counts as a failure, since cap and jaw must both hold
    // points.
    if (CQNLPLSegmentation().Segment(&run.cloud, line, &first, &second) != 0 || first.m_Points.empty() ||
        second.m_Points.empty())
        return -1;
    // The order of the two parts is not relied on: the one with the larger share inside the line's
    // outline becomes the cap. Shares of 0.92 and 0.08 make the first part the cap, and a tie does
    // too. The line must still be local, because the outline is taken in x and y.
    const bool firstEnclosed = EnclosedShare(first, *line) >= EnclosedShare(second, *line);
    CQNLPtCloudFunc func;
    func.InverseTransformCloud(firstEnclosed ? &first : &second, cap, run.R, run.t);
    func.InverseTransformCloud(firstEnclosed ? &second : &first, jaw, run.R, run.t);
    func.InverseTransformCloud(line, line, run.R, run.t);
    return 0;
}

int CQNLPLDetectionInlay3::TrackRecords(std::vector<CQNLPLInlaySlice>& slices, std::vector<CQNLPLInlaySlice>& levels,
                                        std::vector<PLInlayPart>& parts, CObjPtCloud& tracked, int mode)
{
    std::vector<PLInlaySegment> segments;
    segments.reserve(parts.size());
    // Copies each part field by field into the tracker's own segment type, one segment per part in
    // the same order.
    for (const PLInlayPart& part : parts)
        segments.push_back({part.m_nFirst, part.m_nLast, part.m_nCount, part.m_nType, part.m_nPrev, part.m_nNext});
    CQNLPLTrackingInlay2 tracker;
    // Any mode but 1 reaches the tracker as 0, and any nonzero result is reported as -1.
    return tracker.Track(slices, levels, segments, &tracked, mode == 1 ? 1 : 0) == 0 ? 0 : -1;
}

// Shared by mesh and cloud, which differ only in the smoothing function they pass in. That
// function gets the raw tracked line and must fill the output line.
int CQNLPLDetectionInlay3::TrackAndSmooth(std::vector<CQNLPLInlaySlice>& slices,
                                          std::vector<CQNLPLInlaySlice>& levels, std::vector<PLInlayPart>& parts,
                                          CObjPtCloud* line, int mode,
                                          const std::function<void(CObjPtCloud*, CObjPtCloud*)>& smooth)
{
    QnlProgress().SetStatusText("Tracking prepline...", 0);
    const int timer = m_pMonitor->StartTimer();
    CObjPtCloud tracked;
    // Leaves before the smoothing, so a failed tracking does not touch the line.
    if (TrackRecords(slices, levels, parts, tracked, mode) != 0)
        return -1;
    smooth(&tracked, line);
    // The smoothing functions replace only the points of the line, so its box is computed here for
    // both of them.
    line->CalcBoundingBox();
    m_pMonitor->LogElapsed(timer, "Tracking slices");
    QnlProgress().SetStatusText("Ready", 0);
    return 0;
}

int CQNLPLDetectionInlay3::TrackInMesh(CObjTriMesh* local, std::vector<CQNLPLInlaySlice>& slices,
                                       std::vector<CQNLPLInlaySlice>& levels, std::vector<PLInlayPart>& parts,
                                       CObjPtCloud* line, int mode)
{
    // The lambda holds the bare mesh pointer. It is called before this method returns and is not
    // stored, so the mesh only has to live as long as the call.
    return TrackAndSmooth(slices, levels, parts, line, mode,
                          [this, local](CObjPtCloud* tracked, CObjPtCloud* out) { SmoothLineOnMesh(local, tracked, out); });
}

int CQNLPLDetectionInlay3::TrackInCloud(CObjPtCloud* local, std::vector<CQNLPLInlaySlice>& slices,
                                        std::vector<CQNLPLInlaySlice>& levels, std::vector<PLInlayPart>& parts,
                                        CObjPtCloud* line, int mode)
{
    return TrackAndSmooth(slices, levels, parts, line, mode,
                          [this, local](CObjPtCloud* tracked, CObjPtCloud* out) { SmoothLineOnCloud(local, tracked, out); });
}

void CQNLPLDetectionInlay3::SmoothLineOnMesh(CObjTriMesh* local, CObjPtCloud* tracked, CObjPtCloud* line)
{
    const float e = local->GetAverageEdgeLength();
    CObjPtCloud resampled;
    // The spacing follows the mesh resolution: a mean edge of 0.1 puts the line points 0.3 apart
    // and makes the distance given to the triangle search 1.0.
    SmoothAndResample(tracked, 3.0f * e, resampled);
    // Must run before the loop, which takes the grid from the mesh for each line point.
    local->UpdateMeshGrid(3.0f * e);
    // Overwrites the state of every vertex. The entries above pass the run's turned copy, so the
    // caller's mesh keeps its own states.
    for (CQNLPt& p : local->m_Points)
        p.state = 7;
    for (size_t i = 0; i < resampled.m_Points.size(); ++i) {
        CQNLPt& p = resampled.m_Points[i];
        float s, v, distance;
        int code;
        const CQNLMeshTri* tri = local->GetMeshGrid()->FindClosestTriangle(&p.x, 10.0f * e, s, v, distance, code, 0);
        // A point without a triangle is logged and keeps its smoothed position. It is not removed,
        // so the line has no gap there, but that point need not lie on the surface.
        if (!tri) {
            m_pMonitor->LogFormat("Smoothing: projection of point %d failed!\n", static_cast<int>(i));
            continue;
        }
        // Replaces the point by the surface point that the search described through s and v on the
        // three corners. The write goes straight into the coordinates of the resampled point.
        m_pMath->BarycentricPoint(&local->m_Points[static_cast<size_t>(tri->v[0])].x,
                                  &local->m_Points[static_cast<size_t>(tri->v[1])].x,
                                  &local->m_Points[static_cast<size_t>(tri->v[2])].x, s, v, &p.x);
    }
    line->m_Points = resampled.m_Points;
}

void CQNLPLDetectionInlay3::SmoothLineOnCloud(CObjPtCloud* local, CObjPtCloud* tracked, CObjPtCloud* line)
{
    const float a = local->GetAvgPointDistance();
    CObjPtCloud resampled;
    // Same scheme as on the mesh, with the average point distance in place of the edge length: the
    // line points lie three point distances apart.
    SmoothAndResample(tracked, 3.0f * a, resampled);
    // Normals of the cloud are then fitted where needed.
    for (CQNLPt& p : local->m_Points)
        p.state = 7;
    // Moves the resampled points in place, so it has to run before they are copied into the line.
    PLProjectOntoCloud(*m_pMonitor, *local, resampled);
    line->m_Points = resampled.m_Points;
}
