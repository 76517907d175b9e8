// The cloud operations of CPlenk_Tools.

#include "scanmodules/plenk/CPlenk_Tools.h"

#include <cmath>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "meshops/smoothing/CQNLNeighbourRuns.h"
#include "meshops/smoothing/CQNLSmoothingCycle.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"

namespace {

// The cosine of 60 degrees: unit normals 45 degrees apart give about 0.71 and pass, normals 70
// degrees apart give about 0.34 and fail.
constexpr float kMinNormalDot = 0.5f;

// Makes sure the cloud has a neighbour grid of 3 x its average point distance.
CQNLCloudGrid* NeighbourGrid(CObjPtCloud* cloud)
{
    const float avg = cloud->GetAvgPointDistance();
    cloud->CalcBoundingBox();
    cloud->UpdateGrid(3.0f * avg);
    return cloud->GetGrid();
}

// Empties the output first, so one vector can serve a whole loop of seeds. The pointers it
// receives lead into the cloud the grid was built on, which lets callers turn them back into
// indices.
void Collect(const CQNLCloudGrid* grid, const CQNLPt& p, float radius, bool normalFilter, std::vector<CQNLPt*>& out)
{
    out.clear();
    if (normalFilter)
        grid->GetPointsInRadiusWithNormal(p.x, p.y, p.z, p.nx, p.ny, p.nz, out, radius, kMinNormalDot);
    else
        grid->GetPointsInRadius(p.x, p.y, p.z, out, radius);
}

} // namespace

int CPlenk_Tools::DoMergeScansEx(const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* destination, float r, float h)
{
    m_pMonitor->LogFormat("DoMergeScansEx: len = %f\n", h);
    destination->m_Points.reserve(200000);
    // These pointers lead into the clouds' own point vectors, so the destination must not be one
    // of the clouds: appending to it could move its points.
    std::vector<CQNLPt*> list;
    for (CObjPtCloud* cloud : clouds)
        for (CQNLPt& p : cloud->m_Points)
            list.push_back(&p);
    // The cylinder's rim lies sqrt(r * r + h * h) from the seed, and the grid size adds a tenth: r
    // = 3 and h = 4 give 5.5.
    CQNLCloudGrid grid(list, std::sqrt(r * r + h * h) * 1.1f);
    std::vector<unsigned char> visited(list.size(), 0);
    std::vector<int> indices;
    std::vector<CQNLPt*> members;
    for (size_t s = 0; s < list.size(); ++s) {
        if (visited[s])
            continue;
        indices.clear();
        members.clear();
        grid.GetListPointsInCylinderIndexed(*list[s], indices, members, r, h, kMinNormalDot);
        // Visited points can no longer be seeds, but the search does not leave them out, so one
        // point may count in several means.
        for (int i : indices)
            visited[static_cast<size_t>(i)] = 1;
        CQNLPt mean;
        // A cluster without a mean adds nothing, and its points stay visited.
        if (CPlenk_MainOOC::WeightedMeanPoint(members, mean) == 0)
            destination->AddPoint(mean);
    }
    destination->CalcBoundingBox();
    return 0;
}

int CPlenk_Tools::SampleCloudOf(CObjPtCloud* source, CObjPtCloud* destination, float radius)
{
    SampleWithin(source, destination, radius, true);
    return 0;
}

int CPlenk_Tools::SmoothCloudOf(CObjPtCloud* source, CObjPtCloud* destination, float radius, int iterations,
                                float limit)
{
    return SmoothAlongNormals(source, destination, radius, iterations, limit, true) ? 0 : kQnlStopped;
}

void CPlenk_Tools::SampleWithin(CObjPtCloud* source, CObjPtCloud* destination, float radius, bool normalFilter)
{
    // Each source point seeds at most one sample, so this room suffices for all of them.
    destination->m_Points.reserve(destination->m_Points.size() + source->m_Points.size());
    const CQNLCloudGrid* grid = NeighbourGrid(source);
    // Subtracting this address from a found pointer gives the point's index in the source.
    CQNLPt* const base = source->m_Points.data();
    std::vector<unsigned char> visited(source->m_Points.size(), 0);
    std::vector<CQNLPt*> members;
    for (size_t s = 0; s < source->m_Points.size(); ++s) {
        if (visited[s])
            continue;
        Collect(grid, source->m_Points[s], radius, normalFilter, members);
        // The search may not even return the seed itself; such a seed leaves no sample, and the
        // division by the count below is never by zero.
        if (members.empty())
            continue;
        double p[3] = {0, 0, 0};
        float n[3] = {0, 0, 0};
        long long states = 0;
        for (const CQNLPt* q : members) {
            visited[static_cast<size_t>(q - base)] = 1;
            p[0] += q->x, p[1] += q->y, p[2] += q->z;
            n[0] += q->nx, n[1] += q->ny, n[2] += q->nz;
            states += q->state;
        }
        const double count = static_cast<double>(members.size());
        CQNLPt sample;
        sample.x = static_cast<float>(p[0] / count);
        sample.y = static_cast<float>(p[1] / count);
        sample.z = static_cast<float>(p[2] / count);
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Normals that cancel out leave the sample with its default normal.
        if (len > 0.0f)
            sample.nx = n[0] / len, sample.ny = n[1] / len, sample.nz = n[2] / len;
        // An integer mean that drops the fraction: states 3 and 4 give 3.
        sample.state = static_cast<int>(states / static_cast<long long>(members.size()));
        destination->AddPoint(sample);
    }
    destination->CalcBoundingBox();
}

