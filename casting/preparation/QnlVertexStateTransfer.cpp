#include "casting/preparation/QnlVertexStateTransfer.h"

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
    const CQNLCloudGrid grid(&list, 3.0f * (spacing > 0.0f ? spacing : 1.0f));
    const float reach = radius < 0.0f ? 3.0f * spacing : radius;
    for (CQNLPt& p : target->m_Points) {
        const CQNLPt* q = grid.FindNearestPoint(p.x, p.y, p.z, reach);
        p.state = q ? q->state : missing;
        if (q && withColours)
            p.colour = q->colour;
    }
}
