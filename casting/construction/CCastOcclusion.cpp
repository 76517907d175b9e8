#include "casting/construction/CCastOcclusion.h"

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

void CCastOcclusion::ComputeDistances(CObjTriMesh& element, CObjTriMesh& antagonist)
{
    if (!antagonist.GetMeshGrid()) {
        antagonist.CalcBoundingBox();
        antagonist.UpdateMeshGrid(antagonist.GetAverageEdgeLength());
    }
    float box[6];
    antagonist.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    const float lowest = box[4];
    const CQNLMeshGrid* grid = antagonist.GetMeshGrid();
    static const float kRays[3][3] = {{0, 0, -1}, {0, 0.4472136f, -0.8944272f}, {0.4472136f, 0, -0.8944272f}};
    const int n = element.GetNumPoints();
#pragma omp parallel for schedule(static) if (n >= 1000)
    for (int i = 0; i < n; ++i) {
        CQNLPt& p = element.m_Points[static_cast<size_t>(i)];
        p.state = 0;
        if (p.z < lowest)
            continue;
        const float origin[3] = {p.x, p.y, p.z};
        float down = 0;
        bool all = true;
        for (int r = 0; r < 3 && all; ++r) {
            int triangle = -1;
            float hit[3];
            const float d = grid->FirstHitOnRay(origin, kRays[r], triangle, hit);
            all = triangle >= 0;
            if (r == 0)
                down = d;
        }
        p.state = all ? static_cast<int>(down * 1000.0f) : kNoDistance;
    }
}

float CCastOcclusion::TriangleDistance(const CObjTriMesh& element, int triangle)
{
    if (triangle < 0 || triangle >= element.GetNumTriangles())
        return -1;
    const CQNLMeshTri& t = element.m_Triangles[static_cast<size_t>(triangle)];
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        const int state = element.m_Points[static_cast<size_t>(t.v[k])].state;
        if (state == kNoDistance)
            return -1;
        sum += state;
    }
    return static_cast<float>(sum / 3.0 / 1000.0);
}
