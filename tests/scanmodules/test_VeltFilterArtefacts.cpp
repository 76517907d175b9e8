// Velt artefact filters and the Plenk cloud tools they share the weighted mean with: quadric
// distances, the border pull, the largest part, merging, sampling and constrained smoothing.

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>

#include "objects/CObjPtCloud.h"
#include "tests/support/CloudFixtures.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"
#include "scanmodules/plenk/CPlenk_Tools.h"
#include "scanmodules/velt/CVeltFilterArtefacts.h"

namespace {

// An n x n grid of points in the plane z = 0 at the spacing, normal +z, the given state.
void MakePlane(CObjPtCloud& cloud, int n, float spacing, int state, float x0 = 0.0f)
{
    cloud_fixtures::AddStatePlane(cloud, n, n, spacing, state, x0);
}

CQNLPt& Centre(CObjPtCloud& cloud, int n) { return cloud.m_Points[static_cast<size_t>((n / 2) * n + n / 2)]; }

} // namespace

TEST(PlenkWeightedMean, WeightsByStateAndFailsWithoutWeight)
{
    CQNLPt a, b;
    a.x = 0, a.nz = 1, a.state = 1;
    b.x = 4, b.nx = 1, b.state = 3;
    CQNLPt mean;
    mean.colour = 7;
    ASSERT_EQ(CPlenk_MainOOC::WeightedMeanPoint({&a, &b}, mean), 0);
    EXPECT_FLOAT_EQ(mean.x, 3.0f);
    EXPECT_NEAR(mean.nx, 3.0f / std::sqrt(10.0f), 1e-6f);
    EXPECT_EQ(mean.state, 2);
    EXPECT_EQ(mean.colour, 7);
    a.state = b.state = 0;
    EXPECT_EQ(CPlenk_MainOOC::WeightedMeanPoint({&a, &b}, mean), -1);
    EXPECT_EQ(CPlenk_MainOOC::WeightedMeanPoint({}, mean), -1);
}

