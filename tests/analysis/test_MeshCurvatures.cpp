// Mesh curvatures: normal variation over the one-ring or a radius and the section curvature,
// on meshes built in code (sphere, hollow, flat sheet) and on a real scan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <omp.h>
#include <vector>

#include "analysis/CQNLCurvatures.h"
#include "geometry/grids/CQNLCloudGrid.h"
#include "objects/CObjPtCloud.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

const bool kDocumentInstalled = (MeshTestDocument(), true);

// The same sphere turned inside out: triangles reversed and normals pointing to the centre.
void MakeHollow(CObjTriMesh& mesh, int subdivisions, float R)
{
    MakeIcosphere(mesh, subdivisions, R);
    for (CQNLMeshTri& t : mesh.m_Triangles)
        std::swap(t.v[1], t.v[2]);
    for (CQNLPt& p : mesh.m_Points) {
        p.nx = -p.nx;
        p.ny = -p.ny;
        p.nz = -p.nz;
    }
    for (CQNLMeshTri& t : mesh.m_Triangles) {
        t.nx = -t.nx;
        t.ny = -t.ny;
        t.nz = -t.nz;
    }
    mesh.DropDerivedData();
}

}  // namespace

TEST(MeshCurvatures, NormalVariationSignsAndLimit)
{
    const float R = 2.0f;
    CObjTriMesh sphere, hollow, sheet;
    MakeIcosphere(sphere, 4, R);
    MakeHollow(hollow, 4, R);
    MakeSheet(sheet, 6, 6, 0.5f);
    CQNLCurvatures curv;
    std::vector<float> bump, dent, flat, capped;
    ASSERT_EQ(curv.CalcMeshCurvatures(&sphere, bump, 0.0f, -1.0f), 0);
    ASSERT_EQ(curv.CalcMeshCurvatures(&hollow, dent, 0.0f, -1.0f), 0);
    ASSERT_EQ(curv.CalcMeshCurvatures(&sheet, flat, 0.0f, -1.0f), 0);
    ASSERT_EQ(bump.size(), sphere.m_Points.size());
    for (size_t i = 0; i < bump.size(); ++i) {
        EXPECT_GT(bump[i], 0.0f) << i;
        EXPECT_FLOAT_EQ(dent[i], -bump[i]) << i;
    }
    for (float v : flat)
        EXPECT_LT(std::fabs(v), 1e-5f);
    // A small sphere has values above 1; the limit caps both signs.
    CObjTriMesh small, smallHollow;
    MakeIcosphere(small, 1, 0.05f);
    MakeHollow(smallHollow, 1, 0.05f);
    ASSERT_EQ(curv.CalcMeshCurvatures(&small, capped, 0.0f, -1.0f), 0);
    ASSERT_GT(capped[0], 1.0f);
    for (CObjTriMesh* m : {&small, &smallHollow}) {
        ASSERT_EQ(curv.CalcMeshCurvatures(m, capped, 1.0f, -1.0f), 0);
        for (float v : capped)
            EXPECT_EQ(std::fabs(v), 1.0f);
    }
    // Radius variant: more neighbours, same sign.
    std::vector<float> wide;
    ASSERT_EQ(curv.CalcMeshCurvatures(&sphere, wide, 0.0f, 0.5f), 0);
    for (float v : wide)
        EXPECT_GT(v, 0.0f);
    // No triangles: -1 and every value 0.
    CObjTriMesh points;
    AddTestPoint(points, 0, 0, 0);
    EXPECT_EQ(curv.CalcMeshCurvatures(&points, capped, 0.0f, -1.0f), -1);
    EXPECT_EQ(capped, std::vector<float>(1, 0.0f));
}

