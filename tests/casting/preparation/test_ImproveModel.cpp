// Geometry of working-model improvement on the shared upper and lower arch scans (turned
// occlusal side up): a cut-out of the scan moved by a known motion is registered back from one,
// two or three pick pairs and merged into a model missing that crown's top; a lifted band of the
// model serves as gingiva mask; crowns are cut at their cusps. Small fixtures show the crown
// cylinders, the third pick pair and the pick normal.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "casting/preparation/CCastImproveModel.h"
#include "geometry/grids/CQNLMeshGrid.h"
#include "meshops/fillhole/CQNLFillHole2.h"
#include "casting/autoconstruct/CCastAutoConstructSettings.h"
#include "tests/casting/PaintedMarkings.h"
#include "tests/casting/preparation/PreparationFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

// Distance from p to the mesh's surface (searching within 5 mm; -1 beyond).
float SurfaceDistance(CObjTriMesh& mesh, const CQNLPt& p)
{
    if (!mesh.GetMeshGrid()) {
        mesh.CalcBoundingBox();
        mesh.BuildMeshGrid(3.0f * mesh.GetAverageEdgeLength());
    }
    const float P[3] = {p.x, p.y, p.z};
    float s = 0.0f, t = 0.0f, d = -1.0f;
    int code = 0;
    return mesh.GetMeshGrid()->FindClosestTriangle(P, 5.0f, s, t, d, code, 0) ? std::fabs(d) : -1.0f;
}

// The triangles of the mesh whose corners all lie (inside true) or not all lie (false) within
// the radius of c.
void Region(CObjTriMesh& mesh, const CQNLPt& c, float radius, bool inside, CObjTriMesh& out)
{
    for (CQNLMeshTri& t : mesh.m_Triangles) {
        bool in = true;
        for (int v : t.v) {
            const CQNLPt& p = mesh.m_Points[static_cast<size_t>(v)];
            in = in && std::hypot(p.x - c.x, p.y - c.y, p.z - c.z) < radius;
        }
        t.flag = in == inside ? 0 : -1;
    }
    out.Clear();
    mesh.CopyUnmarkedTo(&out);
    out.CalcBoundingBox();
    out.CalcNormals();
}

// A triangle using the vertex.
int TriangleAt(const CObjTriMesh& mesh, int vertex)
{
    for (int i = 0; i < mesh.GetNumTriangles(); ++i)
        for (int v : mesh.m_Triangles[static_cast<size_t>(i)].v)
            if (v == vertex)
                return i;
    return -1;
}

void Apply(const float* R, const float* t, const CQNLPt& p, float* out)
{
    out[0] = R[0] * p.x + R[1] * p.y + R[2] * p.z + t[0];
    out[1] = R[3] * p.x + R[4] * p.y + R[5] * p.z + t[1];
    out[2] = R[6] * p.x + R[7] * p.y + R[8] * p.z + t[2];
}

// The pick moved by the motion (its normal turned).
CQNLPt MovedPick(const float* R, const float* t, const CQNLPt& pick)
{
    const float zero[3] = {0, 0, 0};
    CQNLPt normal;
    normal.x = pick.nx, normal.y = pick.ny, normal.z = pick.nz;
    float p[3], n[3];
    Apply(R, t, pick, p);
    Apply(R, zero, normal, n);
    CQNLPt moved = PickAt(pick, n);
    moved.x = p[0], moved.y = p[1], moved.z = p[2];
    return moved;
}

class ImproveModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SharedDataAvailable())
            GTEST_SKIP() << "shared scan folder is absent";
        ASSERT_TRUE(ReadOrientedScan("upper_gap_16k.ply", m_Model));
        m_nCusp = HighestVertexIn(m_Model, -12.0f, -8.0f);
        ASSERT_GE(m_nCusp, 0);
    }
    // The pick at the model vertex with its pick normal.
    CQNLPt ModelPick(int vertex)
    {
        float n[3];
        const CQNLPt& p = m_Model.m_Points[static_cast<size_t>(vertex)];
        CCastImproveModel().CalcPickNormal(&m_Model, TriangleAt(m_Model, vertex), &p.x, n);
        return PickAt(p, n);
    }
    CObjTriMesh m_Model;
    int m_nCusp = -1;
};

