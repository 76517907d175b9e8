// The parallel-ray caster of the scan simulation answers as the mesh's search grid does: the
// same first hits (triangle, position code, point to the bit) for fields of rays over a real jaw
// from four directions, and no hit outside the binned field.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/grids/CQNLMeshGrid.h"
#include "objects/CObjTriMesh.h"
#include "registration/CIOScanSimulation.h"
#include "registration/CParallelRayCaster.h"
#include "tests/registration/RegistrationFixture.h"
#include "tests/support/ShotRays.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// The real jaw as the scan simulations prepare it, and the centre of its box.
void PrepareJaw(CObjTriMesh& jaw, float* centre)
{
    const CObjTriMesh& scan = regtest::Scan("upper_gap_16k.ply");
    CIOScanSimulation::SetMesh(jaw, {const_cast<CObjTriMesh*>(&scan)});
    float box[6];
    jaw.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    for (int a = 0; a < 3; ++a)
        centre[a] = (box[2 * a] + box[2 * a + 1]) / 2;
}

} // namespace

TEST(ParallelRayCaster, FirstHitsAreThoseOfTheSearchGridOnARealJaw)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestDocument();
    CObjTriMesh jaw;
    float c[3];
    PrepareJaw(jaw, c);
    const CQNLMeshGrid* grid = jaw.GetMeshGrid();
    ASSERT_NE(grid, nullptr);
    const float s2 = 0.70710678f;
    struct Axes {
        float u[3], v[3];
    } axes[] = {
        {{1, 0, 0}, {0, 1, 0}},   // from above
        {{1, 0, 0}, {0, -1, 0}},  // from below
        {{1, 0, 0}, {0, 0, 1}},   // from the side
        {{s2, s2, 0}, {0, 0, 1}}, // obliquely
    };
    int compared = 0, hits = 0;
    for (const Axes& a : axes) {
        const float* u = a.u;
        const float* v = a.v;
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float d[3] = {-n[0], -n[1], -n[2]};
        const float o[3] = {c[0] + 200 * n[0], c[1] + 200 * n[1], c[2] + 200 * n[2]};
        const float half = 25.0f, step = 0.173f;
        const CParallelRayCaster caster(jaw, o, u, v, d, -half, half, -half, half, jaw.GetAverageEdgeLength());
        for (float s = -half; s <= half; s += step)
            for (float t = -half; t <= half; t += step * 1.3f) {
                const float q[3] = {o[0] + s * u[0] + t * v[0], o[1] + s * u[1] + t * v[1], o[2] + s * u[2] + t * v[2]};
                int gridTri = -1, gridCode = -1, tri = -1, code = -1;
                float gridHit[3], X[3];
                grid->FirstHitOnRay(q, d, gridTri, gridHit, &gridCode);
                const bool found = caster.FirstHit(q, s, t, tri, X, code);
                ++compared;
                ASSERT_EQ(found, gridTri >= 0) << s << " " << t;
                if (!found)
                    continue;
                ++hits;
                ASSERT_EQ(tri, gridTri) << s << " " << t;
                ASSERT_EQ(code, gridCode) << s << " " << t;
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(X[k], gridHit[k]) << s << " " << t;
            }
    }
    EXPECT_GT(hits, compared / 10);
    EXPECT_LT(hits, compared);
}

TEST(ParallelRayCaster, RaysOutsideTheFieldFindNothing)
{
    MeshTestDocument();
    CObjTriMesh sheet;
    MakeSheet(sheet, 10, 10, 1.0f, 0.0f, -5.0f, -5.0f);
    const float o[3] = {0, 0, 10}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0}, d[3] = {0, 0, -1};
    sheet.BuildMeshGrid(1.0f);
    const CParallelRayCaster caster(sheet, o, u, v, d, -1, 1, -1, 1, 0.5f);
    int tri = -1, code = -1;
    float X[3];
    const float inside[3] = {0.3f, 0.2f, 10};
    ASSERT_TRUE(caster.FirstHit(inside, 0.3f, 0.2f, tri, X, code));
    EXPECT_EQ(X[2], 0.0f);
    const float outside[3] = {4, 4, 10};
    EXPECT_FALSE(caster.FirstHit(outside, 4, 4, tri, X, code)) << "beyond the binned field";
}

// Camera rays: from one eye through the pixels of an image plane, formed and normalised as the
// scanner simulation forms them. A far eye (narrow frustum) and one inside the jaw's box, with
// triangles behind it, both answer as the grid does.
TEST(ParallelRayCaster, CameraRaysHitWhatTheSearchGridHitsOnARealJaw)
{
    QNL_REQUIRE_SHARED_DATA();
    MeshTestDocument();
    CObjTriMesh jaw;
    float c[3];
    PrepareJaw(jaw, c);
    const CQNLMeshGrid* grid = jaw.GetMeshGrid();
    ASSERT_NE(grid, nullptr);
    struct View {
        float distance, halfWidth; // eye above the image plane through the centre; plane extent
        float x[3], y[3];
    } views[] = {
        {286.4f, 10.0f, {1, 0, 0}, {0, 1, 0}},
        {286.4f, 12.0f, {1, 0, 0}, {0, 0, 1}},
        {2.0f, 30.0f, {0.8f, 0.6f, 0}, {0, 0, -1}}, // eye inside the box, 86 degrees wide
    };
    const int nx = 160, ny = 120;
    int compared = 0, hits = 0;
    for (const View& view : views) {
        const ShotRays rays(c, view.x, view.y, view.distance, 2 * view.halfWidth, 1.5f * view.halfWidth, nx, ny);
        const CParallelRayCaster caster(jaw, rays.E, rays.C, rays.Sx, rays.Sy, nx - 1, ny - 1, 3.0f);
        const float* E = rays.E;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) {
                float r[3];
                rays.Ray(i, j, r);
                int gridTri = -1, gridCode = -1, tri = -1, code = -1;
                float gridHit[3], P[3];
                grid->FirstHitOnRay(E, r, gridTri, gridHit, &gridCode);
                const bool found = caster.FirstHit(E, r, static_cast<float>(i), static_cast<float>(j), tri, P, code);
                ++compared;
                ASSERT_EQ(found, gridTri >= 0) << view.distance << ": " << i << " " << j;
                if (!found)
                    continue;
                ++hits;
                ASSERT_EQ(tri, gridTri) << view.distance << ": " << i << " " << j;
                ASSERT_EQ(code, gridCode) << view.distance << ": " << i << " " << j;
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(P[k], gridHit[k]) << view.distance << ": " << i << " " << j;
            }
    }
    EXPECT_GT(hits, compared / 4);
    EXPECT_LT(hits, compared);
}
