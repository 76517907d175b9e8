// Feature points of the section curvature and the vertex heights, on a folded sheet built in
// code: a sharp ridge along y at x = 0 (convex) between two sharp valleys at x = -2 and x = 2
// (concave).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/CQNLCurvatures.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TriMeshFixtures.h"

namespace {

const bool kDocumentInstalled = (MeshTestDocument(), true);

// Height of the folded sheet: slopes of 0.5 falling from the ridge to the valleys, rising
// beyond them.
float FoldHeight(float x)
{
    const float a = std::fabs(x);
    return a < 2.0f ? -0.5f * a : -1.0f + 0.5f * (a - 2.0f);
}

// A flat top 0.3 mm wide, flanks of slope 5 down to -2.
float PlateauHeight(float x)
{
    const float a = std::fabs(x);
    return a < 0.15f ? 0.0f : std::max(-2.0f, -5.0f * (a - 0.15f));
}

void MakeFold(CObjTriMesh& mesh)
{
    MakeSheet(mesh, 160, 120, 0.05f, 0.0f, -4.0f, -3.0f);
    for (CQNLPt& p : mesh.m_Points)
        p.z = FoldHeight(p.x);
    mesh.DropDerivedData();
    mesh.CalcNormals();
    mesh.CalcBoundingBox();
}

struct FeatureRun {
    CObjPtCloud points;
    std::vector<float> cross, line, curvature;
};

void RunFeatures(CObjTriMesh& mesh, float spacing, FeatureRun& run)
{
    CQNLCurvatures curv;
    ASSERT_EQ(curv.CalcFeaturePoints(&mesh, spacing, 1.0f, -1.0f, &run.points, run.cross, run.line, run.curvature), 0);
    const size_t n = run.points.m_Points.size();
    ASSERT_EQ(run.cross.size(), 3 * n);
    ASSERT_EQ(run.line.size(), 3 * n);
    ASSERT_EQ(run.curvature.size(), n);
}

} // namespace

TEST(FeaturePoints, RidgeConvexFirstValleysConcaveOnTheCorners)
{
    CObjTriMesh mesh;
    MakeFold(mesh);
    CMonitorLogCapture log;
    FeatureRun run;
    const float spacing = 0.5f;
    RunFeatures(mesh, spacing, run);
    const std::vector<CQNLPt>& pts = run.points.m_Points;
    int convex = 0, concave = 0;
    bool concaveSeen = false;
    for (size_t i = 0; i < pts.size(); ++i) {
        const CQNLPt& p = pts[i];
        ASSERT_TRUE(p.state == 0 || p.state == 1) << i;
        if (p.state == 1) {
            EXPECT_FALSE(concaveSeen) << "convex points come first";
            ++convex;
            // On the ridge line, normal straight up, curvature positive.
            EXPECT_LT(std::fabs(p.x), 0.06f) << i;
            EXPECT_GT(p.nz, 0.99f) << i;
            EXPECT_GT(run.curvature[i], 0.0f) << i;
        } else {
            concaveSeen = true;
            ++concave;
            // In the valley; the corner's bisector points away from its opening, into the sheet.
            EXPECT_LT(std::fabs(std::fabs(p.x) - 2.0f), 0.06f) << i;
            EXPECT_LT(p.nz, -0.99f) << i;
            EXPECT_LT(run.curvature[i], 0.0f) << i;
        }
        // On the surface, the line direction along the fold, the cross direction across it.
        EXPECT_NEAR(p.z, FoldHeight(p.x), 1e-3f) << i;
        EXPECT_GT(std::fabs(run.line[3 * i + 1]), 0.99f) << i;
        EXPECT_GT(std::fabs(run.cross[3 * i]), 0.99f) << i;
    }
    // The ridge is 6 mm long, the valleys as well: several points each, far fewer than the
    // candidates (neighbouring samples name the same or close vertices).
    EXPECT_GE(convex, 3);
    EXPECT_GE(concave, 6);
    int kept = 0, candidates = 0;
    ASSERT_EQ(std::sscanf(log.Text().substr(log.Text().find("Convex Points 1: ")).c_str(), "Convex Points 1: %d of %d",
                          &kept, &candidates), 2);
    EXPECT_GE(kept, convex);
    EXPECT_LT(2 * kept, candidates);
    EXPECT_TRUE(log.Has("Sampling: ")) << log.Text();
    EXPECT_TRUE(log.Has("Precised curvature points: ")) << log.Text();
    // The triangles keep their indices as flags.
    EXPECT_EQ(mesh.m_Triangles[17].flag, 17);
}

