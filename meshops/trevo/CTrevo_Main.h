#pragma once
// Clip and offset of a scanned surface: a mesh is cut along a closed curve through its vertices
// into an inner and an outer mesh (the inner the smaller by area), and an inner mesh is
// thickened into a closed shell towards an outer one.

#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;

class CTrevo_Main : public CQNLBase {
public:
    CTrevo_Main() = default;
    ~CTrevo_Main() override = default;

    // Framework command 33529 "Clip Mesh": the curve (second selection) and the mesh.
    void ClipMeshCommand(CObjPtCloud* curve, CObjTriMesh* mesh);

    // Cuts the mesh along the curve: 0 with both parts, -1 when a curve point lies farther than
    // 0.1 mm from every vertex, a chain vertex has no triangle, the chain cannot be joined over
    // the mesh, or the curve does not separate the mesh (one part would be empty).
    int ClipMesh(CObjPtCloud* curve, CObjTriMesh* mesh, CObjTriMesh* inner, CObjTriMesh* outer);

    // Erodes, from the open border inwards, the triangles with an altitude of at most the height,
    // for the number of steps; the number deleted.
    int RemoveThinBorderTriangles(CObjTriMesh* mesh, float height, int steps);
    // One erosion step on the front (flags: 0 untouched, 1 in a front, -1 deleted); the next
    // front replaces it. The number of triangles marked.
    int ErodeThinFront(CObjTriMesh* mesh, float height, std::vector<int>& front);

    // The vertex chain of the curve: the nearest vertex within 0.1 mm of every curve point, runs
    // of one vertex (also round the closing) kept once; false when a point has no vertex near.
    bool SnapCurveToVertices(CObjPtCloud* curve, CObjTriMesh* mesh, std::vector<int>& chain);
    // One byte per half-edge, 1 where the closed chain runs along the edge; false when a chain
    // vertex has no triangle or no path joins two chain vertices.
    bool MarkChainEdges(CObjTriMesh* mesh, const std::vector<int>& chain, std::vector<unsigned char>& cut);
};
