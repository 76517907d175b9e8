// Grid sampling of indexed clouds and their split into parts connected within a radius.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPointCloudHashGrid.h"

void CQNLEditFunc::GridSamplePointCloud(CObjPointCloud* source, CObjPointCloud* output, float cellSize)
{
    if (source->HasHashGrid()) {
        // An existing grid is used as it is, whatever its cell size.
        CObjPointCloudHashGrid* grid = source->GetHashGrid(cellSize);
        for (CQNLPoint* centroid = grid->GetFirstCellCentroid(); centroid; centroid = grid->GetNextCellCentroid())
            output->AddPointRef(centroid);
    } else {
        // The same centroids a fresh grid would give, without building and keeping one.
        std::vector<CQNLPoint*> centroids;
        CObjPointCloudHashGrid::AppendCellCentroids(source, cellSize, centroids);
        for (CQNLPoint* centroid : centroids)
            output->AddPointRef(centroid);
    }
    output->CalcBoundingBox();
}

void CQNLEditFunc::CollectConnectedPoints(CObjPointCloud* /*source*/, CObjPointCloud* output,
                                          std::vector<CQNLPoint*>& seeds, CObjPointCloudHashGrid* grid, float radius)
{
    CObjPointCloud neighbours(0, false);
    while (!seeds.empty()) {
        CQNLPoint* p = seeds.back();
        seeds.pop_back();
        output->AddPoint(p->x, p->y, p->z);
        neighbours.m_Points.clear();
        grid->GetPointsInRadius(p, &neighbours, radius);
        for (CQNLPoint* q : neighbours.m_Points)
            if (q->mark == 1) {
                q->mark = 0;
                seeds.push_back(q);
            }
    }
    output->CalcBoundingBox();
}

void CQNLEditFunc::SplitPointCloudByRadius(CObjPointCloud* cloud, std::vector<CObjPointCloud*>& parts, float radius)
{
    // Below two points there is no average distance: the grid then sizes its cells itself.
    const float distance = cloud->GetAvgPointDistance();
    CObjPointCloudHashGrid* grid = cloud->GetHashGrid(distance > 0.0f ? 1.01f * distance : 0.0f);
    radius = std::max(radius, 0.0f);
    for (CQNLPoint* p : cloud->m_Points)
        p->mark = 1;
    std::vector<CQNLPoint*> seeds;
    int count = 0;
    for (CQNLPoint* p : cloud->m_Points) {
        if (p->mark != 1)
            continue;
        p->mark = 0;
        seeds.push_back(p);
        auto* part = new CObjPointCloud(0, true);
        parts.push_back(part);
        CollectConnectedPoints(cloud, part, seeds, grid, radius);
        ++count;
    }
    m_pMonitor->LogFormat("Result: %d parts\n", count);
}
