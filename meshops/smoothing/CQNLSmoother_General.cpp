// The configurable smoothing of clouds and meshes: radius or edge neighbourhoods, mean or
// median, plain or non-shrinking, optionally along the normals, with move checks for meshes
// and a final limit on every point's displacement.

#include <cmath>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "core/services/QnlThreads.h"
#include "meshops/smoothing/CQNLNeighbourRuns.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"

namespace {

// The neighbourhood value of point i (median or mean of the positions its run points at);
// a point without neighbours keeps its own position.
void NeighbourhoodValue(const CQNLNeighbourRuns& runs, size_t i, const float* read, const float* own,
                        unsigned char median, float* out, std::vector<float>& scratch)
{
    const bool found = median ? runs.Median(i, read, out, scratch) : runs.Mean(i, read, out);
    if (!found)
        out[0] = own[0], out[1] = own[1], out[2] = own[2];
}

// First pass of an iteration: q(i) the neighbourhood value of the positions the runs point at
// (read), b(i) = q(i) - p(i).
void NeighbourhoodPass(const CQNLNeighbourRuns& runs, const std::vector<float>& p, const float* read,
                       unsigned char median, int threads, std::vector<float>& q, std::vector<float>& b)
{
    const long long n = static_cast<long long>(p.size() / 3);
#pragma omp parallel num_threads(threads)
    {
        std::vector<float> scratch;
#pragma omp for schedule(static)
        for (long long i = 0; i < n; ++i) {
            NeighbourhoodValue(runs, i, read, &p[3 * i], median, &q[3 * i], scratch);
            for (int c = 0; c < 3; ++c)
                b[3 * i + c] = q[3 * i + c] - p[3 * i + c];
        }
    }
}

// Points farther than the limit from their source position go back onto the sphere of that
// radius around it; a negative limit leaves them.
void ApplyLimit(std::vector<float>& p, const std::vector<CQNLPt>& source, float limit)
{
    if (limit < 0.0f)
        return;
    for (size_t i = 0; i < source.size(); ++i) {
        const float o[3] = {source[i].x, source[i].y, source[i].z};
        float v[3] = {p[3 * i] - o[0], p[3 * i + 1] - o[1], p[3 * i + 2] - o[2]};
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (len <= limit)
            continue;
        for (int c = 0; c < 3; ++c)
            p[3 * i + c] = o[c] + limit * v[c] / len;
    }
}

void ShowIteration(CQNLMonitor* monitor, int k)
{
    const std::string text = StrFormat("Iteration: %d\n", k);
    QnlUI().SetStatusText(text, 0);
    monitor->Log(text);
}

// Before iteration k (from 1) of iterations: moves the bar and answers whether the user
// pressed ESC. A typed count may ask for hours of work, so every iteration looks for it.
bool StoppedBefore(CQNLProgressSteps& steps, int k, int iterations)
{
    return k > 1 && steps.Stopped(k - 1, iterations);
}

} // namespace

int CQNLSmoother::SmoothGeneralCloud(CObjPtCloud* src, CObjPtCloud* dst, float radius, int iterations, float limit,
                                     float threshold, int alongNormals, int nonShrinking, unsigned char median)
{
    const int timer = m_pMonitor->StartTimer();
    QnlUI().SetStatusText("Preparing...", 0);
    *dst = *src;
    dst->CalcBoundingBox();
    dst->UpdateGrid(3.0f * dst->GetAvgPointDistance());
    CQNLNeighbourRuns runs;
    runs.BuildInRadius(*dst, radius, threshold);
    m_pMonitor->LogElapsed(timer, "Calculate Neighbors");

    const size_t n = dst->m_Points.size();
    const std::vector<CQNLPt>& origin = src->m_Points;
    std::vector<float> p, q(3 * n), b(3 * n);
    QnlGatherPositions(dst->m_Points, p);
    const int threads = QnlThreads::For(n, 512);
    CQNLProgressSteps steps;
    for (int k = 1; k <= iterations; ++k) {
        if (StoppedBefore(steps, k, iterations))
            return kQnlStopped;
        ShowIteration(m_pMonitor, k);
        NeighbourhoodPass(runs, p, p.data(), median, threads, q, b);
#pragma omp parallel num_threads(threads)
        {
#pragma omp for schedule(static)
            for (long long i = 0; i < static_cast<long long>(n); ++i) {
                float d[3] = {q[3 * i], q[3 * i + 1], q[3 * i + 2]};
                float mb[3];
                if (nonShrinking && runs.Mean(i, b.data(), mb))
                    for (int c = 0; c < 3; ++c)
                        d[c] -= mb[c];
                if (alongNormals) {
                    const CQNLPt& o = origin[i];
                    const float O[3] = {o.x, o.y, o.z}, N[3] = {o.nx, o.ny, o.nz};
                    float t, foot[3];
                    m_MathCore.ProjectPointOnLine(d, O, N, &t, foot);
                    d[0] = foot[0], d[1] = foot[1], d[2] = foot[2];
                }
                for (int c = 0; c < 3; ++c)
                    p[3 * i + c] = d[c];
            }
        }
        m_pMonitor->LogElapsed(timer, "Full Iteration");
    }
    ApplyLimit(p, origin, limit);
    QnlScatterPositions(p, dst->m_Points);
    dst->CalcBoundingBox();
    dst->m_fAvgPointDistance = -1.0f;
    dst->DeleteGrid();
    return 0;
}

