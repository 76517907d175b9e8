/*
 * Turns a cloud with normals into a triangle mesh by working out a ring of neighbours for each
 * point in its tangent plane. Mesh drives it all: per point it gathers grid neighbours, flattens
 * them, sorts them by angle and thins them to a ring kept in m_Umbrellas, which FindConsensus must
 * reconcile before triangles are built. The flattened points reuse CQNLPt fields, state for the
 * cloud index and nx for the angle, so these steps must run in that order. The output is first
 * written after both parallel loops have succeeded.
 */
#include "meshing/CQNLMeshingDelaunay.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "core/services/CQNLProgress.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

constexpr float kMinDistance2 = 1e-5f;

void Cross(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Runs body(scratch, i) for every point i on the threads, static schedule, each thread with
// its own Scratch. A shared status stops the remaining iterations: -2 after ESC, -1 after any
// other exception.
template <class Scratch, class Body>
void ForEachPoint(int n, int threads, int& status, Body body)
{
#pragma omp parallel num_threads(threads)
    {
        Scratch scratch;
#pragma omp for schedule(static)
        for (int i = 0; i < n; ++i) {
            int current;
#pragma omp atomic read
            current = status;
            if (current != 0)
                continue;
            // An exception may not leave an OpenMP region, and one that did would end the program,
            // so it becomes a status here.
            try {
                body(scratch, i);
            } catch (const CCancelException&) {
#pragma omp atomic write
                status = -2;
            } catch (...) {
#pragma omp atomic write
                status = -1;
            }
        }
    }
}

} // namespace

// The centre must be the element of the cloud array itself, as it is recognised by address, and
// the neighbours must point into the array starting at first, as their index is a pointer
// difference. With no usable neighbour the result is empty.
void CQNLMeshingDelaunay::ProjectNeighbours(const CQNLPt& centre, const std::vector<CQNLPt*>& neighbours,
                                            const CQNLPt* first, std::vector<CQNLPt>& local)
{
    local.clear();
    size_t nearest = 0;
    float best = 0.0f;
    for (const CQNLPt* q : neighbours) {
        const float dx = q->x - centre.x, dy = q->y - centre.y, dz = q->z - centre.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (q == &centre || d2 < kMinDistance2)
            continue;
        CQNLPt p = *q;
        p.state = static_cast<int>(q - first);
        if (local.empty() || d2 < best) {
            best = d2;
            nearest = local.size();
        }
        local.push_back(p);
    }
    if (local.empty())
        return;
    // The nearest neighbour goes to the front because it sets the x axis: it lands at y = 0 with x
    // not negative, which is angle 0 and the start of the ring.
    std::swap(local[0], local[nearest]);
    const float z[3] = {centre.nx, centre.ny, centre.nz};
    const float toNearest[3] = {local[0].x - centre.x, local[0].y - centre.y, local[0].z - centre.z};
    float y[3], x[3];
    Cross(z, toNearest, y);
    const float length = std::sqrt(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]);
    if (length > 0.0f)
        for (float& v : y)
            v /= length;
    Cross(y, z, x);
    for (CQNLPt& p : local) {
        const float d[3] = {p.x - centre.x, p.y - centre.y, p.z - centre.z};
        p.x = d[0] * x[0] + d[1] * x[1] + d[2] * x[2];
        p.y = d[0] * y[0] + d[1] * y[1] + d[2] * y[2];
        p.z = 0.0f;
    }
}

void CQNLMeshingDelaunay::SortByAngle(std::vector<CQNLPt>& local)
{
    constexpr float kPi = std::numbers::pi_v<float>;
    for (size_t i = 0; i < local.size(); ++i) {
        CQNLPt& p = local[i];
        if (i == 0) {
            p.nx = 0.0f;
            continue;
        }
        const float r = std::sqrt(p.x * p.x + p.y * p.y);
        // asin covers only -90 to 90 degrees, so the next two steps unfold the angle to a full
        // turn. For (-1, -1) it gives -0.785, mirrored to 3.927, or 225 degrees. The clamp keeps
        // rounding from leaving asin's domain.
        float a = r > 0.0f ? std::asin(std::clamp(p.y / r, -1.0f, 1.0f)) : 0.0f;
        if (p.x < 0.0f)
            a = kPi - a;
        if (a < 0.0f)
            a += 2.0f * kPi;
        p.nx = a;
    }
    // The first point stays out of the sort so that the ring keeps starting at the nearest
    // neighbour.
    if (local.size() > 1)
        std::stable_sort(local.begin() + 1, local.end(), [](const CQNLPt& a, const CQNLPt& b) { return a.nx < b.nx; });
}

