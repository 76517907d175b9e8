/*
 * Stores variable-length neighbour lists as one flat index list plus prefix sums, then reduces a
 * run to a mean or a median. Both specialised builders only supply a lambda that turns a query's
 * point pointers into indices; Build does the threading and the joining. The reductions read
 * triples by point index, the layout QnlGatherPositions produces, so a caller can swap value
 * arrays between passes while the runs stay as built.
 */
#include "meshops/smoothing/CQNLNeighbourRuns.h"

#include <algorithm>
#include <omp.h>

#include "core/services/QnlThreads.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

void CQNLNeighbourRuns::Build(size_t count, const std::function<void(size_t, std::vector<int>&)>& collect,
                              bool parallel)
{
    // Contiguous blocks of points, one per thread, each with its own index list; the blocks are
    // joined in point order afterwards.
    const int threads = parallel ? QnlThreads::For(count, 256) : 1;
    std::vector<std::vector<int>> blockIndex(threads);
    std::vector<std::vector<int>> blockCount(threads);
    m_Start.assign(count + 1, 0);
#pragma omp parallel num_threads(threads)
    {
        const int t = omp_get_thread_num();
        // Integer division spreads the remainder and leaves no gap: 1000 points on 3 threads give
        // 0-333, 333-666 and 666-1000, with the end excluded.
        const size_t from = count * t / threads, to = count * (t + 1) / threads;
        std::vector<int>& index = blockIndex[t];
        index.reserve((to - from) * 20);
        std::vector<int> one;
        for (size_t i = from; i < to; ++i) {
            one.clear();
            collect(i, one);
            // The count goes one slot to the right, so the sum below turns counts into starts in
            // place: counts 2, 0, 3 become 0, 2, 2, 5, and run 1 is empty. Each thread writes only
            // its own slots.
            m_Start[i + 1] = static_cast<int>(one.size());
            index.insert(index.end(), one.begin(), one.end());
        }
    }
    for (size_t i = 0; i < count; ++i)
        m_Start[i + 1] += m_Start[i];
    m_Index.clear();
    m_Index.reserve(m_Start[count]);
    // Joining by thread number equals point order, which the starts in m_Start rely on.
    for (const std::vector<int>& index : blockIndex)
        m_Index.insert(m_Index.end(), index.begin(), index.end());
}

void CQNLNeighbourRuns::BuildInRadius(const CObjPtCloud& cloud, float radius, float minDot)
{
    const CQNLCloudGrid* grid = cloud.GetGrid();
    const CQNLPt* base = cloud.m_Points.data();
    Build(cloud.m_Points.size(), [&](size_t i, std::vector<int>& out) {
        thread_local std::vector<CQNLPt*> found;
        found.clear();
        const CQNLPt& p = base[i];
        // The dot product of two unit normals is not below -1, so the normal test would reject
        // nothing here.
        if (minDot <= -1.0f)
            grid->GetPointsInRadius(p.x, p.y, p.z, found, radius);
        else
            grid->GetPointsInRadiusWithNormal(p.x, p.y, p.z, p.nx, p.ny, p.nz, found, radius, minDot);
        // The subtraction yields an index only while the grid's pointers point into this cloud's
        // m_Points array.
        for (const CQNLPt* q : found)
            out.push_back(static_cast<int>(q - base));
    });
}

void CQNLNeighbourRuns::BuildOneRings(const CObjTriMesh& mesh)
{
    const CQNLMeshEdges* edges = mesh.GetEdges();
    const CQNLPt* base = mesh.m_Points.data();
    Build(mesh.m_Points.size(), [&](size_t i, std::vector<int>& out) {
        thread_local std::vector<CQNLPt*> ring;
        ring.clear();
        edges->GetVertexNeighboursKeepState(static_cast<int>(i), ring);
        for (const CQNLPt* q : ring)
            out.push_back(static_cast<int>(q - base));
    });
}

bool CQNLNeighbourRuns::Mean(size_t i, const float* values, float* out, int skip) const
{
    float s[3] = {0.0f, 0.0f, 0.0f};
    int n = 0;
    for (int k = m_Start[i]; k < m_Start[i + 1]; ++k) {
        const int j = m_Index[k];
        // Stored indices are not negative, so the default -1 matches none. A run holding only the
        // skipped index ends with n at 0 and returns false.
        if (j == skip)
            continue;
        const float* v = values + 3 * static_cast<size_t>(j);
        s[0] += v[0];
        s[1] += v[1];
        s[2] += v[2];
        ++n;
    }
    if (n == 0)
        return false;
    for (int c = 0; c < 3; ++c)
        out[c] = s[c] / static_cast<float>(n);
    return true;
}

bool CQNLNeighbourRuns::Median(size_t i, const float* values, float* out, std::vector<float>& scratch) const
{
    const int n = Count(i);
    if (n == 0)
        return false;
    const int* run = Run(i);
    for (int c = 0; c < 3; ++c) {
        scratch.resize(n);
        for (int k = 0; k < n; ++k)
            scratch[k] = values[3 * static_cast<size_t>(run[k]) + c];
        // Partial ordering is enough to place the middle value. An even count takes the upper
        // middle: of 4 values, the third smallest. The call reorders scratch, hence the refill per
        // coordinate.
        std::nth_element(scratch.begin(), scratch.begin() + n / 2, scratch.end());
        out[c] = scratch[n / 2];
    }
    return true;
}

void QnlGatherPositions(const std::vector<CQNLPt>& points, std::vector<float>& xyz)
{
    xyz.resize(3 * points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        xyz[3 * i] = points[i].x;
        xyz[3 * i + 1] = points[i].y;
        xyz[3 * i + 2] = points[i].z;
    }
}

void QnlScatterPositions(const std::vector<float>& xyz, std::vector<CQNLPt>& points)
{
    // The loop follows points, so xyz must hold at least three floats for each of them; normals
    // stay as they are.
    for (size_t i = 0; i < points.size(); ++i) {
        points[i].x = xyz[3 * i];
        points[i].y = xyz[3 * i + 1];
        points[i].z = xyz[3 * i + 2];
    }
}
