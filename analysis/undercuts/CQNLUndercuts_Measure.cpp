// Undercut marks along a direction: samples or vertices that face away from it, or from which
// a ray along it hits the model again; exclusion segments of the crown positions; undercut
// depths under a hull with their smoothing.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <omp.h>
#include <stdexcept>

#include "analysis/undercuts/CQNLUndercuts.h"
#include "core/model/CCancelException.h"
#include "core/model/CQNLDataStructure.h"
#include "core/services/CQNLDocInterface.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "core/services/QnlThreads.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"

namespace {

// 90 degrees: a normal farther than this from the direction faces away.
constexpr float kRightAngle = 1.5707964f;
// Shadow rays start this far (mm) off the surface along the direction.
constexpr float kRayOffset = 0.05f;
// Exclusion cylinders: radius and half length (mm).
constexpr float kExclusionRadius = 7.0f;
constexpr float kExclusionHalfLength = 50.0f;
// Depth of a marked vertex without a facing hull triangle within kDepthSearch (mm).
constexpr float kDepthSearch = 10.0f;
constexpr float kNoHullDepth = -10.0f;

// Whether a ray leaving x (offset along d) along d hits the model.
bool InShadow(const CQNLMeshGrid* grid, const float* x, const float* d)
{
    const float origin[3] = {x[0] + kRayOffset * d[0], x[1] + kRayOffset * d[1], x[2] + kRayOffset * d[2]};
    int hitTriangle = -1;
    float hit[3];
    grid->FirstHitOnRay(origin, d, hitTriangle, hit);
    return hitTriangle >= 0;
}

// Elements an undercut loop counted (facing away or shadowed).
long CountMarked(const std::vector<unsigned char>& counted)
{
    return static_cast<long>(std::count_if(counted.begin(), counted.end(), [](unsigned char c) { return c != 0; }));
}

} // namespace

CQNLUndercuts::CQNLUndercuts() = default;
CQNLUndercuts::~CQNLUndercuts() = default;

bool CQNLUndercuts::ReportProgress(float fraction)
{
    if (m_bShowProgress != 1)
        return false;
    const int value = static_cast<int>(static_cast<float>(m_nProgressStart) +
                                       fraction * static_cast<float>(m_nProgressEnd - m_nProgressStart));
    return QnlProgress().SetProgress(value * 10);
}

void CQNLUndercuts::ReportProgressValue(int percent)
{
    if (m_bShowProgress == 1)
        QnlProgress().SetProgress(percent * 10);
}

void CQNLUndercuts::ParallelLoop(int count, const std::function<void(int)>& body, bool dynamic, bool heavy)
{
    // Blocks small enough that ESC is answered quickly while progress is shown. Without it the
    // calling thread has nothing to do between blocks, and every block ends with the whole team
    // waiting for its slowest thread: the loop is then one block.
    const bool shown = m_bShowProgress == 1;
    const int block = !shown ? std::max(1, count) : heavy ? std::max(1, count / 32) : std::max(4096, count / 64);
    // A ray may stop at once or walk along a wall: iterations cost very different amounts, so
    // the threads take small chunks as they come free instead of fixed shares (a thread that
    // gets a costly share, or loses its core to another process, would hold up all others).
    // Each iteration writes only its own element: the chunking never changes a result.
    const int chunk = dynamic || heavy ? 1 : 64;
    std::atomic<int> status{0};
    for (int first = 0; first < count; first += block) {
        const int end = std::min(count, first + block);
        const int threads = heavy ? std::max(1, std::min(omp_get_max_threads(), end - first))
                                  : QnlThreads::For(static_cast<size_t>(end - first), 256);
        auto run = [&](int i) {
            if (status.load(std::memory_order_relaxed) != 0)
                return;
            try {
                body(i);
            } catch (const CCancelException&) {
                status = 2;
            } catch (...) {
                status = 3;
            }
        };
#pragma omp parallel for schedule(dynamic, chunk) num_threads(threads)
        for (int i = first; i < end; ++i)
            run(i);
        if (status == 0 && ReportProgress(static_cast<float>(end) / static_cast<float>(count)))
            status = 2;
        if (status == 2) {
            m_pMonitor->Log("Cancel exception exception!!\n");
            throw CCancelException();
        }
        if (status == 3) {
            m_pMonitor->Log("Unknown exception!!\n");
            throw std::runtime_error("undercut measure failed");
        }
    }
}

