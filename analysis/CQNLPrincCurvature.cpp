/*
 * Both public calculations copy their source into a member cloud, gather the points within r of
 * one index and hand them to FromNeighbours, which fits a plane, turns flat sets away and runs the
 * tensor step. A copy is made only while the member cloud is empty, so one object keeps answering
 * for the first mesh and the first cloud it was given.
 */
#include "analysis/CQNLPrincCurvature.h"

#include <cmath>

#include "analysis/CTemplatePointCloudFunc.h"
#include "analysis/CTemplateTriangCloudFunc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjTriangCloud.h"

CQNLPrincCurvature::CQNLPrincCurvature()
    : m_pCloud(std::make_unique<CPointCloud<CCrvPoint>>()),
      m_pTriangCloud(std::make_unique<CTriangCloud<CCrvTriangle, CCrvPoint>>())
{
}

CQNLPrincCurvature::~CQNLPrincCurvature() = default;

int CQNLPrincCurvature::FromNeighbours(std::vector<CCrvPoint*>& neighbours, CCrvPoint& centre, float r,
                                       CObjPointCloud* neighbourhood, float& k1, float& k2, float& mean,
                                       float* dir1, float* dir2, float* normal)
{
    // An owning neighbourhood cloud deletes its old points here.
    neighbourhood->RemoveAll();
    // Filled before the count is tested, so the caller sees the neighbours found even when there
    // are too few of them.
    for (const CCrvPoint* q : neighbours)
        neighbourhood->AddPoint(q->x, q->y, q->z);
    if (neighbours.size() < 6)
        return -1;
    CTemplatePointCloudFunc<CCrvPoint> func;
    float c[3], N[3];
    func.FitPlane(neighbours, c, N);
    for (int a = 0; a < 3; ++a)
        normal[a] = N[a];
    const float nc = N[0] * c[0] + N[1] * c[1] + N[2] * c[2];
    // One point farther than r/500 from the plane, on either side, is enough to go on to the
    // tensor; for r = 10 that is 0.02. If there is none, the set counts as flat and the result is
    // -1.
    for (const CCrvPoint* q : neighbours)
        if (std::fabs(N[0] * q->x + N[1] * q->y + N[2] * q->z - nc) > r / 500.0f) {
            // centre is the caller's local copy, so the stored cloud point keeps its own normal.
            centre.nx = N[0];
            centre.ny = N[1];
            centre.nz = N[2];
            // Equals (r/100)^2, so it scales with the square of the radius: 0.01 for r = 10.
            const float minDist = static_cast<float>(1e-4 * static_cast<double>(r) * r);
            return func.CalcCurvatureTensor(neighbours, centre, minDist, k1, k2, mean, dir1, dir2) == 0 ? 0 : -1;
        }
    return -1;
}

int CQNLPrincCurvature::CalcMeshCurvatures(CObjTriangCloud* mesh, int index, float r, CObjPointCloud* neighbourhood,
                                           float& k1, float& k2, float& mean, float* dir1, float* dir2,
                                           float* normal)
{
    QnlCurv::WaitCursor wait;
    CTemplateTriangCloudFunc<CCrvTriangle, CCrvPoint> func;
    if (m_pTriangCloud->m_Points.empty())
        func.CreateTriangCloud(mesh, m_pTriangCloud.get());
    std::vector<CCrvPoint*> neighbours;
    if (func.CollectNeighbours(m_pTriangCloud.get(), index, r, neighbours) != 0)
        return -1;
    const CCrvPoint* p = m_pTriangCloud->m_Points[static_cast<size_t>(index)];
    CCrvPoint centre(p->x, p->y, p->z);
    return FromNeighbours(neighbours, centre, r, neighbourhood, k1, k2, mean, dir1, dir2, normal);
}

int CQNLPrincCurvature::CalcCloudCurvatures(CObjPointCloud* cloud, int index, float r, CObjPointCloud* neighbourhood,
                                            float& k1, float& k2, float& mean, float* dir1, float* dir2,
                                            float* normal)
{
    if (m_pCloud->m_Points.empty()) {
        CTemplatePointCloudFunc<CCrvPoint> func;
        func.CreatePointCloud(cloud, m_pCloud.get());
    }
    // Tested against the copy, which is what gets indexed, and not against the cloud passed in.
    if (index < 0 || index >= m_pCloud->GetNumPoints())
        return -1;
    const CCrvPoint* p = m_pCloud->m_Points[static_cast<size_t>(index)];
    CCrvPoint centre(p->x, p->y, p->z);
    // A cell slightly wider than the search diameter means the search sphere touches at most two
    // cells along each axis. For r = 5 the cell is 10.05.
    const double a = static_cast<double>(r) * 2.01;
    CPointCloudHashGrid<CCrvPoint>* grid = m_pCloud->GetHashGrid();
    // A grid within 1 percent of the wanted cell size is reused, so repeated calls with the same
    // radius do not rebuild it.
    if (!grid || !(0.99 * grid->GetCellSize() <= a && a <= 1.01 * grid->GetCellSize()))
        grid = m_pCloud->CreateHashGrid(static_cast<float>(a));
    std::vector<CCrvPoint*> neighbours;
    grid->FindNeighbours(centre.x, centre.y, centre.z, neighbours, r);
    return FromNeighbours(neighbours, centre, r, neighbourhood, k1, k2, mean, dir1, dir2, normal);
}