TEST(ImproveModelSteps, CrownCylindersAndTheThirdPickPair)
{
    // A 20 x 20 sheet and a pick at (10, 10) facing up: the 16 mm cylinder keeps the triangles
    // within 8 mm of the axis; a cylinder too short to reach the sheet keeps nothing.
    CObjTriMesh sheet, cut;
    MakeSheet(sheet, 20, 20, 1.0f, 0.0f);
    CObjPtCloud picks;
    const float up[3] = {0, 0, 1};
    CQNLPt centre;
    centre.x = centre.y = 10.0f;
    centre.z = 3.0f;
    picks.AddPoint(PickAt(centre, up));
    CCastImproveModel geometry;
    ASSERT_EQ(geometry.CutCrownCylinders(&sheet, &picks, 5.0f, &cut), 0);
    ASSERT_GT(cut.GetNumTriangles(), 0);
    for (const CQNLPt& p : cut.m_Points)
        EXPECT_LE(std::hypot(p.x - 10.0f, p.y - 10.0f), 8.0f);
    EXPECT_EQ(geometry.CutCrownCylinders(&sheet, &picks, 2.0f, &cut), 0);
    EXPECT_EQ(cut.GetNumTriangles(), 0);
    // The border split: inside and outside in list order.
    CObjPtCloud border, inside, outside;
    for (const float x : {9.0f, 30.0f, 11.0f}) {
        CQNLPt p;
        p.x = x;
        p.y = 10.0f;
        border.AddPoint(p);
    }
    geometry.SplitBorderByCylinders(&border, &picks, 5.0f, &inside, &outside);
    ASSERT_EQ(inside.GetNumPoints(), 2);
    EXPECT_EQ(inside.m_Points[1].x, 11.0f);
    ASSERT_EQ(outside.GetNumPoints(), 1);
    // Two pairs get a third 10 mm from the midpoint along the summed normals; opposite normals
    // give the midpoint.
    CObjPtCloud scanPicks, modelPicks;
    const float down[3] = {0, 0, -1}, side[3] = {1, 0, 0};
    CQNLPt a, b;
    b.x = 4.0f;
    scanPicks.AddPoint(PickAt(a, up));
    scanPicks.AddPoint(PickAt(b, side));
    modelPicks.AddPoint(PickAt(a, up));
    modelPicks.AddPoint(PickAt(b, down));
    geometry.AddThirdPickPair(&scanPicks, &modelPicks);
    ASSERT_EQ(scanPicks.GetNumPoints(), 3);
    EXPECT_NEAR(scanPicks.m_Points[2].x, 2.0f + 10.0f / std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(scanPicks.m_Points[2].z, 10.0f / std::sqrt(2.0f), 1e-4f);
    ASSERT_EQ(modelPicks.GetNumPoints(), 3);
    EXPECT_FLOAT_EQ(modelPicks.m_Points[2].x, 2.0f);
    EXPECT_FLOAT_EQ(modelPicks.m_Points[2].z, 0.0f);
}

TEST(ImproveModelSteps, PickNormalAndStateTransfer)
{
    // Fewer than five vertices near the pick: the triangle's own normal.
    CObjTriMesh small;
    AddTestPoint(small, 0, 0, 0);
    AddTestPoint(small, 1, 0, 0);
    AddTestPoint(small, 0, 1, 0.5f);
    AddTestTriangle(small, 0, 1, 2);
    small.CalcNormals();
    const float p[3] = {0.2f, 0.2f, 0.1f};
    float n[3];
    CCastImproveModel().CalcPickNormal(&small, 0, p, n);
    EXPECT_FLOAT_EQ(n[0], small.m_Triangles[0].nx);
    EXPECT_FLOAT_EQ(n[2], small.m_Triangles[0].nz);
    // On a tilted sheet the fitted plane's normal, on the triangle's side.
    CObjTriMesh sheet;
    MakeSheet(sheet, 10, 10, 1.0f, 0.0f);
    for (CQNLPt& q : sheet.m_Points)
        q.z = 0.5f * q.x;
    sheet.CalcNormals();
    CCastImproveModel().CalcPickNormal(&sheet, 50, &sheet.m_Points[60].x, n);
    EXPECT_NEAR(n[0], -0.5f / std::sqrt(1.25f), 1e-3f);
    EXPECT_NEAR(n[2], 1.0f / std::sqrt(1.25f), 1e-3f);
    // States move to vertices at the same place; a vertex farther than 0.001 mm gets 0.
    CObjTriMesh source(sheet), target(sheet);
    for (size_t i = 0; i < source.m_Points.size(); ++i)
        source.m_Points[i].state = static_cast<int>(i) + 7;
    target.m_Points[3].x += 0.01f;
    CCastImproveModel().TransferVertexStates(&source, &target);
    EXPECT_EQ(target.m_Points[2].state, 9);
    EXPECT_EQ(target.m_Points[3].state, 0);
}

TEST_F(ImproveModel, RegistersAMovedCutOutFromOneTwoOrThreePickPairs)
{
    const CQNLPt cusp = m_Model.m_Points[static_cast<size_t>(m_nCusp)];
    CObjTriMesh cutOut, scan;
    Region(m_Model, cusp, 9.0f, true, cutOut);
    float R[9];
    RotationAboutZ(0.14f, R);
    const float t[3] = {2.0f, -1.0f, 1.5f};
    CQNLMeshFunc().TransformMesh(&cutOut, &scan, R, t);
    scan.CalcBoundingBox();
    const int vertices[3] = {m_nCusp, HighestVertexIn(m_Model, -16.0f, -13.0f), HighestVertexIn(m_Model, -7.0f, -4.0f)};
    m_Model.CalcBoundingBox();
    for (const int count : {1, 2, 3}) {
        SCOPED_TRACE(count);
        CObjPtCloud scanPicks, modelPicks;
        for (int k = 0; k < count; ++k) {
            const CQNLPt pick = ModelPick(vertices[k]);
            modelPicks.AddPoint(pick);
            scanPicks.AddPoint(MovedPick(R, t, pick));
        }
        CObjTriMesh registered(scan);
        ASSERT_EQ(CCastImproveModel().RegisterScanToModel(&registered, &m_Model, &scanPicks, &modelPicks), 0);
        EXPECT_EQ(scanPicks.GetNumPoints(), count == 2 ? 3 : count);
        // Every registered vertex lies on the model, and the placement undoes the motion.
        ASSERT_GT(registered.GetNumPoints(), 100);
        double worst = 0.0;
        for (const CQNLPt& p : registered.m_Points)
            worst = std::max(worst, static_cast<double>(SurfaceDistance(m_Model, p)));
        EXPECT_LT(worst, 0.01);
        float placementR[9], placementT[3], back[3];
        registered.GetRotation(placementR);
        registered.GetTranslation(placementT);
        float moved[3];
        Apply(R, t, cusp, moved);
        CQNLPt movedCusp;
        movedCusp.x = moved[0], movedCusp.y = moved[1], movedCusp.z = moved[2];
        Apply(placementR, placementT, movedCusp, back);
        EXPECT_NEAR(back[0], cusp.x, 0.01f);
        EXPECT_NEAR(back[1], cusp.y, 0.01f);
        EXPECT_NEAR(back[2], cusp.z, 0.01f);
    }
}

TEST_F(ImproveModel, SeveralCrownsAreFittedAndRecutOneByOne)
{
    // Two separate crown cut-outs moved together; one pick on each (and a third pair made up).
    const int second = HighestVertexIn(m_Model, 5.0f, 9.0f);
    CObjTriMesh first, other, scan;
    Region(m_Model, m_Model.m_Points[static_cast<size_t>(m_nCusp)], 6.0f, true, first);
    Region(m_Model, m_Model.m_Points[static_cast<size_t>(second)], 6.0f, true, other);
    first.Append(&other);
    float R[9];
    RotationAboutZ(-0.1f, R);
    const float t[3] = {-1.0f, 2.0f, 0.5f};
    CQNLMeshFunc().TransformMesh(&first, &scan, R, t);
    scan.CalcBoundingBox();
    CObjPtCloud scanPicks, modelPicks;
    for (const int v : {m_nCusp, second}) {
        const CQNLPt pick = ModelPick(v);
        modelPicks.AddPoint(pick);
        scanPicks.AddPoint(MovedPick(R, t, pick));
    }
    ASSERT_EQ(CCastImproveModel().RegisterScanToModel(&scan, &m_Model, &scanPicks, &modelPicks), 0);
    // The union of the re-cut crowns: both cusps are there, each in a part of its own.
    std::vector<CObjTriMesh*> parts;
    CQNLMeshFunc().SplitIntoParts(&scan, parts);
    EXPECT_GE(parts.size(), 2u);
    for (CObjTriMesh* part : parts)
        delete part;
    for (const int v : {m_nCusp, second})
        EXPECT_LT(SurfaceDistance(scan, m_Model.m_Points[static_cast<size_t>(v)]), 0.01f);
    m_Model.CalcBoundingBox();
    double worst = 0.0;
    for (const CQNLPt& p : scan.m_Points)
        worst = std::max(worst, static_cast<double>(SurfaceDistance(m_Model, p)));
    EXPECT_LT(worst, 0.01);
}

TEST_F(ImproveModel, PicksAwayFromTheScanFailAndLeaveItAsItWas)
{
    CObjTriMesh scan;
    Region(m_Model, m_Model.m_Points[static_cast<size_t>(m_nCusp)], 6.0f, true, scan);
    const CObjTriMesh before(scan);
    CObjPtCloud scanPicks, modelPicks;
    CQNLPt far = m_Model.m_Points[static_cast<size_t>(m_nCusp)];
    far.z += 40.0f;
    const float up[3] = {0, 0, 1};
    scanPicks.AddPoint(PickAt(far, up));
    modelPicks.AddPoint(ModelPick(m_nCusp));
    EXPECT_LT(CCastImproveModel().RegisterScanToModel(&scan, &m_Model, &scanPicks, &modelPicks), 0);
    EXPECT_TRUE(SameMesh(scan, before));
}

TEST_F(ImproveModel, MergingFillsTheMissingCrownTopAndCarriesColours)
{
    const CQNLPt cusp = m_Model.m_Points[static_cast<size_t>(m_nCusp)];
    CObjTriMesh holed, crown;
    Region(m_Model, cusp, 3.0f, false, holed);
    Region(m_Model, cusp, 9.0f, true, crown);
    holed.m_bVertexColors = crown.m_bVertexColors = true;
    CObjPtCloud picks;
    const float up[3] = {0, 0, 1};
    picks.AddPoint(PickAt(cusp, up));
    ASSERT_GT(SurfaceDistance(holed, cusp), 1.0f) << "the model lacks the crown's top";
    for (const bool scanColours : {true, false}) {
        SCOPED_TRACE(scanColours);
        crown.m_bVertexColors = scanColours;
        CObjTriMesh merged;
        CMonitorLogCapture log;
        ASSERT_EQ(CCastImproveModel().DoMerging(&holed, &crown, &picks, &merged), 0);
        EXPECT_TRUE(log.Has("DoMerging"));
        EXPECT_LT(SurfaceDistance(merged, cusp), 0.1f);
        const EdgeCensus census = CountEdges(merged);
        EXPECT_EQ(census.open, CountEdges(m_Model).open) << "the hole is closed, the scan's border stays";
        EXPECT_EQ(census.nonManifold, 0);
        EXPECT_EQ(census.inconsistent, 0);
        EXPECT_TRUE(merged.m_bVertexColors) << "the coloured model keeps its colours";
    }
}

TEST_F(ImproveModel, MergingAnUncolouredCrownKeepsEveryMarking)
{
    const CQNLPt cusp = m_Model.m_Points[static_cast<size_t>(m_nCusp)];
    CObjTriMesh holed, crown;
    Region(m_Model, cusp, 3.0f, false, holed);
    Region(m_Model, cusp, 9.0f, true, crown);
    // The model painted grey with the five marking colours on discs of 1.5 mm about vertices
    // spread over the arch (each the farthest from the cusp and the discs before it); the crown
    // scan without colours (its colour fields hold something else).
    for (CQNLPt& p : holed.m_Points)
        p.colour = kStoneGrey;
    holed.m_bVertexColors = true;
    const CCastAutoConstructSettings settings;
    std::vector<CQNLPt> centres{cusp};
    for (const CCastMarkingKind& kind : {settings.retentionArea, settings.base, settings.clasp, settings.occlusalRest,
                                         settings.finishLine}) {
        const CQNLPt* farthest = nullptr;
        float best = -1.0f;
        for (const CQNLPt& p : holed.m_Points) {
            float nearest = 1e30f;
            for (const CQNLPt& c : centres)
                nearest = std::min(nearest, std::hypot(p.x - c.x, p.y - c.y, p.z - c.z));
            if (nearest > best)
                best = nearest, farthest = &p;
        }
        ASSERT_NE(farthest, nullptr);
        const CQNLPt centre = *farthest;
        centres.push_back(centre);
        for (CQNLPt& p : holed.m_Points)
            if (std::hypot(p.x - centre.x, p.y - centre.y, p.z - centre.z) < 1.5f)
                p.colour = VertexColourOf(kind.colour);
    }
    for (CQNLPt& p : crown.m_Points)
        p.colour = 0x00FF00;
    crown.m_bVertexColors = false;
    CObjPtCloud picks;
    const float up[3] = {0, 0, 1};
    picks.AddPoint(PickAt(cusp, up));
    CObjTriMesh merged;
    ASSERT_EQ(CCastImproveModel().DoMerging(&holed, &crown, &picks, &merged), 0);
    ASSERT_TRUE(merged.m_bVertexColors);
    // Every marked vertex of the model is in the merged model with its colour.
    int marked = 0;
    for (const CQNLPt& p : holed.m_Points) {
        if (p.colour == kStoneGrey)
            continue;
        ++marked;
        const CQNLPt* same = nullptr;
        for (const CQNLPt& q : merged.m_Points)
            if (std::hypot(p.x - q.x, p.y - q.y, p.z - q.z) < 1e-4f)
                same = &q;
        ASSERT_NE(same, nullptr) << "a marked vertex is gone";
        ASSERT_EQ(same->colour, p.colour) << std::hex << p.colour;
    }
    EXPECT_GT(marked, 5 * 5);
    // The merged part is grey: the model's ground colour, not the crown's colour fields.
    int added = 0;
    for (const CQNLPt& q : merged.m_Points) {
        bool old = false;
        for (const CQNLPt& p : holed.m_Points)
            old = old || std::hypot(p.x - q.x, p.y - q.y, p.z - q.z) < 1e-4f;
        if (old)
            continue;
        ++added;
        ASSERT_EQ(q.colour, kStoneGrey);
    }
    EXPECT_GT(added, 20) << "the crown's top was merged in";
}

TEST_F(ImproveModel, GingivaMaskReplacesTheBandItCovers)
{
    // The model closed (as the blocked model is) and a band 4 to 8 mm around a cusp, lifted
    // 0.3 mm, as the mask.
    CQNLFillHole2 filler;
    const int holes = filler.FindHoles(&m_Model);
    for (int i = 0; i < holes; ++i)
        filler.FillHole(i, 0, 1);
    filler.ClearHoles();
    ASSERT_EQ(CountEdges(m_Model).open, 0);
    const CQNLPt cusp = m_Model.m_Points[static_cast<size_t>(m_nCusp)];
    CObjTriMesh disc, mask;
    Region(m_Model, cusp, 8.0f, true, disc);
    Region(disc, cusp, 4.0f, false, mask);
    for (CQNLPt& p : mask.m_Points)
        p.z += 0.3f;
    mask.DropDerivedData();
    mask.CalcBoundingBox();
    mask.CalcNormals();
    for (CQNLPt& p : m_Model.m_Points)
        p.state = 5;
    CObjTriMesh out;
    ASSERT_EQ(CCastImproveModel().MergeGingivaMask(&m_Model, &mask, &out), 0);
    const EdgeCensus census = CountEdges(out);
    EXPECT_EQ(census.open, 0);
    EXPECT_EQ(census.nonManifold, 0);
    EXPECT_EQ(census.inconsistent, 0);
    // Under the band the surface is the lifted mask; far from it, the model as it was.
    int underBand = 0, lifted = 0, far = 0, kept = 0;
    for (const CQNLPt& p : m_Model.m_Points) {
        const float r = std::hypot(p.x - cusp.x, p.y - cusp.y, p.z - cusp.z);
        if (r > 5.5f && r < 6.5f) {
            ++underBand;
            const float d = SurfaceDistance(out, p);
            lifted += d > 0.05f && d < 0.35f;
        } else if (r > 15.0f) {
            ++far;
            kept += SurfaceDistance(out, p) < 1e-4f;
        }
    }
    EXPECT_GT(lifted, underBand * 8 / 10);
    EXPECT_EQ(kept, far);
    // The model's states go with its vertices; new ones get 0.
    int five = 0;
    for (const CQNLPt& p : out.m_Points)
        five += p.state == 5;
    EXPECT_GT(five, out.GetNumPoints() / 2);
    // A mask with a single border cannot be placed.
    CObjTriMesh plain;
    Region(m_Model, cusp, 6.0f, true, plain);
    EXPECT_EQ(CCastImproveModel().MergeGingivaMask(&m_Model, &plain, &out), -1);
}

TEST(ImproveModelCrowns, CrownPositionsCutOnBothArches)
{
    QNL_REQUIRE_SHARED_DATA();
    for (const char* file : {"upper_gap_16k.ply", "lower_full_16k.ply"}) {
        SCOPED_TRACE(file);
        CObjTriMesh model;
        ASSERT_TRUE(ReadOrientedScan(file, model));
        const int cusp = HighestVertexIn(model, -2.0f, 2.0f);
        ASSERT_GE(cusp, 0);
        CQNLPt point = model.m_Points[static_cast<size_t>(cusp)];
        point.nx = point.ny = 0.0f;
        point.nz = 1.0f;
        for (CQNLPt& p : model.m_Points)
            p.state = 3;
        CObjTriMesh crown;
        ASSERT_EQ(CCastImproveModel().CutCrownPosition(&model, point, &crown), 0);
        ASSERT_GT(crown.GetNumTriangles(), 100);
        for (const CQNLPt& p : crown.m_Points) {
            EXPECT_LE(std::hypot(p.x - point.x, p.y - point.y), 8.0f + 1e-3f) << "within the crown cylinder";
            ASSERT_EQ(p.state, 0);
        }
        EXPECT_EQ(crown.m_bVertexColors, model.m_bVertexColors);
        // The cut includes the cusp and reaches below it.
        float box[6];
        crown.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        EXPECT_LT(SurfaceDistance(crown, point), 1e-4f);
        EXPECT_LT(box[4], point.z - 3.0f);
        // A crown point far off the model cuts nothing.
        CQNLPt off = point;
        off.z += 60.0f;
        EXPECT_EQ(CCastImproveModel().CutCrownPosition(&model, off, &crown), -1);
    }
}

} // namespace
