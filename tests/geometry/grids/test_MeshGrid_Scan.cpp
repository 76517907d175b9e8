// The mesh grid on a real intraoral scan: nearest, ray and segment queries against brute
// force over all 100 000 triangles.

#include <gtest/gtest.h>

#include <cmath>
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

// The edge query is the segment query between two vertices without the triangles at either
// end, in the same order with the same codes and points: on the scan's own edges and on
// chords between vertices a few millimetres apart, which pass through the surface.
TEST_F(MeshGridScan, EdgeQueriesAreSegmentQueriesWithoutTheTrianglesAtTheEnds)
{
    std::mt19937 rng(71);
    std::uniform_int_distribution<int> vertex(0, mesh->GetNumPoints() - 1);
    size_t kept = 0, dropped = 0;
    for (int i = 0; i < 400; ++i) {
        int a, b;
        if (i % 2 == 0) {
            const CQNLMeshTri& T = mesh->m_Triangles[static_cast<size_t>(vertex(rng)) % mesh->m_Triangles.size()];
            a = T.v[i % 3];
            b = T.v[(i + 1) % 3];
        } else {
            a = vertex(rng);
            do
                b = vertex(rng);
            while (std::hypot(mesh->m_Points[a].x - mesh->m_Points[b].x, mesh->m_Points[a].y - mesh->m_Points[b].y,
                              mesh->m_Points[a].z - mesh->m_Points[b].z) > 6.0f);
        }
        std::vector<CQNLMeshTri*> all, edge;
        std::vector<int> allCodes, edgeCodes;
        std::vector<float> allPts, edgePts;
        grid->GetTrianglesOnSegmentMT(&mesh->m_Points[a].x, &mesh->m_Points[b].x, all, allCodes, allPts);
        grid->GetTrianglesOnEdgeMT(a, b, edge, edgeCodes, edgePts);
        std::vector<CQNLMeshTri*> apart;
        std::vector<int> apartCodes;
        std::vector<float> apartPts;
        for (size_t k = 0; k < all.size(); ++k) {
            const int* v = all[k]->v;
            if (v[0] == a || v[1] == a || v[2] == a || v[0] == b || v[1] == b || v[2] == b) {
                ++dropped;
                continue;
            }
            apart.push_back(all[k]);
            apartCodes.push_back(allCodes[k]);
            apartPts.insert(apartPts.end(), &allPts[3 * k], &allPts[3 * k + 3]);
        }
        ASSERT_EQ(edge, apart) << "vertices " << a << ", " << b;
        EXPECT_EQ(edgeCodes, apartCodes);
        EXPECT_EQ(edgePts, apartPts);
        kept += edge.size();
    }
    EXPECT_GT(kept, 100u);
    EXPECT_GT(dropped, 400u);
}

