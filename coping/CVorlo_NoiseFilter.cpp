/*
 * Smooths a point cloud without letting its points slide sideways, and filters out clusters below
 * a size limit. Smoothing first derives neighbour lists, normals and fit states from the scanned
 * positions, then holds them fixed while the passes move the points, so the grid serves the setup
 * alone. The source cloud is read again in every pass as the anchor, so it must be a different
 * object from the destination and stay unchanged meanwhile. Filtering by size runs as split,
 * select and merge; the clusters are temporary clouds whose points are copied into the result
 * before they are deleted.
 */
#include "coping/CVorlo_NoiseFilter.h"

#include <algorithm>
#include <cstddef>

#include <omp.h>

#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "core/services/QnlThreads.h"
#include "fitting/CCalcFitPlane.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"

namespace {

// The neighbour lists of every point as one flat list of point indices: point i's list is
// index[start[i] .. start[i + 1]).
struct NeighbourLists {
    std::vector<int> index;
    std::vector<size_t> start;
};

void ShowStep(unsigned char quiet, const std::string& text)
{
    if (quiet == 0)
        QnlProgress().SetStatusText(text, 0);
}

} // namespace

int CVorlo_NoiseFilter::SmoothCloud(CObjPtCloud* src, CObjPtCloud* dst, float radius, int iterations,
                                    unsigned char quiet)
{
    ShowStep(quiet, "Gridding cloud...");
    *dst = *src;
    // The grid has to be built after the copy, because the search results are turned into indices
    // by subtracting the start of dst's own point array. That array must not be reallocated while
    // the grid is in use.
    CQNLPtCloudFunc::PrepareGrid(dst);
    const int n = dst->GetNumPoints();
    const size_t count = static_cast<size_t>(n);

    // Neighbourhoods and plane fits, once, on the scanned positions. Each thread takes one
    // contiguous block of points and keeps its lists in its own buffer; the buffers are joined
    // in block order, so the lists do not depend on the number of threads.
    ShowStep(quiet, "Calculating neighbors...");
    NeighbourLists lists;
    // The threads store point i's neighbour count at i + 1, which no other thread writes; the
    // running sum further down turns counts into offsets. Counts 3, 0, 2 become 0, 3, 3, 5, so the
    // second point's list is empty and the third occupies entries 3 and 4.
    lists.start.assign(count + 1, 0);
    std::vector<std::vector<int>> blocks;
    {
        const CQNLCloudGrid* grid = dst->GetGrid();
        CQNLPt* base = dst->m_Points.data();
        const int threads = QnlThreads::For(count, 256);
        blocks.resize(static_cast<size_t>(threads));
#pragma omp parallel num_threads(threads)
        {
            const int t = omp_get_thread_num(), team = omp_get_num_threads();
            // The product is formed in 64 bits so that it cannot overflow for large clouds.
            // Neighbouring blocks share their limit, so no point is missed or taken twice: 10
            // points on 4 threads split at 0, 2, 5, 7 and 10.
            const int from = static_cast<int>(static_cast<long long>(n) * t / team);
            const int to = static_cast<int>(static_cast<long long>(n) * (t + 1) / team);
            std::vector<int>& own = blocks[static_cast<size_t>(t)];
            own.reserve(static_cast<size_t>(to - from) * 20);
            std::vector<CQNLPt*> nb;
            nb.reserve(100);
            CCalcFitPlane fit;
            for (int i = from; i < to; ++i) {
                CQNLPt& p = base[i];
                nb.clear();
                grid->GetPointsInRadius(p.x, p.y, p.z, nb, radius);
                float centre[3], normal[3];
                // The fit also sorts the points into movable (1) and fixed (-1). A fixed point
                // still gets its neighbour list, because its mean and displacement enter the
                // averages of the points around it.
                if (fit.FitPlanePtrs(nb, centre, normal) == 0) {
                    p.nx = normal[0];
                    p.ny = normal[1];
                    p.nz = normal[2];
                    p.state = 1;
                } else {
                    p.state = -1;
                }
                lists.start[static_cast<size_t>(i) + 1] = nb.size();
                for (const CQNLPt* q : nb)
                    own.push_back(static_cast<int>(q - base));
            }
        }
        for (size_t i = 0; i < count; ++i)
            lists.start[i + 1] += lists.start[i];
        lists.index.reserve(lists.start[count]);
        for (const std::vector<int>& own : blocks)
            lists.index.insert(lists.index.end(), own.begin(), own.end());
    }
    blocks.clear();
    // The flag covers the whole cloud although a point with state -1 received no normal from the
    // fit; the state tells the two kinds apart.
    dst->m_bHasNormals = true;

    // Every pass computes all means and displacements from the current positions first, then
    // moves the points.
    std::vector<float> mean(3 * count), shift(3 * count);
    const CQNLPt* scanned = src->m_Points.data();
    CQNLPt* current = dst->m_Points.data();
    const int threads = QnlThreads::For(count, 1024);
    // The passes the user typed move the bar, and ESC is looked for after each.
    CQNLProgressSteps steps(!quiet);
    for (int k = 0; k < iterations; ++k) {
        if (k > 0 && steps.Stopped(k, iterations)) {
            ShowStep(quiet, "Ready");
            return kQnlStopped;
        }
        ShowStep(quiet, StrFormat("Iteration %d", k));
#pragma omp parallel for num_threads(threads) schedule(static)
        // This sweep reads positions and writes just mean and shift, so the order in which threads
        // reach the points cannot influence the result. Merging it with the moving sweep would mix
        // old and new positions.
        for (int i = 0; i < n; ++i) {
            const size_t a = lists.start[static_cast<size_t>(i)], b = lists.start[static_cast<size_t>(i) + 1];
            double sx = 0, sy = 0, sz = 0;
            for (size_t e = a; e < b; ++e) {
                const CQNLPt& q = current[lists.index[e]];
                sx += q.x;
                sy += q.y;
                sz += q.z;
            }
            const CQNLPt& c = current[i];
            const CQNLPt& o = scanned[i];
            float* m = &mean[3 * static_cast<size_t>(i)];
            // An empty list would divide by zero; the weight becomes 0 and the point's own
            // position stands in for the mean.
            const double w = b > a ? 1.0 / static_cast<double>(b - a) : 0.0;
            m[0] = b > a ? static_cast<float>(sx * w) : c.x;
            m[1] = b > a ? static_cast<float>(sy * w) : c.y;
            m[2] = b > a ? static_cast<float>(sz * w) : c.z;
            float* d = &shift[3 * static_cast<size_t>(i)];
            // The displacement is measured from a blend of scanned and current position. The
            // scanned share of 0.2 keeps pulling the result back towards the scan however many
            // passes run.
            d[0] = m[0] - (0.2f * o.x + 0.8f * c.x);
            d[1] = m[1] - (0.2f * o.y + 0.8f * c.y);
            d[2] = m[2] - (0.2f * o.z + 0.8f * c.z);
        }
#pragma omp parallel for num_threads(threads) schedule(static)
        for (int i = 0; i < n; ++i) {
            CQNLPt& c = current[i];
            const CQNLPt& o = scanned[i];
            // Without a fitted normal there is no line to move along, so the point is held at its
            // scanned position.
            if (c.state != 1) {
                c.x = o.x;
                c.y = o.y;
                c.z = o.z;
                continue;
            }
            const size_t a = lists.start[static_cast<size_t>(i)], b = lists.start[static_cast<size_t>(i) + 1];
            double sx = 0, sy = 0, sz = 0;
            for (size_t e = a; e < b; ++e) {
                const float* d = &shift[3 * static_cast<size_t>(lists.index[e])];
                sx += d[0];
                sy += d[1];
                sz += d[2];
            }
            const double w = b > a ? 1.0 / static_cast<double>(b - a) : 0.0;
            const float* m = &mean[3 * static_cast<size_t>(i)];
            const float* d = &shift[3 * static_cast<size_t>(i)];
            // Half of the point's own displacement and half of its neighbourhood's average are
            // taken back from the mean. In the first pass, if the mean lies 0.1 above the point,
            // the point ends 0.05 higher when the neighbours' displacements average 0, but stays
            // put when they average 0.1 too: a lone bump is flattened, a common drift is
            // cancelled.
            const float p[3] = {m[0] - (0.5f * d[0] + 0.5f * static_cast<float>(sx * w)),
                                m[1] - (0.5f * d[1] + 0.5f * static_cast<float>(sy * w)),
                                m[2] - (0.5f * d[2] + 0.5f * static_cast<float>(sz * w))};
            float t = 0.0f, foot[3];
            // The line starts at the scanned point, not the current one, and the normal is never
            // refitted, so sideways drift cannot build up over the passes. The call takes x, y, z
            // and nx, ny, nz as arrays of three floats, which relies on their order in CQNLPt.
            m_pMath->ProjectPointOnLine(p, &o.x, &c.nx, &t, foot);
            c.x = foot[0];
            c.y = foot[1];
            c.z = foot[2];
        }
    }

    // The points have moved, so whatever was derived from their old positions is recalculated,
    // reset or dropped.
    dst->CalcBoundingBox();
    dst->m_fAvgPointDistance = -1.0f;
    dst->DeleteGrid();
    ShowStep(quiet, "Ready");
    return 0;
}

