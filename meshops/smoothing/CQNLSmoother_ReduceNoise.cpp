// The noise-reduction pipeline for scan clouds: artifact filter against a rough mesh, cylinder
// sampling, smooth sampling and smoothing along the normals.

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/model/CQNLMeshTri.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshing/CQNLMeshing.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Turns a noisy scan cloud into a thinner, smoother one in up to four stages, which ReduceNoise
// runs in turn and skips singly by their parameters. The artifact filter drops points far from a
// rough mesh of the cloud. The two samplings share one scheme, in which a neighbourhood is
// gathered around each point not yet covered and merged into a single point. The last stage moves
// the points along their starting normals. The state of a point serves as its confidence
// throughout, so no stage may use it for marks.
void EnsureCloudGrid(CObjPtCloud* cloud)
{
    cloud->CalcBoundingBox();
    cloud->UpdateGrid(3.0f * cloud->GetAvgPointDistance());
}

// A zero vector is left as it is, so opposite normals that cancel out give a zero normal and no
// division by zero.
void Normalise(float* v)
{
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0.0f)
        for (int k = 0; k < 3; ++k)
            v[k] /= l;
}

// One point for the neighbourhood: position and normal weighted by the confidence (weighted)
// or plain, colour 0xC0C0C0, state the integer mean of the states; false when the weights do
// not sum to a positive value.
bool MergeNeighbourhood(const std::vector<CQNLPt*>& list, bool weighted, CQNLPt& merged)
{
    double w = 0, p[3] = {0, 0, 0};
    float n[3] = {0, 0, 0};
    long long states = 0;
    for (const CQNLPt* q : list) {
        // Weighted, two points with x 0 and 4 and states 1000 and 3000 merge at x = 12000 / 4000 =
        // 3; plain, they merge at 2. The merged state is 2000 either way.
        const double weight = weighted ? q->state : 1.0;
        w += weight;
        states += q->state;
        p[0] += weight * q->x;
        p[1] += weight * q->y;
        p[2] += weight * q->z;
        n[0] += float(weight * q->nx);
        n[1] += float(weight * q->ny);
        n[2] += float(weight * q->nz);
    }
    // This also catches an empty list before the division by its size below. In the weighted case,
    // a neighbourhood whose states are all 0 yields no point.
    if (w <= 0)
        return false;
    Normalise(n);
    merged.x = float(p[0] / w);
    merged.y = float(p[1] / w);
    merged.z = float(p[2] / w);
    merged.nx = n[0];
    merged.ny = n[1];
    merged.nz = n[2];
    merged.colour = 0xC0C0C0;
    // The size is cast to a signed type so that a negative sum of states is not converted to
    // unsigned in the division.
    merged.state = static_cast<int>(states / static_cast<long long>(list.size()));
    return true;
}

// Each unvisited point in order becomes the centre of a neighbourhood (gather), all of whose
// points are visited; merge turns a non-empty neighbourhood into one output point or none.
void SampleNeighbourhoods(CObjPtCloud* cloud, CObjPtCloud* out,
                          const std::function<void(const CQNLPt&, std::vector<CQNLPt*>&)>& gather,
                          const std::function<bool(const std::vector<CQNLPt*>&, CQNLPt&)>& merge)
{
    out->m_Points.reserve(cloud->m_Points.size());
    // The grid has to exist before the first gather call, since the callbacks fetch it from the
    // cloud.
    EnsureCloudGrid(cloud);
    // The flags only stop a point from becoming a centre. A visited point stays in the grid and
    // can be gathered again by a later centre, so neighbourhoods may overlap and a point may count
    // in several merged ones.
    std::vector<char> visited(cloud->m_Points.size(), 0);
    std::vector<CQNLPt*> list;
    const CQNLPt* first = cloud->m_Points.data();
    for (size_t i = 0; i < cloud->m_Points.size(); ++i) {
        if (visited[i])
            continue;
        list.clear();
        gather(cloud->m_Points[i], list);
        // The index comes from the pointer's offset, so gather must return pointers into cloud's
        // own points, and out must be another cloud than the one being sampled.
        for (CQNLPt* q : list)
            visited[q - first] = 1;
        visited[i] = 1;
        CQNLPt merged;
        if (!list.empty() && merge(list, merged))
            out->AddPoint(merged);
    }
    out->CalcBoundingBox();
}

} // namespace