std::vector<float> CQNLUndercuts::ExclusionSegments() const
{
    std::vector<float> segments;
    CQNLDocInterface* doc = QnlDocCalls(m_pDoc);
    if (!doc)
        return segments;
    auto* cloud = dynamic_cast<CObjPtCloud*>(doc->GetObjectList().FindByName("SegInfoCld"));
    if (!cloud)
        return segments;
    for (const CQNLPt& p : cloud->m_Points) {
        const float n[3] = {p.nx, p.ny, p.nz};
        for (float sign : {-1.0f, 1.0f}) {
            segments.push_back(p.x + sign * kExclusionHalfLength * n[0]);
            segments.push_back(p.y + sign * kExclusionHalfLength * n[1]);
            segments.push_back(p.z + sign * kExclusionHalfLength * n[2]);
        }
    }
    return segments;
}

bool CQNLUndercuts::IsExcluded(const std::vector<float>& segments, const float* p) const
{
    for (size_t s = 0; s + 6 <= segments.size(); s += 6)
        if (m_pMath->IsInsideCylinder(p, &segments[s], &segments[s + 3], kExclusionRadius))
            return true;
    return false;
}

void CQNLUndercuts::SampleMesh(CObjTriMesh* mesh, float spacing, CObjPtCloud* cloud)
{
    const int timer = m_pMonitor->StartTimer();
    mesh->UpdateMeshGrid(mesh->GetAverageEdgeLength());
    cloud->m_Points.clear();
    CQNLMeshFunc().SampleMeshSpaced(mesh, spacing, cloud);
    m_pMonitor->LogElapsed(timer, "Preparation");
    m_pMonitor->LogFormat("Sample: %d out of %d points\n", cloud->GetNumPoints(), mesh->GetNumPoints());
}

int CQNLUndercuts::SampleMark(const CQNLMeshGrid* grid, const std::vector<float>& segments, const CQNLPt& p,
                              const float* d) const
{
    const float x[3] = {p.x, p.y, p.z}, n[3] = {p.nx, p.ny, p.nz};
    if (IsExcluded(segments, x))
        return 0;
    if (m_pMath->AngleBetween(n, d) > kRightAngle)
        return -1;
    return InShadow(grid, x, d) ? -2 : 0;
}

float CQNLUndercuts::UndercutShare(CObjTriMesh* mesh, CObjPtCloud* samples, const float* d)
{
    const std::vector<float> segments = ExclusionSegments();
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    // What each iteration counted, summed after the loop: no shared counter for the threads to
    // contend for.
    std::vector<unsigned char> counted(samples->m_Points.size(), 0);
    grid->PrepareRaysFor(samples->GetNumPoints());
    ParallelLoop(samples->GetNumPoints(), [&](int i) {
        CQNLPt& p = samples->m_Points[static_cast<size_t>(i)];
        p.state = SampleMark(grid, segments, p, d);
        counted[static_cast<size_t>(i)] = p.state != 0;
    });
    return static_cast<float>(CountMarked(counted)) / static_cast<float>(samples->GetNumPoints());
}

