#pragma once
// Small broken meshes for the check, repair and clean-up tests, and a comparison of two meshes'
// numbering and positions.

#include <gtest/gtest.h>

#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/TriMeshFixtures.h"

namespace repairfixtures {

// Three triangles sharing the edge 0-1 (a fin).
inline void MakeFin(CObjTriMesh& m)
{
    AddTestPoint(m, 0, 0, 0), AddTestPoint(m, 1, 0, 0), AddTestPoint(m, 0.5f, 1, 0);
    AddTestPoint(m, 0.5f, -1, 0), AddTestPoint(m, 0.5f, 0, 1);
    AddTestTriangle(m, 0, 1, 2), AddTestTriangle(m, 1, 0, 3), AddTestTriangle(m, 1, 0, 4);
}

// Two triangles touching only at vertex 0 (a bow-tie).
inline void MakeBowTie(CObjTriMesh& m)
{
    AddTestPoint(m, 0, 0, 0), AddTestPoint(m, 1, 1, 0), AddTestPoint(m, -1, 1, 0);
    AddTestPoint(m, -1, -1, 0), AddTestPoint(m, 1, -1, 0);
    AddTestTriangle(m, 0, 1, 2), AddTestTriangle(m, 0, 3, 4);
}

// Two triangles sharing the edge 0-1, both running it 0 -> 1 (one is flipped).
inline void MakeFold(CObjTriMesh& m)
{
    AddTestPoint(m, 0, 0, 0), AddTestPoint(m, 1, 0, 0), AddTestPoint(m, 0.5f, 1, 0), AddTestPoint(m, 0.5f, -1, 0);
    AddTestTriangle(m, 0, 1, 2), AddTestTriangle(m, 0, 1, 3);
}

// A closed sphere (radius 5 at the origin, subdivisions as given) whose topmost vertex is
// pushed through the model to z = -6: its fan pierces the bottom of the sphere.
inline void MakeSpikedSphere(CObjTriMesh& m, int subdivisions)
{
    MakeIcosphere(m, subdivisions, 5.0f);
    int top = 0;
    for (int i = 1; i < m.GetNumPoints(); ++i)
        if (m.m_Points[i].z > m.m_Points[top].z)
            top = i;
    m.m_Points[top].z = -6.0f;
    m.DropDerivedData();
    m.CalcNormals();
    m.CalcBoundingBox();
}

// Two meshes in one: a large closed sphere (radius 5, 4 subdivisions, 2562 vertices) and a
// small one (radius 1, 2 subdivisions, 162 vertices) pushed half-way into its side.
inline void MakeSphereWithBlob(CObjTriMesh& m)
{
    CObjTriMesh blob;
    MakeIcosphere(m, 4, 5.0f);
    MakeIcosphere(blob, 2, 1.0f, {4.6f, 0.3f, 0.2f});
    m.Append(&blob);
    m.CalcNormals();
    m.CalcBoundingBox();
}

// Number of border loops of the mesh.
inline int CountBorderLoops(CObjTriMesh& m)
{
    std::vector<CObjPtCloud*> loops;
    CQNLMeshFunc().GetBorders(&m, loops);
    for (CObjPtCloud* loop : loops)
        delete loop;
    return static_cast<int>(loops.size());
}

// The same vertex indices and positions, triangle by triangle and point by point.
inline void ExpectSameMesh(const CObjTriMesh& a, const CObjTriMesh& b)
{
    ASSERT_EQ(a.GetNumTriangles(), b.GetNumTriangles());
    ASSERT_EQ(a.GetNumPoints(), b.GetNumPoints());
    for (int t = 0; t < a.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(a.m_Triangles[t].v[k], b.m_Triangles[t].v[k]) << "triangle " << t;
    for (int i = 0; i < a.GetNumPoints(); ++i) {
        ASSERT_EQ(a.m_Points[i].x, b.m_Points[i].x) << "point " << i;
        ASSERT_EQ(a.m_Points[i].y, b.m_Points[i].y) << "point " << i;
        ASSERT_EQ(a.m_Points[i].z, b.m_Points[i].z) << "point " << i;
    }
}

} // namespace repairfixtures
