/*
 * Looks up each target vertex by position in a grid over a copy of the source vertices, so the two
 * meshes need neither equal vertex counts nor matching indices.
 */
#include "casting/preparation/QnlVertexStateTransfer.h"

#include <vector>

#include "core/services/QnlThreads.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

void TransferVertexStates(CObjTriMesh* source, CObjTriMesh* target, float radius, int missing, bool withColours)
{
    CObjPtCloud list;
    CQNLEditFunc().CopyMeshVerticesToPtCloud(source, &list);
    if (list.m_Points.empty()) {
        for (CQNLPt& p : target->m_Points)
            p.state = missing;
        return;
    }
    const float spacing = list.GetAvgPointDistance();
    // A spacing of zero would give cubes without size, so 1 stands in for it here.
    const CQNLCloudGrid grid(&list, 3.0f * (spacing > 0.0f ? spacing : 1.0f));
    // A spacing of 0.2 with a negative radius gives a reach of 0.6; a radius of 0 is used as
    // given.
    const float reach = radius < 0.0f ? 3.0f * spacing : radius;
    // Each target vertex is looked up alone and written only by its own iteration.
    std::vector<CQNLPt>& points = target->m_Points;
    const long count = static_cast<long>(points.size());
#pragma omp parallel for schedule(dynamic, 256) num_threads(QnlThreads::For(points.size(), 1024))
    for (long i = 0; i < count; ++i) {
        CQNLPt& p = points[static_cast<size_t>(i)];
        const CQNLPt* q = grid.FindNearestPoint(p.x, p.y, p.z, reach);
        p.state = q ? q->state : missing;
        if (q && withColours)
            p.colour = q->colour;
    }
}
