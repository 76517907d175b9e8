// Patch stitching: registration of the patches, the cut of the mesh's border band and of the
// patches, the merge, the blend onto the mesh surface and the final meshing by the front.

#include <cmath>
#include <memory>
#include <omp.h>

#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "core/services/CQNLProgress.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshing.h"
#include "meshops/stitch/CQNLStitchPatches2.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/CPlenk_Main.h"
#include "scanmodules/plenk/PlenkOptions.h"

namespace {
// The weight (point state) of a band point far from every patch.
constexpr int kFullWeight = 1000;

// A fixed progress step; ESC cancels the stitching.
void Step(int perMille)
{
    // Leaving by exception unwinds StitchPatches, so the clouds and meshes it holds in unique_ptr
    // are released and its progress guard runs.
    if (QnlProgress().SetProgress(perMille))
        throw CCancelException();
}

// The cloud's grid with cells of 3 x its average point distance (box first).
void GridOf(CObjPtCloud* cloud)
{
    // An empty cloud gets its box but no grid, and NearestWithin then reports nothing near. With
    // an average point distance of 0.1 the cells are 0.3 wide.
    cloud->CalcBoundingBox();
    if (cloud->GetNumPoints() > 0)
        cloud->UpdateGrid(3.0f * cloud->GetAvgPointDistance());
}

// Distance from the point to the cloud's nearest point within r; -1 when none.
float NearestWithin(const CObjPtCloud* cloud, const CQNLPt& p, float r)
{
    // The cloud must have been through GridOf since its points last changed. An empty or gridless
    // cloud is no error here, it simply has no point near.
    if (cloud->GetNumPoints() == 0 || !cloud->GetGrid())
        return -1.0f;
    const CQNLPt* q = cloud->GetGrid()->FindNearestPoint(p.x, p.y, p.z, r);
    if (!q)
        return -1.0f;
    const float d[3] = {q->x - p.x, q->y - p.y, q->z - p.z};
    // A coinciding point gives 0, which is a hit, so callers must test for >= 0 and not for > 0.
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}
} // namespace

