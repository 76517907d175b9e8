/*
 * Turns a tooth's concave grooves into point-cloud polylines. Two entry paths, one for meshes and
 * one for clouds, cut their input into concave regions and find one closed outline for each. Both
 * hand region and outline to AddFissureOfRegion, which traces the medial points and appends the
 * result to the caller's list. FilterAndMergeFissures is the closing step: it takes such a list
 * and an equator, merges what passes its tests and leaves the list empty. The fissures travel only
 * through that list, while the object itself supplies just the monitor for the log, which has to
 * be set beforehand.
 */
#include "analysis/tooth/CQNLCalcFissure.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/CQNLCurvatures.h"
#include "analysis/CSliceCurvature.h"
#include "analysis/detection/CQNLFindBorder.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "fitting/CCalcFitLine.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLNbCloud.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

// Counted on the sampled points for a mesh part, but on the cluster's own points for a cloud.
constexpr int kMinRegionPoints = 50;
constexpr float kMeshSampling = 0.04f;
constexpr float kMeshMedialSpacing = 0.06f;
constexpr int kHalfWindow = 3;     // outline smoothing and the normal fit's window
constexpr int kNeighbourGap = 3;   // outline points this close along the outline are no partners
constexpr float kOppositeCos = 0.5f;
constexpr float kEmptySq = 0.9025f; // (0.95)^2
constexpr float kTiny = 1e-6f;
constexpr int kMeanFilter = 1;

void Status(const std::string& text)
{
    QnlProgress().SetStatusText(text, 0);
}

// Clearing after the deletes leaves the caller's list without dangling pointers, so it can be
// filled again.
void DeleteAll(std::vector<CObjPtCloud*>& clouds)
{
    for (CObjPtCloud* c : clouds)
        delete c;
    clouds.clear();
}

// The outline normal of point k: the line fit's direction through its window turned by +90
// degrees about z, or state -1 where the outline degenerates.
void OutlineNormal(CObjPtCloud& outline, int k, CCalcFitLine& fit, std::vector<CQNLPt*>& window)
{
    const int n = outline.GetNumPoints();
    // The outline is treated as a ring: the double modulo also maps negative indices, so with n =
    // 100 index -2 gives point 98.
    auto at = [&](int i) -> CQNLPt& { return outline.m_Points[static_cast<size_t>(((i % n) + n) % n)]; };
    CQNLPt& p = at(k);
    const float chord[2] = {at(k + 1).x - at(k - 1).x, at(k + 1).y - at(k - 1).y};
    // Set first, so that each early return below leaves the point marked as having no normal;
    // CalcMedialPoints skips such points both as start and as partner.
    p.state = -1;
    if (std::hypot(chord[0], chord[1]) < kTiny)
        return;
    window.clear();
    for (int i = k - kHalfWindow; i <= k + kHalfWindow; ++i)
        window.push_back(&at(i));
    float centre[3], dir[3];
    if (fit.FitLinePtrs(window, centre, dir) != 0)
        return;
    // A fitted line has no preferred sense. The chord from the previous to the next point supplies
    // it, so that all normals end up on the same side of the running direction.
    if (dir[0] * chord[0] + dir[1] * chord[1] < 0.0f)
        dir[0] = -dir[0], dir[1] = -dir[1];
    // The fit is spatial but the normal is needed in x-y only, so the direction is normalised by
    // its plan length. The negated test below also rejects a NaN length.
    const float length = std::hypot(dir[0], dir[1]);
    if (!(length > kTiny))
        return;
    // Running along (1, 0) gives the normal (0, 1), the left-hand side, which is the interior of a
    // counter-clockwise outline.
    p.nx = -dir[1] / length;
    p.ny = dir[0] / length;
    p.nz = 0.0f;
    p.state = 0;
}

