// Closing an open scan into a model on a level plate: the clip at the level, the holes filled
// but the base opening, the border extended down to the plane, the cap, the hollow shell and the
// base slab; the spike removal and the repair sequence; the closed model on real scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "meshops/modelling/CQNLCreateModelNew.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/support/BaseDownScan.h"
#include "tests/support/LogCapture.h"
#include "tests/casting/CastingMeshes.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// A dome: the icosphere of radius 5 around the origin without the triangles that reach below
// z = -2, so it ends in one ragged border around z = -2.
CObjTriMesh Dome(int subdivisions = 3)
{
    CObjTriMesh sphere, dome;
    MakeIcosphere(sphere, subdivisions, 5.0f);
    for (CQNLMeshTri& t : sphere.m_Triangles) {
        bool low = false;
        for (int v : t.v)
            low = low || sphere.m_Points[static_cast<size_t>(v)].z < -2.0f;
        t.flag = low ? -1 : 0;
    }
    sphere.CopyUnmarkedTo(&dome);
    dome.CalcBoundingBox();
    dome.CalcNormals();
    return dome;
}

// The block-out's plate: one point at the level, no triangles.
CObjTriMesh OnePointPlate(float level)
{
    CObjTriMesh plate;
    AddTestPoint(plate, 0.0f, 0.0f, level);
    return plate;
}

// Lowest z of the mesh's box (computed afresh).
float BoxBottom(CObjTriMesh& m)
{
    float x0, x1, y0, y1, z0, z1;
    m.CalcBoundingBox();
    m.GetBoundingBox(x0, x1, y0, y1, z0, z1);
    return z0;
}

// The border loops of a mesh (owned by the caller's vector of clouds).
std::vector<CObjPtCloud> Borders(CObjTriMesh& mesh)
{
    std::vector<CObjPtCloud*> raw;
    mesh.BuildEdges();
    CQNLMeshFunc().GetBorders(&mesh, raw);
    std::vector<CObjPtCloud> out;
    for (CObjPtCloud* b : raw) {
        out.push_back(*b);
        delete b;
    }
    return out;
}

void ExpectClosedAndManifold(const CObjTriMesh& mesh, const std::string& what)
{
    const EdgeCensus census = CountEdges(mesh);
    EXPECT_GT(mesh.GetNumTriangles(), 0) << what;
    EXPECT_EQ(census.open, 0) << what;
    EXPECT_EQ(census.nonManifold, 0) << what;
    EXPECT_EQ(census.inconsistent, 0) << what;
}

} // namespace

TEST(CreateModel, TheClipDropsTrianglesWithAVertexStrictlyBelowTheLevel)
{
    // One corner per case at a height relative to the level 0; the source's flags tell.
    const struct {
        float z;
        int flag;
    } cases[] = {{0.0f, 0}, {1e-4f, 0}, {-1e-4f, -1}, {-3.0f, -1}};
    CObjTriMesh source;
    for (const auto& c : cases) {
        const int a = AddTestPoint(source, 0, 0, 1), b = AddTestPoint(source, 1, 0, 1);
        AddTestTriangle(source, a, b, AddTestPoint(source, 0, 1, c.z));
    }
    CObjTriMesh out;
    CQNLCreateModelNew().ClipBelowLevel(&source, 0.0f, &out);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(source.m_Triangles[i].flag, cases[i].flag) << "corner at z = " << cases[i].z;
    for (const CQNLPt& p : out.m_Points)
        EXPECT_GE(p.z, 0.0f);
}

TEST(CreateModel, HolesAreFilledExceptTheLargestWhoseSizeIsReturned)
{
    CObjTriMesh ball;
    MakeIcosphere(ball, 2, 5.0f);
    EXPECT_EQ(CQNLCreateModelNew().FillHolesExceptBase(&ball), 0) << "a closed mesh has no hole";

    // The dome with a small hole punched into its top besides its base opening.
    CObjTriMesh dome = Dome();
    const int baseSize = Borders(dome).front().GetNumPoints();
    for (CQNLMeshTri& t : dome.m_Triangles) {
        bool top = true;
        for (int v : t.v)
            top = top && dome.m_Points[static_cast<size_t>(v)].z > 4.6f;
        t.flag = top ? -1 : 0;
    }
    dome.DeleteMarkedTriangles();
    ASSERT_EQ(Borders(dome).size(), 2u);
    EXPECT_EQ(CQNLCreateModelNew().FillHolesExceptBase(&dome), baseSize);
    const std::vector<CObjPtCloud> left = Borders(dome);
    ASSERT_EQ(left.size(), 1u) << "only the base opening stays";
    EXPECT_EQ(left.front().GetNumPoints(), baseSize);
}

