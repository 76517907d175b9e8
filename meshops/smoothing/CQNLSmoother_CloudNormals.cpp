// Non-shrinking Laplacian smoothing of point clouds along their normals, with every point kept
// on the line through its start position along its normal and within a limit of it.

#include <vector>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "core/services/QnlThreads.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "meshops/smoothing/CQNLNeighbourRuns.h"
#include "meshops/smoothing/CQNLSmoothingCycle.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"

int CQNLSmoother::SmoothCloudWithNormals(CObjPtCloud* src, CObjPtCloud* dst, float radius, int iterations, float limit,
                                         unsigned char normals)
{
    int timer = m_pMonitor->StartTimer();
    // The work cloud: the source, or a copy with estimated normals (points without a normal
    // are not in it).
    CObjPtCloud estimated;
    const CObjPtCloud* work = src;
    if (normals != 1) {
        const float a = src->GetAvgPointDistance();
        CQNLPtCloudFunc().ComputeCloudNormals(src, &estimated, 3.5f * a, 0);
        estimated.m_bHasNormals = true;
        estimated.CalcBoundingBox();
        work = &estimated;
        m_pMonitor->LogElapsed(timer, "Calculating normals");
        timer = m_pMonitor->StartTimer();
    }
    *dst = *work;
    dst->CalcBoundingBox();
    dst->UpdateGrid(3.0f * dst->GetAvgPointDistance());
    m_pMonitor->LogElapsed(timer, "Copy+grid");

    timer = m_pMonitor->StartTimer();
    CQNLNeighbourRuns runs;
    runs.BuildInRadius(*dst, radius, -1.0f);
    m_pMonitor->LogElapsed(timer, "Neighbors");

    timer = m_pMonitor->StartTimer();
    const size_t n = dst->m_Points.size();
    const std::vector<CQNLPt>& origin = work->m_Points;
    std::vector<float> p, q(3 * n), b(3 * n);
    QnlGatherPositions(dst->m_Points, p);
    const int threads = QnlThreads::For(n, 512);
    CQNLSmoothingCycle cycle;
    CQNLProgressSteps steps;
    for (int it = 0; it < iterations; ++it) {
        // A typed count may ask for hours of work: ESC is looked for after every iteration.
        if (it > 0 && steps.Stopped(it, iterations))
            return kQnlStopped;
        cycle.Before(it, p);
#pragma omp parallel for num_threads(threads) schedule(static)
        for (long long i = 0; i < static_cast<long long>(n); ++i) {
            float* qi = &q[3 * i];
            if (!runs.Mean(i, p.data(), qi))
                qi[0] = p[3 * i], qi[1] = p[3 * i + 1], qi[2] = p[3 * i + 2];
            for (int c = 0; c < 3; ++c)
                b[3 * i + c] = qi[c] - p[3 * i + c];
        }
#pragma omp parallel for num_threads(threads) schedule(static)
        for (long long i = 0; i < static_cast<long long>(n); ++i) {
            float mb[3] = {0.0f, 0.0f, 0.0f};
            runs.Mean(i, b.data(), mb);
            float d[3];
            for (int c = 0; c < 3; ++c)
                d[c] = q[3 * i + c] - (0.5f * b[3 * i + c] + 0.5f * mb[c]);
            // The signed parameter of d along the start normal, clamped to the limit.
            const CQNLPt& o = origin[i];
            const float O[3] = {o.x, o.y, o.z}, N[3] = {o.nx, o.ny, o.nz};
            float t = 0.0f, foot[3];
            m_MathCore.ProjectPointOnLine(d, O, N, &t, foot);
            if (t > limit)
                t = limit;
            else if (t < -limit)
                t = -limit;
            for (int c = 0; c < 3; ++c)
                p[3 * i + c] = O[c] + t * N[c];
        }
        if (cycle.Repeats(it, iterations, p))
            break;
    }
    QnlScatterPositions(p, dst->m_Points);
    m_pMonitor->LogElapsed(timer, StrFormat("%d iterations", iterations));
    dst->CalcBoundingBox();
    dst->m_fAvgPointDistance = -1.0f;
    dst->DeleteGrid();
    return 0;
}
