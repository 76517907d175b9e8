// The plane-fit stage of the triangulation: the cloud becomes oriented points.

#include <algorithm>
#include <vector>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "core/services/QnlThreads.h"
#include "meshing/tesk/CTesk_Box.h"
#include "meshing/tesk/CTesk_PointCloud.h"
#include "meshing/tesk/CTesk_PointCloudGrid.h"
#include "meshing/tesk/CTesk_PointNormalCloud.h"

namespace {

// What one point's neighbourhood gives: its counts and, when accepted, the oriented point.
struct LocalFit {
    // Both counts include the point itself, which lies at distance 0 from its own position.
    int neighbours = 0;
    int close = 0;
    // The centroid and normal below are filled only when this is set; otherwise they may hold
    // values of an earlier block.
    bool accepted = false;
    float centroid[3];
    float normal[3];
};

// Points per block: each block is shared by the threads and reported to the progress bar. Few
// blocks, because every block ends in a wait for the slowest thread, which on a busy machine may
// just have been preempted.
constexpr int kBlock = 65536;

}  // namespace

void CTesk_PointCloud::CalcIsoSurface(CTesk_PointNormalCloud& target, float radius, const CTesk_PointCloud* normals)
{
    const int n = GetNumPoints();
    if (n == 0)
        return;
    const bool orient = normals && normals->GetNumPoints() > 0;
    // The normals are looked up by point index, so a shorter list would be read past its end.
    // Returning here leaves the states, the target and the grid untouched.
    if (orient && normals->GetNumPoints() < n) {
        m_pMonitor->LogFormat("CalcIsoSurface: %i normals for %i points, nothing computed\n",
                              normals->GetNumPoints(), n);
        return;
    }
    // Fetched before the parallel region because GetGrid builds on first use without any locking;
    // the threads then only read the grid.
    const CTesk_PointCloudGrid* grid = GetGrid();
    // The state carries each point's index for the duration of the run, so a neighbour found by
    // the grid leads straight to its measured normal.
    for (int i = 0; i < n; ++i)
        m_Points[static_cast<size_t>(i)]->state = i;
    // A radius of 1.7 makes points closer than 1 count as close; the value is squared to match
    // SquaredDistance.
    const float closeR2 = (radius / 1.7f) * (radius / 1.7f);

    float box[6];
    // The box starts at the first cloud point, so the target's box contains that point even if it
    // is not accepted.
    TeskBox::Start(box, m_Points[0]->x, m_Points[0]->y, m_Points[0]->z);
    double sum[3] = {0, 0, 0};
    int accepted = 0, few = 0, some = 0, many = 0, lonely = 0;
    // One slot for each point of a block, reused by the next block. A thread writes only the slot
    // of its own index, so no lock is needed.
    std::vector<LocalFit> fits(static_cast<size_t>(std::min(n, kBlock)));

    for (int start = 0; start < n; start += kBlock) {
        // For 100000 points the two blocks report 0 and 655 of 1000. The long long factor keeps
        // the product from overflowing an int above about 2.1 million points.
        QnlProgress().SetProgress(static_cast<int>(1000LL * start / n));
        const int count = std::min(kBlock, n - start);
#pragma omp parallel num_threads(QnlThreads::For(static_cast<size_t>(count), 256))
        {
            // Declared inside the parallel region, so each thread has its own list and keeps its
            // capacity from point to point.
            std::vector<CTesk_Point*> near;
#pragma omp for schedule(dynamic, 64)
            for (int b = 0; b < count; ++b) {
                const CTesk_Point* p = m_Points[static_cast<size_t>(start + b)];
                LocalFit& fit = fits[static_cast<size_t>(b)];
                near.clear();
                grid->FindInRadiusToList(p->x, p->y, p->z, radius, near);
                fit.neighbours = static_cast<int>(near.size());
                fit.close = 0;
                for (const CTesk_Point* q : near)
                    if (m_TeskMath.SquaredDistance(p, q) < closeR2)
                        ++fit.close;
                // Seven points within the radius are the least accepted, two of them close; since
                // the point counts itself, that means six neighbours, at least one of them close.
                fit.accepted = fit.neighbours > 6 && fit.close > 1;
                if (!fit.accepted)
                    continue;
                m_TeskMath.FitPlane(near, fit.centroid, fit.normal);
                if (!orient)
                    continue;
                float measured[3] = {0, 0, 0};
                for (const CTesk_Point* q : near) {
                    const CTesk_Point* m = normals->m_Points[static_cast<size_t>(q->state)];
                    measured[0] += m->x;
                    measured[1] += m->y;
                    measured[2] += m->z;
                }
                m_TeskMath.Normalize(measured);
                // A fitted plane does not tell its two sides apart. A negative product means the
                // normal points against the measured ones, so (0, 0, 1) against (0, 0, -1) is
                // flipped.
                if (m_TeskMath.DotProduct(fit.normal, measured) < 0.0f)
                    for (float& c : fit.normal)
                        c = -c;
            }
        }
        // Results are gathered by one thread in index order, so the target's order does not depend
        // on how the threads were scheduled, and the sums and counters need no protection.
        for (int b = 0; b < count; ++b) {
            const LocalFit& fit = fits[static_cast<size_t>(b)];
            (fit.neighbours < 3 ? few : fit.neighbours <= 6 ? some : many) += 1;
            if (fit.close < 2)
                ++lonely;
            if (!fit.accepted)
                continue;
            const float* c = fit.centroid;
            target.AddPoint(new CTesk_PointNormal(c[0], c[1], c[2], fit.normal[0], fit.normal[1], fit.normal[2]));
            TeskBox::Add(box, c[0], c[1], c[2]);
            for (int a = 0; a < 3; ++a)
                sum[a] += c[a];
            ++accepted;
        }
    }

    m_pMonitor->Log("** CalcIsoSurface Statistics **\n");
    m_pMonitor->LogFormat("Points with 0-2 neighbour points within radius: %i\n", few);
    m_pMonitor->LogFormat("Points with 3-6 neighbour points within radius: %i\n", some);
    m_pMonitor->LogFormat("Points with 7-n neighbour points within radius: %i\n", many);
    m_pMonitor->LogFormat("Points with no close neighbours: %i\n", lonely);

    // The indices must not stay behind: FindNearestUnmarked skips points whose state is 1, which
    // would hit the point with index 1.
    for (CTesk_Point* p : m_Points)
        p->state = 0;
    target.SetBox(box);
    if (accepted > 0)
        target.SetCentre(static_cast<float>(sum[0] / accepted), static_cast<float>(sum[1] / accepted),
                         static_cast<float>(sum[2] / accepted));
    else  // nothing accepted: the centre of the running box, which holds only the first point
        target.SetCentre(box[0], box[2], box[4]);
    DiscardGrid();
    QnlProgress().SetProgress(0);
}