TEST(CreateModel, TheBorderIsExtendedIntoTheLevelPlaneAndTheBandLeaves)
{
    CObjTriMesh dome = Dome();
    ASSERT_EQ(CQNLCreateModelNew().ExtendBorderToLevel(&dome, -2.5f), 0);
    const std::vector<CObjPtCloud> borders = Borders(dome);
    ASSERT_EQ(borders.size(), 1u);
    for (const CQNLPt& p : borders.front().m_Points)
        EXPECT_FLOAT_EQ(p.z, -2.5f);
    for (const CQNLPt& p : dome.m_Points)
        EXPECT_GE(p.z, -2.5f) << "no vertex of the band's bottom ring (0.5 below the level) remains";
    const EdgeCensus census = CountEdges(dome);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(census.inconsistent, 0);
}

TEST(CreateModel, ShortcutTrianglesJumpOverBorderPoints)
{
    // Border points 0..5 on a line; strip triangles touching two of them.
    CObjPtCloud border;
    for (int i = 0; i < 6; ++i) {
        CQNLPt p;
        p.x = static_cast<float>(i);
        border.AddPoint(p);
    }
    CObjTriMesh strip;
    for (int i = 0; i < 6; ++i)
        AddTestPoint(strip, static_cast<float>(i), 0, 0);
    const int off = AddTestPoint(strip, 2.5f, 1, 0);
    AddTestTriangle(strip, 0, 1, off); // neighbours
    AddTestTriangle(strip, 1, 3, off); // jumps over point 2
    AddTestTriangle(strip, 5, 0, off); // neighbours across the closing segment
    AddTestTriangle(strip, 0, 1, 2);   // three border points: kept
    CQNLCreateModelNew().MarkShortcutTriangles(&strip, &border);
    EXPECT_EQ(strip.m_Triangles[0].flag, 0);
    EXPECT_EQ(strip.m_Triangles[1].flag, -1);
    EXPECT_EQ(strip.m_Triangles[2].flag, 0);
    EXPECT_EQ(strip.m_Triangles[3].flag, 0);
}

TEST(CreateModel, SpikeRemovalDeletesFoldedPairsAndRepairsOnlyWhenItDeleted)
{
    // A flat sheet; one inner triangle's stored normal is set per case.
    const struct {
        float normal[3];
        int deleted;
    } cases[] = {{{0, 0, 1}, 0}, {{1, 0, 0}, 0}, {{0, 0, -1}, 4}};
    for (const auto& c : cases) {
        CObjTriMesh sheet;
        MakeSheet(sheet, 6, 6, 0.5f);
        const CObjTriMesh before(sheet);
        CQNLMeshTri& t = sheet.m_Triangles[30];
        t.nx = c.normal[0];
        t.ny = c.normal[1];
        t.nz = c.normal[2];
        CMonitorLogCapture log;
        CQNLCreateModelNew().RemoveSpikes(&sheet);
        EXPECT_TRUE(log.Has("Spike Removal: Deleted " + std::to_string(c.deleted) + " triangles\n")) << log.Text();
        if (c.deleted == 0) {
            EXPECT_TRUE(SameMesh(sheet, before)) << "no repair without deletions";
        } else {
            // The repair sequence closed the small hole the fold left.
            EXPECT_EQ(CountEdges(sheet).open, CountEdges(before).open);
            EXPECT_EQ(Borders(sheet).size(), 1u);
        }
    }
}

TEST(CreateModel, TheRepairSequenceKeepsTheLargestPartOnly)
{
    CObjTriMesh big, small;
    MakeIcosphere(big, 2, 3.0f);
    MakeIcosphere(small, 1, 1.0f, {10, 0, 0});
    const int bigTriangles = big.GetNumTriangles();
    big.Append(&small);
    CQNLCreateModelNew().RepairMesh(&big);
    EXPECT_EQ(big.GetNumTriangles(), bigTriangles);
    for (const CQNLPt& p : big.m_Points)
        EXPECT_LT(p.x, 5.0f);
}