namespace {

// Brute force over all triangles for many rays: a bounding-sphere test in double with a wide
// margin leaves out only triangles far from the line, the math core's line-triangle test
// decides the others. The nearest crossing at or ahead of W wins, the lower index on equal
// squared distances. Runs of kRun consecutive triangles share a sphere around their own
// spheres, 0.2 mm wider: a line that misses it lies more than 0.2 mm outside every member's
// sphere (the distance to a line changes no faster than the point moves), far more than the
// members' own test can be off through the rounding of d's length (float, within 1e-6 of one:
// under 0.01 mm^2 in a squared distance across the scan's box), so the run is left out only
// where each member's test would leave it out; the members that remain are tested in index
// order as before. It spares the unoptimised test code most of the 600 million sphere tests.
class BruteRays {
public:
    explicit BruteRays(const CObjTriMesh& mesh) : m_Mesh(mesh)
    {
        for (const CQNLMeshTri& T : mesh.m_Triangles) {
            double c[3], r2 = 0.0;
            for (int a = 0; a < 3; ++a)
                c[a] = (double(Pos(mesh, T, 0)[a]) + Pos(mesh, T, 1)[a] + Pos(mesh, T, 2)[a]) / 3.0;
            for (int k = 0; k < 3; ++k) {
                double d2 = 0.0;
                for (int a = 0; a < 3; ++a)
                    d2 += (Pos(mesh, T, k)[a] - c[a]) * (Pos(mesh, T, k)[a] - c[a]);
                r2 = std::max(r2, d2);
            }
            m_Spheres.insert(m_Spheres.end(), {c[0], c[1], c[2], std::sqrt(r2) + 1e-3});
        }
        const size_t n = mesh.m_Triangles.size();
        for (size_t first = 0; first < n; first += kRun) {
            const size_t end = std::min(n, first + kRun);
            double c[3] = {0.0, 0.0, 0.0}, r = 0.0;
            for (size_t i = first; i < end; ++i)
                for (int a = 0; a < 3; ++a)
                    c[a] += m_Spheres[4 * i + a] / double(end - first);
            for (size_t i = first; i < end; ++i) {
                const double* S = &m_Spheres[4 * i];
                const double v[3] = {S[0] - c[0], S[1] - c[1], S[2] - c[2]};
                r = std::max(r, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + S[3]);
            }
            m_Runs.insert(m_Runs.end(), {c[0], c[1], c[2], r + 0.2});
        }
    }
    // Triangle index (-1 for none) and crossing point of the ray from W along unit d.
    int FirstHit(const float* W, const float* d, float* hit) const
    {
        CQNLMathCore math;
        int best = -1;
        float bestSq = 0.0f;
        const double len = std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);
        const double e[3] = {d[0] / len, d[1] / len, d[2] / len};
        for (size_t run = 0; run < m_Runs.size() / 4; ++run) {
            const double* B = &m_Runs[4 * run];
            const double w[3] = {B[0] - W[0], B[1] - W[1], B[2] - W[2]};
            const double ahead = w[0] * e[0] + w[1] * e[1] + w[2] * e[2];
            if (w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - ahead * ahead > B[3] * B[3])
                continue;
            const size_t end = std::min(m_Mesh.m_Triangles.size(), (run + 1) * kRun);
            for (size_t i = run * kRun; i < end; ++i) {
                const double* S = &m_Spheres[4 * i];
                const double v[3] = {S[0] - W[0], S[1] - W[1], S[2] - W[2]};
                const double along = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
                if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - along * along > S[3] * S[3])
                    continue;
                const CQNLMeshTri& T = m_Mesh.m_Triangles[i];
                float X[3], tau;
                int code;
                if (!math.IntersectRayTriangle(W, d, Pos(m_Mesh, T, 0), Pos(m_Mesh, T, 1), Pos(m_Mesh, T, 2), &T.nx,
                                               X, &tau, &code) ||
                    !(tau >= 0.0f))
                    continue;
                const float dSq = math.SquaredDistance(W, X);
                if (best < 0 || dSq < bestSq) {
                    best = static_cast<int>(i);
                    bestSq = dSq;
                    std::copy(X, X + 3, hit);
                }
            }
        }
        return best;
    }

private:
    static constexpr size_t kRun = 64;
    const CObjTriMesh& m_Mesh;
    std::vector<double> m_Spheres;
    std::vector<double> m_Runs; // centre and radius of each run's sphere
};

} // namespace

// Two large ray sets, as the casting tools cast them: rays from anywhere in the scan's box in
// any direction (most of them miss), and rays from 2 mm above the surface aimed back at it,
// tilted up to 30 degrees. Every answer is the brute-force one: the same triangle, and for a
// ray starting in the grid box the very same point and distance (a ray from outside starts its
// walk where it enters the box, so its point may differ by rounding).
TEST_F(MeshGridScan, RaySetsMatchBruteForce)
{
    const BruteRays brute(*mesh);
    float box[6];
    mesh->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    constexpr int kRays = 3000;
    std::vector<float> O(6 * kRays), D(6 * kRays);
    std::mt19937 rng(59);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < kRays; ++i) {
        for (int a = 0; a < 3; ++a)
            O[3 * i + a] = box[2 * a] + unit(rng) * (box[2 * a + 1] - box[2 * a]);
        RandomDirection(rng, &D[3 * i]);
        // Aimed: above the centre of a random triangle, back along its normal, tilted.
        const CQNLMeshTri& T = mesh->m_Triangles[std::uniform_int_distribution<int>(0, mesh->GetNumTriangles() - 1)(rng)];
        float n[3] = {T.nx, T.ny, T.nz}, side[3];
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        RandomDirection(rng, side);
        const float tilt = std::tan(unit(rng) * 0.5235988f);
        float* A = &O[3 * (kRays + i)];
        float* d = &D[3 * (kRays + i)];
        for (int a = 0; a < 3; ++a) {
            n[a] /= len;
            A[a] = (Pos(*mesh, T, 0)[a] + Pos(*mesh, T, 1)[a] + Pos(*mesh, T, 2)[a]) / 3.0f + 2.0f * n[a];
            d[a] = -n[a] + tilt * side[a];
        }
        const float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int a = 0; a < 3; ++a)
            d[a] /= dl;
    }
    const CQNLMathCore math;
    const float back = 0.001f * grid->GetCubeSize();
    float gridBox[6];
    grid->GetGridBox(gridBox);
    int hits[2] = {0, 0}, wrong = 0;