// The border is split twice: first on the whole mesh, which gives the inner curve, then on the
// mesh left after the band is cut, which gives the outer curve. Both curves steer the patch cut,
// the outer one also the blend. The order is fixed, since each stage reads the points, states or
// grids left by the one before. The sample and the patch copies live until the function returns
// because later stages use them through raw pointers.
int CQNLStitchPatches2::StitchPatches(CObjTriMesh* mesh, const std::vector<CObjPtCloud*>& patches, float overlapRadius,
                                      float meshingFactor, CObjTriMesh* result)
{
    if (patches.empty())
        return -1;
    // Sets the progress back to 0 on every exit while armed, the early returns as well as a cancel
    // thrown by Step. Only the successful end disarms it.
    struct CResetProgress {
        bool armed = true;
        ~CResetProgress()
        {
            if (armed)
                QnlProgress().SetProgress(0);
        }
    } failure;
    const int total = m_pMonitor->StartTimer();
    int stage = m_pMonitor->StartTimer();
    auto next = [&](const char* name) {
        m_pMonitor->LogElapsed(stage, name);
        stage = m_pMonitor->StartTimer();
    };
    Step(50);
    m_fOverlapRadius = overlapRadius;
    m_fMeshingFactor = meshingFactor;
    float spacing = 0.0f;
    for (CObjPtCloud* patch : patches)
        spacing += patch->GetAvgPointDistance();
    // The mean of the patches' own averages, each patch counting equally whatever its size: 0.1
    // and 0.3 give 0.2. The check for an empty list above keeps the divisor from being 0.
    m_fPatchSpacing = spacing / static_cast<float>(patches.size());

    mesh->BuildEdges();
    auto sample = std::make_unique<CObjPtCloud>();
    // Sampling at the patch spacing gives the mesh a cloud of about the same density as the
    // patches it is matched with.
    if (CQNLMeshFunc().SampleMeshSpaced(mesh, m_fPatchSpacing, sample.get()) != 0)
        return -1;
    next("Edges + mesh sampling");
    Step(100);

    std::vector<std::unique_ptr<CObjPtCloud>> owned;
    std::vector<CObjPtCloud*> copies;
    for (CObjPtCloud* patch : patches) {
        owned.push_back(std::make_unique<CObjPtCloud>(*patch));
        copies.push_back(owned.back().get());
        // The merge weighs points by their state and its filter drops single measurements: a
        // patch point without a weight of its own counts at the band's full weight.
        for (CQNLPt& p : owned.back()->m_Points)
            if (p.state < 2)
                p.state = kFullWeight;
    }
    std::vector<CObjPtCloud*> matched = {sample.get()};
    matched.insert(matched.end(), copies.begin(), copies.end());
    int matchResult = -1;
    {
        // The braces limit the silence to the matching, so the stage time logged afterwards
        // appears again.
        CQNLMonitorSilence silence(m_pMonitor);
        matchResult = CPlenk_Main().MatchObjects(matched);
    }
    if (matchResult != 0)
        return -1;
    next("Matching");
    Step(150);

#pragma omp parallel for schedule(static) num_threads(omp_get_num_procs())
    // The grids come after the matching, as they must fit the registered coordinates. Each
    // iteration works on a different cloud, so the threads share nothing they write.
    for (int i = 0; i < static_cast<int>(matched.size()); ++i)
        GridOf(matched[static_cast<size_t>(i)]);
    next("Cloud grids");
    Step(200);

    auto inner = std::make_unique<CObjPtCloud>();
    // At this point the border is still that of the input mesh. Vertices far from the patches are
    // not needed yet, hence no far cloud.
    SplitBorderByPatches(mesh, copies, inner.get(), nullptr);
    next("Inner transition curve");
    auto band = std::make_unique<CObjPtCloud>();
    auto kept = std::make_unique<CObjTriMesh>();
    auto bandMesh = std::make_unique<CObjTriMesh>();
    if (SegmentMesh(mesh, inner.get(), band.get(), kept.get(), bandMesh.get()) != 0)
        return -1;
    next("Segmenting mesh");
    kept->BuildEdges();
    next("Edges for segmented mesh");
    Step(250);

    auto outer = std::make_unique<CObjPtCloud>();
    auto far = std::make_unique<CObjPtCloud>();
    // The border of the kept mesh consists of the line where the band was cut off and what remains
    // of the old border. The part near a patch becomes the outer curve, the rest goes to the final
    // meshing as far.
    SplitBorderByPatches(kept.get(), copies, outer.get(), far.get());
    next("Outer transition curve");
    Step(300);

    for (size_t i = 0; i < copies.size(); ++i)
        if (SegmentPatch(static_cast<int>(i), copies[i], inner.get(), outer.get(), sample.get()) != 0)
            return -1;
    next("Segmenting patches");
    m_pMonitor->LogElapsed(total, "Current total runtime");
    Step(350);

    auto merged = std::make_unique<CObjPtCloud>();
    if (MergePatchClouds(band.get(), copies, merged.get()) != 0)
        return -1;
    next("Post matching");
    Step(450);

    BlendTransition(merged.get(), sample.get(), outer.get());
    next("Smoothing transition");
    Step(450);
    Step(500);

    CQNLMeshing mesher;
    mesher.m_bUseNormals = 1;
    mesher.m_nProgressStart = 500;
    mesher.m_nProgressEnd = 1000;
    // The length passed here follows the merged cloud's own spacing, measured after the blend: a
    // spacing of 0.2 and a factor of 3 give 0.6.
    if (mesher.MeshSamples(kept.get(), merged.get(), 0, far.get(), merged->GetAvgPointDistance() * m_fMeshingFactor,
                           2.0943952f, result) != 0)
        return -1;
    m_pMonitor->LogElapsed(total, "Total stitching");
    failure.armed = false;
    return 0;
}

// Walks all triangle sides without a neighbour and sorts their end vertices. The copies need their
// grids beforehand, otherwise no vertex counts as near.
void CQNLStitchPatches2::SplitBorderByPatches(CObjTriMesh* mesh, const std::vector<CObjPtCloud*>& copies,
                                              CObjPtCloud* near, CObjPtCloud* far)
{
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    std::vector<char> taken(mesh->m_Points.size(), 0);
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k) {
            if (edges->GetNeighbourIndex(t, k) >= 0)
                continue;
            // Side k runs from corner k to the next one, so side 2 joins corners 2 and 0.
            for (int corner : {k, (k + 1) % 3}) {
                const int v = mesh->m_Triangles[static_cast<size_t>(t)].v[corner];
                // Neighbouring border sides share a vertex; the counter lets it through once, so
                // neither cloud gets duplicates.
                if (taken[static_cast<size_t>(v)]++)
                    continue;
                const CQNLPt& p = mesh->m_Points[static_cast<size_t>(v)];
                bool isNear = false;
                for (const CObjPtCloud* copy : copies)
                    if (NearestWithin(copy, p, m_fOverlapRadius) >= 0.0f) {
                        isNear = true;
                        break;
                    }
                if (isNear)
                    near->AddPoint(p);
                else if (far)
                    far->AddPoint(p);
            }
        }
    near->CalcBoundingBox();
    if (far)
        far->CalcBoundingBox();
}

