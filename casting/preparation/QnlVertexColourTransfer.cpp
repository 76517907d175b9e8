/*
 * Recolours points in two passes, a serial one that forms the fallback mean and a parallel one
 * that looks up each point's nearest neighbour in a grid over the list.
 */
#include "casting/preparation/QnlVertexColourTransfer.h"

#include <cstdint>

#include "core/services/QnlThreads.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

void TransferVertexColours(CObjTriMesh* mesh, CObjPtCloud* list, float radius)
{
    if (mesh)
        TransferPointColours(mesh->m_Points, list, radius);
}

void TransferPointColours(std::vector<CQNLPt>& points, CObjPtCloud* list, float radius)
{
    if (!list || list->m_Points.empty())
        return;
    int64_t sum[3] = {0, 0, 0};
    for (const CQNLPt& p : list->m_Points) {
        sum[0] += (p.colour >> 16) & 0xFF;
        sum[1] += (p.colour >> 8) & 0xFF;
        sum[2] += p.colour & 0xFF;
    }
    const int64_t count = static_cast<int64_t>(list->m_Points.size());
    // Each sum is divided before it is shifted, so no remainder spills into the channel below:
    // reds of 255 and 0 give 127.
    const int mean = static_cast<int>((sum[0] / count) << 16 | (sum[1] / count) << 8 | (sum[2] / count));

    list->CalcBoundingBox();
    const CQNLCloudGrid grid(list, 3.0f * list->GetAvgPointDistance());
    const int64_t n = static_cast<int64_t>(points.size());
#pragma omp parallel for schedule(static) num_threads(QnlThreads::For(static_cast<size_t>(n), 512))
    for (int64_t i = 0; i < n; ++i) {
        CQNLPt& p = points[i];
        const CQNLPt* nearest = grid.FindNearestPoint(p.x, p.y, p.z, radius);
        // Keeps the three colour channels and drops the neighbour's top byte.
        p.colour = nearest ? (nearest->colour & 0xFFFFFF) : mean;
    }
}
