// The LOP filter: first sampling, projection onto the cloud, attraction and repulsion, the
// normal test, the failure of a too sparse cloud and the independence of the thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <omp.h>

#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "tests/support/CloudFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedEsc.h"

using namespace cloud_fixtures;

namespace {

// A 60 x 60 grid of spacing 0.05 on z = 0 with noise of up to 0.02 in z.
void MakeNoisyPlane(CObjPtCloud& cloud, bool normals)
{
    MakeGrid(cloud, 60, 0.05f, normals);
    for (size_t i = 0; i < cloud.m_Points.size(); ++i)
        cloud.m_Points[i].z = 0.02f * Noise(static_cast<int>(i), 0);
    cloud.CalcBoundingBox();
}

} // namespace

TEST(LopFilter, ProjectsAnEvenSampleOntoTheCloud)
{
    CObjPtCloud plane, out, first;
    MakeNoisyPlane(plane, true);
    CMonitorLogCapture log;
    CQNLPtCloudFunc f;
    ASSERT_EQ(f.LopFilter(&plane, 0.15f, 0.3f, 0.3f, 10, &out), 0);
    EXPECT_TRUE(log.Has("LOP: " + std::to_string(omp_get_max_threads()) + " threads\n")) << log.Text();
    // As many samples as the first sampling gives, carrying its normals.
    CObjPtCloud probe(plane);
    f.SpaceSampleWithNormals(&probe, &first, 0.15f, 1, 0.5f);
    ASSERT_EQ(out.GetNumPoints(), first.GetNumPoints());
    ASSERT_GT(out.GetNumPoints(), 50);
    double meanZ = 0.0, noise = 0.0;
    for (int i = 0; i < out.GetNumPoints(); ++i) {
        EXPECT_EQ(out.m_Points[i].nz, first.m_Points[i].nz);
        meanZ += std::fabs(out.m_Points[i].z) / out.GetNumPoints();
    }
    for (const CQNLPt& p : plane.m_Points)
        noise += std::fabs(p.z) / plane.GetNumPoints();
    EXPECT_LT(meanZ, 0.8 * noise) << "the samples lie closer to the plane than the data";
    EXPECT_TRUE(out.m_bHasNormals);
    EXPECT_LT(out.m_fAvgPointDistance, 0.0f);
}

TEST(LopFilter, OneIterationOnlyProjectsAndRepulsionSpreadsTheSamples)
{
    CObjPtCloud plane, once, pure, pushed;
    MakeNoisyPlane(plane, false);
    CQNLPtCloudFunc f;
    ASSERT_EQ(f.LopFilter(&plane, 0.15f, 0.3f, 0.5f, 1, &once), 0);
    ASSERT_EQ(f.LopFilter(&plane, 0.15f, 0.3f, 0.0f, 6, &pure), 0);
    ASSERT_EQ(f.LopFilter(&plane, 0.15f, 0.3f, 0.5f, 6, &pushed), 0);
    ASSERT_EQ(pure.GetNumPoints(), pushed.GetNumPoints());
    // The repulsion moves the samples sideways; without it they only follow the data.
    float apart = 0.0f;
    for (int i = 0; i < pure.GetNumPoints(); ++i)
        apart = std::max(apart, std::fabs(pure.m_Points[i].x - pushed.m_Points[i].x));
    EXPECT_GT(apart, 1e-3f);
    EXPECT_NE(once.m_Points[0].x, pushed.m_Points[0].x);
}

TEST(LopFilter, NeighboursBeyondSixtyDegreesOfTheSampleNormalDoNotCount)
{
    // Two sheets 0.1 apart: the lower faces down. With normals the samples of the upper sheet
    // stay on it; without, they are pulled half way towards the other.
    CObjPtCloud sheets;
    MakeGrid(sheets, 40, 0.05f);
    const size_t n = sheets.m_Points.size();
    for (size_t i = 0; i < n; ++i) {
        CQNLPt p = sheets.m_Points[i];
        p.z = -0.1f, p.nz = -1.0f;
        sheets.AddPoint(p);
    }
    sheets.CalcBoundingBox();
    CQNLPtCloudFunc f;
    CObjPtCloud with, without;
    ASSERT_EQ(f.LopFilter(&sheets, 0.2f, 0.4f, 0.0f, 1, &with), 0);
    CObjPtCloud bare(sheets);
    bare.m_bHasNormals = false;
    ASSERT_EQ(f.LopFilter(&bare, 0.2f, 0.4f, 0.0f, 1, &without), 0);
    for (const CQNLPt& p : with.m_Points)
        EXPECT_TRUE(std::fabs(p.z) < 1e-5f || std::fabs(p.z + 0.1f) < 1e-5f) << p.z;
    float mid = 0.0f;
    for (const CQNLPt& p : without.m_Points)
        mid = std::max(mid, std::min(std::fabs(p.z), std::fabs(p.z + 0.1f)));
    EXPECT_GT(mid, 0.02f);
}

TEST(LopFilter, ACloudTooSparseForHalfOfTheSamplesFails)
{
    CObjPtCloud sparse, out;
    MakeGrid(sparse, 10, 1.0f);
    out.AddPoint(Pt(1, 2, 3));
    CQNLPtCloudFunc f;
    EXPECT_EQ(f.LopFilter(&sparse, 0.1f, 0.4f, 0.3f, 10, &out), CQNLPtCloudFunc::kLopTooFewNeighbours);
    EXPECT_EQ(out.GetNumPoints(), 0);
}

TEST(LopFilter, TheResultIsTheSameOnOneAndEightThreads)
{
    CObjPtCloud sphere, one, eight;
    MakeSphere(sphere, 8000, 5.0f, 0.02f);
    CQNLPtCloudFunc f;
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    ASSERT_EQ(f.LopFilter(&sphere, 0.3f, 0.8f, 0.3f, 5, &one), 0);
    omp_set_num_threads(8);
    ASSERT_EQ(f.LopFilter(&sphere, 0.3f, 0.8f, 0.3f, 5, &eight), 0);
    omp_set_num_threads(threads);
    ASSERT_EQ(one.GetNumPoints(), eight.GetNumPoints());
    for (int i = 0; i < one.GetNumPoints(); ++i) {
        ASSERT_EQ(one.m_Points[i].x, eight.m_Points[i].x) << i;
        ASSERT_EQ(one.m_Points[i].y, eight.m_Points[i].y) << i;
        ASSERT_EQ(one.m_Points[i].z, eight.m_Points[i].z) << i;
    }
}

// The iterations show as progress, and ESC stops the filter with nothing made.
TEST(LopFilter, EscStopsItWithAnEmptyResult)
{
    CObjPtCloud plane, out;
    MakeNoisyPlane(plane, true);
    {
        CScriptedEsc esc(2);
        EXPECT_EQ(CQNLPtCloudFunc().LopFilter(&plane, 0.15f, 0.3f, 0.3f, 10, &out), -1);
        EXPECT_EQ(esc.m_Progress.m_nLastProgress, 0) << "the bar is emptied";
    }
    EXPECT_EQ(out.GetNumPoints(), 0);
    CScriptedEsc shown(-1);
    ASSERT_EQ(CQNLPtCloudFunc().LopFilter(&plane, 0.15f, 0.3f, 0.3f, 10, &out), 0);
    EXPECT_GT(out.GetNumPoints(), 50);
    EXPECT_EQ(shown.m_UI.m_PumpCalls, 10) << "one step per iteration after the first, then the emptied bar";
}
