// The mesh toolbox: normal inversion and the ray-cast orientation test (the Invert Normals
// command is in commands/geometry/CQNLMeshFunc_OrientationCommands.cpp).
#include <cmath>
#include <utility>

#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "geometry/CQNLRandom.h"

// Exchanging the last two vertices reverses the winding, so (5, 7, 9) becomes (5, 9, 7). Stored
// normals and edges are not recomputed here; InvertNormals does that afterwards.
void CQNLMeshFunc::ReverseTriangles(CObjTriMesh* mesh)
{
    for (CQNLMeshTri& t : mesh->m_Triangles)
        std::swap(t.v[1], t.v[2]);
    mesh->InvalidateDisplayList();
}

void CQNLMeshFunc::InvertNormals(CObjTriMesh* mesh)
{
    ReverseTriangles(mesh);
    mesh->BuildEdges();
    mesh->CalcNormals();
}

// True means the winding was kept, false that this call has just reversed it. After false, the
// caller still has to rebuild edges and normals.
bool CQNLMeshFunc::CheckOrientation(CObjTriMesh* mesh)
{
    if (mesh->m_Points.empty() || mesh->m_Triangles.empty())
        return true;
    mesh->CalcBoundingBox();
    float box[6], c[3];
    mesh->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    mesh->GetCenter(c);
    mesh->UpdateMeshGrid(3.0f * mesh->GetAverageEdgeLength());
    const CQNLMeshGrid* grid = mesh->GetMeshGrid();

    // The constant seed restarts the random sequence, so a repeated check on the same mesh tries
    // the same directions.
    QnlSrand(1);
    int hits = 0, correct = 0;
    for (int i = 0; i < 500; ++i) {
        const int a = QnlRand(), b = QnlRand();
        // A draw of 0 gives -pi and 32767 gives +pi; theta runs from 0 to pi in the same way.
        const float phi = a * 6.2831855f / 32767 - 3.1415927f;
        const float theta = b * 3.1415927f / 32767;
        const float d[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
        float start[3];
        if (!m_pMath->IntersectRayBox(c, d, box[0], box[1], box[2], box[3], box[4], box[5], start, nullptr))
            continue;
        // The ray is sent back inward from the box, so the first triangle it meets is seen from
        // outside. Its normal counts as correct when it opposes the ray by more than 90 degrees.
        const float back[3] = {-d[0], -d[1], -d[2]};
        int tri = -1;
        float hit[3];
        grid->FirstHitOnRay(start, back, tri, hit);
        if (tri < 0)
            continue;
        ++hits;
        float n[3];
        mesh->CalcTriangleNormal(tri, n);
        correct += m_pMath->AngleBetween(back, n) > 1.5707964f;
    }
    mesh->DeleteMeshGrid();
    m_pMonitor->LogFormat("Orientation: %d of %d ok\n", correct, hits);
    // A tie keeps the winding: of 100 hits, 50 correct leave the mesh alone and 49 reverse it.
    // Without hits there is no evidence, so nothing changes.
    if (hits == 0 || correct >= 0.5 * hits)
        return true;
    ReverseTriangles(mesh);
    return false;
}
