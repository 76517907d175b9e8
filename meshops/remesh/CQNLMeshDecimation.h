#pragma once
// Mesh decimation. This first form reduces a mesh by vertex clustering: the vertices are
// gathered in the cubes of a grid whose edge is the tolerance, every occupied cube becomes one
// vertex at the mean of its members, and triangles that collapse (two corners in one cube) or
// repeat another triangle are dropped. A vertex therefore moves by at most the cube diagonal
// (tolerance x sqrt(3)). The error-driven edge-collapse decimation replaces it later with the
// same call.

#include "core/CQNLBase.h"

class CObjTriMesh;

class CQNLMeshDecimation : public CQNLBase {
public:
    CQNLMeshDecimation() = default;
    ~CQNLMeshDecimation() override = default;

    // Writes the reduced source, with normals and box, into the destination (which may be the
    // source itself). tolerance: cube edge in millimetres (> 0). mode, iterations (below 1
    // means 3), length limit (-1 none) and byte limit (0 means 255) belong to the later
    // decimation and do not change the clustering. Returns 0, or -1 for a tolerance <= 0 or a
    // source without triangles (the destination is then left unchanged).
    int Decimate(CObjTriMesh* source, float tolerance, int mode, int iterations, float lengthLimit,
                 int byteLimit, CObjTriMesh* destination);

    // 1: log the reduction summary.
    bool m_bVerbose = true;
};
