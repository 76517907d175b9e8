#pragma once
// Holes cut into meshes built in code, for the hole-filling tests.
#include "objects/CObjTriMesh.h"

// Removes the triangles the predicate selects (by centroid) and the points left unused.
template <class Pred> void CutTriangles(CObjTriMesh& mesh, Pred select)
{
    for (CQNLMeshTri& t : mesh.m_Triangles) {
        float c[3];
        for (int i = 0; i < 3; ++i)
            c[i] = ((&mesh.m_Points[t.v[0]].x)[i] + (&mesh.m_Points[t.v[1]].x)[i] + (&mesh.m_Points[t.v[2]].x)[i]) / 3.0f;
        t.flag = select(c) ? -1 : 0;
    }
    mesh.DeleteMarkedTriangles();
    mesh.RemoveNonTrianglePoints();
    mesh.CalcBoundingBox();
    mesh.CalcNormals();
}