// Thins the cloud, meshes the thinned points, closes the holes and then keeps the original points
// that lie within maxDistance of that mesh. Kept points are appended to out, which is not cleared
// first. If a meshing step fails, the result is -1 and out is untouched.
int CQNLSmoother::FilterArtifacts(CObjPtCloud* cloud, float sampleRadius, float maxDistance, int keepConfidence,
                                  int keepNormals, CObjPtCloud* out)
{
    int timer = m_pMonitor->StartTimer();
    CObjTriMesh rough;
    {
        CQNLMonitorSilence silence(m_pMonitor);
        CObjPtCloud thinned;
        CQNLPtCloudFunc().SpaceSample(cloud, &thinned, sampleRadius, 1, 0);
        // The meshing length follows the spacing of the thinned points, not of the input: a
        // spacing of 0.4 gives 1.0. The angle passed with it is 120 degrees in radians.
        const float a = thinned.GetAvgPointDistance();
        CObjTriMesh mesh;
        CObjTriMesh cleared;
        // The rough mesh is a short inner step: its bar would run to the end and restart for the
        // stages after it, so it shows none (the smoothing's shows the filter's progress).
        if (CQNLMeshing().MeshCloud(&thinned, 2.5f * a, 120.0f * 3.1415927f / 180.0f, -1.0f, 0, &mesh, 0, 1) != 0 ||
            CQNLMeshFunc().ClearSingleVertexConnections(&mesh, &mesh, 0) != 0 ||
            CQNLFillHole2().FillAllHoles(&mesh, &rough, 10) != 0)
            return -1;
    }
    m_pMonitor->LogElapsed(timer, "Rough mesh");
    timer = m_pMonitor->StartTimer();
    {
        CQNLMonitorSilence silence(m_pMonitor);
        rough.UpdateEdges();
        // Cubes no smaller than the rough mesh's edges: the search below finds the nearest
        // triangle within the distance with any cube size, and a distance far below the edge
        // length would cut every triangle into millions of cubes.
        rough.UpdateMeshGrid(std::max(1.1f * maxDistance, rough.GetAverageEdgeLength()));
        const CQNLMeshGrid* grid = rough.GetMeshGrid();
        for (const CQNLPt& p : cloud->m_Points) {
            const float position[3] = {p.x, p.y, p.z};
            float s, t, d;
            int code;
            const CQNLMeshTri* tri = grid->FindClosestTriangle(position, maxDistance, s, t, d, code, 0);
            // The distance may be negative on one side of the mesh, so its magnitude is compared
            // and points on both sides are kept.
            if (!tri || std::fabs(d) > maxDistance)
                continue;
            CQNLPt kept = p;
            // Position and colour remain those of the scan point; only the normal is taken from
            // the nearest rough triangle.
            if (!keepNormals) {
                kept.nx = tri->nx;
                kept.ny = tri->ny;
                kept.nz = tri->nz;
            }
            // One common value makes the weighted merge in CylinderSampling a plain mean.
            if (!keepConfidence)
                kept.state = 1000;
            out->AddPoint(kept);
        }
        out->CalcBoundingBox();
    }
    m_pMonitor->LogElapsed(timer, "Distance Filter");
    return 0;
}

// Merges the points in a cylinder around each centre, with its axis along the centre's normal,
// weighted by confidence. A long, narrow cylinder averages the scatter across the surface while
// taking in little along it.
int CQNLSmoother::CylinderSampling(CObjPtCloud* cloud, float radius, float length, float minDot, CObjPtCloud* out)
{
    SampleNeighbourhoods(
        cloud, out,
        [&](const CQNLPt& c, std::vector<CQNLPt*>& list) {
            const float centre[3] = {c.x, c.y, c.z}, dir[3] = {c.nx, c.ny, c.nz};
            cloud->GetGrid()->GetPointsInCylinder(centre, dir, list, radius, length, minDot);
        },
        [](const std::vector<CQNLPt*>& list, CQNLPt& merged) { return MergeNeighbourhood(list, true, merged); });
    return 0;
}

// Works as CylinderSampling does, but with a ball around the centre and equal weights, so points
// of state 0 count fully.
int CQNLSmoother::SmoothSampling(CObjPtCloud* cloud, float radius, float minDot, CObjPtCloud* out)
{
    SampleNeighbourhoods(
        cloud, out,
        [&](const CQNLPt& c, std::vector<CQNLPt*>& list) {
            cloud->GetGrid()->GetPointsInRadiusWithNormal(c.x, c.y, c.z, c.nx, c.ny, c.nz, list, radius, minDot);
        },
        [](const std::vector<CQNLPt*>& list, CQNLPt& merged) { return MergeNeighbourhood(list, false, merged); });
    return 0;
}

