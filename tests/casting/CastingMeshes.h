#pragma once
// Meshes of the casting finishing tests: the shared scans read from file and small closed
// solids built in code.

#include <string>

#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

// Reads a scan of the shared "dental" folder (STL or PLY by extension); false when unreadable.
inline bool ReadDentalScan(const std::string& file, CObjTriMesh& mesh)
{
    const std::string path = SharedDataPath("dental/" + file);
    CQNLImportData importer(1);
    const bool ply = file.size() > 4 && file.substr(file.size() - 4) == ".ply";
    const int code = ply ? importer.ReadPLY(path, &mesh) : importer.ReadSTL(path, &mesh);
    if (code != 0)
        return false;
    mesh.CalcBoundingBox();
    mesh.CalcNormals();
    return true;
}

// A closed icosphere moved by (x, y, z).
inline void MakeBall(CObjTriMesh& mesh, int subdivisions, float radius, float x, float y = 0.0f, float z = 0.0f)
{
    MakeIcosphere(mesh, subdivisions, radius, {x, y, z});
    mesh.CalcBoundingBox();
}

// The volume a closed mesh encloses (positive when its triangles face outward).
inline double EnclosedVolume(const CObjTriMesh& m)
{
    double v = 0;
    for (const CQNLMeshTri& t : m.m_Triangles) {
        const CQNLPt &a = m.m_Points[t.v[0]], &b = m.m_Points[t.v[1]], &c = m.m_Points[t.v[2]];
        v += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
    }
    return v;
}