TEST(MeshCurvatures, SectionCurvatureOfSphereAndHollow)
{
    const float R = 2.0f;
    CObjTriMesh sphere, hollow;
    MakeIcosphere(sphere, 5, R);
    MakeHollow(hollow, 5, R);
    CQNLCurvatures curv;
    std::vector<CSliceCurvature> out, in;
    CMonitorLogCapture log;
    ASSERT_EQ(curv.CalcSliceCurvatures(&sphere, 4, 0.8f, out), 0);
    EXPECT_TRUE(log.Has("InitError: 0\nSliceError: ")) << log.Text();
    EXPECT_TRUE(log.Has("Invalid curvatures: ")) << log.Text();
    ASSERT_EQ(curv.CalcSliceCurvatures(&hollow, 4, 0.8f, in), 0);
    int valid = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (!out[i].valid)
            continue;
        ++valid;
        EXPECT_NEAR(out[i].mean, 1.0f / R, 0.05f) << i;
        EXPECT_GT(out[i].lowestPositive, 0.0f);
        EXPECT_EQ(out[i].lowestNonPositive, 1.0f);
    }
    EXPECT_GT(valid, static_cast<int>(out.size()) * 9 / 10);
    for (const CSliceCurvature& r : in) {
        if (r.valid)
            EXPECT_NEAR(r.mean, -1.0f / R, 0.05f);
    }
    EXPECT_LE(curv.InitError + curv.SliceError + curv.Len1Error + curv.Len2Error + curv.CalcError,
              static_cast<int>(in.size()) * 4);

    // Tiny sphere: beyond 50, clipped to 50.
    CObjTriMesh tiny;
    MakeIcosphere(tiny, 4, 0.005f);
    CSliceCurvature record;
    int sections = 0;
    ASSERT_EQ(curv.CalcVertexSliceCurvature(&tiny, 0, 4, 0.004f, record, sections), 0);
    EXPECT_EQ(record.highestPositive, 50.0f);
}

TEST(MeshCurvatures, SectionsAt45DegreesAndBorderErrors)
{
    // Flat sheet: every section is straight (value 0); four sections at 45 degrees each.
    CObjTriMesh sheet;
    MakeSheet(sheet, 20, 20, 0.1f);
    CQNLCurvatures curv;
    CSliceCurvature record;
    int sections = 0;
    CObjPtCloud profile;
    float frame[9], start[3];
    const int centre = 10 * 21 + 10;
    ASSERT_EQ(curv.CalcVertexSliceCurvature(&sheet, centre, 4, 0.8f, record, sections), 0);
    EXPECT_EQ(sections, 4);
    EXPECT_NEAR(record.mean, 0.0f, 1e-4f);
    // With a profile wanted, a mean of 0 needs a positive section; a flat sheet has none.
    EXPECT_EQ(curv.CalcVertexSliceCurvature(&sheet, centre, 4, 0.8f, record, sections, &profile, frame, start), -1);

    // On a sphere the kept section's frame has the vertex normal as its third column and the
    // section plane's normal P and direction D perpendicular to it.
    CObjTriMesh sphere;
    MakeIcosphere(sphere, 4, 2.0f);
    ASSERT_EQ(curv.CalcVertexSliceCurvature(&sphere, 5, 4, 0.8f, record, sections, &profile, frame, start), 0);
    const CQNLPt& v = sphere.m_Points[5];
    EXPECT_NEAR(frame[2], v.nx, 1e-6f);
    EXPECT_NEAR(frame[5], v.ny, 1e-6f);
    EXPECT_NEAR(frame[8], v.nz, 1e-6f);
    EXPECT_NEAR(frame[0] * v.nx + frame[3] * v.ny + frame[6] * v.nz, 0.0f, 1e-5f);
    EXPECT_NEAR(frame[1] * v.nx + frame[4] * v.ny + frame[7] * v.nz, 0.0f, 1e-5f);
    // Resampled at L / 4 over about 2 L: about 9 points, local x about 0.
    EXPECT_GE(profile.GetNumPoints(), 7);
    for (const CQNLPt& p : profile.m_Points)
        EXPECT_NEAR(p.x, 0.0f, 1e-4f);

    // A corner vertex reaches the border on one side before L / 2: Len errors, invalid.
    std::vector<CSliceCurvature> all;
    CMonitorLogCapture log;
    ASSERT_EQ(curv.CalcSliceCurvatures(&sheet, 4, 0.8f, all), 0);
    EXPECT_FALSE(all[0].valid);
    EXPECT_TRUE(all[centre].valid);
    EXPECT_GT(curv.Len1Error + curv.Len2Error, 0);
    EXPECT_TRUE(log.Has("Invalid curvatures: ")) << log.Text();
}

