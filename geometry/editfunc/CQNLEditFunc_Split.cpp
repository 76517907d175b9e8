// Grid sampling of indexed clouds and their split into parts connected within a radius.
#include "geometry/editfunc/CQNLEditFunc.h"

#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPointCloudHashGrid.h"
#include "geometry/editfunc/CQNLRadiusComponents.h"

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
    radius = std::max(radius, 0.0f);
    const std::vector<CQNLPoint*>& points = cloud->m_Points;
    const std::vector<int> label = CQNLRadiusComponents::Label(points, radius);
    // Parts in the order of their first point, each with its points in the cloud's order.
    std::vector<CObjPointCloud*> found;
    for (size_t i = 0; i < points.size(); ++i) {
        const int k = label[i];
        if (k == static_cast<int>(found.size()))
            found.push_back(new CObjPointCloud(0, true));
        found[static_cast<size_t>(k)]->AddPoint(points[i]->x, points[i]->y, points[i]->z);
        points[i]->mark = 0;
    }
    for (CObjPointCloud* part : found) {
        part->CalcBoundingBox();
        parts.push_back(part);
    }
    m_pMonitor->LogFormat("Result: %d parts\n", static_cast<int>(found.size()));
}
