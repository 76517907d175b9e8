// Patch stitching: its stages on planar fixtures, and a patch cut out of a real scan, moved and
// stitched back.

#include <gtest/gtest.h>

#include <cmath>

#include "meshops/stitch/CQNLStitchPatches2.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "tests/meshing/AdvancingFront.h"
#include "tests/support/CutPatch.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MeshDeviation.h"
#include "tests/support/MeshEdgeCensus.h"
#include "tests/support/TestSupport.h"

using namespace front_fixtures;

namespace {
// A cloud of the points with its grid.
void Cloud(CObjPtCloud& cloud, const std::vector<CQNLPt>& points)
{
    MakeCloud(cloud, points);
    cloud.BuildGrid(1.0f);
}
} // namespace

TEST(StitchPatches, AnEmptyPatchListFailsBeforeAnyStage)
{
    CObjTriMesh mesh = GridMesh(5, 5, {}), result;
    CMonitorLogCapture log;
    EXPECT_EQ(CQNLStitchPatches2().StitchPatches(&mesh, {}, 1.0f, 3.0f, &result), -1);
    EXPECT_EQ(log.Text().find("sec."), std::string::npos) << log.Text();
    EXPECT_EQ(result.GetNumTriangles(), 0);
}

TEST(StitchPatches, BandStatesFollowTheDistanceToTheInnerCurve)
{
    // The 10 x 10 grid mesh; its border vertex (0, 4) is the inner curve.
    CObjTriMesh mesh = GridMesh(10, 10, {});
    CObjPtCloud inner, band;
    Cloud(inner, {Pt(0, 4, 0)});
    CObjTriMesh kept, bandMesh;
    CQNLStitchPatches2 stitch;
    stitch.m_fOverlapRadius = 1.5f;
    stitch.m_fPatchSpacing = 0.3f;
    ASSERT_EQ(stitch.SegmentMesh(&mesh, &inner, &band, &kept, &bandMesh), 0);
    EXPECT_EQ(kept.GetNumTriangles() + bandMesh.GetNumTriangles(), mesh.GetNumTriangles());
    ASSERT_GT(band.GetNumPoints(), 10);
    int far = 0, near = 0;
    for (const CQNLPt& p : band.m_Points) {
        const float d = std::sqrt(p.x * p.x + (p.y - 4) * (p.y - 4));
        if (d > 1.5f) {
            EXPECT_EQ(p.state, 1000);
            ++far;
        } else {
            EXPECT_EQ(p.state, static_cast<int>(1000.0f * d / 1.5f)) << d;
            ++near;
        }
    }
    EXPECT_GT(far, 0);
    EXPECT_GT(near, 0);
}

TEST(StitchPatches, APatchOutOfReachOfTheInnerCurveKeepsNothing)
{
    CObjPtCloud patch, inner, outer, sample;
    AddGrid(patch, 5, 5, 0.5f, 20.0f, 0.0f, 0.0f);
    Cloud(inner, {Pt(0, 0, 0)});
    Cloud(outer, {Pt(1, 0, 0)});
    CQNLStitchPatches2 stitch;
    stitch.m_fOverlapRadius = 1.0f;
    ASSERT_EQ(stitch.SegmentPatch(0, &patch, &inner, &outer, &sample), 0);
    EXPECT_EQ(patch.GetNumPoints(), 0);

    // Reached from the inner curve, the flood fill takes the whole connected patch.
    CObjPtCloud reached;
    AddGrid(reached, 5, 5, 0.5f, 0.2f, 0.0f, 0.0f);
    Cloud(outer, {Pt(50, 0, 0)});
    ASSERT_EQ(stitch.SegmentPatch(0, &reached, &inner, &outer, &sample), 0);
    EXPECT_EQ(reached.GetNumPoints(), 25);
}

TEST(StitchPatches, TheBlendPullsPointsOnTheOuterCurveOntoTheSurfaceAndLeavesFarOnes)
{
    CObjPtCloud sample, outer, merged;
    AddGrid(sample, 20, 20, 0.25f, 0.0f, 0.0f, 0.0f);
    sample.BuildGrid(0.75f);
    // The first merged point lies on the outer curve (0.2 above the sample), the second
    // farther than R from it.
    Cloud(outer, {Pt(2.5f, 2.5f, 0.2f)});
    MakeCloud(merged, {Pt(2.5f, 2.5f, 0.2f), Pt(4.5f, 4.5f, 0.2f)});
    CQNLStitchPatches2 stitch;
    stitch.m_fOverlapRadius = 1.0f;
    EXPECT_EQ(stitch.BlendTransition(&merged, &sample, &outer), 0);
    EXPECT_NEAR(merged.m_Points[0].z, 0.0f, 1e-4f) << "on the curve: onto the sample's surface";
    EXPECT_EQ(merged.m_Points[1].z, 0.2f) << "beyond R: not moved";
    EXPECT_EQ(merged.m_Points[1].x, 4.5f);
}

TEST(StitchPatches, APatchCutOutMovedAndStitchedBackCoversTheGap)
{
    if (!SharedDataAvailable())
        GTEST_SKIP() << "the shared scans are not available";
    CObjTriMesh original;
    ASSERT_EQ(CQNLImportData(1).ReadPLY(SharedDataPath("dental/lower_full_16k.ply"), &original), 0);
    // The hole: every triangle with a vertex within 2.5 mm of a point on the arch. The patch:
    // the vertices within 3.5 mm (it overlaps the mesh around the hole), moved 0.3 mm.
    CObjTriMesh scan;
    CObjPtCloud patch;
    ASSERT_TRUE(CutRoundPatch(scan, patch, 2.5f, 3.5f, 0.3f));
    const int openBefore = CountEdges(scan).open;
    const float firstX = patch.m_Points[0].x;

    CObjTriMesh result;
    CMonitorLogCapture log;
    ASSERT_EQ(CQNLStitchPatches2().StitchPatches(&scan, {&patch}, 3.0f * scan.GetAverageEdgeLength(), 3.0f, &result),
              0);
    for (const char* stage : {"Edges + mesh sampling", "Matching", "Cloud grids", "Inner transition curve",
                              "Segmenting mesh", "Outer transition curve", "Segmenting patches", "Post matching",
                              "Smoothing transition", "Total stitching"})
        EXPECT_TRUE(log.Has(std::string(stage) + ": ")) << stage;
    const EdgeCensus census = CountEdges(result);
    EXPECT_EQ(census.nonManifold, 0);
    // The hole's border is grown over but for a few seam edges.
    const int scanOpen = CountEdges(original).open;
    EXPECT_LE(census.open - scanOpen, (openBefore - scanOpen) / 2) << openBefore << " open before";
    // The patch went back where it came from: the stitched surface lies on the scan.
    EXPECT_LT(MaxDeviation(result, original), 0.2f);
    EXPECT_EQ(patch.m_Points[0].x, firstX) << "the patch cloud itself stays as it was";
}
