// The ray tree behind a prepared mesh grid: every first hit is the walk's, bit for bit
// (triangle, distance, point, position code), and the brute-force one; the hit-or-miss
// verdict is the first hit's.

#include <gtest/gtest.h>

#include <cstring>

#include <omp.h>

#include "geometry/grids/CQNLRayTree.h"
#include "objects/io/CQNLImportData.h"
#include "tests/geometry/grids/MeshGridTestMeshes.h"
#include "tests/support/TestSupport.h"

using namespace meshgrid_test;

namespace {

// A flat 8 x 8 sheet of unit squares at z = 0 (two triangles each) and, above it, one of its
// triangles twice: rays along the axes run through shared edges and corners, and the copies
// tie on every crossing.
std::unique_ptr<CObjTriMesh> FlatSheetWithCopies()
{
    std::vector<std::vector<float>> soup;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            const float x = static_cast<float>(i), y = static_cast<float>(j);
            soup.push_back({x, y, 0, x + 1, y, 0, x + 1, y + 1, 0});
            soup.push_back({x, y, 0, x + 1, y + 1, 0, x, y + 1, 0});
        }
    for (int copy = 0; copy < 2; ++copy)
        soup.push_back({2, 2, 1, 6, 2, 1, 2, 6, 1});
    return SoupMesh(soup);
}

// Forty copies of one triangle: every box centre alike, the tree halves the range.
std::unique_ptr<CObjTriMesh> StackOfCopies()
{
    std::vector<std::vector<float>> soup(40, std::vector<float>{0, 0, 0, 3, 0, 0, 0, 3, 0});
    soup.push_back({0, 0, 2, 3, 0, 2, 0, 3, 2});
    return SoupMesh(soup);
}

// A grid whose rays walk the cubes however many are asked (keep: as the grid's constructor).
std::unique_ptr<CQNLMeshGrid> WalkingGrid(CObjTriMesh& mesh, float cube, const std::vector<unsigned char>* keep = nullptr)
{
    auto grid = keep ? std::make_unique<CQNLMeshGrid>(&mesh, cube, *keep) : std::make_unique<CQNLMeshGrid>(&mesh, cube);
    grid->SetRaysBeforeTree(CQNLMeshGrid::kNeverBuildTree);
    return grid;
}

struct RayCase {
    const char* name;
    std::unique_ptr<CObjTriMesh> mesh;
    float factor;      // cube size in average edges
    int keepEvery = 1; // only every keepEvery-th triangle in the grid (0: none)
};

// Rays from anywhere around the mesh in any direction, a third of them aimed at triangle
// centres, and rays along the axes from the corners of a unit lattice.
void MakeRays(const CObjTriMesh& mesh, std::mt19937& rng, std::vector<float>& O, std::vector<float>& D)
{
    float box[6];
    mesh.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    std::uniform_real_distribution<float> unit(-0.2f, 1.2f);
    for (int i = 0; i < 600; ++i) {
        float o[3], d[3];
        for (int a = 0; a < 3; ++a)
            o[a] = box[2 * a] + unit(rng) * (box[2 * a + 1] - box[2 * a]);
        RandomDirection(rng, d);
        if (i % 3 == 0) {
            const CQNLMeshTri& T = mesh.m_Triangles[(i * 37) % mesh.GetNumTriangles()];
            for (int a = 0; a < 3; ++a)
                d[a] = (Pos(mesh, T, 0)[a] + Pos(mesh, T, 1)[a] + Pos(mesh, T, 2)[a]) / 3 - o[a];
        }
        O.insert(O.end(), o, o + 3);
        D.insert(D.end(), d, d + 3);
    }
    const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 200; ++i) {
        const float* d = axes[i % 6];
        float o[3];
        for (int a = 0; a < 3; ++a)
            o[a] = std::floor(box[2 * a] + unit(rng) * (box[2 * a + 1] - box[2 * a])) - 8.0f * d[a];
        O.insert(O.end(), o, o + 3);
        D.insert(D.end(), d, d + 3);
    }
}

} // namespace

