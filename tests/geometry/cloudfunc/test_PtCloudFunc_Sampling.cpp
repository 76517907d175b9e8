/*
 * Checks how a cloud is thinned to a minimum point spacing, serially and in parallel, and how it
 * is reduced to one point per grid cube. The synthetic grids store each point's index as its
 * state, so a test can trace a kept record back to its source point. Sampling also writes to the
 * source's states: SpaceSample puts them back, while SpaceSampleWithNormals and
 * SpaceSampleParallel leave them at 0. The last test runs the serial, parallel and cube samplers
 * on a real scan and a kitten model and compares their counts.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <tuple>
#include <vector>

#include "geometry/grids/CQNLCloudGrid.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/io/CQNLImportData.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/geometry/cloudfunc/NormalTestClouds.h"
#include "tests/support/TestSupport.h"

namespace {

// A square grid of n x n points in z = 0, spacing 1, normals +z, state = index, colours varied.
void MakeGrid(CObjPtCloud& c, int n, float step = 1.0f)
{
    c.Clear();
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            CQNLPt p;
            p.x = i * step;
            p.y = j * step;
            p.nz = 1.0f;
            // Points are added row by row, so this is also the index in m_Points: with n = 6, i =
            // 2 and j = 1 give 8. Tests that look up an origin by state rely on it.
            p.state = j * n + i;
            // The greys stay clear of 0xC0C0C0, the colour expected on averaged records: that
            // needs i + j = 192, and the largest grid here, n = 60, reaches only 118.
            p.colour = 0x010101 * ((i + j) % 200);
            c.AddPoint(p);
        }
    // The normals went straight into the records, so the flag is set by hand.
    c.m_bHasNormals = true;
    c.CalcBoundingBox();
}

float Dist(const CQNLPt& a, const CQNLPt& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

using Key = std::tuple<float, float, float, float, float, float, int>;
// Sorting makes two samplings comparable when their records come in a different order. Colour is
// left out of the key; positions, normals and states must match exactly.
std::vector<Key> SortedRecords(const CObjPtCloud& c)
{
    std::vector<Key> v;
    for (const CQNLPt& p : c.m_Points)
        v.emplace_back(p.x, p.y, p.z, p.nx, p.ny, p.nz, p.state);
    std::sort(v.begin(), v.end());
    return v;
}

// The vertices of a real scan as a cloud.
bool LoadScanVertices(const char* file, CObjPtCloud& cloud)
{
    CObjTriMesh mesh;
    if (CQNLImportData().ReadPLY(SharedDataPath(file), &mesh) != 0)
        return false;
    // The vertices are copied because the mesh dies with this function.
    cloud.m_Points = mesh.m_Points;
    cloud.CalcBoundingBox();
    return true;
}

} // namespace

TEST(SpaceSample, BelowTheSmallestSpacingCopiesInOrderAndKeepsStates)
{
    CObjPtCloud src, out;
    MakeGrid(src, 6);
    CQNLPtCloudFunc f;
    // The nearest neighbours are 1 apart, so a spacing of 0.5 finds none and no point can displace
    // another.
    f.SpaceSample(&src, &out, 0.5f, 0, 0);
    ASSERT_EQ(out.GetNumPoints(), src.GetNumPoints());
    for (int i = 0; i < src.GetNumPoints(); ++i) {
        EXPECT_EQ(out.m_Points[i].x, src.m_Points[i].x);
        EXPECT_EQ(out.m_Points[i].y, src.m_Points[i].y);
        EXPECT_EQ(out.m_Points[i].colour, src.m_Points[i].colour);
        EXPECT_EQ(out.m_Points[i].state, i);
        EXPECT_EQ(src.m_Points[i].state, i) << "source states restored";
    }
}

TEST(SpaceSample, KeptPointsCoverTheCloudAndFollowTheStoredOrder)
{
    CObjPtCloud src, out;
    MakeGrid(src, 20);
    CQNLPtCloudFunc f;
    // Squared distances on the unit grid are whole numbers, and 2.5 squared is 6.25, between the
    // neighbouring values 5 and 8. No pair lies on the limit, so neither the strict test nor the
    // coverage test below depends on rounding.
    f.SpaceSample(&src, &out, 2.5f, 0, 0);
    ASSERT_GT(out.GetNumPoints(), 0);
    EXPECT_LT(out.GetNumPoints(), src.GetNumPoints());
    EXPECT_EQ(out.m_Points[0].state, 0) << "the first point is always kept";
    for (int a = 0; a < out.GetNumPoints(); ++a)
        for (int b = a + 1; b < out.GetNumPoints(); ++b)
            EXPECT_GT(Dist(out.m_Points[a], out.m_Points[b]), 2.5f);
    for (const CQNLPt& p : src.m_Points) {
        float best = 1e9f;
        for (const CQNLPt& q : out.m_Points)
            best = std::min(best, Dist(p, q));
        EXPECT_LE(best, 2.5f);
    }
    // Kept in index order: the states (prior states = indices) increase.
    for (int a = 1; a < out.GetNumPoints(); ++a)
        EXPECT_LT(out.m_Points[a - 1].state, out.m_Points[a].state);
}

TEST(SpaceSample, AveragingAndNormalModes)
{
    CObjPtCloud src;
    MakeGrid(src, 12);
    // A tilted plane: z = 0.5 x.
    for (CQNLPt& p : src.m_Points)
        p.z = 0.5f * p.x;
    // The z values were changed behind the cloud's back, so the box must be computed again before
    // sampling.
    src.CalcBoundingBox();
    CQNLPtCloudFunc f;
    {
        CObjPtCloud out;
        // On the tilted plane a step in x is 1.118 long, a step in y 1 and a diagonal 1.5, so a
        // radius of 1.6 takes in the 3 x 3 block around an inner point. At the corner that leaves
        // four points, whose mean x is 0.5.
        f.SpaceSample(&src, &out, 1.6f, 1, 0);
        ASSERT_GT(out.GetNumPoints(), 0);
        for (const CQNLPt& p : out.m_Points) {
            EXPECT_EQ(p.colour, 0xC0C0C0);
            EXPECT_EQ(p.nx, 0.0f);
            EXPECT_EQ(p.ny, 0.0f);
            EXPECT_EQ(p.nz, 0.0f);
        }
        // The first record is the mean of the corner's neighbourhood, not the corner itself.
        EXPECT_GT(out.m_Points[0].x, 0.1f);
    }
    {
        CObjPtCloud out;
        f.SpaceSample(&src, &out, 1.6f, 0, 1);
        for (const CQNLPt& p : out.m_Points) {
            // Plane normal of z = 0.5 x, up to sign: (-0.5, 0, 1) / |.|.
            const float l = std::sqrt(1.25f);
            EXPECT_NEAR(std::fabs(p.nx), 0.5f / l, 1e-4f);
            EXPECT_NEAR(p.ny, 0.0f, 1e-4f);
            EXPECT_NEAR(std::fabs(p.nz), 1.0f / l, 1e-4f);
        }
    }
    {
        CObjPtCloud out;
        f.SpaceSample(&src, &out, 1.6f, 0, 2);
        ASSERT_GT(out.GetNumPoints(), 0);
        for (const CQNLPt& p : out.m_Points)
            EXPECT_EQ(p.nz, 0.0f);
    }
    {
        // Too few points for any fit (spacing below the point distance): the normal stays.
        CObjPtCloud out;
        f.SpaceSample(&src, &out, 0.5f, 0, 1);
        ASSERT_EQ(out.GetNumPoints(), src.GetNumPoints());
        for (const CQNLPt& p : out.m_Points)
            EXPECT_EQ(p.nz, 1.0f);
        CObjPtCloud line;
        f.SpaceSample(&src, &line, 0.5f, 0, 2);
        for (const CQNLPt& p : line.m_Points)
            EXPECT_EQ(p.nz, 1.0f);
    }
    {
        CObjPtCloud out;
        // Only z was edited, so the source normals are still (0, 0, 1). A result of 1 therefore
        // tells a normal taken from the source from a fitted one, whose z would be 0.894.
        f.SpaceSample(&src, &out, 1.6f, 1, 3);
        for (const CQNLPt& p : out.m_Points)
            EXPECT_FLOAT_EQ(p.nz, 1.0f);
    }
}

TEST(SpaceSample, WithNormalsKeepsSidesApartAndMarksTheSource)
{
    // Two sheets 0.5 apart with opposite normals: sampled with a normal test each keeps its own
    // points; without it the sheets merge.
    CObjPtCloud src;
    MakeGrid(src, 8);
    const int n = src.GetNumPoints();
    for (int i = 0; i < n; ++i) {
        // The record is copied before AddPoint, which can move the vector's storage and would
        // leave a reference dangling. The fixed n keeps the loop off the points it appends.
        CQNLPt p = src.m_Points[i];
        p.z = 0.5f;
        p.nz = -1.0f;
        src.AddPoint(p);
    }
    src.CalcBoundingBox();
    CQNLPtCloudFunc f;
    CObjPtCloud apart, merged;
    // Opposite normals have a dot product of -1, which fails a limit of 0.5 but not the -1 used
    // for the merged run. Without the normal test a point reaches the other sheet easily: straight
    // across is 0.5, one step aside 1.118, both within 1.2.
    f.SpaceSampleWithNormals(&src, &apart, 1.2f, 0, 0.5f);
    for (const CQNLPt& p : src.m_Points)
        EXPECT_EQ(p.state, 0) << "every point covered";
    int up = 0, down = 0;
    for (const CQNLPt& p : apart.m_Points) {
        EXPECT_EQ(p.colour, 0xC0C0C0);
        (p.nz > 0 ? up : down)++;
    }
    EXPECT_GT(up, 0);
    // Both sheets have the same layout and point order, so the same number must survive on either
    // side.
    EXPECT_EQ(up, down);
    EXPECT_TRUE(apart.m_bHasNormals);
    f.SpaceSampleWithNormals(&src, &merged, 1.2f, 0, -1.0f);
    EXPECT_LT(merged.GetNumPoints(), apart.GetNumPoints());
}

TEST(SpaceSample, ParallelGivesTheSameRecordsOnAnyThreadCount)
{
    CObjPtCloud grid;
    MakeGrid(grid, 60, 0.1f);
    for (CQNLPt& p : grid.m_Points)
        p.z = 0.3f * std::sin(p.x) * std::cos(2.0f * p.y);
    grid.CalcBoundingBox();
    // The thread count outlives the test, so it is put back at the end.
    const int saved = omp_get_max_threads();
    std::vector<CQNLPt> reference;
    for (int threads : {1, 3, 8}) {
        omp_set_num_threads(threads);
        // A fresh copy per round, because sampling overwrites the source's states and the next
        // round needs the indices again.
        CObjPtCloud src(grid), out;
        CQNLPtCloudFunc f;
        ASSERT_EQ(f.SpaceSampleParallel(&src, &out, 0.35f, 1, -1.0f, 0), 0);
        for (const CQNLPt& p : src.m_Points)
            ASSERT_EQ(p.state, 0);
        if (reference.empty()) {
            reference = out.m_Points;
            // Kept points are more than the spacing apart.
            CObjPtCloud kept(src);
            kept.m_Points.clear();
            for (const CQNLPt& p : reference) {
                // Averaging has moved the output records, so the spacing is measured between the
                // original points, found through the state each record carried over.
                const CQNLPt& origin = grid.m_Points[p.state];
                kept.AddPoint(origin);
            }
            for (size_t a = 0; a < kept.m_Points.size(); ++a)
                for (size_t b = a + 1; b < kept.m_Points.size(); ++b)
                    ASSERT_GT(Dist(kept.m_Points[a], kept.m_Points[b]), 0.35f);
            continue;
        }
        ASSERT_EQ(out.GetNumPoints(), static_cast<int>(reference.size())) << threads;
        for (size_t i = 0; i < reference.size(); ++i) {
            // Exact equality is intended: float sums depend on the order of addition, so an
            // average must not depend on how the work is split among threads.
            EXPECT_EQ(out.m_Points[i].x, reference[i].x);
            EXPECT_EQ(out.m_Points[i].state, reference[i].state);
        }
    }
    omp_set_num_threads(saved);
}

TEST(SpaceSample, ParallelEscapeAndEmptySource)
{
    CObjPtCloud src, out;
    CQNLPtCloudFunc f;
    // An empty source counts as success with an empty result, unlike ExtractFilteredPoints, which
    // returns -1 for it.
    EXPECT_EQ(f.SpaceSampleParallel(&src, &out, 1.0f, 1, -1.0f, 1), 0);
    EXPECT_EQ(out.GetNumPoints(), 0);
    MakeGrid(src, 40);
    HeadlessUI().Reset();
    // Cancels at the first pump of the user interface. The object is shared, so it is reset before
    // and after to keep the cancel out of other tests.
    HeadlessUI().m_CancelAfterPumps = 1;
    EXPECT_EQ(f.SpaceSampleParallel(&src, &out, 2.0f, 1, -1.0f, 1), -1);
    HeadlessUI().Reset();
}

TEST(GridSample, OneCubeGivesThePointNearestItsCentre)
{
    CObjPtCloud src, out;
    CQNLPtCloudFunc f;
    EXPECT_EQ(f.ExtractFilteredPoints(&src, 1.0f, &out), -1);
    MakeGrid(src, 5, 0.1f); // 0 .. 0.4 in x and y
    ASSERT_EQ(f.ExtractFilteredPoints(&src, 10.0f, &out), 0);
    ASSERT_EQ(out.GetNumPoints(), 1);
    // The sampling leaves its grid on the source, so the expected representative can be read from
    // the same cubes.
    ASSERT_EQ(src.GetGrid()->GetNumCubes(), 1);
    std::vector<CQNLPt*> rep;
    src.GetGrid()->GetCubeRepresentatives(rep);
    EXPECT_EQ(out.m_Points[0].state, rep[0]->state) << "a whole copy of the cube's representative";
    EXPECT_EQ(out.m_Points[0].colour, rep[0]->colour);
    CObjPtCloud fine;
    // The points span 0.4 in x and y, more than one cube of 0.25, so several cubes are filled, yet
    // some hold more than one point.
    ASSERT_EQ(f.ExtractFilteredPoints(&src, 0.25f, &fine), 0);
    EXPECT_GT(fine.GetNumPoints(), 1);
    EXPECT_LT(fine.GetNumPoints(), src.GetNumPoints());
    // A negative value means the average distance has not been computed for the new cloud.
    EXPECT_LT(fine.m_fAvgPointDistance, 0.0f);
}

TEST(SpaceSample, RealScanAndKitten)
{
    QNL_REQUIRE_SHARED_DATA();
    CObjPtCloud scan;
    ASSERT_TRUE(LoadScanVertices("dental/upper_ios_100k.ply", scan));
    CObjPtCloud kitten;
    ASSERT_TRUE(normal_test::LoadKitten(kitten));
    for (CObjPtCloud* src : {&scan, &kitten}) {
        const int n = src->GetNumPoints();
        const float spacing = 3.0f * src->GetAvgPointDistance();
        CQNLPtCloudFunc f;
        CObjPtCloud serial, par1, par8;
        f.SpaceSample(src, &serial, spacing, 0, 0);
        // Loose bounds: on a unit grid a radius of 3 covers 29 points, so about n / 29 is the
        // least that can cover the cloud. Kept points more than 3 apart own discs of radius 1.5,
        // about 7 points each, which caps the count near n / 7.
        EXPECT_GT(serial.GetNumPoints(), n / 40);
        EXPECT_LT(serial.GetNumPoints(), n / 3);
        const int saved = omp_get_max_threads();
        omp_set_num_threads(1);
        ASSERT_EQ(f.SpaceSampleParallel(src, &par1, spacing, 1, -1.0f, 0), 0);
        omp_set_num_threads(8);
        CObjPtCloud copy(*src);
        ASSERT_EQ(f.SpaceSampleParallel(&copy, &par8, spacing, 1, -1.0f, 0), 0);
        omp_set_num_threads(saved);
        EXPECT_EQ(SortedRecords(par1), SortedRecords(par8));
        // The parallel order of cells gives a count of the same order as the serial sampling.
        EXPECT_NEAR(par1.GetNumPoints(), serial.GetNumPoints(), serial.GetNumPoints() * 0.25);
        CObjPtCloud grid;
        ASSERT_EQ(f.ExtractFilteredPoints(src, spacing, &grid), 0);
        EXPECT_GT(grid.GetNumPoints(), n / 100);
    }
}