TEST(FeaturePoints, FlatSheetGivesNoPointAndLogsZeroCounts)
{
    CObjTriMesh sheet;
    MakeSheet(sheet, 60, 60, 0.05f);
    CMonitorLogCapture log;
    FeatureRun run;
    RunFeatures(sheet, 0.5f, run);
    EXPECT_TRUE(run.points.m_Points.empty());
    EXPECT_TRUE(log.Has("Convex Points 1: 0 of 0\n")) << log.Text();
    EXPECT_TRUE(log.Has("Concave Points 2: 0 of 0\n")) << log.Text();
    EXPECT_TRUE(log.Has("Precised curvature points: 0 of 0\n")) << log.Text();
    // Points without triangles: a failure, nothing appended.
    CObjTriMesh points;
    AddTestPoint(points, 0, 0, 0);
    CQNLCurvatures curv;
    EXPECT_EQ(curv.CalcFeaturePoints(&points, 0.5f, 1.0f, -1.0f, &run.points, run.cross, run.line, run.curvature), -1);
    EXPECT_TRUE(run.points.m_Points.empty());
}

TEST(FeaturePoints, SamplesNameTheNearestCornerOfTheirTriangle)
{
    CObjTriMesh mesh;
    MakeFold(mesh);
    CQNLCurvatures curv;
    CObjPtCloud samples;
    samples.AddPoint(CQNLPt());
    curv.SampleMesh(&mesh, &samples, 0.05f);
    ASSERT_EQ(samples.GetNumPoints(), static_cast<int>(mesh.m_Points.size() * 0.05f)) << "emptied first";
    for (const CQNLPt& s : samples.m_Points) {
        const CQNLPt& v = mesh.m_Points[static_cast<size_t>(s.state)];
        // Within half a cell diagonal of its vertex.
        EXPECT_LE(std::hypot(s.x - v.x, s.y - v.y), 0.05f * std::sqrt(2.0f) / 2.0f + 1e-5f);
    }
}

TEST(FeaturePoints, PreciseStepMovesOntoTheCornerOrDropsThePoint)
{
    // The ridge vertex: its corner lies on the surface. A plateau 0.3 mm wide between flanks of
    // slope 5: the flanks' lines cross 0.75 mm above the plateau, beyond half a section length
    // (0.4), so the point is dropped.
    struct Case {
        const char* name;
        float (*height)(float);
        int result;
    };
    const Case cases[] = {
        {"ridge", FoldHeight, 0},
        {"plateau", PlateauHeight, -1},
    };
    for (const Case& c : cases) {
        CObjTriMesh mesh;
        MakeSheet(mesh, 160, 120, 0.05f, 0.0f, -4.0f, -3.0f);
        for (CQNLPt& p : mesh.m_Points)
            p.z = c.height(p.x);
        mesh.DropDerivedData();
        mesh.CalcNormals();
        mesh.CalcBoundingBox();
        mesh.UpdateMeshGrid(3.0f * mesh.GetAverageEdgeLength());
        int vertex = -1;
        for (size_t i = 0; i < mesh.m_Points.size(); ++i)
            if (std::fabs(mesh.m_Points[i].x) < 1e-4f && std::fabs(mesh.m_Points[i].y) < 1e-4f)
                vertex = static_cast<int>(i);
        ASSERT_GE(vertex, 0);
        CQNLCurvatures curv;
        CQNLPt p = mesh.m_Points[static_cast<size_t>(vertex)];
        float cross[3], line[3], curvature = 0.0f;
        EXPECT_EQ(curv.PreciseFeaturePoint(&mesh, p, vertex, 72, 0.8f, cross, line, curvature), c.result) << c.name;
        EXPECT_GT(curvature, 0.0f) << c.name;
        if (c.result == 0) {
            EXPECT_NEAR(p.x, 0.0f, 1e-3f);
            EXPECT_NEAR(p.z, 0.0f, 1e-3f);
        }
    }
}

TEST(FeaturePoints, HeightValuesScaleLowestToZeroHighestToScale)
{
    CObjTriMesh mesh;
    MakeFold(mesh);
    CQNLCurvatures curv;
    std::vector<float> values;
    ASSERT_EQ(curv.CalcHeightValues(&mesh, values, 2.0f), 0);
    ASSERT_EQ(values.size(), mesh.m_Points.size());
    float lo = 10.0f, hi = -10.0f;
    for (size_t i = 0; i < values.size(); ++i) {
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
        // Ridge (z 0) highest, valleys (z -1) lowest, the outer border (z 0) highest as well.
        EXPECT_NEAR(values[i], (mesh.m_Points[i].z + 1.0f) * 2.0f, 1e-5f) << i;
    }
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 2.0f);
    // A flat mesh: 0 everywhere; no vertices: -1.
    CObjTriMesh sheet, empty;
    MakeSheet(sheet, 4, 4, 1.0f, 3.0f);
    ASSERT_EQ(curv.CalcHeightValues(&sheet, values, 1.0f), 0);
    for (float v : values)
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(curv.CalcHeightValues(&empty, values, 1.0f), -1);
}