TEST(RayTree, PreparedGridAnswersAsTheWalkAndBruteForce)
{
    RayCase cases[] = {{"sphere, 3 x edge", IcoSphere(10.0f, 4), 3.0f},
                       {"sphere, 0.7 x edge", IcoSphere(10.0f, 3), 0.7f},
                       {"sphere, every third triangle", IcoSphere(10.0f, 3), 2.0f, 3},
                       {"sphere, no triangle", IcoSphere(10.0f, 2), 2.0f, 0},
                       {"wavy sheet", WavySheet(40, 0.5f, 1.5f), 3.0f},
                       {"flat sheet with copies", FlatSheetWithCopies(), 1.5f},
                       {"stack of copies", StackOfCopies(), 1.0f}};
    std::mt19937 rng(71);
    for (RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        CObjTriMesh& mesh = *c.mesh;
        std::vector<unsigned char> keep(mesh.m_Triangles.size(), 0);
        for (size_t t = 0; c.keepEvery > 0 && t < keep.size(); t += c.keepEvery)
            keep[t] = 1;
        const float cube = c.factor * AverageEdge(mesh);
        const std::unique_ptr<CQNLMeshGrid> walking = WalkingGrid(mesh, cube, &keep);
        const CQNLMeshGrid& walk = *walking;
        const CQNLMeshGrid tree(&mesh, cube, keep);
        tree.PrepareRays();
        std::vector<float> O, D;
        MakeRays(mesh, rng, O, D);
        int hits = 0;
        for (size_t i = 0; i < O.size() / 3; ++i) {
            const float* o = &O[3 * i];
            const float* d = &D[3 * i];
            int triW = -2, triT = -2, codeW = -1, codeT = -1;
            float hitW[3] = {0, 0, 0}, hitT[3] = {0, 0, 0};
            const float distW = walk.FirstHitOnRay(o, d, triW, hitW, &codeW);
            const float distT = tree.FirstHitOnRay(o, d, triT, hitT, &codeT);
            ASSERT_EQ(triT, triW) << "ray " << i;
            EXPECT_EQ(tree.HitsOnRay(o, d), triW >= 0) << "ray " << i;
            EXPECT_EQ(walk.HitsOnRay(o, d), triW >= 0) << "ray " << i;
            EXPECT_EQ(distT, distW) << "ray " << i;
            EXPECT_TRUE(hitT[0] == hitW[0] && hitT[1] == hitW[1] && hitT[2] == hitW[2]) << "ray " << i;
            if (triW < 0)
                continue;
            ++hits;
            EXPECT_EQ(codeT, codeW) << "ray " << i;
            EXPECT_TRUE(keep[triT]);
            // From inside the grid box both start where brute force starts.
            const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const float back = 0.001f * tree.GetCubeSize() / len;
            const float W[3] = {o[0] - back * d[0], o[1] - back * d[1], o[2] - back * d[2]};
            if (!tree.FindCubeOfPoint(W) || c.keepEvery != 1)
                continue;
            float ref[3];
            EXPECT_EQ(BruteFirstHit(mesh, W, d, 1e30f, ref), triT) << "ray " << i;
        }
        if (c.keepEvery > 0)
            EXPECT_GT(hits, 100);
        else
            EXPECT_EQ(hits, 0);
    }
}