// Deletes the fissures the predicate names, the last fissure taking each one's place; the count.
template <class Predicate>
int DropFissures(std::vector<CObjPtCloud*>& fissures, Predicate drop)
{
    int removed = 0;
    for (size_t i = 0; i < fissures.size();) {
        if (drop(*fissures[i])) {
            delete fissures[i];
            // The index stays put after a removal because the fissure moved in has not been tested
            // yet. Dropping A from A, B, C leaves C, B, so the order of the list is not kept.
            fissures[i] = fissures.back();
            fissures.pop_back();
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

} // namespace

float CQNLCalcFissure::CurvatureThreshold(float d)
{
    // Falls linearly from 0.013 at a distance of 0.04 or less to 0.009 at 0.10 or more; a distance
    // of 0.07 gives f = 0.5 and a threshold of 0.011.
    const float f = std::clamp((d - 0.04f) / 0.06f, 0.0f, 1.0f);
    return 0.013f - 0.004f * f;
}

void CQNLCalcFissure::CalcMedialPoints(CObjPtCloud* region, CObjPtCloud* outline, CObjPtCloud* medial)
{
    region->CalcBoundingBox();
    const float a = region->GetAvgPointDistance();
    region->UpdateGrid(3.0f * a);
    float xmin, xmax, ymin, ymax, zmin, zmax;
    region->GetBoundingBox(xmin, xmax, ymin, ymax, zmin, zmax);
    const int n = outline->GetNumPoints();
    CCalcFitLine fit;
    std::vector<CQNLPt*> window;
    // All normals have to be ready before the search starts, since each point is compared with the
    // normals of its partners further along the outline.
    for (int k = 0; k < n; ++k)
        OutlineNormal(*outline, k, fit, window);
    const std::vector<CQNLPt>& O = outline->m_Points;
    const float down[3] = {0, 0, -1};
    for (int i = 0; i < n; ++i) {
        const CQNLPt& Pi = O[static_cast<size_t>(i)];
        if (Pi.state != 0)
            continue;
        float best = -1.0f;
        for (int j = 0; j < n; ++j) {
            const CQNLPt& Pj = O[static_cast<size_t>(j)];
            const int gap = std::abs(i - j);
            // The shorter way round the ring counts: with n = 100, points 1 and 99 have a gap of
            // 98 but are only 2 apart, so they are no pair. Close neighbours would give circles
            // governed by local noise instead of the opposite side.
            if (Pj.state != 0 || std::min(gap, n - gap) <= kNeighbourGap)
                continue;
            const float dx = Pj.x - Pi.x, dy = Pj.y - Pi.y;
            const float D = 2.0f * (dx * Pi.nx + dy * Pi.ny);
            if (std::fabs(D) < kTiny)
                continue;
            // Radius of the circle that touches the outline at Pi, has its centre on Pi's normal
            // and passes through Pj. With Pi = (0, 0), normal (0, 1) and Pj = (1, 1), D is 2 and r
            // = 2 / 2 = 1, so the centre is (0, 1). A negative r means that Pj lies behind the
            // normal.
            const float r = (dx * dx + dy * dy) / D;
            if (r < 0.0f)
                continue;
            const float wx = Pj.x - (Pi.x + r * Pi.nx), wy = Pj.y - (Pi.y + r * Pi.ny);
            const float wl = std::hypot(wx, wy);
            if (wl < kTiny)
                continue;
            // The normal at Pj must point to the centre within 60 degrees.
            if ((Pj.nx * wx + Pj.ny * wy) / wl <= -kOppositeCos && (best < 0.0f || r < best))
                best = r;
        }
        if (best < 0.0f)
            continue;
        const float cx = Pi.x + best * Pi.nx, cy = Pi.y + best * Pi.ny;
        // The smallest radius was chosen among accepted partners only, so other outline points may
        // still lie inside the circle. Testing against 95 % of the radius keeps Pi and its
        // partner, which lie on the circle itself, from counting as occupants through rounding.
        const bool occupied = std::any_of(O.begin(), O.end(), [&](const CQNLPt& q) {
            return (q.x - cx) * (q.x - cx) + (q.y - cy) * (q.y - cy) < kEmptySq * best * best;
        });
        if (occupied)
            continue;
        // The centre is only known in plan. The search runs down from the top of the bounding box,
        // and a centre with no region point near that vertical line, as over a gap, yields no
        // medial point.
        const float top[3] = {cx, cy, zmax};
        const CQNLPt* below = region->GetGrid()->FindNearestPointNearLine(top, down, a * a);
        if (!below)
            continue;
        CQNLPt m;
        m.x = cx;
        m.y = cy;
        m.z = below->z;
        medial->AddPoint(m);
    }
    medial->CalcBoundingBox();
}

bool CQNLCalcFissure::AddFissureOfRegion(CObjPtCloud* region, CObjPtCloud& outline, float spacing,
                                         std::vector<CObjPtCloud*>& fissures)
{
    CQNLSmoother smoother;
    CObjPtCloud smoothed = outline;
    smoother.SmoothPolyline(&outline, kMeanFilter, kHalfWindow, 1, &smoothed, 1, -1.0f);
    // The medial circles lie on the side the outline normals point to: inside for a
    // counter-clockwise outline.
    CQNLPtCloudFunc func;
    // Must come before CalcMedialPoints: with a clockwise outline the normals would point outwards
    // and the circles would be sought outside the region.
    func.MakeCounterClockwiseXY(&smoothed);
    CObjPtCloud medial;
    CalcMedialPoints(region, &smoothed, &medial);
    if (medial.GetNumPoints() == 0)
        return false;
    auto* fissure = new CObjPtCloud;
    func.SpaceSample(&medial, fissure, spacing, 1, 0);
    if (fissure->GetNumPoints() == 0) {
        delete fissure;
        return false;
    }
    fissure->CalcBoundingBox();
    // From here on the list's owner has to delete the fissure; on the failing paths nothing is
    // appended.
    fissures.push_back(fissure);
    return true;
}

int CQNLCalcFissure::CalcMeshFissures(CObjTriMesh* mesh, std::vector<CObjPtCloud*>& fissures)
{
    Status("Calculating curvature...");
    CQNLCurvatures curvatures;
    std::vector<CSliceCurvature> records;
    const int curvatureResult = curvatures.CalcSliceCurvatures(mesh, 4, 0.6f, records);
    Status("Ready");
    if (curvatureResult < 0)
        return -1;
    // The concave triangles: at least one vertex with a valid curvature below -1.
    std::vector<int> flags;
    // The triangle flags are borrowed as a selection mark, -1 for left out and 0 for concave. They
    // are restored straight after the copy, before any later step can leave the function.
    flags.reserve(mesh->m_Triangles.size());
    for (CQNLMeshTri& t : mesh->m_Triangles) {
        flags.push_back(t.flag);
        t.flag = -1;
        for (int v : t.v) {
            const CSliceCurvature& c = records[static_cast<size_t>(v)];
            if (c.valid && c.mean < -1.0f)
                t.flag = 0;
        }
    }
    CObjTriMesh concave;
    mesh->CopyUnmarkedTo(&concave);
    for (size_t t = 0; t < flags.size(); ++t)
        mesh->m_Triangles[t].flag = flags[t];
    CQNLMeshFunc meshFunc;
    std::vector<CObjTriMesh*> parts;
    meshFunc.SplitIntoParts(&concave, parts);
    const size_t before = fissures.size();
    int tooSmall = 0;
    const int count = static_cast<int>(parts.size());
    for (int i = 0; i < count; ++i) {
        Status(StrFormat("Analyze border %d/%d...", i + 1, count));
        CObjTriMesh* part = parts[static_cast<size_t>(i)];
        CObjPtCloud region;
        meshFunc.SampleMeshSpaced(part, kMeshSampling, &region);
        if (region.GetNumPoints() < kMinRegionPoints) {
            ++tooSmall;
            continue;
        }
        part->BuildEdges();
        std::vector<CObjPtCloud*> borders;
        meshFunc.GetBorders(part, borders);
        if (borders.empty())
            continue;
        // A part with holes has several borders. The one with the most points is taken as the
        // outline, which is a count and not a length.
        CObjPtCloud* outline = borders[0];
        for (CObjPtCloud* b : borders)
            if (b->GetNumPoints() > outline->GetNumPoints())
                outline = b;
        // The outline pointer refers into borders, so it is copied before they are deleted.
        CObjPtCloud loop = *outline;
        DeleteAll(borders);
        AddFissureOfRegion(&region, loop, kMeshMedialSpacing, fissures);
    }
    m_pMonitor->LogFormat("%d/%d parts too small\n", tooSmall, count);
    for (CObjTriMesh* part : parts)
        delete part;
    // Compares with the size on entry, so fissures already in the list do not count as success.
    return fissures.size() > before ? 0 : -1;
}

int CQNLCalcFissure::CollectCurvedPoints(CQNLNbCloud& neighbours, const std::vector<float>& values, float threshold,
                                         CObjPtCloud* out)
{
    // The values are matched to the points by index, so both must have the same length and order.
    const std::vector<CQNLPt>& points = neighbours.m_pCloud->m_Points;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].state >= 0 && values[i] >= threshold)
            out->AddPoint(points[i]);
    out->CalcBoundingBox();
    return out->GetNumPoints() > 0 ? 0 : -1;
}

