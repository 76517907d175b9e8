// The wall-thickness limit of an offset table against a reference mesh (the offset coping).
#include <algorithm>

#include "coping/CVorlo_OffsetTable.h"
#include "coping/CVorlo_ShapeGrid.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

int CVorlo_OffsetTable::CheckWallThickness(std::vector<float>& table, CObjTriMesh* shape, CObjTriMesh* reference)
{
    const int timer = m_pMonitor->StartTimer();
    reference->CalcAvgEdgeLength();
    reference->UpdateMeshGrid(static_cast<float>(0.7 * static_cast<double>(reference->GetAverageEdgeLength())));
    const CQNLMeshGrid* grid = reference->GetMeshGrid();
    const int M = vorlo::GridMeridians(shape->m_nScanId);
    const int N = shape->GetNumPoints();
    table.resize(N, 0.0f);
    int limited = 0, inverse = 0;
    // The bar follows the vertices; the caller learns of an ESC through its watch.
    CQNLProgressSteps progress;
    for (int i = 0; i < N; ++i) {
        if (i % 512 == 0)
            progress.Show(i, N);
        if (i >= N - M) { // the last ring: the margin of an open shape mesh
            table[i] = 0.0f;
            continue;
        }
        const CQNLPt& v = shape->m_Points[i];
        const float p[3] = {v.x, v.y, v.z};
        const float n[3] = {v.nx, v.ny, v.nz};
        int tri = -1;
        float hit[3];
        const float d = grid->FirstHitOnRay(p, n, tri, hit);
        if (tri >= 0 && d < 3.0f) {
            const CQNLMeshTri& t = reference->m_Triangles[tri];
            if (t.nx * n[0] + t.ny * n[1] + t.nz * n[2] > 0.0f) { // leaving the reference: inside it
                if (-d < table[i]) {
                    table[i] = -d;
                    ++inverse;
                }
                continue;
            }
        }
        const float back[3] = {-n[0], -n[1], -n[2]};
        tri = -1;
        const float d2 = grid->FirstHitOnRay(p, back, tri, hit);
        if (tri >= 0 && d2 < table[i]) {
            table[i] = d2;
            ++limited;
        }
    }
    m_pMonitor->LogElapsed(timer, "Check Wallthickness");
    m_pMonitor->LogFormat("Total Points: %d\nLimited Points: %d\nInverse Points: %d\n", N, limited, inverse);
    return limited + inverse;
}