// A grid left to itself walks its first rays and builds its tree at the ray its count names,
// asked outside a parallel region (rays asked inside one are not counted, however many), and
// every answer, before and after, is the walking grid's.
TEST(RayTree, AGridBuildsItsTreeItselfOnceItsRaysWouldPayForIt)
{
    std::unique_ptr<CObjTriMesh> mesh = IcoSphere(10.0f, 4);
    const float cube = 1.5f * AverageEdge(*mesh);
    const std::unique_ptr<CQNLMeshGrid> walking = WalkingGrid(*mesh, cube);
    const CQNLMeshGrid& walk = *walking;
    const CQNLMeshGrid grid(mesh.get(), cube);
    const int64_t count = grid.GetRaysBeforeTree();
    EXPECT_EQ(count, mesh->GetNumTriangles() / 8);
    // A loop that says how many rays it will cast gets the tree from that count on.
    {
        const CQNLMeshGrid told(mesh.get(), cube);
        told.PrepareRaysFor(count - 1);
        EXPECT_FALSE(told.HasRayTree());
        told.PrepareRaysFor(count);
        EXPECT_TRUE(told.HasRayTree());
    }
    std::mt19937 rng(43);
    std::vector<float> O, D;
    while (static_cast<int64_t>(O.size() / 3) < 2 * count + 100)
        MakeRays(*mesh, rng, O, D);
    const auto sameAsTheWalk = [&](size_t i) {
        const float* o = &O[3 * i];
        const float* d = &D[3 * i];
        int triW = -2, triG = -2, codeW = -1, codeG = -1;
        float hitW[3] = {0, 0, 0}, hitG[3] = {0, 0, 0};
        const float distW = walk.FirstHitOnRay(o, d, triW, hitW, &codeW);
        const float distG = grid.FirstHitOnRay(o, d, triG, hitG, &codeG);
        return triG == triW && distG == distW && std::memcmp(hitG, hitW, sizeof hitW) == 0 &&
               (triW < 0 || codeG == codeW) && grid.HitsOnRay(o, d) == (triW >= 0);
    };
    int differ = 0;
    bool active = false;
    // More rays than the count, all inside a parallel region (HitsOnRay there walks as well).
#pragma omp parallel num_threads(3) reduction(+ : differ)
    {
#pragma omp single
        active = omp_in_parallel() != 0;
#pragma omp for
        for (int64_t i = 0; i < count + 50; ++i)
            differ += !sameAsTheWalk(static_cast<size_t>(i));
    }
    EXPECT_EQ(differ, 0);
    if (!active)
        GTEST_SKIP() << "the thread limit leaves a team of one thread";
    EXPECT_FALSE(grid.HasRayTree());
    // Then serially: each sameAsTheWalk asks one FirstHitOnRay and one HitsOnRay (which, with
    // no tree, asks FirstHitOnRay once more): two counted rays.
    size_t i = static_cast<size_t>(count + 50);
    for (int64_t asked = 0; asked + 2 < count; asked += 2) {
        differ += !sameAsTheWalk(i++);
        ASSERT_FALSE(grid.HasRayTree()) << asked + 2 << " rays";
    }
    differ += !sameAsTheWalk(i++);
    EXPECT_TRUE(grid.HasRayTree());
    for (; i < O.size() / 3; ++i)
        differ += !sameAsTheWalk(i);
    EXPECT_EQ(differ, 0);
    EXPECT_FALSE(walk.HasRayTree());
}

// On the flat sheet, the copies above it tie: the lower index wins, from above and below.
TEST(RayTree, TiedCopiesGiveTheLowerIndex)
{
    std::unique_ptr<CObjTriMesh> mesh = FlatSheetWithCopies();
    const CQNLMeshGrid grid(mesh.get(), 1.0f);
    grid.PrepareRays();
    const int first = mesh->GetNumTriangles() - 2;
    int tri;
    float hit[3];
    const float above[3] = {2.5f, 2.5f, 5.0f}, down[3] = {0, 0, -1};
    EXPECT_FLOAT_EQ(grid.FirstHitOnRay(above, down, tri, hit), 4.0f);
    EXPECT_EQ(tri, first);
    const float between[3] = {2.5f, 2.5f, 0.5f}, up[3] = {0, 0, 1};
    EXPECT_FLOAT_EQ(grid.FirstHitOnRay(between, up, tri, hit), 0.5f);
    EXPECT_EQ(tri, first);
}

