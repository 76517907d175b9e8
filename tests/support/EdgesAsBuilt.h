#pragma once
// A mesh's kept edge topology against a fresh build over the mesh as it stands.
#include <gtest/gtest.h>

#include "geometry/CQNLMeshEdges.h"
#include "objects/CObjTriMesh.h"

// Every vertex run and every edge neighbour of the mesh's current topology equal those a build
// gives.
inline void ExpectEdgesAsBuilt(CObjTriMesh& mesh)
{
    const CQNLMeshEdges* kept = mesh.GetEdges();
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(kept->MatchesMesh());
    const CQNLMeshEdges built(&mesh);
    for (int v = 0; v < mesh.GetNumPoints(); ++v) {
        const int *a, *b;
        const int na = kept->GetVertexTriangleIndices(v, a), nb = built.GetVertexTriangleIndices(v, b);
        ASSERT_EQ(std::vector<int>(a, a + na), std::vector<int>(b, b + nb)) << "vertex " << v;
    }
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(kept->GetNeighbourIndex(t, k), built.GetNeighbourIndex(t, k)) << "triangle " << t << " edge " << k;
}
