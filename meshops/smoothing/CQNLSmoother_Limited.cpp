// Multi-threaded umbrella smoothing of large scans with an optional distance limit to the
// source surface, early stop at convergence and ESC.
#include <algorithm>
#include <cmath>
#include <vector>

#include <omp.h>

#include "core/model/CCancelException.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

namespace {

// Progress bar on the calling thread; true when the user pressed ESC. Repeated values are not
// sent again, so a loop may call it for every element.
class LimitedProgress {
public:
    // False means either no ESC or no change of value: events are pumped only when the value
    // differs from the last one, so ESC is noticed at the next visible step of the bar.
    bool Set(int perMille)
    {
        if (perMille == m_Last)
            return false;
        m_Last = perMille;
        QnlUI().ShowProgress(perMille);
        return QnlUI().PumpEventsCheckCancel();
    }

private:
    int m_Last = -1;
};

} // namespace

// Each iteration runs two passes over the vertices: the first stores every ring average in A and
// its offset from the current position in B, the second derives the new positions from them.
// Returns 0 when done or converged and -1 after ESC, when dst may hold partly smoothed positions.
int CQNLSmoother::SmoothMeshLimited(CObjTriMesh* src, CObjTriMesh* dst, int maxIterations, float limit,
                                    unsigned char nonShrinking)
{
    const int timer = m_pMonitor->StartTimer();
    const int n = src->GetNumPoints();
    // Convergence scales with the mesh: at an average edge length of 0.5, iteration ends once no
    // vertex moves by 0.0005 or more.
    const float convergence = 0.001f * src->GetAverageEdgeLength();

    *dst = *src;
    dst->UpdateEdges();
    CQNLMeshEdges* edges = dst->GetEdges();
    src->UpdateEdges();
    const CQNLMeshEdges* srcEdges = src->GetEdges();
    std::vector<unsigned char> border(static_cast<size_t>(n), 0);
    // Edge k of a triangle runs from v[k] to v[(k + 1) % 3]; without a triangle on its other side,
    // both ends are marked and stay where they are.
    for (int t = 0; t < dst->GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            if (edges->GetNeighbourIndex(t, k) < 0) {
                border[static_cast<size_t>(dst->m_Triangles[t].v[k])] = 1;
                border[static_cast<size_t>(dst->m_Triangles[t].v[(k + 1) % 3])] = 1;
            }

    // Zero switches the limit off here, whereas ApplyLimit of the general smoothing takes zero as
    // a real limit and only skips negative ones.
    const bool limited = limit > 0.0f;
    std::vector<float> A(3 * static_cast<size_t>(n), 0.0f), B(3 * static_cast<size_t>(n), 0.0f);
    // The neighbours of v occupy rings[ringStart[v]] up to, but excluding, rings[ringStart[v +
    // 1]]. With 6 neighbours for vertex 0 and 5 for vertex 1, ringStart begins 0, 6, 11. triStart
    // indexes tris in the same way.
    std::vector<int> ringStart(static_cast<size_t>(n) + 1, 0), triStart;
    std::vector<CQNLPt*> rings;
    std::vector<int> tris;
    rings.reserve(20 * static_cast<size_t>(n));
    if (limited) {
        triStart.assign(static_cast<size_t>(n) + 1, 0);
        tris.reserve(6 * static_cast<size_t>(n));
    }
    for (CQNLPt& p : dst->m_Points)
        p.state = 0;

    LimitedProgress progress;
    std::vector<CQNLMeshTri*> fan;
    for (int v = 0; v < n; ++v) {
        // Gathering takes the first 100 of the bar's 1000 units. The product is formed in 64 bits
        // because v * 100 would overflow an int beyond about 21 million vertices.
        if (progress.Set(static_cast<int>(static_cast<long long>(v) * 100 / n)))
            return -1;
        edges->GetVertexNeighbours(v, rings);
        ringStart[static_cast<size_t>(v) + 1] = static_cast<int>(rings.size());
        if (limited) {
            const int* first = nullptr;
            // The fan comes from the source mesh, which is never moved, so the limit applies to
            // the total displacement and does not start afresh with each iteration.
            const int count = srcEdges->GetVertexTriangleIndices(v, first);
            tris.insert(tris.end(), first, first + count);
            triStart[static_cast<size_t>(v) + 1] = static_cast<int>(tris.size());
        }
    }
    progress.Set(100);
    // From here state holds the vertex's own index, which lets the second pass get from a
    // neighbour pointer to its entry in B. It must wait until the gathering loop, which runs with
    // zeroed states, is over.
    for (int v = 0; v < n; ++v)
        dst->m_Points[static_cast<size_t>(v)].state = v;

    CQNLPt* pts = dst->m_Points.data();
    const CQNLPt* srcPts = src->m_Points.data();
    const int threads = omp_get_max_threads();
    long long counter = 0;
    const double totalSteps = std::max(1.0, static_cast<double>(maxIterations) * 2.0 * n);
    int status = 0;
    float dmax = 0.0f;
    int finished = 0;
    bool converged = false;

    // Counts the vertices of a loop in blocks of 1024, so the threads share one counter without
    // meeting on it at every vertex; thread 0 moves the progress bar from 100 to 1000 over all
    // iterations and turns ESC into the cancelled status, seen by every thread before its next
    // vertex.
    constexpr int kStepBlock = 1024;
    const auto step = [&](int v) {
        if (v % kStepBlock != 0)
            return;
        long long done;
#pragma omp atomic capture
        done = counter += kStepBlock;
        if (omp_get_thread_num() != 0)
            return;
        // An exception may not leave an OpenMP parallel region, so it is caught on the thread that
        // threw it and passed on as a status.
        try {
            const double w = std::min(1.0, static_cast<double>(done) / totalSteps);
            // Maps the share of work done to 100..1000, so half of it shows as 550. Blocks are
            // counted in full when they begin, hence the cap at 1.0 above.
            if (progress.Set(static_cast<int>((1.0 - w) * 100.0 + w * 1000.0)))
                throw CCancelException();
        } catch (const CCancelException&) {
#pragma omp atomic write
            status = 3;
#pragma omp flush
        }
    };
    // A parallel for cannot be left with break; after a cancel the remaining vertices are skipped
    // one by one.
    const auto cancelled = [&]() {
        int s;
#pragma omp atomic read
        s = status;
        return s != 0;
    };
    // Excluding empty rings also prevents a division by zero in the averages. Excluded vertices
    // keep their zero entry in B, so they add nothing to a neighbour's mean offset but still count
    // in its divisor.
    const auto inner = [&](int v) {
        return !border[static_cast<size_t>(v)] && ringStart[static_cast<size_t>(v) + 1] > ringStart[static_cast<size_t>(v)];
    };

    while (finished < maxIterations) {
#pragma omp parallel for num_threads(threads) schedule(static)
        // No position changes during this pass, so every average sees the same state whatever the
        // number of threads.
        for (int v = 0; v < n; ++v) {
            step(v);
            if (cancelled() || !inner(v))
                continue;
            double sum[3] = {0, 0, 0};
            const int r0 = ringStart[static_cast<size_t>(v)], r1 = ringStart[static_cast<size_t>(v) + 1];
            for (int r = r0; r < r1; ++r) {
                sum[0] += rings[static_cast<size_t>(r)]->x;
                sum[1] += rings[static_cast<size_t>(r)]->y;
                sum[2] += rings[static_cast<size_t>(r)]->z;
            }
            const double count = r1 - r0;
            float* q = &A[3 * static_cast<size_t>(v)];
            float* b = &B[3 * static_cast<size_t>(v)];
            q[0] = static_cast<float>(sum[0] / count);
            q[1] = static_cast<float>(sum[1] / count);
            q[2] = static_cast<float>(sum[2] / count);
            b[0] = q[0] - pts[v].x;
            b[1] = q[1] - pts[v].y;
            b[2] = q[2] - pts[v].z;
        }
        // A cancelled pass leaves A and B partly stale, so the second pass must not run on them.
        if (status != 0)
            break;
        dmax = 0.0f;
#pragma omp parallel for num_threads(threads) schedule(static) reduction(max : dmax)
        for (int v = 0; v < n; ++v) {
            step(v);
            if (cancelled() || !inner(v))
                continue;
            const float* q = &A[3 * static_cast<size_t>(v)];
            const float* b = &B[3 * static_cast<size_t>(v)];
            float d[3];
            // As q = p + b, this gives p + 0.5 * (b - mean b): a region whose offsets all agree
            // stays put instead of shrinking. With p = 0, b = 0.4 and a mean of 0.3, the vertex
            // moves to 0.05; the plain branch goes half way to the average, to 0.2.
            if (nonShrinking) {
                double mb[3] = {0, 0, 0};
                const int r0 = ringStart[static_cast<size_t>(v)], r1 = ringStart[static_cast<size_t>(v) + 1];
                for (int r = r0; r < r1; ++r) {
                    const float* bj = &B[3 * static_cast<size_t>(rings[static_cast<size_t>(r)]->state)];
                    mb[0] += bj[0];
                    mb[1] += bj[1];
                    mb[2] += bj[2];
                }
                const double count = r1 - r0;
                for (int k = 0; k < 3; ++k)
                    d[k] = q[k] - (0.5f * b[k] + 0.5f * static_cast<float>(mb[k] / count));
            } else {
                for (int k = 0; k < 3; ++k)
                    d[k] = q[k] - 0.5f * b[k];
            }
            if (limited) {
                // Closest point of the source fan; of equal distances the first triangle wins.
                float best[3] = {d[0], d[1], d[2]};
                // Negative means no triangle examined yet; if the fan is empty it stays so and the
                // vertex is not limited.
                float bestDist = -1.0f;
                for (int t = triStart[static_cast<size_t>(v)]; t < triStart[static_cast<size_t>(v) + 1]; ++t) {
                    const CQNLMeshTri& tri = src->m_Triangles[static_cast<size_t>(tris[static_cast<size_t>(t)])];
                    const float* P0 = &srcPts[tri.v[0]].x;
                    const float* P1 = &srcPts[tri.v[1]].x;
                    const float* P2 = &srcPts[tri.v[2]].x;
                    float s = 0.0f, u = 0.0f, foot[3];
                    int code = 0;
                    m_MathCore.PointTriangleDistanceSq(d, P0, P1, P2, &s, &u, &code);
                    m_MathCore.BarycentricPoint(P0, P1, P2, s, u, foot);
                    const float dist = m_MathCore.SquaredDistance(d, foot);
                    if (bestDist < 0.0f || dist < bestDist) {
                        bestDist = dist;
                        std::copy_n(foot, 3, best);
                    }
                }
                if (bestDist >= 0.0f) {
                    const float dist = std::sqrt(bestDist);
                    // Shortens the offset from the closest point to the limit, keeping its
                    // direction: at distance 0.4 and limit 0.1, a quarter remains. The division is
                    // sound because dist exceeds a positive limit.
                    if (dist > limit)
                        for (int k = 0; k < 3; ++k)
                            d[k] = best[k] + (d[k] - best[k]) * limit / dist;
                }
            }
            // Measured after limiting, so a vertex held at its limit counts as still and does not
            // delay convergence.
            const float dx = d[0] - pts[v].x, dy = d[1] - pts[v].y, dz = d[2] - pts[v].z;
            const float moved = std::sqrt(dx * dx + dy * dy + dz * dz);
            pts[v].x = d[0];
            pts[v].y = d[1];
            pts[v].z = d[2];
            dmax = std::max(dmax, moved);
        }
        if (status != 0)
            break;
        // The converging iteration has already moved the vertices but is not added to finished,
        // which is why the last log line adds 1: converging in the fifth pass leaves finished at 4
        // and reports 5.
        if (dmax < convergence) {
            converged = true;
            break;
        }
        ++finished;
    }

    if (status == 3) {
        QnlUI().ShowProgress(0);
        return -1;
    }
    QnlUI().ShowProgress(1000);
    m_pMonitor->LogFormat("dmax = %f, limit = %f, iter = %d/%d\n", dmax, convergence, finished, maxIterations);
    dst->DropDerivedData();
    dst->CalcBoundingBox();
    dst->CalcNormals();
    m_pMonitor->LogElapsed(timer, "Smoothing Total");
    m_pMonitor->LogFormat("Smoothing iterations: %d/%d\n", converged ? finished + 1 : maxIterations, maxIterations);
    return 0;
}