bool CQNLMeshingDelaunay::IsDelaunayNeighbour(const CQNLPt& a, const CQNLPt& b, const CQNLPt& c)
{
    const float la = std::sqrt(a.x * a.x + a.y * a.y), lc = std::sqrt(c.x * c.x + c.y * c.y);
    const float ax = a.x / 2, ay = a.y / 2, cx = c.x / 2, cy = c.y / 2;
    const float uax = -a.y / la, uay = a.x / la, ucx = -c.y / lc, ucy = c.x / lc;
    const float det = uax * ucy - uay * ucx;
    // Parallel bisectors never meet, as when A and C lie opposite each other, so there is no
    // circle to rule B out.
    if (det == 0.0f)
        return true;
    const float t = (ucy * (cx - ax) - ucx * (cy - ay)) / det;
    const float X = ax + t * uax, Y = ay + t * uay;
    const float bx = b.x / 2, by = b.y / 2;
    const float q = X * bx + Y * by;
    // For B between A and C, q is negative only when those two are more than 180 degrees apart
    // across B; removing B would then widen the gap, so it stays.
    return q < 0.0f || q > bx * bx + by * by;
}

void CQNLMeshingDelaunay::FindUmbrella(const std::vector<CQNLPt>& local, std::vector<int>& umbrella)
{
    umbrella.clear();
    const int m = static_cast<int>(local.size());
    if (m < 3)
        return;
    std::vector<int> prev(m), next(m);
    for (int i = 0; i < m; ++i) {
        prev[i] = (i - 1 + m) % m;
        next[i] = (i + 1) % m;
    }
    int i = 1;
    for (;;) {
        const int a = prev[i], c = next[i];
        if (i != 0 && !IsDelaunayNeighbour(local[a], local[i], local[c])) {
            next[a] = c;
            prev[c] = a;
            // Unlinking a point gives its predecessor a new successor, so that one is tested
            // again. Entry 0 is never tested or removed, which gives the walk a fixed end.
            i = a;
            continue;
        }
        if (c == 0)
            break;
        i = c;
    }
    int d = 0;
    do {
        const int e = next[d];
        if (e != d && local[d].x * local[e].y - local[d].y * local[e].x < 0.0f) {
            umbrella.clear();
            return;
        }
        umbrella.push_back(local[d].state);
        d = e;
    } while (d != 0);
}