int CQNLCalcFissure::CalcCloudFissures(CObjPtCloud* input, std::vector<CObjPtCloud*>& fissures)
{
    // The normal estimation rewrites states and normals: it works on a copy.
    CObjPtCloud cloud(*input);
    cloud.CalcBoundingBox();
    const float d = cloud.GetAvgPointDistance();
    cloud.UpdateGrid(3.0f * d);
    const float threshold = CurvatureThreshold(d);
    m_pMonitor->LogFormat("AvgPtDist: %f, CurvThres: %f\n", d, threshold);
    // Starting values and states of -1 keep a point out of the curved set unless the steps below
    // give it a state of 0 or more and a value; the threshold is always positive.
    std::vector<float> values(cloud.m_Points.size(), -1.0f);
    for (CQNLPt& p : cloud.m_Points)
        p.state = -1;
    Status("Calculating neighbors...");
    CQNLNbCloud neighbours(&cloud, 6.0f * d, -1.0f);
    Status("Calculating normals...");
    neighbours.EstimateNormals(0.25f);
    Status("Calculating curvature values...");
    neighbours.SignedNormalVariation(values);
    CObjPtCloud curved;
    if (CollectCurvedPoints(neighbours, values, threshold, &curved) != 0)
        return -1;
    Status("Splitting...");
    // Measured afresh, because the curved points are a subset whose spacing can differ from d.
    // Cluster gap, border search and fissure spacing all scale with e.
    const float e = curved.GetAvgPointDistance();
    curved.UpdateGrid(3.0f * e);
    std::vector<CObjPtCloud*> clusters;
    CQNLPtCloudFunc func;
    func.SplitIntoClusters(&curved, clusters, 3.0f * e);
    const size_t before = fissures.size();
    int tooSmall = 0;
    const int count = static_cast<int>(clusters.size());
    CQNLFindBorder finder;
    for (int i = 0; i < count; ++i) {
        Status(StrFormat("Analyze border %d/%d...", i + 1, count));
        CObjPtCloud* cluster = clusters[static_cast<size_t>(i)];
        if (cluster->GetNumPoints() < kMinRegionPoints) {
            ++tooSmall;
            continue;
        }
        CObjPtCloud outline;
        if (finder.FindBorder(cluster, 3.0f * e, 2.0943952f, &outline, true) != 0)
            continue;
        AddFissureOfRegion(cluster, outline, 1.5f * e, fissures);
    }
    m_pMonitor->LogFormat("%d/%d parts too small\n", tooSmall, count);
    DeleteAll(clusters);
    return fissures.size() > before ? 0 : -1;
}

