// Steps of the block-out that only RemoveUndercuts uses: the border vertices that must stay
// open, small leftover groups, the border's distance from the hull with the snapping of border
// triangles that already lie on it, and the hull samples pulled out to the kept model's rims.

#include <algorithm>
#include <cmath>
#include <set>

#include "analysis/undercuts/CQNLUndercuts.h"
#include "core/CQNLMonitor.h"
#include "geometry/CQNLMeshEdges.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"

namespace {

// Search radius (mm) for hull samples near border points and vertices.
constexpr float kSnapSearch = 10.0f;
// Border vertices this close (mm) to the hull's tangent plane are snapped onto it.
constexpr float kSnapDistance = 0.04f;

} // namespace

void CQNLUndercuts::CollectBorderVertices(CObjTriMesh* mesh, CObjPtCloud* cloud)
{
    std::vector<int> saved;
    saved.reserve(mesh->m_Points.size());
    for (CQNLPt& p : mesh->m_Points) {
        saved.push_back(p.state);
        p.state = -1;
    }
    mesh->UpdateEdges();
    const CQNLMeshEdges* edges = mesh->GetEdges();
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k) {
            if (edges->GetNeighbourIndex(t, k) >= 0)
                continue;
            const int v = mesh->m_Triangles[static_cast<size_t>(t)].v[k];
            CQNLPt& p = mesh->m_Points[static_cast<size_t>(v)];
            if (p.state >= 0)
                continue;
            p.state = v;
            cloud->AddPoint(p);
        }
    cloud->CalcBoundingBox();
    for (size_t i = 0; i < saved.size(); ++i)
        mesh->m_Points[i].state = saved[i];
}

void CQNLUndercuts::MarkSmallGroups(CObjTriMesh* mesh, int minimum)
{
    for (CQNLMeshTri& t : mesh->m_Triangles)
        if (t.flag != -1)
            t.flag = -2;
    mesh->UpdateEdges();
    int label = 0;
    std::vector<CQNLMeshTri*> stack;
    for (CQNLMeshTri& t : mesh->m_Triangles)
        if (t.flag == -2) {
            stack.assign(1, &t);
            FloodFillGroup(mesh, label++, stack);
        }
    std::vector<int> sizes(static_cast<size_t>(label), 0);
    for (const CQNLMeshTri& t : mesh->m_Triangles)
        if (t.flag >= 0)
            ++sizes[static_cast<size_t>(t.flag)];
    int deleted = 0;
    for (CQNLMeshTri& t : mesh->m_Triangles)
        if (t.flag >= 0 && sizes[static_cast<size_t>(t.flag)] < minimum) {
            t.flag = -1;
            ++deleted;
        }
    m_pMonitor->LogFormat("Deleted %d tris\n", deleted);
}

void CQNLUndercuts::FloodFillGroup(CObjTriMesh* mesh, int label, std::vector<CQNLMeshTri*>& stack)
{
    const CQNLMeshEdges* edges = mesh->GetEdges();
    CQNLMeshTri* first = mesh->m_Triangles.data();
    while (!stack.empty()) {
        CQNLMeshTri* t = stack.back();
        stack.pop_back();
        t->flag = label;
        const int index = static_cast<int>(t - first);
        for (int k = 0; k < 3; ++k) {
            const int n = edges->GetNeighbourIndex(index, k);
            if (n >= 0 && first[n].flag == -2)
                stack.push_back(&first[n]);
        }
    }
}