// Each iteration replaces a point by the mean of its neighbours and then takes back the average
// shift of those neighbours, which counters the shrinking that plain averaging causes. The
// neighbour lists and the directions of movement come from the starting cloud and stay fixed.
// Normals should have unit length, as the movement is scaled by them twice.
int CQNLSmoother::SmoothCloudByNormals(CObjPtCloud* cloud, float radius, int iterations, float limit, float minDot,
                                       CObjPtCloud* dest)
{
    // The copy is taken before dest is cleared, so cloud and dest may be the same object. It also
    // serves as the fixed reference for directions and for the limit.
    const std::vector<CQNLPt> start = cloud->m_Points;
    dest->Clear();
    dest->m_Points = start;
    dest->m_bHasNormals = cloud->m_bHasNormals;
    EnsureCloudGrid(dest);
    const size_t n = start.size();
    std::vector<std::vector<int>> neighbours(n);
    std::vector<CQNLPt*> list;
    const CQNLPt* first = dest->m_Points.data();
    for (size_t i = 0; i < n; ++i) {
        const CQNLPt& c = start[i];
        list.clear();
        dest->GetGrid()->GetPointsInRadiusWithNormal(c.x, c.y, c.z, c.nx, c.ny, c.nz, list, radius, minDot);
        neighbours[i].reserve(list.size());
        // Indices are stored because they also address q, b and the changing positions. They hold
        // as long as dest's points are neither reordered nor resized.
        for (CQNLPt* q : list)
            neighbours[i].push_back(static_cast<int>(q - first));
    }
    std::vector<CQNLPt>& pts = dest->m_Points;
    std::vector<float> q(3 * n), b(3 * n);
    CQNLProgressSteps steps;
    for (int it = 0; it < iterations; ++it) {
        // A typed count may ask for hours of work: ESC is looked for after every iteration.
        if (it > 0 && steps.Stopped(it, iterations))
            return kQnlStopped;
        for (size_t i = 0; i < n; ++i) {
            double m[3] = {0, 0, 0};
            for (int j : neighbours[i]) {
                m[0] += pts[j].x;
                m[1] += pts[j].y;
                m[2] += pts[j].z;
            }
            // A point without neighbours takes its own position as the mean, so its shift is zero
            // and it stays where it was.
            const double c = neighbours[i].empty() ? 1.0 : double(neighbours[i].size());
            const double mean[3] = {neighbours[i].empty() ? pts[i].x : m[0] / c, neighbours[i].empty() ? pts[i].y : m[1] / c,
                                    neighbours[i].empty() ? pts[i].z : m[2] / c};
            q[3 * i] = float(mean[0]);
            q[3 * i + 1] = float(mean[1]);
            q[3 * i + 2] = float(mean[2]);
            b[3 * i] = q[3 * i] - pts[i].x;
            b[3 * i + 1] = q[3 * i + 1] - pts[i].y;
            b[3 * i + 2] = q[3 * i + 2] - pts[i].z;
        }
        // This needs a second loop: it reads the shifts b of all neighbours, and it overwrites the
        // positions from which the first loop forms its means.
        for (size_t i = 0; i < n; ++i) {
            double mb[3] = {0, 0, 0};
            for (int j : neighbours[i])
                for (int k = 0; k < 3; ++k)
                    mb[k] += b[3 * j + k];
            const double c = neighbours[i].empty() ? 1.0 : double(neighbours[i].size());
            const CQNLPt& o = start[i];
            // Example with normal (0, 0, 1) in the first iteration: a point at z = 0.3 with
            // neighbour mean 0.1 has the shift -0.2. If its neighbours shifted by -0.05 on
            // average, d is 0.1 + 0.05 - 0.3 = -0.15 and the point ends at z = 0.15.
            const double d[3] = {q[3 * i] - mb[0] / c - o.x, q[3 * i + 1] - mb[1] / c - o.y, q[3 * i + 2] - mb[2] / c - o.z};
            // Only the part along the starting normal is applied, so points do not drift sideways
            // and bunch up.
            const double along = d[0] * o.nx + d[1] * o.ny + d[2] * o.nz;
            pts[i].x = float(o.x + along * o.nx);
            pts[i].y = float(o.y + along * o.ny);
            pts[i].z = float(o.z + along * o.nz);
        }
    }
    // The limit caps the total distance from the start after all iterations, not the step of each
    // one. With limit 0.5, a point that moved by 2 is put back to 0.5 in the same direction; a
    // negative limit switches the cap off.
    if (limit >= 0.0f)
        for (size_t i = 0; i < n; ++i) {
            const CQNLPt& o = start[i];
            float d[3] = {pts[i].x - o.x, pts[i].y - o.y, pts[i].z - o.z};
            if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) > limit) {
                Normalise(d);
                pts[i].x = o.x + limit * d[0];
                pts[i].y = o.y + limit * d[1];
                pts[i].z = o.z + limit * d[2];
            }
        }
    // Normals and states are averaged in place, so a point sees the values already averaged for
    // neighbours of lower index. The result depends on this order, which matters if the loop is
    // ever split among threads.
    for (size_t i = 0; i < n; ++i) {
        float nsum[3] = {0, 0, 0};
        long long states = 0;
        for (int j : neighbours[i]) {
            nsum[0] += pts[j].nx;
            nsum[1] += pts[j].ny;
            nsum[2] += pts[j].nz;
            states += pts[j].state;
        }
        if (neighbours[i].empty())
            continue;
        Normalise(nsum);
        pts[i].nx = nsum[0];
        pts[i].ny = nsum[1];
        pts[i].nz = nsum[2];
        pts[i].state = static_cast<int>(states / static_cast<long long>(neighbours[i].size()));
    }
    dest->CalcBoundingBox();
    // The spacing and the grid were derived from the starting positions and no longer fit the
    // moved points.
    dest->m_fAvgPointDistance = -1.0f;
    dest->DeleteGrid();
    return 0;
}