// The tree is split the same way on one thread as on many, and answers the same.
TEST(RayTree, BuildDoesNotDependOnTheThreads)
{
    std::unique_ptr<CObjTriMesh> mesh = IcoSphere(10.0f, 5);
    std::vector<int> all(mesh->m_Triangles.size());
    for (size_t t = 0; t < all.size(); ++t)
        all[t] = static_cast<int>(t);
    const CQNLRayTree one(*mesh, all, 1), many(*mesh, all, 4);
    EXPECT_TRUE(one.SameAs(many));
    EXPECT_EQ(one.Fingerprint(), many.Fingerprint());
    EXPECT_EQ(one.GetNumLeaves(), many.GetNumLeaves());
    EXPECT_EQ(one.GetDepth(), many.GetDepth());
    EXPECT_GT(one.GetNumLeaves(), mesh->GetNumTriangles() / 4 - 1);
    std::mt19937 rng(73);
    for (int i = 0; i < 300; ++i) {
        float S[3], d[3];
        RandomDirection(rng, S);
        const float r = std::uniform_real_distribution<float>(0.0f, 9.0f)(rng);
        for (float& x : S)
            x *= r;
        RandomDirection(rng, d);
        float X1[3], X2[3], t1 = 0, t2 = 0;
        int c1 = 0, c2 = 0;
        const int a = one.FirstHit(S, d, X1, t1, c1), b = many.FirstHit(S, d, X2, t2, c2);
        ASSERT_GE(a, 0); // every ray from inside the sphere leaves it
        EXPECT_EQ(a, b);
        EXPECT_EQ(t1, t2);
    }
}

// The grid's Fingerprint on a real scan (large enough for its build and the tree's to split
// the work among threads): the same for builds on 1, 3 and 8 threads, with and without the
// tree each alike; another once the tree is built, and for a grid over a point moved by a
// float step.
TEST(RayTree, GridFingerprintIsTheBuildsWhateverTheThreads)
{
    QNL_REQUIRE_SHARED_DATA();
    auto mesh = std::make_unique<CObjTriMesh>();
    ASSERT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_ios_100k.ply"), mesh.get()), 0);
    const float cube = mesh->GetAverageEdgeLength();
    const int before = omp_get_max_threads();
    uint64_t plain = 0, prepared = 0;
    for (const int threads : {1, 3, 8}) {
        omp_set_num_threads(threads);
        const CQNLMeshGrid grid(mesh.get(), cube);
        const uint64_t withoutTree = grid.Fingerprint();
        grid.PrepareRays();
        if (threads == 1)
            plain = withoutTree, prepared = grid.Fingerprint();
        EXPECT_EQ(withoutTree, plain) << threads << " threads";
        EXPECT_EQ(grid.Fingerprint(), prepared) << threads << " threads";
    }
    omp_set_num_threads(before);
    EXPECT_NE(plain, prepared);
    mesh->m_Points[7].x = std::nextafter(mesh->m_Points[7].x, 100.0f);
    EXPECT_NE(CQNLMeshGrid(mesh.get(), cube).Fingerprint(), plain);
}

// A real scan large enough that, on several threads, its first range is binned and
// partitioned by tasks stretch by stretch and its subtrees are split and laid out by tasks:
// the tree built on 2, 3 and 8 threads is the one the plain passes build on one thread, node
// for node, over all triangles and over every other one, and rays aimed at triangles from
// above and below hit what brute force hits.
TEST(RayTree, RealScanTreeIsTheSameOnAnyNumberOfThreads)
{
    QNL_REQUIRE_SHARED_DATA();
    auto mesh = std::make_unique<CObjTriMesh>();
    ASSERT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath("dental/upper_ios_100k.ply"), mesh.get()), 0);
    ASSERT_GT(mesh->GetNumTriangles(), 90000);
    for (const int every : {1, 2}) {
        SCOPED_TRACE(every);
        std::vector<int> listed;
        for (int t = 0; t < mesh->GetNumTriangles(); t += every)
            listed.push_back(t);
        const CQNLRayTree one(*mesh, listed, 1);
        EXPECT_EQ(one.GetNumTriangles(), static_cast<int>(listed.size()));
        for (const int threads : {2, 3, 8}) {
            const CQNLRayTree many(*mesh, listed, threads);
            EXPECT_TRUE(one.SameAs(many)) << threads << " threads";
        }
        if (every != 1)
            continue;
        for (int i = 0; i < 120; ++i) {
            const CQNLMeshTri& T = mesh->m_Triangles[(i * 1571) % mesh->GetNumTriangles()];
            const float sign = i % 2 == 0 ? 1.0f : -1.0f;
            float S[3], d[3];
            for (int a = 0; a < 3; ++a) {
                const float centre = (Pos(*mesh, T, 0)[a] + Pos(*mesh, T, 1)[a] + Pos(*mesh, T, 2)[a]) / 3;
                S[a] = centre + sign * 2.0f * (&T.nx)[a];
                d[a] = -sign * (&T.nx)[a];
            }
            float X[3], ref[3] = {0, 0, 0}, tau = 0;
            int code = 0;
            const int tri = one.FirstHit(S, d, X, tau, code);
            ASSERT_EQ(tri, BruteFirstHit(*mesh, S, d, 1e30f, ref)) << "ray " << i;
            ASSERT_GE(tri, 0);
            EXPECT_TRUE(X[0] == ref[0] && X[1] == ref[1] && X[2] == ref[2]) << "ray " << i;
        }
    }
}

