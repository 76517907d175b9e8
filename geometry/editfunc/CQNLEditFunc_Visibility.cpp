// Which connected parts of a mesh the viewer sees along the view axis.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <memory>

#include "core/model/CCancelException.h"
#include "core/services/CQNLCamera.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/QnlGuardedParallel.h"
#include "geometry/boundaries/CQNLMeshBoundaries.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/grids/QnlSpatialOrder.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

namespace {

// Start of a visibility ray off the surface, in model units along the ray.
constexpr float kRayLift = 0.05f;

} // namespace

bool CQNLEditFunc::IsPartVisible(CObjTriMesh* mesh, CObjTriMesh* part, const float* v)
{
    const size_t n = part->m_Points.size();
    if (n == 0)
        return false;
    if (!mesh->GetMeshGrid())
        mesh->UpdateMeshGrid(mesh->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();
    grid->PrepareRays();
    std::vector<bool> border;
    CObjPtCloud borderPoints;
    CQNLMeshBoundaries().CollectBorderPoints(part, &borderPoints, &border);
    border.resize(n, false);

    std::vector<char> free(n, 0);
    // Neighbouring rays one after another walk the same parts of the grid's ray tree.
    const std::vector<uint32_t> order = QnlSpatialOrder::Of(part->m_Points);
    const std::vector<float> positions = QnlSpatialOrder::Positions(part->m_Points, order);
    const std::exception_ptr error = QnlGuardedParallelFor(n, [&](size_t k) {
        const size_t i = order[k];
        if (border[i])
            return;
        const float* p = &positions[3 * k];
        const float origin[3] = {p[0] + kRayLift * v[0], p[1] + kRayLift * v[1], p[2] + kRayLift * v[2]};
        free[i] = grid->HitsOnRay(origin, v) ? 0 : 1;
    });
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const CCancelException&) {
            m_pMonitor->LogText("Cancel exception exception!!\n");
            throw;
        } catch (...) {
            // A real failure stays what it was, so that the caller can tell it from a cancel.
            m_pMonitor->LogText("Unknown exception!!\n");
            throw;
        }
    }
    size_t count = 0;
    for (char f : free)
        count += static_cast<size_t>(f);
    // More than 10 % of all vertices, in whole numbers: 10 of 100 is not more.
    return count * 10 > n;
}

void CQNLEditFunc::FindVisiblePartTriangles(CObjTriMesh* mesh, std::vector<int>& out)
{
    if (!m_pCamera || mesh->m_Triangles.empty())
        return;
    std::vector<int> flags;
    flags.reserve(mesh->m_Triangles.size());
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        flags.push_back(t.flag);
    mesh->UpdateMeshGrid(mesh->GetAverageEdgeLength());
    std::vector<CObjTriMesh*> raw;
    CQNLMeshFunc().SplitIntoParts(mesh, raw);
    std::vector<std::unique_ptr<CObjTriMesh>> parts(raw.begin(), raw.end());
    float v[3];
    m_pCamera->GetViewDirection(v);
    for (const auto& part : parts) {
        if (!IsPartVisible(mesh, part.get(), v))
            continue;
        for (const CQNLMeshTri& t : part->m_Triangles)
            out.push_back(flags[static_cast<size_t>(t.flag)]);
    }
}
