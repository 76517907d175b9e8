#pragma once
// Shared checks of the volume tests: the project's mesh checks on a meshing result, and
// meshes closed for scan conversion.

#include <gtest/gtest.h>

#include <string>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/MeshVolume.h"

namespace volumetest {

// Defect counts of the mesh checks and of the self-intersection search.
struct CMeshDefects {
    int open = 0, multi = 0, singleVertex = 0, inconsistent = 0, selfIntersections = 0;
};

inline CMeshDefects CheckMesh(CObjTriMesh& mesh)
{
    CQNLMeshFunc f;
    mesh.BuildEdges();
    CObjPtCloud clouds[5];
    std::string r;
    f.CheckOpenEdges(r, &clouds[0], &mesh);
    f.CheckMultiNeighbourEdges(r, &clouds[1], &mesh);
    f.CheckSingleVertexConnections(r, &clouds[2], &mesh);
    f.CheckInconsistentNormals(r, &clouds[3], &mesh);
    CMeshDefects d;
    d.open = clouds[0].GetNumPoints();
    d.multi = clouds[1].GetNumPoints();
    d.singleVertex = clouds[2].GetNumPoints();
    d.inconsistent = clouds[3].GetNumPoints();
    d.selfIntersections = f.FindSelfIntersections(&mesh, &clouds[4]);
    return d;
}

// Closed, two-manifold, consistently oriented and free of self-intersections.
inline void ExpectSoundMesh(CObjTriMesh& mesh, const std::string& what)
{
    ASSERT_GT(mesh.GetNumTriangles(), 0) << what;
    const CMeshDefects d = CheckMesh(mesh);
    EXPECT_EQ(d.open, 0) << what;
    EXPECT_EQ(d.multi, 0) << what;
    EXPECT_EQ(d.singleVertex, 0) << what;
    EXPECT_EQ(d.inconsistent, 0) << what;
    EXPECT_EQ(d.selfIntersections, 0) << what;
}

// Number of vertices of the mesh farther than the limit from the reference surface.
inline int CountFartherThan(CObjTriMesh& reference, const CObjTriMesh& mesh, float limit)
{
    reference.UpdateMeshGrid(reference.GetAverageEdgeLength());
    int far = 0;
    for (const CQNLPt& p : mesh.m_Points) {
        float foot[3];
        if (!reference.ProjectPoint(&p.x, limit, foot))
            ++far;
    }
    return far;
}

} // namespace volumetest
