#include "geometry/editfunc/CQNLCloudRay.h"

#include "core/services/CQNLCamera.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/QnlGuardedParallel.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/grids/QnlSpatialOrder.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

CQNLCloudRay::CQNLCloudRay() : m_pCamera(QnlViewCamera(m_pView)) {}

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
    const std::exception_ptr error = QnlGuardedParallelFor(n, [&](size_t k) {
        const size_t i = order[k];
        seen[i] = grid->HitsOnRay(&cloud->m_Points[i].x, direction) ? 0 : 1;
    });
    m_pMonitor->m_bEchoToWindow = echo;
    if (error)
        return false;
    for (size_t i = 0; i < n; ++i)
        (seen[i] ? visible : hidden)->m_Points.push_back(cloud->m_Points[i]);
    return true;
}