// Where the processor tests a node's children eight at once, every answer is the one of four
// at once: rays from all around the meshes, aimed at triangles and along the axes (zero
// direction components), first hits and hit-or-miss verdicts.
TEST(RayTree, WideNodeTestsAnswerAsFourWide)
{
    const bool wide = CQNLRayTree::UsesWideNodeTests();
    if (!wide)
        GTEST_SKIP() << "no eight-wide node tests on this processor";
    std::unique_ptr<CObjTriMesh> meshes[] = {IcoSphere(10.0f, 4), WavySheet(40, 0.5f, 1.5f), FlatSheetWithCopies()};
    std::mt19937 rng(79);
    int hits = 0;
    for (const auto& mesh : meshes) {
        std::vector<int> all(mesh->m_Triangles.size());
        for (size_t t = 0; t < all.size(); ++t)
            all[t] = static_cast<int>(t);
        const CQNLRayTree tree(*mesh, all, 2);
        std::vector<float> O, D;
        MakeRays(*mesh, rng, O, D);
        for (size_t i = 0; i < O.size() / 3; ++i) {
            const float* o = &O[3 * i];
            const float* d = &D[3 * i];
            float X[2][3] = {}, tau[2] = {};
            int code[2] = {}, tri[2];
            bool any[2];
            for (const int k : {0, 1}) {
                CQNLRayTree::SetWideNodeTests(k == 1);
                tri[k] = tree.FirstHit(o, d, X[k], tau[k], code[k]);
                any[k] = tree.AnyHit(o, d);
            }
            ASSERT_EQ(tri[1], tri[0]) << "ray " << i;
            EXPECT_EQ(any[1], any[0]) << "ray " << i;
            if (tri[0] < 0)
                continue;
            ++hits;
            EXPECT_TRUE(X[1][0] == X[0][0] && X[1][1] == X[0][1] && X[1][2] == X[0][2]) << "ray " << i;
            EXPECT_EQ(tau[1], tau[0]) << "ray " << i;
            EXPECT_EQ(code[1], code[0]) << "ray " << i;
        }
    }
    CQNLRayTree::SetWideNodeTests(wide);
    EXPECT_GT(hits, 600);
}

// Rays from far off aimed at corners and at points of edges (in float, so that they pass the
// edge within its rounding): which of the triangles about the edge or corner the line crosses
// is up to the exact test's signs alone, and the leaves' float pre-test must keep every one
// the exact test accepts. Every first hit is brute force's.
TEST(RayTree, RaysAtEdgesAndCornersFromAfarHitAsBruteForce)
{
    std::unique_ptr<CObjTriMesh> mesh = IcoSphere(10.0f, 3);
    std::vector<int> all(mesh->m_Triangles.size());
    for (size_t t = 0; t < all.size(); ++t)
        all[t] = static_cast<int>(t);
    const CQNLRayTree tree(*mesh, all, 1);
    std::mt19937 rng(83);
    std::uniform_real_distribution<float> far(20.0f, 60.0f);
    int rays = 0, hits = 0;
    for (const CQNLMeshTri& T : mesh->m_Triangles)
        for (int corner = 0; corner < 3; ++corner)
            for (const float f : {0.0f, 0.5f, 0.3f}) {
                const float* A = Pos(*mesh, T, corner);
                const float* B = Pos(*mesh, T, (corner + 1) % 3);
                float P[3], u[3], S[3], d[3];
                RandomDirection(rng, u);
                const float r = far(rng);
                for (int a = 0; a < 3; ++a) {
                    P[a] = A[a] + f * (B[a] - A[a]);
                    S[a] = P[a] + r * u[a];
                    d[a] = P[a] - S[a];
                }
                float X[3], ref[3] = {0, 0, 0}, tau = 0;
                int code = 0;
                const int tri = tree.FirstHit(S, d, X, tau, code);
                ASSERT_EQ(tri, BruteFirstHit(*mesh, S, d, 1e30f, ref)) << "ray " << rays;
                ++rays;
                if (tri < 0) // a line through a corner may pass beside all its triangles
                    continue;
                ++hits;
                EXPECT_TRUE(X[0] == ref[0] && X[1] == ref[1] && X[2] == ref[2]) << "ray " << rays;
            }
    EXPECT_EQ(rays, 9 * mesh->GetNumTriangles());
    EXPECT_GT(hits, rays * 9 / 10);
}