void CQNLCalcFissure::RemoveLowFissures(std::vector<CObjPtCloud*>& fissures, CObjPtCloud* equator)
{
    float centre[3];
    equator->GetCenter(centre);
    const int before = static_cast<int>(fissures.size());
    const int removed = DropFissures(fissures, [&](const CObjPtCloud& f) {
        // One point at or above the centre's height keeps the whole fissure: with the centre at z
        // = 5, a fissure reaching from 3 to 5.2 stays uncut. An empty fissure is dropped.
        return std::none_of(f.m_Points.begin(), f.m_Points.end(), [&](const CQNLPt& p) { return p.z >= centre[2]; });
    });
    m_pMonitor->LogFormat("%d of %d Fissures too low\n", removed, before);
}

int CQNLCalcFissure::FilterAndMergeFissures(std::vector<CObjPtCloud*>& fissures, CObjPtCloud* equator,
                                            CObjPtCloud* out)
{
    const int before = static_cast<int>(fissures.size());
    const int removed = DropFissures(fissures, [](const CObjPtCloud& f) { return f.GetNumPoints() < 10; });
    m_pMonitor->LogFormat("%d of %d Fissures too small\n", removed, before);
    // Runs on what the size test left, so the total in its log line is already reduced.
    RemoveLowFissures(fissures, equator);
    CQNLEditFunc edit;
    edit.MergePtClouds(fissures, out);
    // The list's clouds end here, so out must hold its own points by now. If every fissure was
    // dropped, an empty list is merged and the result is still 0.
    DeleteAll(fissures);
    return 0;
}
