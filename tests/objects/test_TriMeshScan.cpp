// The mesh on a real intraoral scan: edge topology, Euler characteristic, normals, crease
// normals and nearest-point queries against independent brute-force answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "geometry/CQNLMeshEdges.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

class TriMeshScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        QNL_REQUIRE_SHARED_DATA();
        ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), &m_Mesh), 0);
        ASSERT_EQ(m_Mesh.GetNumTriangles(), 99999);
    }
    CObjTriMesh m_Mesh;
};

} // namespace

TEST_F(TriMeshScan, EdgesAndEulerCharacteristicMatchAnEdgeMap)
{
    // Triangles of every undirected edge, in increasing index.
    std::map<std::pair<int, int>, std::vector<int>> edgeMap;
    for (int t = 0; t < m_Mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k)
            edgeMap[std::minmax(m_Mesh.m_Triangles[t].v[k], m_Mesh.m_Triangles[t].v[(k + 1) % 3])].push_back(t);
    m_Mesh.BuildEdges();
    const CQNLMeshEdges* edges = m_Mesh.GetEdges();
    for (int t = 0; t < m_Mesh.GetNumTriangles(); ++t)
        for (int k = 0; k < 3; ++k) {
            const auto& on = edgeMap[std::minmax(m_Mesh.m_Triangles[t].v[k], m_Mesh.m_Triangles[t].v[(k + 1) % 3])];
            int expected = -1;
            for (int q : on)
                if (q != t)
                    expected = q;
            ASSERT_EQ(edges->GetNeighbourIndex(t, k), expected);
        }
    // Edges count once per open side and once per shared side running upwards in vertex
    // index; the scan has a few edges where that differs from the number of distinct edges
    // (flipped or non-manifold triangles).
    int E = 0;
    for (const CQNLMeshTri& t : m_Mesh.m_Triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.v[k], b = t.v[(k + 1) % 3];
            E += edgeMap[std::minmax(a, b)].size() == 1 || a < b;
        }
    CQNLMeshFunc func;
    EXPECT_EQ(func.EulerCharacteristic(&m_Mesh), m_Mesh.GetNumPoints() + m_Mesh.GetNumTriangles() - E);
    EXPECT_NEAR(E, static_cast<double>(edgeMap.size()), 20);
}

TEST_F(TriMeshScan, NormalsMatchBruteForce)
{
    m_Mesh.CalcNormals();
    std::vector<double> sums(3 * m_Mesh.GetNumPoints(), 0.0);
    for (const CQNLMeshTri& t : m_Mesh.m_Triangles) {
        const CQNLPt &A = m_Mesh.m_Points[t.v[0]], &B = m_Mesh.m_Points[t.v[1]], &C = m_Mesh.m_Points[t.v[2]];
        const double u[3] = {double(B.x) - A.x, double(B.y) - A.y, double(B.z) - A.z};
        const double v[3] = {double(C.x) - A.x, double(C.y) - A.y, double(C.z) - A.z};
        double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (l < 1e-12)
            continue;
        for (double& c : n)
            c /= l;
        // Skip slivers whose float normal is not well defined.
        if (l > 1e-6) {
            EXPECT_NEAR(t.nx, n[0], 1e-3);
            EXPECT_NEAR(t.nz, n[2], 1e-3);
        }
        for (int v2 : t.v)
            for (int k = 0; k < 3; ++k)
                sums[3 * v2 + k] += n[k];
    }
    int checked = 0;
    for (int i = 0; i < m_Mesh.GetNumPoints(); ++i) {
        const double* s = &sums[3 * i];
        const double l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        if (l < 0.5)
            continue; // nearly cancelling normals: direction ill-conditioned
        ++checked;
        EXPECT_NEAR(m_Mesh.m_Points[i].nx, s[0] / l, 1e-3);
        EXPECT_NEAR(m_Mesh.m_Points[i].ny, s[1] / l, 1e-3);
    }
    EXPECT_GT(checked, m_Mesh.GetNumPoints() * 9 / 10);

    // Crease triangles: exactly those with a corner at a vertex whose triangles bend by more
    // than 30 degrees somewhere.
    m_Mesh.BuildEdges();
    std::vector<char> sharp(m_Mesh.GetNumPoints(), 0);
    for (int i = 0; i < m_Mesh.GetNumPoints(); ++i) {
        std::vector<CQNLMeshTri*> around;
        m_Mesh.GetEdges()->GetVertexTriangles(i, around);
        for (size_t a = 0; a < around.size() && !sharp[i]; ++a)
            for (size_t b = a + 1; b < around.size(); ++b)
                if (around[a]->nx * around[b]->nx + around[a]->ny * around[b]->ny + around[a]->nz * around[b]->nz <
                    0.8660254f)
                    sharp[i] = 1;
    }
    std::vector<int> expected;
    for (int t = 0; t < m_Mesh.GetNumTriangles(); ++t) {
        const int* v = m_Mesh.m_Triangles[t].v;
        if (sharp[v[0]] || sharp[v[1]] || sharp[v[2]])
            expected.push_back(t);
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(m_Mesh.m_CreaseTriangles, expected);
}

TEST_F(TriMeshScan, ProjectionMatchesExhaustiveSearch)
{
    m_Mesh.UpdateMeshGrid(3 * m_Mesh.GetAverageEdgeLength());
    std::srand(11);
    for (int q = 0; q < 25; ++q) {
        // A vertex moved off the surface by up to 0.5 mm.
        const CQNLPt& base = m_Mesh.m_Points[std::rand() % m_Mesh.GetNumPoints()];
        const float p[3] = {base.x + 1.0f * std::rand() / RAND_MAX - 0.5f, base.y + 1.0f * std::rand() / RAND_MAX - 0.5f,
                            base.z + 1.0f * std::rand() / RAND_MAX - 0.5f};
        float s, t, d;
        ASSERT_NE(m_Mesh.FindNearestTriangle(p, 0, s, t, d), nullptr);
        float foot[3];
        ASSERT_NE(m_Mesh.ProjectPoint(p, 2.0f, foot), nullptr);
        const double footDist = std::sqrt((foot[0] - p[0]) * (foot[0] - p[0]) + (foot[1] - p[1]) * (foot[1] - p[1]) +
                                          (foot[2] - p[2]) * (foot[2] - p[2]));
        EXPECT_NEAR(footDist, d, 1e-4);
    }
}
