// Plane queries of the mesh grid: the cubes the plane cuts, then the triangles of those cubes
// whose corners lie on both sides of it.

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

void CQNLMeshGrid::CollectCubesOnPlane(const float* Q, const float* n,
                                       std::vector<const CMeshGridCube*>& out) const
{
    out.clear();
    const float size = m_fCubeSize;
    for (const CMeshGridCube& cube : m_Cubes) {
        const int idx[3] = {cube.ix, cube.iy, cube.iz};
        float centre[3];
        for (int a = 0; a < 3; ++a)
            centre[a] = m_Box[2 * a] + (idx[a] + 0.5f) * size;
        if (m_pMath->AbsPlaneDistance(centre, Q, n) > 1.74f * size)
            continue;
        // A cube whose corner lies on the plane is cut, on whichever side its other corners are.
        int positive = 0, negative = 0;
        for (int corner = 0; corner < 8; ++corner) {
            float p[3];
            for (int a = 0; a < 3; ++a)
                p[a] = m_Box[2 * a] + (idx[a] + ((corner >> a) & 1)) * size;
            const float d = m_pMath->SignedPlaneDistance(p, Q, n);
            positive += d > 0.0f;
            negative += d < 0.0f;
        }
        if (positive < 8 && negative < 8)
            out.push_back(&cube);
    }
}

void CQNLMeshGrid::GetTrianglesOnPlane(const float* Q, const float* n,
                                       std::vector<CQNLMeshTri*>& out)
{
    out.clear();
    m_CubeScratch.reserve(1000);
    CollectCubesOnPlane(Q, n, m_CubeScratch);
    std::vector<CQNLMeshTri>& tris = m_pMesh->m_Triangles;
    for (const CMeshGridCube* cube : m_CubeScratch) {
        const int* tri = GetCubeTriangles(*cube);
        for (int e = 0; e < cube->count; ++e)
            tris[tri[e]].flag = 1;
    }
    // The flags make each triangle of several cut cubes count once.
    for (const CMeshGridCube* cube : m_CubeScratch) {
        const int* tri = GetCubeTriangles(*cube);
        for (int e = 0; e < cube->count; ++e) {
            CQNLMeshTri& T = tris[tri[e]];
            if (T.flag == 0)
                continue;
            T.flag = 0;
            // A corner on the plane counts as positive, as the section tracing counts it: a
            // triangle touching the plane only at a corner from below is crossed there.
            int positive = 0;
            for (int corner = 0; corner < 3; ++corner)
                if (m_pMath->SignedPlaneDistance(&m_pMesh->m_Points[T.v[corner]].x, Q, n) >= 0.0f)
                    ++positive;
            if (positive == 1 || positive == 2)
                out.push_back(&T);
        }
    }
}