// Source and destination must be different clouds: each step measures from the source's untouched
// positions and normals while the destination's points move.
bool CPlenk_Tools::SmoothAlongNormals(CObjPtCloud* source, CObjPtCloud* destination, float radius, int iterations,
                                      float limit, bool normalFilter)
{
    *destination = *source;
    const CQNLCloudGrid* grid = NeighbourGrid(destination);
    std::vector<CQNLPt>& q = destination->m_Points;
    const std::vector<CQNLPt>& o = source->m_Points;
    const size_t n = q.size();
    // The neighbour sets, gathered once (compressed rows of point indices).
    std::vector<size_t> start(n + 1, 0);
    // The neighbours of point i are the entries from start[i] up to start[i + 1]: with start = 0,
    // 3, 5, point 1 owns entries 3 and 4. The sets stay fixed while the points move.
    std::vector<int> neighbours;
    std::vector<CQNLPt*> found;
    for (size_t i = 0; i < n; ++i) {
        Collect(grid, q[i], radius, normalFilter, found);
        for (const CQNLPt* p : found)
            neighbours.push_back(static_cast<int>(p - q.data()));
        start[i + 1] = neighbours.size();
    }
    std::vector<float> m(3 * n), b(3 * n), positions;
    CQNLSmoothingCycle cycle;
    CQNLProgressSteps steps;
    // With no iterations the positions stay as copied, but normals and states are still averaged
    // below.
    for (int it = 0; it < iterations; ++it) {
        // A typed count may ask for hours of work: ESC is looked for after every iteration.
        if (it > 0 && steps.Stopped(it, iterations))
            return false;
        QnlGatherPositions(q, positions);
        cycle.Before(it, positions);
        // First pass: the neighbour mean m and the step b towards it, for all points before any
        // moves, so the point order does not matter. A point without neighbours keeps b at zero.
        for (size_t i = 0; i < n; ++i) {
            const size_t count = start[i + 1] - start[i];
            if (count == 0)
                continue;
            double s[3] = {0, 0, 0};
            for (size_t e = start[i]; e < start[i + 1]; ++e) {
                const CQNLPt& p = q[static_cast<size_t>(neighbours[e])];
                s[0] += p.x, s[1] += p.y, s[2] += p.z;
            }
            const float pos[3] = {q[i].x, q[i].y, q[i].z};
            for (int a = 0; a < 3; ++a) {
                m[3 * i + a] = static_cast<float>(s[a] / static_cast<double>(count));
                b[3 * i + a] = m[3 * i + a] - pos[a];
            }
        }
        for (size_t i = 0; i < n; ++i) {
            const size_t count = start[i + 1] - start[i];
            if (count == 0)
                continue;
            double s[3] = {0, 0, 0};
            for (size_t e = start[i]; e < start[i + 1]; ++e)
                for (int a = 0; a < 3; ++a)
                    s[a] += b[3 * static_cast<size_t>(neighbours[e]) + a];
            // Taking back the neighbours' average step counters the shrinking of plain averaging:
            // on one axis, a mean of 1.0 and an average step of 0.2 give 0.8.
            const float target[3] = {m[3 * i] - static_cast<float>(s[0] / count),
                                     m[3 * i + 1] - static_cast<float>(s[1] / count),
                                     m[3 * i + 2] - static_cast<float>(s[2] / count)};
            const CQNLPt& src = o[i];
            float t = (target[0] - src.x) * src.nx + (target[1] - src.y) * src.ny + (target[2] - src.z) * src.nz;
            // The shift counts from the source position, so the limit bounds the total over all
            // iterations: with a limit of 0.1, a shift of 0.25 becomes 0.1. A zero normal keeps
            // the point in place.
            t = std::fmin(std::fmax(t, -limit), limit);
            q[i].x = src.x + t * src.nx;
            q[i].y = src.y + t * src.ny;
            q[i].z = src.z + t * src.nz;
        }
        QnlGatherPositions(q, positions);
        // On a repeat, the positions as the cycle leaves them are written back and the remaining
        // iterations are skipped.
        if (cycle.Repeats(it, iterations, positions)) {
            QnlScatterPositions(positions, q);
            break;
        }
    }
    // Normals and weights become neighbourhood means, in place and in point order.
    for (size_t i = 0; i < n; ++i) {
        const size_t count = start[i + 1] - start[i];
        if (count == 0)
            continue;
        float nx = 0, ny = 0, nz = 0;
        long long states = 0;
        for (size_t e = start[i]; e < start[i + 1]; ++e) {
            // Earlier points already hold their averaged normals and states here, so changing the
            // loop order changes the result.
            const CQNLPt& p = q[static_cast<size_t>(neighbours[e])];
            nx += p.nx, ny += p.ny, nz += p.nz;
            states += p.state;
        }
        const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        q[i].nx = len > 0.0f ? nx / len : 0.0f;
        q[i].ny = len > 0.0f ? ny / len : 0.0f;
        q[i].nz = len > 0.0f ? nz / len : 0.0f;
        q[i].state = static_cast<int>(states / static_cast<long long>(count));
    }
    destination->CalcBoundingBox();
    // The distance and the grid belong to the positions before smoothing, so neither may outlive
    // the move.
    destination->m_fAvgPointDistance = -1.0f;
    destination->DeleteGrid();
    return true;
}