float CQNLUndercuts::SnapBorderToHull(CObjTriMesh* model, CObjPtCloud* samples, CObjPtCloud* border)
{
    float result = 0.0f;
    if (border->GetNumPoints() < 10)
        return result;
    model->UpdateEdges();
    samples->CalcBoundingBox();
    samples->CalcAvgPointDistance();
    samples->BuildGrid(3.0f * samples->m_fAvgPointDistance);
    const CQNLCloudGrid* grid = samples->GetGrid();
    const CQNLMeshEdges* edges = model->GetEdges();
    const CQNLMeshTri* first = model->m_Triangles.data();
    std::set<int> snapped;
    std::vector<CQNLMeshTri*> around;
    // Distance of p from the tangent plane of sample q, with the foot on it.
    auto planeDistance = [this](const float* p, const CQNLPt* q, float* foot) {
        const float origin[3] = {q->x, q->y, q->z}, normal[3] = {q->nx, q->ny, q->nz};
        m_pMath->ProjectPointOnPlane(p, origin, normal, foot);
        return (p[0] - q->x) * q->nx + (p[1] - q->y) * q->ny + (p[2] - q->z) * q->nz;
    };
    for (const CQNLPt& b : border->m_Points) {
        if (b.state < 0 || b.state / 3 >= model->GetNumTriangles())
            continue;
        const int v = model->m_Triangles[static_cast<size_t>(b.state / 3)].v[b.state % 3];
        around.clear();
        edges->GetVertexTriangles(v, around);
        const CQNLPt* q = grid ? grid->FindNearestPoint(b.x, b.y, b.z, kSnapSearch) : nullptr;
        if (!q || around.empty())
            continue;
        if (std::none_of(around.begin(), around.end(), [](const CQNLMeshTri* t) { return t->flag != 0; }))
            continue;
        const float p[3] = {b.x, b.y, b.z};
        float foot[3];
        result = std::max(result, std::fabs(planeDistance(p, q, foot)));
        for (CQNLMeshTri* t : around) {
            if (t->flag != -1)
                continue;
            int done = 0;
            for (int w : t->v) {
                if (snapped.count(w)) {
                    ++done;
                    continue;
                }
                CQNLPt& P = model->m_Points[static_cast<size_t>(w)];
                const CQNLPt* s = grid->FindNearestPoint(P.x, P.y, P.z, kSnapSearch);
                const float x[3] = {P.x, P.y, P.z};
                if (s && std::fabs(planeDistance(x, s, foot)) <= kSnapDistance) {
                    P.x = foot[0], P.y = foot[1], P.z = foot[2];
                    snapped.insert(w);
                    ++done;
                }
            }
            if (done == 3)
                t->flag = 1;
        }
    }
    (void)first;
    for (CQNLMeshTri& t : model->m_Triangles)
        if (t.flag == 1)
            t.flag = 0;
    return result;
}

void CQNLUndercuts::CorrectHull(CObjTriMesh* kept, CObjPtCloud* samples, float cell)
{
    kept->UpdateEdges();
    std::vector<CObjPtCloud*> borders;
    CQNLMeshFunc().GetBorders(kept, borders);
    CObjPtCloud plan;
    CQNLPtCloudFunc cloudFunc;
    for (CObjPtCloud* b : borders) {
        CObjPtCloud resampled;
        cloudFunc.ResampleBySpacing(b, &resampled, cell / 4.0f, 0);
        delete b;
        for (CQNLPt p : resampled.m_Points) {
            p.nx = p.z;
            p.ny = p.nz = 0.0f;
            p.z = 0.0f;
            plan.AddPoint(p);
        }
    }
    if (plan.GetNumPoints() == 0 || kept->GetNumTriangles() == 0)
        return;
    plan.CalcBoundingBox();
    plan.CalcAvgPointDistance();
    plan.BuildGrid(3.0f * plan.m_fAvgPointDistance);
    kept->UpdateMeshGrid(kept->GetAverageEdgeLength());
    const CQNLCloudGrid* grid = plan.GetGrid();
    const CQNLMeshGrid* keptGrid = kept->GetMeshGrid();
    const float up[3] = {0, 0, 1};
    ParallelLoop(
        samples->GetNumPoints(),
        [&](int i) {
            CQNLPt& s = samples->m_Points[static_cast<size_t>(i)];
            const float O[3] = {s.x, s.y, s.z};
            int triangle = -1;
            float hit[3];
            keptGrid->FirstHitOnRay(O, up, triangle, hit);
            if (triangle < 0)
                return;
            std::vector<CQNLPt*> near;
            grid->GetPointsInRadius(s.x, s.y, 0.0f, near, cell);
            const CQNLPt* best = nullptr;
            for (const CQNLPt* q : near)
                if (q->nx >= s.z && (!best || q->nx - s.z < best->nx - s.z))
                    best = q;
            if (best) {
                s.x = best->x;
                s.y = best->y;
            }
        },
        true);
}
