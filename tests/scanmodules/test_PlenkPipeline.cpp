// The Plenk matching and merging pipeline: three overlapping shots of a real scan placed by
// slightly wrong poses become one cloud on the scanned surface through command 33213; a single
// cloud fails and stays; the cloud processing's steps and its refusal of a merge radius of 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "scanmodules/CPlenk_Main.h"
#include "scanmodules/plenk/PlenkOptions.h"
#include "tests/support/CloudFixtures.h"
#include "tests/support/MeshDeviation.h"
#include "tests/scanmodules/PlenkShotFixture.h"

namespace {

class PlenkPipeline : public PlenkShotFixture {};

} // namespace

TEST_F(PlenkPipeline, MatchingMergesThreeShotsOntoTheScannedSurfaceAndCannotBeUndone)
{
    PlaceShots({{40, 0}, {40, 36}, {40, 72}});
    if (m_Scans.empty())
        GTEST_SKIP() << "the shared scans are not available";
    int input = 0;
    for (CQNLObject* o : m_Scans)
        input += static_cast<CObjPtCloud*>(o)->GetNumPoints();

    RunOn(33213, m_Scans);
    ASSERT_EQ(Objects().size(), 1u) << "the shots are deleted";
    CQNLObject* result = Objects()[0];
    EXPECT_EQ(result->GetGroupName(), "Matched");
    const auto* cloud = static_cast<CObjPtCloud*>(result);
    EXPECT_GT(cloud->GetNumPoints(), input / 10);
    EXPECT_LT(cloud->GetNumPoints(), input);
    const MeshDeviationFigures deviation = DeviationOf(cloud->m_Points, m_Scan);
    EXPECT_LT(deviation.max, 0.05f) << "mean " << deviation.mean;
    for (const char* line : {"*** ExecuteMatching ***\n", "Real MergeRadius: 0.10000\niSmoothing: 0\n",
                             "*** Merging:\n", "Merge radius: 0.100000\n", "*** Filtering:\n", "*** Sampling:\n",
                             "Sample radius: 1.000000 * ", "*** Smoothing:\n", "No smoothing\n\n"})
        EXPECT_TRUE(m_pLog->Has(line)) << line;
    Doc().m_Undo.Undo();
    ASSERT_EQ(Objects().size(), 1u) << "undo brings no shot back";
    EXPECT_EQ(Objects()[0], result);
    EXPECT_TRUE(HeadlessUI().m_Messages.empty());
}

TEST_F(PlenkPipeline, ASingleCloudFailsAndStaysWhereItWas)
{
    PlaceShots({{40, 0}});
    if (m_Scans.empty())
        GTEST_SKIP() << "the shared scans are not available";
    auto* shot = static_cast<CObjPtCloud*>(m_Scans[0]);
    const std::vector<CQNLPt> before = shot->m_Points;
    RunOn(33213, m_Scans);
    EXPECT_EQ(HeadlessUI().m_Messages, std::vector<std::string>{"Error matching objects"});
    ASSERT_EQ(Objects().size(), 1u);
    EXPECT_EQ(Objects()[0], shot);
    ASSERT_EQ(shot->m_Points.size(), before.size());
    EXPECT_EQ(shot->m_Points[100].x, before[100].x);
}

TEST_F(PlenkPipeline, SmoothingLevelSetsRadiusAndLimitAndNoRadiusIsRefused)
{
    // Two copies of one plane of confirmed points: merged into one, sampled, smoothed in the plane.
    CObjPtCloud a, b, result;
    cloud_fixtures::AddStatePlane(a, 20, 20, 0.1f, kWeight);
    cloud_fixtures::AddStatePlane(b, 20, 20, 0.1f, kWeight);
    CPlenk_Main main;
    EXPECT_EQ(main.ProcessMergedCloud({&a, &b}, &result, 0.0f, 0), -1);
    ASSERT_EQ(main.ProcessMergedCloud({&a, &b}, &result, 0.03f, 2), 0);
    EXPECT_TRUE(m_pLog->Has("Merged cloud contains 400 points\n\n"));
    EXPECT_TRUE(m_pLog->Has("Smoothing radius: 3.000000 * "));
    EXPECT_TRUE(m_pLog->Has("Smoothing limited to 0.050000 in maximum 2 iterations\n\n"));
    EXPECT_GT(result.GetNumPoints(), 50);
    EXPECT_LE(result.GetNumPoints(), 400);
    for (const CQNLPt& p : result.m_Points)
        EXPECT_FLOAT_EQ(p.z, 0.0f);
    EXPECT_EQ(a.GetNumPoints(), 400) << "the inputs stay";

    // Single measurements only: the filter leaves nothing, which is a failure.
    CObjPtCloud single, none;
    cloud_fixtures::AddStatePlane(single, 20, 20, 0.1f, 1);
    EXPECT_EQ(main.ProcessMergedCloud({&single}, &none, 0.03f, 0), -1);
    // Fewer than two clouds to match.
    EXPECT_EQ(main.MatchObjects({&a}), -1);
    EXPECT_TRUE(m_pLog->Has("Error: Less than 2 objects to match\n"));
}