int CQNLStitchPatches2::SegmentMesh(CObjTriMesh* mesh, CObjPtCloud* inner, CObjPtCloud* band, CObjTriMesh* kept,
                                    CObjTriMesh* bandMesh)
{
    const float R = m_fOverlapRadius;
    std::vector<char> mark(mesh->m_Points.size(), 2);
    CObjPtCloud vertices;
    // The cloud keeps the mesh's vertex order, so a found point's offset in the array is also its
    // vertex index in the mesh.
    vertices.m_Points = mesh->m_Points;
    vertices.CalcBoundingBox();
    if (vertices.GetNumPoints() > 0) {
        vertices.BuildGrid(3.0f * mesh->GetAverageEdgeLength());
        std::vector<CQNLPt*> near;
        for (const CQNLPt& c : inner->m_Points) {
            near.clear();
            vertices.GetGrid()->GetPointsInRadius(c.x, c.y, c.z, near, R);
            for (const CQNLPt* p : near)
                mark[static_cast<size_t>(p - vertices.m_Points.data())] = 3;
        }
    }
    std::vector<CQNLMeshTri*> listed;
    for (CQNLMeshTri& t : mesh->m_Triangles) {
        t.flag = 0;
        // One near vertex is enough, so no triangle of the kept mesh has a vertex within R of the
        // inner curve.
        if (mark[static_cast<size_t>(t.v[0])] == 3 || mark[static_cast<size_t>(t.v[1])] == 3 ||
            mark[static_cast<size_t>(t.v[2])] == 3) {
            listed.push_back(&t);
            t.flag = -1;
        }
    }
    // Relies on the flags just set: -1 leaves a triangle out of kept. The listed pointers refer to
    // the mesh's own triangle array, which must not be resized before the extraction below.
    mesh->CopyUnmarkedTo(kept);
    mesh->ExtractTriangles(listed, bandMesh);
    band->Clear();
    // Without any band triangle the sampling is skipped and the band stays empty, which is not a
    // failure.
    if (bandMesh->GetNumTriangles() > 0 && CQNLMeshFunc().SampleMeshSpaced(bandMesh, m_fPatchSpacing, band) != 0)
        return -1;
    GridOf(inner);
    for (CQNLPt& p : band->m_Points) {
        const float d = NearestWithin(inner, p, R);
        // The weight rises linearly from 0 on the curve: with R = 2 a point at distance 0.5 gets
        // 1000 * 0.5 / 2 = 250. Beyond R the search returns -1 and the full weight applies.
        p.state = d < 0.0f ? kFullWeight : static_cast<int>(static_cast<float>(kFullWeight) * d / R);
    }
    band->CalcBoundingBox();
    return 0;
}

// Works in two passes: a parallel search marks the points within R of the inner curve, then a
// serial flood spreads from those that are not also near the outer curve. Marks are 0 for not
// reached, 1 for kept as it is and 3 for kept with a reduced weight. With an empty inner curve
// there are no seeds and the patch ends up empty.
int CQNLStitchPatches2::SegmentPatch(int, CObjPtCloud* patch, CObjPtCloud* inner, CObjPtCloud* outer,
                                     CObjPtCloud*)
{
    const float R = m_fOverlapRadius;
    GridOf(outer);
    GridOf(patch);
    std::vector<unsigned char> mark(patch->m_Points.size(), 0);
    std::vector<CQNLPt*> seeds;
    CQNLPt* base = patch->m_Points.data();
    int status = 0;
    const int n = inner->GetNumPoints();
#pragma omp parallel num_threads(omp_get_num_procs())
    {
        std::vector<CQNLPt*> near;
#pragma omp for schedule(static)
        for (int i = 0; i < n; ++i) {
            // An OpenMP loop cannot be left by break, so after a failure the remaining iterations
            // just do nothing.
            if (status != 0)
                continue;
            try {
                const CQNLPt& c = inner->m_Points[static_cast<size_t>(i)];
                near.clear();
                if (patch->GetGrid())
                    patch->GetGrid()->GetPointsInRadius(c.x, c.y, c.z, near, R);
                for (CQNLPt* p : near) {
                    const bool nearOuter = NearestWithin(outer, *p, R) >= 0.0f;
#pragma omp critical(stitch_seed)
                    {
                        // Several curve points can find the same patch point. The first one marks
                        // it, and the thread order does not matter because the mark depends on the
                        // point alone. The lock also guards the growing seed list.
                        unsigned char& m = mark[static_cast<size_t>(p - base)];
                        if (m == 0) {
                            m = nearOuter ? 3 : 1;
                            if (!nearOuter)
                                seeds.push_back(p);
                        }
                    }
                }
            } catch (...) {
#pragma omp atomic write
                // An exception must not leave the parallel region, so it is turned into a status
                // that is checked after the threads have joined.
                status = -1;
            }
        }
    }
    if (status != 0)
        return -1;

    const float step = 2.0f * patch->GetAvgPointDistance();
    std::vector<CQNLPt*> near;
    while (!seeds.empty()) {
        const CQNLPt* s = seeds.back();
        seeds.pop_back();
        near.clear();
        patch->GetGrid()->GetPointsInRadius(s->x, s->y, s->z, near, step);
        for (CQNLPt* p : near) {
            unsigned char& m = mark[static_cast<size_t>(p - base)];
            // Only unmarked points are taken, so each enters the list once and the flood ends.
            // Points marked 3 are never seeds, so the flood does not spread from them.
            if (m == 0) {
                m = 1;
                seeds.push_back(p);
            }
        }
    }
    std::vector<CQNLPt> cut;
    for (size_t i = 0; i < patch->m_Points.size(); ++i) {
        if (mark[i] == 0 || mark[i] == 2)
            continue;
        CQNLPt p = patch->m_Points[i];
        if (mark[i] == 3) {
            const float d = NearestWithin(outer, p, R);
            // Scales the point's own weight instead of replacing it: a state of 1000 at d = 0.5
            // with R = 2 becomes 250, and on the outer curve it becomes 0.
            if (d >= 0.0f)
                p.state = static_cast<int>(static_cast<float>(p.state) * d / R);
        }
        cut.push_back(p);
    }
    // The grid and the average distance belong to the uncut points, so both are dropped along with
    // the old array.
    patch->DeleteGrid();
    patch->m_Points.swap(cut);
    patch->m_fAvgPointDistance = -1.0f;
    patch->CalcBoundingBox();
    return 0;
}