TEST(MeshCurvatures, ProfileFit)
{
    CQNLCurvatures curv;
    std::vector<CQNLPt> profile;
    float k = 0;
    EXPECT_EQ(curv.CalcProfileCurvature(profile, k), -1);
    for (int i = -4; i <= 4; ++i) {
        CQNLPt p;
        p.y = 0.1f * i;
        p.z = -0.5f * 0.25f * p.y * p.y;  // circle of radius 4 bending away from the normal
        profile.push_back(p);
    }
    ASSERT_EQ(curv.CalcProfileCurvature(profile, k), 0);
    EXPECT_NEAR(k, 0.25f, 1e-4f);
    // All points at y = 0: singular system.
    for (CQNLPt& p : profile)
        p.y = 0;
    EXPECT_EQ(curv.CalcProfileCurvature(profile, k), -1);
}

TEST(MeshCurvatures, RealScanCuspsConvexFissuresConcaveAnyThreadCount)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjTriMesh mesh;
    ASSERT_EQ(CQNLImportData(1).ReadSTL(SharedDataPath("dental/upper_ios_100k.stl"), &mesh), 0);
    CQNLCurvatures curv;
    std::vector<float> many, one;
    ASSERT_EQ(curv.CalcMeshCurvatures(&mesh, many, 0.0f, -1.0f), 0);
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    ASSERT_EQ(curv.CalcMeshCurvatures(&mesh, one, 0.0f, -1.0f), 0);
    omp_set_num_threads(threads);
    ASSERT_EQ(many, one);

    // The scan's occlusal side: the highest and lowest vertices along the mean normal are
    // cusp tips (convex) and the deepest points of the surface between them (fissures).
    std::vector<CSliceCurvature> slices;
    ASSERT_EQ(curv.CalcSliceCurvatures(&mesh, 4, 0.8f, slices), 0);
    double n[3] = {0, 0, 0};
    for (const CQNLPt& p : mesh.m_Points) {
        n[0] += p.nx;
        n[1] += p.ny;
        n[2] += p.nz;
    }
    // Local maxima of the height along n over a 0.7 mm neighbourhood are cusps; local minima
    // within the occlusal surface are fissures: check the majority sign of each.
    CObjPtCloud cloud;
    cloud.m_Points = mesh.m_Points;
    cloud.CalcBoundingBox();
    cloud.UpdateGrid(1.0f);
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    auto height = [&](const CQNLPt& p) { return (p.x * n[0] + p.y * n[1] + p.z * n[2]) / len; };
    int convexTips = 0, tips = 0, concavePits = 0, pits = 0;
    std::vector<CQNLPt*> around;
    for (size_t i = 0; i < mesh.m_Points.size(); i += 2) {
        const CQNLPt& p = mesh.m_Points[i];
        const double dot = (p.nx * n[0] + p.ny * n[1] + p.nz * n[2]) / len;
        if (dot < 0.7 || !slices[i].valid)
            continue;
        around.clear();
        cloud.GetGrid()->GetPointsInRadius(p.x, p.y, p.z, around, 0.7f);
        bool highest = true, lowest = true;
        for (const CQNLPt* q : around) {
            highest = highest && height(*q) <= height(p);
            lowest = lowest && height(*q) >= height(p);
        }
        if (highest) {
            ++tips;
            convexTips += slices[i].mean > 0 && many[i] > 0;
        }
        if (lowest) {
            ++pits;
            concavePits += slices[i].mean < 0 && many[i] < 0;
        }
    }
    ASSERT_GT(tips, 3);
    ASSERT_GT(pits, 3);
    std::printf("cusps %d of %d convex, fissures %d of %d concave\n", convexTips, tips, concavePits, pits);
    EXPECT_GE(convexTips * 10, tips * 8) << convexTips << " of " << tips;
    EXPECT_GE(concavePits * 10, pits * 8) << concavePits << " of " << pits;
}