int CQNLMeshingDelaunay::Mesh(CObjPtCloud* cloud, float searchRadius, CObjTriMesh* output)
{
    const int total = m_pMonitor->StartTimer();
    int timer = m_pMonitor->StartTimer();
    if (!cloud->m_bHasNormals) {
        m_pMonitor->Log("No normals!\n");
        return -1;
    }
    const int n = cloud->GetNumPoints();
    const float cell = 3.0f * cloud->GetAvgPointDistance();
    if (!cloud->GetGrid() || std::fabs(cloud->GetGrid()->GetCubeSize() - cell) > 0.001f) {
        cloud->CalcBoundingBox();
        cloud->UpdateGrid(cell);
    }
    m_pMonitor->LogElapsed(timer, "Grid");
    const CQNLCloudGrid* grid = cloud->GetGrid();
    const std::vector<CQNLPt>& points = cloud->m_Points;

    // Local triangulation.
    timer = m_pMonitor->StartTimer();
    m_Umbrellas.Reset(n);
    const int threads = std::max(1, omp_get_max_threads());
    // Thread 0 reports for all threads, about ten times over its share. With n = 8000 and 8
    // threads step is 100, so k = 500 reports 500 of 1000. No other thread touches k, so it needs
    // no lock.
    const int step = std::max(1, n / (threads * 10));
    int status = 0;
    {
        CQNLMonitorSilence silence(m_pMonitor);
        int k = 0;
        struct Scratch {
            std::vector<CQNLPt*> neighbours;
            std::vector<CQNLPt> local;
            std::vector<int> umbrella;
        };
        ForEachPoint<Scratch>(n, threads, status, [&](Scratch& s, int c) {
            if (omp_get_thread_num() == 0) {
                if (k % step == 0 && QnlProgress().SetProgress(std::min(1000, static_cast<int>(k / (10.0 * step) * 1000))))
                    throw CCancelException();
                ++k;
            }
            const CQNLPt& centre = points[c];
            s.neighbours.clear();
            grid->GetPointsInRadius(centre.x, centre.y, centre.z, s.neighbours, searchRadius);
            ProjectNeighbours(centre, s.neighbours, points.data(), s.local);
            SortByAngle(s.local);
            FindUmbrella(s.local, s.umbrella);
            // A point with a smaller ring keeps count 0, which the later steps read as having no
            // umbrella. The rest arrive in whatever order the threads do; readers go through the
            // stored offsets, so that order does not matter.
            if (s.umbrella.size() >= 3) {
#pragma omp critical
                m_Umbrellas.Add(c, s.umbrella);
            }
        });
    }
    m_pMonitor->LogElapsed(timer, "Local triangulation");
    if (status != 0) {
        QnlProgress().SetProgress(0);
        return status;
    }

    m_Umbrellas.FindConsensus(m_pMonitor);

    // Triangles, one vector per thread.
    timer = m_pMonitor->StartTimer();
    std::vector<std::vector<CQNLMeshTri>> perThread(threads);
    for (auto& v : perThread)
        v.reserve(2 * static_cast<size_t>(n) / threads);
    {
        CQNLMonitorSilence silence(m_pMonitor);
        struct NoScratch {};
        ForEachPoint<NoScratch>(n, threads, status, [&](NoScratch&, int b) {
            BuildTriangles(m_Umbrellas, points, b, perThread[omp_get_thread_num()]);
        });
    }
    m_pMonitor->LogElapsed(timer, "Building triangles");
    if (status != 0) {
        QnlProgress().SetProgress(0);
        return status;
    }

    timer = m_pMonitor->StartTimer();
    m_Umbrellas.Release();
    size_t count = 0;
    for (const auto& v : perThread)
        count += v.size();
    output->m_Triangles.reserve(count);
    output->m_Points.reserve(n);
    for (auto& v : perThread) {
        output->m_Triangles.insert(output->m_Triangles.end(), v.begin(), v.end());
        std::vector<CQNLMeshTri>().swap(v);
    }
    m_pMonitor->LogElapsed(timer, "Merging triangles");

    timer = m_pMonitor->StartTimer();
    // This must precede the renumbering below, because it looks vertices up in the cloud by cloud
    // index.
    DeleteMultiEdges(output->m_Triangles, n, points);
    m_pMonitor->LogElapsed(timer, "Multi-edges");

    timer = m_pMonitor->StartTimer();
    std::vector<int> map(n, -1);
    for (CQNLMeshTri& t : output->m_Triangles)
        for (int& v : t.v) {
            // Points are numbered as the triangles first use them, and unused ones are left out: a
            // first triangle 7, 2, 9 becomes 0, 1, 2.
            if (map[v] < 0) {
                map[v] = static_cast<int>(output->m_Points.size());
                output->m_Points.push_back(points[v]);
            }
            v = map[v];
        }
    m_pMonitor->LogElapsed(timer, "Adding points");

    timer = m_pMonitor->StartTimer();
    output->CalcBoundingBox();
    output->CalcTriangleNormals();
    m_pMonitor->LogElapsed(timer, "Triangle normals");
    m_pMonitor->LogElapsed(total, "Meshing total");
    QnlProgress().SetProgress(0);
    return 0;
}
