#pragma once
// Fixtures of the stitching tests: open cylinders facing outwards and a surface patch of a real
// scan with its copy moved along the patch's mean normal (two surfaces facing the same way).
#include <cmath>
#include <string>
#include <vector>

#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/MeshVolume.h"
#include "tests/support/TestSupport.h"

// Open cylinder around z of the radius from z0 to z1: rings x segments quads, outward normals.
inline void MakeOpenCylinder(CObjTriMesh& mesh, int segments, int rings, float radius, float z0, float z1)
{
    mesh.Clear();
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j < segments; ++j) {
            CQNLPt p;
            const float a = 6.2831853f * static_cast<float>(j) / static_cast<float>(segments);
            p.x = radius * std::cos(a);
            p.y = radius * std::sin(a);
            p.z = z0 + (z1 - z0) * static_cast<float>(i) / static_cast<float>(rings);
            p.state = 0;
            mesh.AddPoint(p);
        }
    const auto at = [segments](int i, int j) { return i * segments + (j % segments); };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            CQNLMeshTri t1, t2;
            t1.v[0] = at(i, j), t1.v[1] = at(i, j + 1), t1.v[2] = at(i + 1, j + 1);
            t2.v[0] = at(i, j), t2.v[1] = at(i + 1, j + 1), t2.v[2] = at(i + 1, j);
            mesh.AddTriangle(t1);
            mesh.AddTriangle(t2);
        }
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

// The triangles of the scan whose corners all lie within the radius of the scan's vertex, as
// a mesh of their own (one border loop).
inline void CutPatch(CObjTriMesh& scan, int vertex, float radius, CObjTriMesh& patch)
{
    const CQNLPt c = scan.m_Points[static_cast<size_t>(vertex)];
    std::vector<CQNLMeshTri*> picked;
    for (CQNLMeshTri& t : scan.m_Triangles) {
        bool inside = true;
        for (int v : t.v) {
            const CQNLPt& p = scan.m_Points[static_cast<size_t>(v)];
            inside = inside && std::hypot(p.x - c.x, p.y - c.y, p.z - c.z) < radius;
        }
        if (inside)
            picked.push_back(&t);
    }
    patch.Clear();
    scan.ExtractTriangles(picked, &patch);
    patch.CalcNormals();
    patch.CalcBoundingBox();
}

// Mean unit triangle normal of the mesh.
inline void MeanNormal(CObjTriMesh& mesh, float* n)
{
    mesh.CalcNormals();
    double s[3] = {0, 0, 0};
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        s[0] += t.nx;
        s[1] += t.ny;
        s[2] += t.nz;
    }
    const double l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (int c = 0; c < 3; ++c)
        n[c] = static_cast<float>(s[c] / l);
}

// A copy of the mesh moved by d along the direction n.
inline void MovedCopy(const CObjTriMesh& mesh, const float* n, float d, CObjTriMesh& out)
{
    out = mesh;
    for (CQNLPt& p : out.m_Points) {
        p.x += d * n[0];
        p.y += d * n[1];
        p.z += d * n[2];
    }
    out.DropDerivedData();
    out.CalcNormals();
    out.CalcBoundingBox();
}

// The lower jaw scan of the shared data, read once per process.
inline const CObjTriMesh& LowerScan()
{
    static CObjTriMesh scan;
    static bool read = false;
    if (!read) {
        CQNLImportData(1).ReadSTL(SharedDataPath("dental/lower_full_16k.stl"), &scan);
        read = true;
    }
    return scan;
}