// The clouds p and q take turns as input and output of the stages. dest is first written in the
// last stage, so a stop or failure in the artifact filter leaves it unchanged.
int CQNLSmoother::ReduceNoise(CObjPtCloud* cloud, float sampleRadius, float maxDistance, int keepConfidence,
                              int keepNormals, float cylinderRadius, float cylinderLength, float smoothSampling,
                              float searchRadius, int iterations, float limit, float minDot, CObjPtCloud* dest)
{
    m_pMonitor->LogFormat("Input cloud: %d points\n", cloud->GetNumPoints());
    const int total = m_pMonitor->StartTimer();
    // ESC seen by the artifact filter's hole filling ends the filter as the smoothing's does.
    const CQNLEscWatch esc;
    CObjPtCloud p, q;
    p.m_bHasNormals = q.m_bHasNormals = cloud->m_bHasNormals;
    // Only a negative radius skips this stage; the later ones are skipped at zero too.
    if (sampleRadius < 0.0f) {
        p.m_Points = cloud->m_Points;
        m_pMonitor->Log("Filter Artifacts: ignored\n");
    } else {
        const int timer = m_pMonitor->StartTimer();
        const int r = FilterArtifacts(cloud, sampleRadius, maxDistance, keepConfidence, keepNormals, &p);
        m_pMonitor->LogElapsed(timer, "Filter Artifacts");
        // ESC is tested before the result, so an interrupted filter reports a stop whether it
        // returned an error or not.
        if (esc.Pressed())
            return kQnlStopped;
        if (r < 0)
            return r;
        m_pMonitor->LogFormat("Filter Artifacts: %d points\n", p.GetNumPoints());
    }
    p.CalcBoundingBox();
    if (cylinderRadius <= 0.0f || cylinderLength <= 0.0f) {
        q.m_Points = p.m_Points;
        m_pMonitor->Log("Cylinder Sampling: ignored\n");
    } else {
        const int timer = m_pMonitor->StartTimer();
        CylinderSampling(&p, cylinderRadius, cylinderLength, minDot, &q);
        m_pMonitor->LogElapsed(timer, "Cylinder Sampling");
        m_pMonitor->LogFormat("Cylinder Sampling: %d points\n", q.GetNumPoints());
    }
    q.CalcBoundingBox();
    // The sampling appends to its output, so the filtered points must be gone from p before it is
    // filled again.
    p.Clear();
    if (smoothSampling <= 0.0f) {
        p.m_Points = q.m_Points;
        m_pMonitor->Log("Smooth Sampling: ignored\n");
    } else {
        const int timer = m_pMonitor->StartTimer();
        // This parameter is a factor on the current spacing, unlike the cylinder's sizes, which
        // are used as given: 2 at a spacing of 0.1 gives a radius of 0.2.
        SmoothSampling(&q, smoothSampling * q.GetAvgPointDistance(), minDot, &p);
        m_pMonitor->LogElapsed(timer, "Smooth Sampling");
        m_pMonitor->LogFormat("Smooth Sampling: %d points\n", p.GetNumPoints());
    }
    p.CalcBoundingBox();
    // A limit of zero or below skips the smoothing here, so the uncapped mode of
    // SmoothCloudByNormals is not reached from this method.
    if (iterations < 1 || searchRadius <= 0.0f || limit <= 0.0f) {
        dest->Clear();
        dest->m_Points = p.m_Points;
        dest->CalcBoundingBox();
        m_pMonitor->Log("Smoothing: ignored\n");
    } else {
        const int timer = m_pMonitor->StartTimer();
        // The radius is taken from the spacing of p after the samplings, so it grows as they thin
        // the cloud.
        if (SmoothCloudByNormals(&p, searchRadius * p.GetAvgPointDistance(), iterations, limit, minDot, dest) ==
            kQnlStopped)
            return kQnlStopped;
        m_pMonitor->LogElapsed(timer, "Smoothing");
        m_pMonitor->LogFormat("Smoothing: %d points\n", dest->GetNumPoints());
    }
    dest->m_bHasNormals = cloud->m_bHasNormals;
    m_pMonitor->LogElapsed(total, "Reduce Noise");
    return 0;
}