std::vector<float> CQNLUndercuts::UndercutShares(CObjTriMesh* mesh, CObjPtCloud* samples,
                                                 const std::vector<float>& directions)
{
    const std::vector<float> segments = ExclusionSegments();
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    const int count = samples->GetNumPoints();
    const int directionCount = static_cast<int>(directions.size() / 3);
    // One task per direction and run of samples, all in one loop: the threads meet once for all
    // directions instead of once per direction. Each task counts into its own slot; a
    // direction's count is the integer sum of its slots, as in UndercutShare.
    constexpr int kRun = 256;
    const int runs = (count + kRun - 1) / kRun;
    std::vector<int> counts(static_cast<size_t>(directionCount) * static_cast<size_t>(runs), 0);
    grid->PrepareRaysFor(static_cast<int64_t>(count) * directionCount);
    if (runs > 0)
        ParallelLoop(directionCount * runs, [&](int task) {
            const float* d = &directions[3 * static_cast<size_t>(task / runs)];
            const int first = (task % runs) * kRun, end = std::min(count, first + kRun);
            int marked = 0;
            for (int i = first; i < end; ++i)
                marked += SampleMark(grid, segments, samples->m_Points[static_cast<size_t>(i)], d) != 0;
            counts[static_cast<size_t>(task)] = marked;
        }, true);
    std::vector<float> shares(static_cast<size_t>(directionCount));
    for (int k = 0; k < directionCount; ++k) {
        long marked = 0;
        for (int r = 0; r < runs; ++r)
            marked += counts[static_cast<size_t>(k) * static_cast<size_t>(runs) + static_cast<size_t>(r)];
        shares[static_cast<size_t>(k)] = static_cast<float>(marked) / static_cast<float>(count);
    }
    return shares;
}

float CQNLUndercuts::MarkUndercutTriangles(CObjTriMesh* mesh, const float* d)
{
    const std::vector<float> segments = ExclusionSegments();
    m_pMonitor->LogFormat("Undercut percentage: %d threads\n", omp_get_num_procs());
    std::vector<CQNLPt>& points = mesh->m_Points;
    for (CQNLMeshTri& t : mesh->m_Triangles) {
        const float n[3] = {t.nx, t.ny, t.nz};
        t.flag = m_pMath->AngleBetween(n, d) > kRightAngle ? -1 : 0;
        if (t.flag == -1)
            for (int v : t.v)
                points[static_cast<size_t>(v)].state = -1;
    }
    // A vertex keeps -1 only when every triangle around it faces away.
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        if (t.flag == 0)
            for (int v : t.v)
                points[static_cast<size_t>(v)].state = 0;

    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    std::vector<unsigned char> counted(points.size(), 0);
    grid->PrepareRaysFor(mesh->GetNumPoints());
    ParallelLoop(mesh->GetNumPoints(), [&](int i) {
        CQNLPt& p = points[static_cast<size_t>(i)];
        const float x[3] = {p.x, p.y, p.z};
        if (IsExcluded(segments, x)) {
            p.state = 1;
        } else if (p.state == -1) {
            counted[static_cast<size_t>(i)] = 1;
        } else if (InShadow(grid, x, d)) {
            p.state = -2;
            counted[static_cast<size_t>(i)] = 2;
        }
    });
    for (CQNLMeshTri& t : mesh->m_Triangles)
        if (points[static_cast<size_t>(t.v[0])].state == 1)
            t.flag = 0;
    return static_cast<float>(CountMarked(counted)) / static_cast<float>(mesh->GetNumPoints());
}

void CQNLUndercuts::SpreadMarksToTriangles(CObjTriMesh* mesh, CObjPtCloud* cloud)
{
    std::vector<const CQNLMeshTri*> marked;
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        for (int v : t.v)
            if (cloud->m_Points[static_cast<size_t>(v)].state != 0) {
                marked.push_back(&t);
                break;
            }
    for (const CQNLMeshTri* t : marked)
        for (int v : t->v)
            cloud->m_Points[static_cast<size_t>(v)].state = -2;
}

int CQNLUndercuts::GetLongestBorder(CObjTriMesh* mesh, CObjPtCloud* cloud)
{
    mesh->UpdateEdges();
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(mesh, borders);
    CObjPtCloud* longest = nullptr;
    for (CObjPtCloud* border : borders)
        if (!longest || border->GetNumPoints() > longest->GetNumPoints())
            longest = border;
    const bool found = longest && longest->GetNumPoints() > 0;
    if (found)
        *cloud = *longest;
    for (CObjPtCloud* border : borders)
        delete border;
    return found ? 0 : -1;
}

