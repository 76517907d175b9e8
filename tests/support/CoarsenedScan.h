#pragma once
// A scan meshed with long triangles where it is flat, as some scanners and model tools write
// one: the shared scan decimated so that its flat parts, within a tolerance, are covered by few
// long triangles (edges up to 30 mm) while its curved parts keep short ones. The tolerance is
// raised, from a millimetre, until the longest edge reaches ten times the scan's
// median edge; the triangles' flags are cleared as a scan read from a file has them.

#include <algorithm>
#include <cmath>
#include <vector>

#include "meshops/decimation/CQNLMeshDecimation.h"
#include "objects/CObjTriMesh.h"

// The lengths of the mesh's edges (each once per triangle side), shortest first.
inline std::vector<float> EdgeLengths(const CObjTriMesh& mesh)
{
    std::vector<float> lengths;
    for (const CQNLMeshTri& t : mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const CQNLPt& a = mesh.m_Points[static_cast<size_t>(t.v[k])];
            const CQNLPt& b = mesh.m_Points[static_cast<size_t>(t.v[(k + 1) % 3])];
            lengths.push_back(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z));
        }
    std::sort(lengths.begin(), lengths.end());
    return lengths;
}

// How long the coarsened scan's longest edge is to be: ten of the scan's median edges.
inline float LongEdgeOf(const CObjTriMesh& scan)
{
    const std::vector<float> lengths = EdgeLengths(scan);
    return lengths.empty() ? 0.0f : 10.0f * lengths[lengths.size() / 2];
}

// False when no tolerance up to 4 mm gives long edges (the scan has no flat part).
inline bool CoarsenFlatParts(const CObjTriMesh& scan, CObjTriMesh& coarse)
{
    constexpr float kLongestAllowed = 30.0f;
    const float longEdge = LongEdgeOf(scan);
    for (float tolerance = 1.0f; tolerance <= 4.0f; tolerance *= 2.0f) {
        CObjTriMesh source(scan);
        CQNLMeshDecimation decimation;
        decimation.m_bVerbose = 0;
        coarse = CObjTriMesh();
        if (decimation.Decimate(&source, tolerance, 1, 3, kLongestAllowed, 0, &coarse) != 0)
            return false;
        for (CQNLMeshTri& t : coarse.m_Triangles)
            t.flag = 0;
        coarse.DropDerivedData();
        coarse.CalcNormals();
        coarse.CalcBoundingBox();
        const std::vector<float> lengths = EdgeLengths(coarse);
        if (!lengths.empty() && lengths.back() >= longEdge)
            return true;
    }
    return false;
}