TEST(CreateModel, ManufacturingTypesOnTheOnePointPlate)
{
    CObjTriMesh solid;
    // Type -1: one border, in the plane of the level, no cap.
    {
        CObjTriMesh dome = Dome();
        CObjTriMesh plate = OnePointPlate(-2.5f);
        ASSERT_EQ(CQNLCreateModelNew().CreateModel(&dome, -1, 0.0f, 0, &plate), 0);
        const std::vector<CObjPtCloud> borders = Borders(dome);
        ASSERT_EQ(borders.size(), 1u);
        for (const CQNLPt& p : borders.front().m_Points)
            EXPECT_NEAR(p.z, -2.5f, 1e-4f);
    }
    // Type 0: closed; the flat bottom lies in the level plane.
    {
        solid = Dome();
        CObjTriMesh plate = OnePointPlate(-2.5f);
        ASSERT_EQ(CQNLCreateModelNew().CreateModel(&solid, 0, 0.0f, 0, &plate), 0);
        ExpectClosedAndManifold(solid, "milling");
        EXPECT_NEAR(BoxBottom(solid), -2.5f, 1e-4f);
        EXPECT_GT(EnclosedVolume(solid), 0.0) << "outward oriented";
    }
    // Type 1: closed and hollow: less material than the solid, all of it within about the
    // wall thickness of the outer surface.
    {
        CObjTriMesh hollow = Dome();
        CObjTriMesh plate = OnePointPlate(-2.5f);
        ASSERT_EQ(CQNLCreateModelNew().CreateModel(&hollow, 1, 1.0f, 0, &plate), 0);
        ExpectClosedAndManifold(hollow, "hollow");
        const double v = EnclosedVolume(hollow);
        EXPECT_GT(v, 0.0);
        EXPECT_LT(v, 0.7 * EnclosedVolume(solid));
        // The inner surface: vertices that lie well inside the outer sphere of radius 5.
        int inner = 0;
        for (const CQNLPt& p : hollow.m_Points) {
            const float r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            if (p.z > 0.0f && r < 4.5f) {
                ++inner;
                EXPECT_NEAR(r, 4.0f, 0.3f);
            }
        }
        EXPECT_GT(inner, 50);
    }
}

TEST(CreateModel, ASmallOpeningIsOnlyFilledAndRepaired)
{
    // A closed ball with one vertex fan removed: a hole of 5 or 6 border points.
    CObjTriMesh ball;
    MakeIcosphere(ball, 2, 5.0f);
    for (CQNLMeshTri& t : ball.m_Triangles)
        t.flag = (t.v[0] == 0 || t.v[1] == 0 || t.v[2] == 0) ? -1 : 0;
    ball.DeleteMarkedTriangles();
    ASSERT_LE(Borders(ball).front().GetNumPoints(), 10);
    CObjTriMesh plate = OnePointPlate(-6.0f);
    ASSERT_EQ(CQNLCreateModelNew().CreateModel(&ball, 0, 0.0f, 0, &plate), 0);
    ExpectClosedAndManifold(ball, "filled");
    EXPECT_LT(BoxBottom(ball), -4.9f) << "nothing was extended down to the level";
}

TEST(CreateModel, TheSlabReachesFromAboveThePlateToFarBelowItsFirstPoint)
{
    // A tilted plate: the slab's bottom follows the first point, its top the plate.
    CObjTriMesh plate;
    MakeSheet(plate, 4, 4, 3.0f, 0.0f, -6.0f, -6.0f);
    for (CQNLPt& p : plate.m_Points)
        p.z = -3.0f + 0.1f * p.x;
    const float first = plate.m_Points.front().z;
    CObjTriMesh slab;
    ASSERT_EQ(CQNLCreateModelNew().BuildBaseSlab(&plate, &slab), 0);
    const int n = plate.GetNumPoints();
    ASSERT_EQ(slab.GetNumPoints(), 2 * n);
    for (int i = 0; i < n; ++i) {
        EXPECT_FLOAT_EQ(slab.m_Points[i].z, plate.m_Points[i].z + 0.05f);
        EXPECT_FLOAT_EQ(slab.m_Points[n + i].z, first - 8.5f);
    }
    ExpectClosedAndManifold(slab, "slab");
    EXPECT_GT(EnclosedVolume(slab), 0.0);

    // The block-out's plate has no faces: a slab of two points and no triangles.
    CObjTriMesh point = OnePointPlate(-1.0f), empty;
    ASSERT_EQ(CQNLCreateModelNew().BuildBaseSlab(&point, &empty), 0);
    EXPECT_EQ(empty.GetNumTriangles(), 0);
}