TEST(PlenkTools, MergeOfTwinScansGivesOnePointPerClusterAndDropsWeightlessOnes)
{
    CObjPtCloud first, second;
    MakePlane(first, 10, 1.0f, 1);
    MakePlane(second, 10, 1.0f, 1);
    CPlenk_Tools tools;
    CObjPtCloud merged;
    ASSERT_EQ(tools.DoMergeScansEx({&first, &second}, &merged, 0.3f, 0.9f), 0);
    ASSERT_EQ(merged.GetNumPoints(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_FLOAT_EQ(merged.m_Points[static_cast<size_t>(i)].x, first.m_Points[static_cast<size_t>(i)].x);
        EXPECT_FLOAT_EQ(merged.m_Points[static_cast<size_t>(i)].nz, 1.0f);
        EXPECT_EQ(merged.m_Points[static_cast<size_t>(i)].state, 1);
    }
    // A twin whose normal is 70 degrees off is not collected: it stays a point of its own.
    CObjPtCloud tilted;
    MakePlane(tilted, 10, 1.0f, 1);
    for (CQNLPt& p : tilted.m_Points)
        p.nx = std::sin(70.0f * 3.14159265f / 180.0f), p.nz = std::cos(70.0f * 3.14159265f / 180.0f);
    CObjPtCloud apart;
    tools.DoMergeScansEx({&first, &tilted}, &apart, 0.3f, 0.9f);
    EXPECT_EQ(apart.GetNumPoints(), 200);
    // Weightless points merge into nothing.
    CObjPtCloud zero, none;
    MakePlane(zero, 5, 1.0f, 0);
    tools.DoMergeScansEx({&zero}, &none, 0.3f, 0.9f);
    EXPECT_EQ(none.GetNumPoints(), 0);
}

TEST(PlenkTools, SmoothingStaysOnTheSourceNormalWithinTheLimit)
{
    // A bumpy plane: every other point raised by 0.3.
    CObjPtCloud bumpy;
    MakePlane(bumpy, 12, 0.5f, 4);
    for (size_t i = 0; i < bumpy.m_Points.size(); i += 2)
        bumpy.m_Points[i].z = 0.3f;
    bumpy.m_Points[3].state = 100;
    const struct {
        int iterations;
        float limit;
    } cases[] = {{0, 0.5f}, {5, 0.0f}, {10, 0.05f}, {10, 1.0f}};
    for (const auto& c : cases) {
        CObjPtCloud smoothed;
        CPlenk_Tools::SmoothAlongNormals(&bumpy, &smoothed, 1.2f, c.iterations, c.limit, true);
        ASSERT_EQ(smoothed.GetNumPoints(), bumpy.GetNumPoints());
        float worst = 0.0f, flattest = 1.0f;
        for (size_t i = 0; i < bumpy.m_Points.size(); ++i) {
            const CQNLPt &o = bumpy.m_Points[i], &q = smoothed.m_Points[i];
            EXPECT_FLOAT_EQ(q.x, o.x);
            EXPECT_FLOAT_EQ(q.y, o.y);
            worst = std::max(worst, std::fabs(q.z - o.z));
            flattest = std::min(flattest, std::fabs(q.z - 0.15f));
        }
        EXPECT_LE(worst, c.limit + 1e-6f) << c.iterations;
        if (c.iterations == 0 || c.limit == 0.0f)
            EXPECT_EQ(worst, 0.0f);
        else
            EXPECT_GT(worst, 0.0f);
        // Weights are neighbourhood means: the heavy point's weight spreads.
        EXPECT_GT(smoothed.m_Points[2].state, 4);
        EXPECT_EQ(smoothed.m_fAvgPointDistance, -1.0f);
    }
}

TEST(PlenkTools, SamplingWithinTheRadiusAndNormalCone)
{
    CObjPtCloud plane;
    MakePlane(plane, 10, 1.0f, 3);
    CObjPtCloud same;
    CPlenk_Tools().SampleCloudOf(&plane, &same, 0.8f);
    ASSERT_EQ(same.GetNumPoints(), 100);
    EXPECT_EQ(same.m_Points[11].state, 3);
    CObjPtCloud coarse;
    CPlenk_Tools().SampleCloudOf(&plane, &coarse, 1.5f);
    EXPECT_LT(coarse.GetNumPoints(), 50);
    EXPECT_GT(coarse.GetNumPoints(), 10);
}

TEST(VeltFilterArtefacts, ShowQuadricFilterMarksTheDistanceInHundredths)
{
    const int n = 21;
    CObjPtCloud plane;
    MakePlane(plane, n, 0.1f, 1);
    Centre(plane, n).z = 0.057f;
    plane.m_Points[0].state = 5; // a confirmed point is passed through with state 0
    CVeltFilterArtefacts filter;
    CObjPtCloud shown;
    ASSERT_EQ(filter.QuadricFilterCloud(&plane, &shown, 0.6f, 6, -1.0f), 0);
    ASSERT_EQ(shown.GetNumPoints(), n * n);
    EXPECT_EQ(shown.m_Points[0].state, 0);
    EXPECT_EQ(Centre(shown, n).state, 5);
    EXPECT_EQ(Centre(shown, n).z, 0.057f); // positions are never changed
    EXPECT_LE(shown.m_Points[static_cast<size_t>(n + 1)].state, 1);
    // As a filter with 0.03 the lifted point goes, the plane stays.
    CObjPtCloud kept;
    filter.QuadricFilterCloud(&plane, &kept, 0.6f, 6, 0.03f);
    EXPECT_EQ(kept.GetNumPoints(), n * n - 1);
    // Weightless points cannot be tested and are dropped; their smoothed normals are zero.
    CObjPtCloud zero, none, normals;
    MakePlane(zero, 8, 0.1f, 0);
    filter.QuadricFilterCloud(&zero, &none, 0.6f, 6, 0.03f);
    EXPECT_EQ(none.GetNumPoints(), 0);
    filter.SmoothNormalsOfCloud(&zero, &normals, 0.6f, 6);
    ASSERT_EQ(normals.GetNumPoints(), 64);
    EXPECT_EQ(normals.m_Points[0].nz, 0.0f);
}

TEST(VeltFilterArtefacts, SmoothBorderMovesAtMostTheLimitAndOnlyMarkedPoints)
{
    const int n = 11;
    CObjPtCloud plane;
    MakePlane(plane, n, 1.0f, 1);
    Centre(plane, n).z = 2.5f;
    plane.m_Points[0].z = 3.0f;
    plane.m_Points[0].state = 100; // inner point: passed through
    CVeltFilterArtefacts filter;
    CObjPtCloud out;
    ASSERT_EQ(filter.SmoothBorderOfCloud(&plane, &out, 4.0f, 3, 1.0f), 0);
    ASSERT_EQ(out.GetNumPoints(), n * n);
    EXPECT_FLOAT_EQ(Centre(out, n).z, 1.5f);
    EXPECT_FLOAT_EQ(out.m_Points[0].z, 3.0f);
    // Too few neighbours: the point is dropped.
    CObjPtCloud lonely, none;
    MakePlane(lonely, 1, 1.0f, 1);
    filter.SmoothBorderOfCloud(&lonely, &none, 4.0f, 3, 1.0f);
    EXPECT_EQ(none.GetNumPoints(), 0);
    // A point that is its own only neighbour counts one.
    filter.SmoothBorderOfCloud(&lonely, &none, 4.0f, 1, 1.0f);
    EXPECT_EQ(none.GetNumPoints(), 1);
}

TEST(VeltFilterArtefacts, RemoveOutliersKeepsTheLargestPartAndTheInputStates)
{
    CObjPtCloud two;
    MakePlane(two, 4, 1.0f, 7, 100.0f); // first in index order
    MakePlane(two, 4, 1.0f, 9, 0.0f);
    MakePlane(two, 2, 1.0f, 3, 50.0f); // a small island
    CVeltFilterArtefacts filter;
    CObjPtCloud out;
    ASSERT_EQ(filter.RemoveOutliersOfCloud(&two, &out, 1.5f), 0);
    ASSERT_EQ(out.GetNumPoints(), 16);
    for (const CQNLPt& p : out.m_Points) {
        EXPECT_GE(p.x, 100.0f);
        EXPECT_EQ(p.state, 7);
    }
    for (size_t i = 16; i < 32; ++i)
        EXPECT_EQ(two.m_Points[i].state, 9) << "the input cloud keeps its states";
    CObjPtCloud empty, none;
    EXPECT_EQ(filter.RemoveOutliersOfCloud(&empty, &none, 1.0f), 0);
    EXPECT_EQ(none.GetNumPoints(), 0);
}

TEST(VeltFilterArtefacts, ChainRemovesAStrayPointAndAnIsland)
{
    CObjPtCloud cloud;
    MakePlane(cloud, 30, 0.1f, 1);
    cloud.m_Points[400].z = 0.2f;          // off the surface
    MakePlane(cloud, 3, 0.1f, 1, 20.0f);   // detached island
    CVeltFilterArtefacts filter;
    CObjPtCloud out, single;
    ASSERT_EQ(filter.FilterArtefactsOfCloud(&cloud, &out), 0);
    EXPECT_GT(out.GetNumPoints(), 700);
    for (const CQNLPt& p : out.m_Points) {
        EXPECT_LT(p.x, 10.0f);
        EXPECT_LT(std::fabs(p.z), 0.05f);
    }
    // The same result on one thread.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    filter.FilterArtefactsOfCloud(&cloud, &single);
    omp_set_num_threads(threads);
    ASSERT_EQ(single.GetNumPoints(), out.GetNumPoints());
    for (size_t i = 0; i < single.m_Points.size(); ++i) {
        EXPECT_EQ(single.m_Points[i].x, out.m_Points[i].x);
        EXPECT_EQ(single.m_Points[i].nz, out.m_Points[i].nz);
    }
}