int CQNLSmoother::SmoothGeneralMesh(CObjTriMesh* src, CObjTriMesh* dst, float radius, int iterations, float limit,
                                    float threshold, int alongNormals, int nonShrinking, unsigned char median,
                                    unsigned char edgeNeighbours, int topologyCheck)
{
    const int timer = m_pMonitor->StartTimer();
    QnlUI().SetStatusText("Preparing...", 0);
    *dst = *src;
    const size_t n = dst->m_Points.size();
    std::vector<float> start, accepted, p;
    QnlGatherPositions(src->m_Points, start);
    accepted = start;
    p = start;
    dst->UpdateEdges();
    for (size_t i = 0; i < n; ++i)
        dst->m_Points[i].state = static_cast<int>(i);

    // Edge neighbours read the current positions, radius neighbours the start positions of
    // the work cloud, which never move.
    CQNLNeighbourRuns runs;
    if (edgeNeighbours) {
        runs.BuildOneRings(*dst);
    } else {
        CObjPtCloud work;
        work.m_Points = src->m_Points;
        work.CalcBoundingBox();
        work.UpdateGrid(3.0f * work.GetAvgPointDistance());
        runs.BuildInRadius(work, radius, threshold);
    }
    m_pMonitor->LogElapsed(timer, "Calculate Neighbors");
    const float* read = edgeNeighbours ? p.data() : start.data();

    std::vector<float> q(3 * n), b(3 * n), next(3 * n);
    const int threads = topologyCheck ? 1 : QnlThreads::For(n, 512);
    CQNLProgressSteps steps;
    for (int k = 1; k <= iterations; ++k) {
        if (StoppedBefore(steps, k, iterations))
            return kQnlStopped;
        ShowIteration(m_pMonitor, k);
        NeighbourhoodPass(runs, p, read, median, threads, q, b);
#pragma omp parallel num_threads(threads)
        {
#pragma omp for schedule(static)
            for (long long i = 0; i < static_cast<long long>(n); ++i) {
                float* d = &next[3 * i];
                for (int c = 0; c < 3; ++c)
                    d[c] = q[3 * i + c];
                float mb[3];
                if (nonShrinking && runs.Mean(i, b.data(), mb))
                    for (int c = 0; c < 3; ++c)
                        d[c] -= 0.5f * b[3 * i + c] + 0.5f * mb[c];
                if (alongNormals) {
                    const CQNLPt& v = dst->m_Points[i];
                    const float N[3] = {v.nx, v.ny, v.nz};
                    float t, foot[3];
                    m_MathCore.ProjectPointOnLine(d, &p[3 * i], N, &t, foot);
                    d[0] = foot[0], d[1] = foot[1], d[2] = foot[2];
                }
            }
        }
        // The moves are written in vertex order, so the checks see the accepted positions of
        // the vertices before i and the start positions of those after it.
        for (size_t i = 0; i < n; ++i) {
            const float* d = &next[3 * i];
            if (topologyCheck) {
                if (CheckFoldOver(dst, static_cast<int>(i), d, start.data(), accepted.data()) != 0 ||
                    CheckAngleCollapse(dst, static_cast<int>(i), d, start.data(), accepted.data()) != 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    accepted[3 * i + c] = d[c];
            }
            for (int c = 0; c < 3; ++c)
                p[3 * i + c] = d[c];
        }
        m_pMonitor->LogElapsed(timer, "Full Iteration");
    }
    ApplyLimit(p, src->m_Points, limit);
    QnlScatterPositions(p, dst->m_Points);
    dst->CalcBoundingBox();
    // Cached lengths and the search grid no longer fit the moved vertices.
    dst->DropDerivedData();
    dst->UpdateEdges();
    dst->CalcNormals();
    QnlUI().SetStatusText("Ready", 0);
    return 0;
}