// Rays whose start (a little behind the origin, as the rays take it) lies on the planes that
// bound the grid's cubes (the box's lower faces and the far sides of its last cubes) or up to
// eight float steps to either side, heading into the box: whether the start lies in a cube
// decides where the search starts and which box point a miss answers (where the line enters
// the box, or where it leaves it), for the tree as for the walk.
TEST(RayTree, StartsOnTheCubesBoundsAnswerAsTheWalk)
{
    std::unique_ptr<CObjTriMesh> mesh = IcoSphere(10.0f, 3);
    const float cube = 1.7f * AverageEdge(*mesh);
    const std::unique_ptr<CQNLMeshGrid> walking = WalkingGrid(*mesh, cube);
    const CQNLMeshGrid& walk = *walking;
    const CQNLMeshGrid tree(mesh.get(), cube);
    tree.PrepareRays();
    float box[6];
    tree.GetGridBox(box);
    int n[3];
    tree.GetCubeCounts(n[0], n[1], n[2]);
    std::mt19937 rng(89);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int rays = 0, onFarSide = 0;
    for (int a = 0; a < 3; ++a)
        for (const int side : {0, 1})
            for (int steps = -8; steps <= 8; ++steps) {
                float w = side == 0 ? box[2 * a] : box[2 * a] + n[a] * cube;
                for (int s = 0; s < std::abs(steps); ++s)
                    w = std::nextafter(w, steps < 0 ? -1e30f : 1e30f);
                for (int i = 0; i < 4; ++i) {
                    float o[3], d[3];
                    RandomDirection(rng, d);
                    d[a] = (side == 0 ? 1.0f : -1.0f) * (0.2f + std::fabs(d[a]));
                    for (int b = 0; b < 3; ++b)
                        o[b] = box[2 * b] + (0.2f + 0.6f * unit(rng)) * (box[2 * b + 1] - box[2 * b]);
                    // The origin whose start W = o - back d has the coordinate w along a.
                    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                    const float back = 0.001f * cube / len;
                    o[a] = w + back * d[a];
                    for (int k = 0; k < 8 && o[a] - back * d[a] != w; ++k)
                        o[a] = std::nextafter(o[a], o[a] - back * d[a] < w ? 1e30f : -1e30f);
                    if (o[a] - back * d[a] != w)
                        continue;
                    onFarSide += (w - box[2 * a]) / cube == static_cast<float>(n[a]);
                    int triW = -2, triT = -2;
                    float hitW[3] = {0, 0, 0}, hitT[3] = {0, 0, 0};
                    const float distW = walk.FirstHitOnRay(o, d, triW, hitW);
                    const float distT = tree.FirstHitOnRay(o, d, triT, hitT);
                    ASSERT_EQ(triT, triW) << "axis " << a << " ray " << i;
                    EXPECT_EQ(distT, distW) << "axis " << a << " ray " << i;
                    EXPECT_TRUE(hitT[0] == hitW[0] && hitT[1] == hitW[1] && hitT[2] == hitW[2])
                        << "axis " << a << " steps " << steps << " ray " << i;
                    EXPECT_EQ(tree.HitsOnRay(o, d), triW >= 0);
                    ++rays;
                }
            }
    EXPECT_GT(rays, 3 * 2 * 17 * 4 * 3 / 4);
    EXPECT_GT(onFarSide, 0);
}
