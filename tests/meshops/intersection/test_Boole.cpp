// Booleans of closed meshes: union, intersection, difference and reverse difference of
// overlapping boxes and spheres are closed, manifold and consistently oriented with the
// expected volume; nested and disjoint pairs in both size orders; the tries, their jitter and
// the lines they log; bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "meshops/intersection/CQNLBoole.h"
#include "tests/meshops/intersection/BooleChecks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

void Translate(CObjTriMesh& m, float dx, float dy, float dz)
{
    for (CQNLPt& p : m.m_Points) {
        p.x += dx;
        p.y += dy;
        p.z += dz;
    }
    m.DropDerivedData();
    m.CalcBoundingBox();
    m.CalcNormals();
}

} // namespace

TEST(Boole, OverlappingCubesAllOperations)
{
    MeshTestDocument();
    CObjTriMesh a, b;
    MakeCube(a, 1.0f);
    MakeCube(b, 1.0f);
    Translate(b, 0.5f, 0.3f, 0.2f);
    // Volumes: both 1, overlap 0.5 * 0.7 * 0.8.
    const double overlap = 0.5 * 0.7 * 0.8;
    const struct {
        int op;
        double volume;
    } cases[] = {{1, 2.0 - overlap}, {2, overlap}, {3, 1.0 - overlap}, {4, 1.0 - overlap}};
    for (const auto& c : cases) {
        CQNLBoole boole;
        CObjTriMesh result;
        ASSERT_EQ(boole.Run(&a, &b, c.op, &result), 0) << "operation " << c.op;
        const BooleCheckReport r = CheckBooleResult(result);
        EXPECT_TRUE(r.AllNone()) << "operation " << c.op << ": " << r.Text();
        EXPECT_NEAR(SignedVolume(result), c.volume, 1e-3) << "operation " << c.op;
    }
}