#pragma omp parallel for schedule(dynamic, 16) reduction(+ : wrong)
    for (int i = 0; i < 2 * kRays; ++i) {
        const float* o = &O[3 * i];
        const float* d = &D[3 * i];
        int tri;
        float hit[3];
        const float dist = grid->FirstHitOnRay(o, d, tri, hit);
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float W[3] = {o[0] - back / len * d[0], o[1] - back / len * d[1], o[2] - back / len * d[2]};
        float ref[3];
        const int refTri = brute.FirstHit(W, d, ref);
        bool inside = true;
        for (int a = 0; a < 3; ++a)
            inside = inside && W[a] > gridBox[2 * a] && W[a] < gridBox[2 * a + 1];
        const bool samePoint = inside ? hit[0] == ref[0] && hit[1] == ref[1] && hit[2] == ref[2] &&
                                            dist == std::sqrt(math.SquaredDistance(o, ref))
                                      : math.SquaredDistance(hit, ref) < 1e-8f;
        const bool same = tri == refTri && (tri < 0 || samePoint);
        if (!same) {
#pragma omp critical
            ADD_FAILURE() << "ray " << i << ": triangle " << tri << ", brute force " << refTri;
            ++wrong;
        }
        if (refTri >= 0) {
#pragma omp atomic
            ++hits[i / kRays];
        }
    }
    EXPECT_EQ(wrong, 0);
    // Both sets exercise what they are meant to: some random rays hit, nearly all aimed ones.
    EXPECT_GT(hits[0], kRays / 20);
    EXPECT_GT(hits[1], kRays * 9 / 10);
}

// A ray whose line runs through an edge of the grid box (the x-min/y-min edge, behind the
// origin): the box test met the two faces of that edge at one point, which became both entry
// and exit, so the walk took the box to lie behind the start and answered -1 for a ray that
// hits the scan 2 mm ahead. The grid has the cube size of the 1.6 M-triangle benchmark scan
// (the same surface subdivided), where the fault showed first.
TEST_F(MeshGridScan, RayThroughAnEdgeOfTheGridBoxHits)
{
    CQNLMeshGrid edgeGrid(mesh, 0.274458051f);
    const float O[3] = {-0x1.2deaacp+4f, -0x1.01948p+3f, 0x1.789c3ap+4f};
    const float d[3] = {0.57674f, 0.81578f, 0.04336f};
    int tri = -1;
    float hit[3];
    const float dist = edgeGrid.FirstHitOnRay(O, d, tri, hit);
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float back = 0.001f * edgeGrid.GetCubeSize() / len;
    const float W[3] = {O[0] - back * d[0], O[1] - back * d[1], O[2] - back * d[2]};
    float ref[3];
    const int refTri = BruteFirstHit(*mesh, W, d, 1e30f, ref);
    ASSERT_GE(refTri, 0);
    EXPECT_EQ(tri, refTri);
    EXPECT_NEAR(dist, std::sqrt(CQNLMathCore().SquaredDistance(O, ref)), 1e-5f);
    EXPECT_LT(dist, 3.0f);
    // The whole line through the box lists that crossing too.
    std::vector<CQNLMeshTri*> tris;
    std::vector<int> codes;
    std::vector<float> pts;
    edgeGrid.GetTrianglesOnLine(O, d, tris, codes, pts);
    EXPECT_NE(std::find(tris.begin(), tris.end(), &mesh->m_Triangles[refTri]), tris.end());
}