int CQNLStitchPatches2::MergePatchClouds(CObjPtCloud* band, const std::vector<CObjPtCloud*>& copies,
                                         CObjPtCloud* merged)
{
    std::vector<CObjPtCloud*> list = {band};
    list.insert(list.end(), copies.begin(), copies.end());
    // The module's merge radius and smoothing; no connected part of the merged cloud is
    // dropped here. Before the options are confirmed (merge radius 0) the patches' mean point
    // spacing stands in for the radius, which the merge needs positive.
    PlenkOptions options = QnlPlenkOptions();
    options.SplitLimit = 0;
    const float radius = options.MergeRadius > 0.0f ? options.MergeRadius / 1.1f : m_fPatchSpacing;
    const PlenkOptions* previous = SetQnlPlenkOptions(&options);
    int result = -1;
    {
        CQNLMonitorSilence silence(m_pMonitor);
        result = CPlenk_Main().ProcessMergedCloud(list, merged, radius, options.Smoothing);
    }
    // Has to happen before the return, since the pointer installed above refers to the local
    // options.
    SetQnlPlenkOptions(previous);
    return result == 0 ? 0 : -1;
}

// Needs the sample's grid from the earlier stage and builds the outer curve's grid itself. Merged
// points farther than R from the curve stay untouched.
int CQNLStitchPatches2::BlendTransition(CObjPtCloud* merged, CObjPtCloud* sample, CObjPtCloud* outer)
{
    const float R = m_fOverlapRadius;
    for (CQNLPt& p : sample->m_Points)
        p.state = CObjPtCloud::kStateNormalDone;
    const float a = sample->GetAvgPointDistance();
    GridOf(outer);
    for (CQNLPt& p : merged->m_Points) {
        const float d = NearestWithin(outer, p, R);
        if (d < 0.0f)
            continue;
        const float t = d / R;
        const float position[3] = {p.x, p.y, p.z};
        float foot[3], distance = 0.0f;
        // A point without a projection keeps its place. The search lengths scale with the sample's
        // spacing a, and the last limit with its square.
        if (sample->ProjectOntoSurface(position, 2.0f * a, 3.5f * a, 4.0f * a * a, foot, distance) != 0)
            continue;
        // On the curve t is 0 and the point lands on the surface, at R it is 1 and the point
        // stays. With d = 0.5 and R = 2 the result is three quarters foot and one quarter point,
        // so the blend fades out without a step.
        p.x = (1.0f - t) * foot[0] + t * p.x;
        p.y = (1.0f - t) * foot[1] + t * p.y;
        p.z = (1.0f - t) * foot[2] + t * p.z;
    }
    merged->DeleteGrid();
    merged->m_fAvgPointDistance = -1.0f;
    merged->CalcBoundingBox();
    return 0;
}
