#pragma once
// Meshes built in code for the mesh tests, and the process-wide test document and application
// (installed before the first framework object so that objects capture them).

#include <array>
#include <vector>

#include "objects/CObjTriMesh.h"

class CQNLDoc;
class CQNLApp;

// The document and application of the test process; the first call installs them as the
// application context (call it before constructing framework objects).
CQNLDoc& MeshTestDocument();
CQNLApp& MeshTestApp();

// Closed, outward-oriented cube [0, size]^3: 8 points, 12 triangles, normals computed.
void MakeCube(CObjTriMesh& mesh, float size = 1.0f);
// Closed, outward-oriented box [x0, x1] x [y0, y1] x [z0, z1] from the cube; normals computed.
void MakeBox(CObjTriMesh& mesh, float x0, float y0, float z0, float x1, float y1, float z1);
// Closed, outward-oriented icosahedron on the sphere of the radius around centre, each
// triangle split into four `subdivisions` times (20 x 4^n triangles), normals computed.
void MakeIcosphere(CObjTriMesh& mesh, int subdivisions, float radius = 1.0f,
                   std::array<float, 3> centre = {0, 0, 0});
// Flat sheet of nx x ny squares of the spacing in the plane z, two triangles per square,
// facing +z; normals and box computed.
void MakeSheet(CObjTriMesh& mesh, int nx, int ny, float spacing = 1.0f, float z = 0.0f,
               float x0 = 0.0f, float y0 = 0.0f);
// Flat fan of thin slivers: a centre and n + 1 rim points at the radius, each the gap apart
// along an arc, joined to n triangles (n + 1 long edges shared, n short rim edges); normals
// and box computed. Its area is tiny, its long edges are many: n x radius x gap / 2.
void MakeSliverFan(CObjTriMesh& mesh, int n, float radius, float gap);
// Appends a point / a triangle (normal computed from the positions).
int AddTestPoint(CObjTriMesh& mesh, float x, float y, float z);
void AddTestTriangle(CObjTriMesh& mesh, int a, int b, int c, int flag = 0);
