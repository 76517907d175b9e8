// The mesh grid on a real intraoral scan: nearest, ray and segment queries against brute
// force over all 100 000 triangles.

#include <gtest/gtest.h>

#include <set>

#include "objects/io/CQNLImportData.h"
#include "tests/geometry/grids/MeshGridTestMeshes.h"
#include "tests/support/TestSupport.h"

using namespace meshgrid_test;

namespace {

class MeshGridScan : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!SharedDataAvailable())
            return;
        s_pMesh = new CObjTriMesh;
        CQNLImportData importer(1);
        if (importer.ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), s_pMesh) != 0) {
            delete s_pMesh;
            s_pMesh = nullptr;
            return;
        }
        s_pMesh->UpdateMeshGrid(3.0f * s_pMesh->GetAverageEdgeLength());
    }
    static void TearDownTestSuite()
    {
        delete s_pMesh;
        s_pMesh = nullptr;
    }
    void SetUp() override
    {
        QNL_REQUIRE_SHARED_DATA();
        ASSERT_NE(s_pMesh, nullptr) << "upper_ios_100k.stl could not be read";
        mesh = s_pMesh;
        grid = mesh->GetMeshGrid();
    }

    // A point within `spread` of a random vertex, the usual place of a query.
    void PointNearSurface(std::mt19937& rng, float spread, float* P) const
    {
        const CQNLPt& v = mesh->m_Points[std::uniform_int_distribution<int>(0, mesh->GetNumPoints() - 1)(rng)];
        float d[3];
        RandomDirection(rng, d);
        const float r = std::uniform_real_distribution<float>(0.0f, spread)(rng);
        for (int a = 0; a < 3; ++a)
            P[a] = (&v.x)[a] + r * d[a];
    }

    static inline CObjTriMesh* s_pMesh = nullptr;
    CObjTriMesh* mesh = nullptr;
    CQNLMeshGrid* grid = nullptr;
};

} // namespace

TEST_F(MeshGridScan, NearestMatchesBruteForce)
{
    std::mt19937 rng(43);
    for (int i = 0; i < 150; ++i) {
        float P[3];
        PointNearSurface(rng, 3.0f, P);
        const float maxDist = i % 2 ? 1.0f : 10.0f;
        float s, t, dist;
        int code;
        const CQNLMeshTri* T = grid->FindClosestTriangle(P, maxDist, s, t, dist, code, 0);
        const float ref = BruteNearestSq(*mesh, P);
        if (ref > maxDist * maxDist) {
            EXPECT_EQ(T, nullptr);
            continue;
        }
        ASSERT_NE(T, nullptr);
        EXPECT_EQ(dist, std::sqrt(ref));
        // The signed form gives the same magnitude.
        float signedDist;
        grid->FindClosestTriangle(P, maxDist, s, t, signedDist, code, 1);
        EXPECT_EQ(std::fabs(signedDist), dist);
    }
}

TEST_F(MeshGridScan, RaysMatchBruteForce)
{
    std::mt19937 rng(47);
    int hits = 0;
    for (int i = 0; i < 150; ++i) {
        float O[3], d[3];
        PointNearSurface(rng, 5.0f, O);
        RandomDirection(rng, d);
        int tri;
        float hit[3];
        const float dist = grid->FirstHitOnRay(O, d, tri, hit);
        const float back = 0.001f * grid->GetCubeSize();
        const float W[3] = {O[0] - back * d[0], O[1] - back * d[1], O[2] - back * d[2]};
        float ref[3] = {0, 0, 0};
        const int refTri = BruteFirstHit(*mesh, W, d, 1e30f, ref);
        ASSERT_EQ(tri >= 0, refTri >= 0) << "ray " << i;
        if (refTri < 0)
            continue;
        ++hits;
        const float dx = hit[0] - ref[0], dy = hit[1] - ref[1], dz = hit[2] - ref[2];
        EXPECT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), 1e-4f) << "ray " << i;
        EXPECT_GE(dist, 0.0f);
    }
    EXPECT_GT(hits, 40);
}

TEST_F(MeshGridScan, SegmentCrossingsMatchBruteForce)
{
    CQNLMathCore math;
    std::mt19937 rng(53);
    size_t total = 0;
    for (int i = 0; i < 60; ++i) {
        float P[3], E[3];
        PointNearSurface(rng, 4.0f, P);
        PointNearSurface(rng, 4.0f, E);
        std::vector<CQNLMeshTri*> tris;
        std::vector<int> codes;
        std::vector<float> pts;
        grid->GetTrianglesOnSegmentMT(P, E, tris, codes, pts);
        std::set<const CQNLMeshTri*> ref;
        for (const CQNLMeshTri& T : mesh->m_Triangles) {
            float X[3];
            int code;
            if (math.IntersectSegmentTriangle(P, E, Pos(*mesh, T, 0), Pos(*mesh, T, 1), Pos(*mesh, T, 2), X, &code))
                ref.insert(&T);
        }
        EXPECT_EQ(tris.size(), ref.size());
        EXPECT_EQ(std::set<const CQNLMeshTri*>(tris.begin(), tris.end()), ref);
        total += ref.size();
    }
    EXPECT_GT(total, 30u);
}