void CQNLUndercuts::CalcUndercutDepths(CObjPtCloud* cloud, CObjTriMesh* hull, std::vector<float>& values)
{
    const int count = cloud->GetNumPoints();
    values.assign(static_cast<size_t>(count), 0.0f);
    const float hullEdge = hull->GetAverageEdgeLength();
    hull->BuildMeshGrid(3.0f * hullEdge);
    hull->BuildEdges();
    const CQNLMeshGrid* grid = hull->GetMeshGrid();
    std::vector<float> depth(static_cast<size_t>(count), 0.0f);
    if (hull->GetNumTriangles() > 0 && grid)
        ParallelLoop(count, [&](int i) {
            const CQNLPt& p = cloud->m_Points[static_cast<size_t>(i)];
            if (p.state == 0)
                return;
            const float x[3] = {p.x, p.y, p.z}, n[3] = {p.nx, p.ny, p.nz};
            float s, t, distance;
            int code;
            const CQNLMeshTri* nearest = grid->FindClosestFacingTriangle(x, n, kDepthSearch, s, t, distance, code, 1);
            depth[static_cast<size_t>(i)] = nearest ? -std::fabs(distance) : kNoHullDepth;
        });
    else
        for (int i = 0; i < count; ++i)
            if (cloud->m_Points[static_cast<size_t>(i)].state != 0)
                depth[static_cast<size_t>(i)] = kNoHullDepth;

    CObjPtCloud scratch;
    for (int i = 0; i < count; ++i) {
        if (!(depth[static_cast<size_t>(i)] < 0.0f))
            continue;
        CQNLPt q = cloud->m_Points[static_cast<size_t>(i)];
        q.nx = depth[static_cast<size_t>(i)];
        q.ny = q.nz = 0.0f;
        q.state = i;
        scratch.AddPoint(q);
    }
    const float a = m_pModel ? m_pModel->GetAverageEdgeLength() : hullEdge;
    scratch.CalcBoundingBox();
    if (scratch.GetNumPoints() > 0)
        scratch.BuildGrid(2.0f * 1.1f * a);
    SmoothPointValues(&scratch, 2.0f * a);
    for (const CQNLPt& q : scratch.m_Points)
        values[static_cast<size_t>(q.state)] = q.nx;
}

void CQNLUndercuts::SmoothPointValues(CObjPtCloud* cloud, float radius)
{
    const int count = cloud->GetNumPoints();
    m_SmoothedValues.assign(static_cast<size_t>(count), 0.0f);
    const CQNLCloudGrid* grid = cloud->GetGrid();
    if (count == 0 || !grid)
        return;
#pragma omp parallel num_threads(QnlThreads::For(static_cast<size_t>(count), 512))
    {
        std::vector<CQNLPt*> neighbours;
#pragma omp for schedule(static)
        for (int i = 0; i < count; ++i) {
            const CQNLPt& p = cloud->m_Points[static_cast<size_t>(i)];
            neighbours.clear();
            grid->GetPointsInRadius(p.x, p.y, p.z, neighbours, radius);
            double sum = 0.0;
            for (const CQNLPt* q : neighbours)
                sum += q->nx;
            m_SmoothedValues[static_cast<size_t>(i)] =
                neighbours.empty() ? p.nx : static_cast<float>(sum / static_cast<double>(neighbours.size()));
        }
    }
    for (int i = 0; i < count; ++i) {
        CQNLPt& p = cloud->m_Points[static_cast<size_t>(i)];
        p.nx = m_SmoothedValues[static_cast<size_t>(i)];
        p.ny = p.nz = 0.0f;
    }
}

float CQNLUndercuts::MaxValueAtBorder(CObjTriMesh* mesh, const std::vector<float>& values, CObjPtCloud* border)
{
    if (border->GetNumPoints() < 10)
        return 0.0f;
    float largest = 0.0f;
    for (const CQNLPt& p : border->m_Points) {
        if (p.state < 0 || p.state / 3 >= mesh->GetNumTriangles())
            continue;
        const int v = mesh->m_Triangles[static_cast<size_t>(p.state / 3)].v[p.state % 3];
        if (v >= 0 && static_cast<size_t>(v) < values.size())
            largest = std::max(largest, std::fabs(values[static_cast<size_t>(v)]));
    }
    return largest;
}