TEST(CreateModel, TheBaseIsUnitedOnlyWhenAskedForAndAFailedBaseFails)
{
    CObjTriMesh plate;
    MakeSheet(plate, 8, 8, 2.0f, -2.5f, -8.0f, -8.0f);
    const struct {
        int applyBase;
        float bottom;
    } cases[] = {{1, -11.0f}, {2, -2.5f}, {0, -2.5f}};
    for (const auto& c : cases) {
        CObjTriMesh dome = Dome();
        ASSERT_EQ(CQNLCreateModelNew().CreateModel(&dome, 0, 1.0f, c.applyBase, &plate), 0) << c.applyBase;
        EXPECT_NEAR(BoxBottom(dome), c.bottom, 1e-3f) << "apply base " << c.applyBase;
        ExpectClosedAndManifold(dome, "apply base " + std::to_string(c.applyBase));
    }
    // A base asked for on a plate without faces cannot be united: failure, not a model without
    // the base it was asked for.
    CObjTriMesh dome = Dome();
    CObjTriMesh point = OnePointPlate(-2.5f);
    EXPECT_EQ(CQNLCreateModelNew().CreateModel(&dome, 0, 1.0f, 1, &point), -1);
    // The hollow base reads a rim of 100 plate points: a smaller plate fails, the mesh stays.
    CObjTriMesh model = Dome();
    const CObjTriMesh before(model);
    CObjPtCloud border = Borders(model).front();
    EXPECT_EQ(CQNLCreateModelNew().ApplyBase(&model, 1, 1.0f, &plate, &border), -1);
    EXPECT_TRUE(SameMesh(model, before));
}

TEST(CreateModel, RealScansCloseOnTheLevelPlate)
{
    for (const char* file : {"upper_gap_16k.ply", "lower_full_16k.ply", "upper_ios_100k.stl"}) {
        const std::string path = SharedDataPath(std::string("dental/") + file);
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "shared scan folder absent";
        CObjTriMesh scan;
        const bool ply = std::string(file).ends_with(".ply");
        ASSERT_EQ(ply ? CQNLImportData(1).ReadPLY(path, &scan) : CQNLImportData(1).ReadSTL(path, &scan), 0) << file;
        scan.CalcBoundingBox();
        ASSERT_TRUE(TurnBaseDown(scan)) << file;
        // The plate a millimetre above the lowest point: the scan's lowest rags are cut off.
        const float level = BoxBottom(scan) + 1.0f;
        double solid = 0;
        for (int type : {-1, 0, 1}) {
            CObjTriMesh model(scan);
            CObjTriMesh plate = OnePointPlate(level);
            ASSERT_EQ(CQNLCreateModelNew().CreateModel(&model, type, 1.0f, 0, &plate), 0) << file << " type " << type;
            EXPECT_NEAR(BoxBottom(model), level, 0.05f) << file << " type " << type;
            const std::string what = std::string(file) + " type " + std::to_string(type);
            if (type == -1) {
                const EdgeCensus census = CountEdges(model);
                EXPECT_EQ(census.nonManifold, 0) << what;
                const std::vector<CObjPtCloud> borders = Borders(model);
                ASSERT_FALSE(borders.empty()) << what;
                for (const CQNLPt& p : borders.front().m_Points)
                    EXPECT_NEAR(p.z, level, 1e-3f) << what;
            } else {
                ExpectClosedAndManifold(model, what);
                EXPECT_GT(EnclosedVolume(model), 0.0) << what;
                if (type == 0)
                    solid = EnclosedVolume(model);
                else
                    EXPECT_LT(EnclosedVolume(model), 0.9 * solid) << what << ": hollow";
            }
        }
    }
}
