// The mesh's search grid: building, replacing and dropping it, and the queries that go
// through it (projection, first hit along a direction, line intersection).
#include <cmath>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"

void CObjTriMesh::BuildMeshGrid(float cubeSize)
{
    // Deleting first also nulls the pointer, so it does not dangle if constructing the new grid
    // throws. Pointers to the old grid are invalid from here on.
    DeleteMeshGrid();
    m_pMeshGrid = new CQNLMeshGrid(this, cubeSize);
}

void CObjTriMesh::UpdateMeshGrid(float cubeSize)
{
    if (!m_pMeshGrid || std::fabs(m_pMeshGrid->GetCubeSize() - cubeSize) > 0.001f)
        BuildMeshGrid(cubeSize);
}

void CObjTriMesh::DeleteMeshGrid()
{
    delete m_pMeshGrid;
    // The queries below test this pointer for null, and a second call then deletes nothing.
    m_pMeshGrid = nullptr;
}

// The grid reports the closest point as parameters s and t on the triangle, which are turned into
// a position here. Without a grid or a triangle within reach the result is null and foot is left
// untouched.
CQNLMeshTri* CObjTriMesh::ProjectPoint(const float* point, float maxDist, float* foot)
{
    if (!m_pMeshGrid)
        return nullptr;
    float s, t, distance;
    int code;
    CQNLMeshTri* tri = m_pMeshGrid->FindClosestTriangle(point, maxDist, s, t, distance, code, 0);
    if (!tri)
        return nullptr;
    m_pMath->BarycentricPoint(&m_Points[tri->v[0]].x, &m_Points[tri->v[1]].x, &m_Points[tri->v[2]].x, s, t, foot);
    return tri;
}

// Searches along the direction and against it, and returns the chosen distance without a sign for
// the side. A result of -1 means no hit either way; triangle is then -1 and hit is unchanged.
float CObjTriMesh::ProjectPoint(const float* position, const float* direction, int& triangle, float* hit)
{
    triangle = -1;
    if (!m_pMeshGrid)
        return -1.0f;
    const float back[3] = {-direction[0], -direction[1], -direction[2]};
    int iF = -1, iR = -1;
    float hF[3], hR[3];
    const float dF = m_pMeshGrid->FirstHitOnRay(position, direction, iF, hF);
    const float dR = m_pMeshGrid->FirstHitOnRay(position, back, iR, hR);
    if (dF < 0 && dR < 0)
        return -1.0f;
    bool reverse;
    // A hit that names a triangle beats one that does not, even from farther away: dF = 2 with iF
    // = -1 loses to dR = 5 with iR = 7. Otherwise the nearer one wins, and a tie goes to the
    // reverse side.
    if (dF >= 0 && dR >= 0)
        reverse = (iF >= 0) != (iR >= 0) ? iR >= 0 : dR <= dF;
    else
        reverse = dR >= 0;
    const float* h = reverse ? hR : hF;
    triangle = reverse ? iR : iF;
    hit[0] = h[0], hit[1] = h[1], hit[2] = h[2];
    return reverse ? dR : dF;
}

void CObjTriMesh::IntersectLine(const float* point, const float* direction, CObjPtCloud* output)
{
    if (!m_pMeshGrid)
        return;
    std::vector<CQNLMeshTri*> triangles;
    std::vector<int> codes;
    std::vector<float> hits;
    // Fills the three lists that AppendLineHits then reads together; without a grid the output
    // stays as it was.
    m_pMeshGrid->GetTrianglesOnClippedSegment(point, direction, triangles, codes, hits);
    AppendLineHits(point, direction, triangles, codes, hits, output);
}
