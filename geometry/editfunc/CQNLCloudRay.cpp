#include "geometry/editfunc/CQNLCloudRay.h"

#include <algorithm>

#include "core/services/CQNLCamera.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/QnlGuardedParallel.h"
#include "core/services/QnlThreads.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/grids/QnlSpatialOrder.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

CQNLCloudRay::CQNLCloudRay() : m_pCamera(QnlViewCamera(m_pView)) {}

namespace {

// Appends each point to yes (its flag set) or to no, in the points' order: blocks of points
// are counted and then copied in parallel, each block to the places its count gives it.
void AppendSplit(const std::vector<CQNLPt>& points, const std::vector<char>& flags, std::vector<CQNLPt>& yes,
                 std::vector<CQNLPt>& no)
{
    const size_t n = points.size();
    const int nThreads = QnlThreads::For(n);
    std::vector<size_t> yesBefore(static_cast<size_t>(nThreads) + 1, 0);
    auto block = [&](int t, size_t& first, size_t& last) {
        first = n * static_cast<size_t>(t) / static_cast<size_t>(nThreads);
        last = n * static_cast<size_t>(t + 1) / static_cast<size_t>(nThreads);
    };
#pragma omp parallel for schedule(static) num_threads(nThreads)
    for (int t = 0; t < nThreads; ++t) {
        size_t first, last;
        block(t, first, last);
        yesBefore[t + 1] = static_cast<size_t>(std::count(flags.begin() + first, flags.begin() + last, 1));
    }
    for (int t = 0; t < nThreads; ++t)
        yesBefore[t + 1] += yesBefore[t];
    const size_t yesStart = yes.size(), noStart = no.size();
    yes.resize(yesStart + yesBefore[nThreads]);
    no.resize(noStart + n - yesBefore[nThreads]);
#pragma omp parallel for schedule(static) num_threads(nThreads)
    for (int t = 0; t < nThreads; ++t) {
        size_t first, last;
        block(t, first, last);
        size_t y = yesStart + yesBefore[t], o = noStart + (first - yesBefore[t]);
        for (size_t i = first; i < last; ++i)
            (flags[i] ? yes[y++] : no[o++]) = points[i];
    }
}

} // namespace

bool CQNLCloudRay::SeparateByRays(const CObjPtCloud* cloud, CObjPtCloud* visible, CObjPtCloud* hidden,
                                  CObjTriMesh* mesh, const float* direction)
{
    mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    if (!grid)
        return false;
    grid->PrepareRays();
    const bool echo = m_pMonitor->m_bEchoToWindow;
    m_pMonitor->m_bEchoToWindow = false;
    const size_t n = cloud->m_Points.size();
    // One verdict per point, written by its own iteration; the results are filled afterwards in
    // the cloud's order, so that they do not depend on the threads.
    std::vector<char> seen(n, 0);
    // Neighbouring rays one after another walk the same parts of the grid's ray tree.
    const std::vector<uint32_t> order = QnlSpatialOrder::Of(cloud->m_Points);
    const std::vector<float> origins = QnlSpatialOrder::Positions(cloud->m_Points, order);
    const std::exception_ptr error = QnlGuardedParallelFor(n, [&](size_t k) {
        seen[order[k]] = grid->HitsOnRay(&origins[3 * k], direction) ? 0 : 1;
    });
    m_pMonitor->m_bEchoToWindow = echo;
    if (error)
        return false;
    AppendSplit(cloud->m_Points, seen, visible->m_Points, hidden->m_Points);
    return true;
}
