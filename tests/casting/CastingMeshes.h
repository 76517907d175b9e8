#pragma once
// Meshes of the casting finishing tests: the shared scans read from file and small closed
// solids built in code.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "geometry/grids/CQNLMeshGrid.h"

#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/MeshVolume.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"

// Reads a scan of the shared "dental" folder (STL, PLY or OBJ by extension); false when unreadable.
inline bool ReadDentalScan(const std::string& file, CObjTriMesh& mesh)
{
    const std::string path = SharedDataPath("dental/" + file);
    CQNLImportData importer(1);
    const int code = file.ends_with(".ply")   ? importer.ReadPLY(path, &mesh)
                     : file.ends_with(".obj") ? importer.ReadOBJ(path, &mesh)
                                              : importer.ReadSTL(path, &mesh);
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

// The scans of an upper arch and a lower arch (occlusal side +y as scanned) put into occlusion:
// the upper one turned so that its teeth point down (-z), the lower one teeth up (+z) with its
// highest point the gap below the upper one's lowest.
// The number of edge-connected pieces of the mesh.
inline size_t PieceCount(const CObjTriMesh& mesh)
{
    CObjTriMesh copy(mesh);
    std::vector<CObjTriMesh*> pieces;
    CQNLMeshFunc().SplitIntoParts(&copy, pieces);
    for (CObjTriMesh* piece : pieces)
        delete piece;
    return pieces.size();
}

inline void PutIntoOcclusion(CObjTriMesh& upper, CObjTriMesh* lower, float gap)
{
    auto turn = [](CObjTriMesh& mesh, float sign, float shift) {
        for (CQNLPt& p : mesh.m_Points) {
            const float y = p.y;
            p.y = sign * p.z;
            p.z = -sign * y + shift;
        }
        mesh.DropDerivedData();
        mesh.CalcNormals();
        mesh.CalcBoundingBox();
    };
    turn(upper, 1.0f, 0.0f);
    if (!lower)
        return;
    turn(*lower, -1.0f, 0.0f);
    float u[6], l[6];
    upper.GetBoundingBox(u[0], u[1], u[2], u[3], u[4], u[5]);
    lower->GetBoundingBox(l[0], l[1], l[2], l[3], l[4], l[5]);
    for (CQNLPt& p : lower->m_Points)
        p.z += u[4] - gap - l[5];
    lower->DropDerivedData();
    lower->CalcBoundingBox();
}

// Where a finished part lies against a surface (the model, a crown): how far the middle of its
// contact with the surface (its vertices within 0.05 mm of it) lies from the pick, how near it
// comes to the surface and how deep it reaches behind it (signed distances of its vertices).
struct CPlace {
    float contactOffset = 1e9f, nearest = 1e9f, deepest = 0.0f;
};

inline CPlace PlaceOf(const CObjTriMesh& element, CObjTriMesh& surface, const std::array<float, 3>& pick)
{
    CPlace place;
    surface.UpdateMeshGrid(3 * surface.GetAverageEdgeLength());
    double contact[3] = {0, 0, 0};
    int touching = 0;
    for (const CQNLPt& p : element.m_Points) {
        float s, t, d;
        int code;
        if (!surface.GetMeshGrid()->FindClosestTriangle(&p.x, 3.0f, s, t, d, code, 1))
            continue;
        place.nearest = std::min(place.nearest, std::fabs(d));
        place.deepest = std::max(place.deepest, -d);
        if (std::fabs(d) < 0.05f) {
            contact[0] += p.x, contact[1] += p.y, contact[2] += p.z;
            ++touching;
        }
    }
    if (touching > 0)
        place.contactOffset = static_cast<float>(std::hypot(
            contact[0] / touching - pick[0], contact[1] / touching - pick[1], contact[2] / touching - pick[2]));
    return place;
}