void CVorlo_NoiseFilter::SplitIntoClusters(CObjPtCloud* cloud, std::vector<CObjPtCloud*>& clusters, float radius)
{
    m_CloudFunc.SplitIntoClusters(cloud, clusters, radius);
}

void CVorlo_NoiseFilter::MergeClouds(const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* dst)
{
    size_t total = dst->m_Points.size();
    for (const CObjPtCloud* cloud : clouds)
        total += cloud->m_Points.size();
    // Points already in dst are kept and counted in. dst must not be one of the listed clouds,
    // since a vector cannot insert a range of its own elements.
    dst->m_Points.reserve(total);
    for (const CObjPtCloud* cloud : clouds)
        dst->m_Points.insert(dst->m_Points.end(), cloud->m_Points.begin(), cloud->m_Points.end());
    dst->CalcBoundingBox();
}

int CVorlo_NoiseFilter::RemoveSmallParts(CObjPtCloud* cloud, CObjPtCloud* dst, float radius, int minPoints,
                                         bool keepLargest)
{
    std::vector<CObjPtCloud*> clusters;
    SplitIntoClusters(cloud, clusters, radius);
    // The limit can be lowered here but not raised. With clusters of 40, 300 and 900 points, a
    // minimum of 1000 becomes 900 and the largest part survives, while a minimum of 200 stays 200
    // and keeps two parts.
    if (keepLargest && !clusters.empty()) {
        int largest = 0;
        for (const CObjPtCloud* cluster : clusters)
            largest = std::max(largest, cluster->GetNumPoints());
        minPoints = std::min(minPoints, largest);
    }
    std::vector<CObjPtCloud*> kept;
    for (CObjPtCloud* cluster : clusters)
        if (cluster->GetNumPoints() >= minPoints)
            kept.push_back(cluster);
    m_pMonitor->Log(StrFormat("%d parts >= %d points\n", static_cast<int>(kept.size()), minPoints));
    MergeClouds(kept, dst);
    dst->m_bHasNormals = cloud->m_bHasNormals;
    // All clusters are freed, kept ones included, which is possible because the merge copied their
    // points.
    for (CObjPtCloud* cluster : clusters)
        delete cluster;
    return minPoints;
}
