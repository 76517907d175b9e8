#pragma once
// Fixtures of the advancing-front mesher tests: clouds built in code and a mesher bound to a
// cloud and a mesh the way its entries bind them, for tests of single steps.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/grids/CQNLCloudGrid.h"
#include "meshing/CQNLMeshing.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tests/support/CloudFixtures.h"

namespace front_fixtures {

inline CQNLPt Pt(float x, float y, float z, float nx = 0, float ny = 0, float nz = 1)
{
    CQNLPt p;
    p.x = x, p.y = y, p.z = z;
    p.nx = nx, p.ny = ny, p.nz = nz;
    return p;
}

inline void MakeCloud(CObjPtCloud& cloud, const std::vector<CQNLPt>& points)
{
    cloud.Clear();
    for (const CQNLPt& p : points)
        cloud.AddPoint(p);
    cloud.CalcBoundingBox();
}

// An n x m grid on the plane z = 0 at (x0, y0) with the spacing, each point moved by up to
// jitter x spacing in x and y (fixed pattern), normals +z.
inline void AddGrid(CObjPtCloud& cloud, int n, int m, float spacing, float x0 = 0, float y0 = 0, float jitter = 0.1f)
{
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            const float a = std::sin(12.9898f * static_cast<float>(i * 31 + j) + 1.0f);
            const float b = std::sin(78.233f * static_cast<float>(j * 17 + i) + 2.0f);
            cloud.AddPoint(Pt(x0 + spacing * (static_cast<float>(i) + jitter * a),
                              y0 + spacing * (static_cast<float>(j) + jitter * b), 0.0f));
        }
    cloud.CalcBoundingBox();
}

using cloud_fixtures::MakeSphere;

// A mesh of the n x m grid (spacing 1) with the cells listed as (i, j) left out.
inline CObjTriMesh GridMesh(int n, int m, const std::vector<std::pair<int, int>>& holes)
{
    CObjTriMesh mesh;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i)
            mesh.AddPoint(Pt(static_cast<float>(i), static_cast<float>(j), 0));
    for (int j = 0; j + 1 < m; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            if (std::find(holes.begin(), holes.end(), std::make_pair(i, j)) != holes.end())
                continue;
            const int a = j * n + i, b = a + 1, c = a + n + 1, d = a + n;
            CQNLMeshTri t1, t2;
            t1.v[0] = a, t1.v[1] = b, t1.v[2] = c;
            t2.v[0] = a, t2.v[1] = c, t2.v[2] = d;
            mesh.AddTriangle(t1);
            mesh.AddTriangle(t2);
        }
    mesh.CalcBoundingBox();
    mesh.CalcNormals();
    return mesh;
}

// A mesher bound to the cloud and the mesh as MeshCloud binds them, with every point free.
inline void Bind(CQNLMeshing& mesher, CObjPtCloud& cloud, CObjTriMesh& mesh, float radius,
                 float maxAngle = 2.0943952f)
{
    mesher.m_fSearchRadius = radius;
    mesher.m_fMaxAngle = maxAngle;
    mesher.m_pCloud = &cloud;
    mesher.m_pMesh = &mesh;
    mesher.m_bSilent = 1;
    mesher.m_Edges.Init(&cloud, &mesh);
    cloud.CalcBoundingBox();
    cloud.BuildGrid(3.0f * cloud.GetAvgPointDistance());
    for (CQNLPt& p : cloud.m_Points)
        p.state = -1;
}

// Sum of the triangle areas.
inline double Area(const CObjTriMesh& mesh)
{
    double sum = 0.0;
    for (const CQNLMeshTri& t : mesh.m_Triangles) {
        const CQNLPt &a = mesh.m_Points[t.v[0]], &b = mesh.m_Points[t.v[1]], &c = mesh.m_Points[t.v[2]];
        const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        sum += 0.5 * std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    }
    return sum;
}

} // namespace front_fixtures
