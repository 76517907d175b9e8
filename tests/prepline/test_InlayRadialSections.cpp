// The radial-section step of the inlay detection: classification by the peak, runs around the
// ring, corner candidates, and a whole run on a synthetic cavity cloud.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/CObjPtCloud.h"
#include "prepline/CQNLPLDetectionInlay2.h"
#include "tests/prepline/InlayCavityFixtures.h"
#include "tests/support/LogCapture.h"

namespace {

std::vector<CQNLPLInlaySlice> Typed(const std::vector<int>& types)
{
    std::vector<CQNLPLInlaySlice> slices(types.size());
    for (size_t i = 0; i < types.size(); ++i)
        slices[i].m_nType = types[i];
    return slices;
}

std::vector<int> Types(const std::vector<CQNLPLInlaySlice>& slices)
{
    std::vector<int> out;
    for (const CQNLPLInlaySlice& s : slices)
        out.push_back(s.m_nType);
    return out;
}

// A slice whose profile runs through the points and whose values are given.
CQNLPLInlaySlice ProfileSlice(const std::vector<std::pair<float, float>>& points, const std::vector<float>& values)
{
    CQNLPLInlaySlice slice;
    slice.m_pProfile = std::make_unique<CObjPtCloud>();
    for (auto [x, y] : points) {
        CQNLPt p;
        p.x = x;
        p.y = y;
        slice.m_pProfile->AddPoint(p);
    }
    slice.m_pSection = std::make_unique<CObjPtCloud>(*slice.m_pProfile);
    slice.m_Values = values;
    return slice;
}

} // namespace

TEST(InlayRadialSections, ThePeakOfTheProfileGivesTheType)
{
    const struct {
        float peak;
        int type;
    } cases[] = {{1.25f, 1}, {1.2f, 2}, {3.0f, 1}};
    for (const auto& c : cases) {
        CQNLPLInlaySlice slice = ProfileSlice({{0, 0}, {1, c.peak}, {2, c.peak}, {3, 0.5f}}, {});
        CQNLPLDetectionInlay2::ClassifyByPeak(slice);
        EXPECT_EQ(slice.m_nType, c.type) << c.peak;
        EXPECT_EQ(slice.m_nPeakIndex, 1) << "the first of equal heights";
    }
}

TEST(InlayRadialSections, RunsAroundTheRingAreMergedAndLogged)
{
    const struct {
        std::vector<int> types, merged;
    } cases[] = {
        // A type-2 run between type-1 runs becomes type 1 over exactly its own slices.
        {{1, 1, 2, 2, 1, -1, -1, 1}, {1, 1, 1, 1, 1, -1, -1, 1}},
        // Type 1 before and rejected after: the previous run becomes type 2; and the mirror.
        {{1, 1, 2, -1, -1}, {2, 2, 2, -1, -1}},
        {{-1, 2, 1, 1, -1}, {-1, 2, 2, 2, -1}},
    };
    for (const auto& c : cases) {
        std::vector<CQNLPLInlaySlice> slices = Typed(c.types);
        CQNLPLDetectionInlay2().MergeRuns(slices);
        EXPECT_EQ(Types(slices), c.merged);
    }
    // The last and the first run of one type form one run around slice 0.
    std::vector<CQNLPLInlaySlice> slices = Typed({1, 1, 2, 2, 1});
    std::vector<PLSliceRun> runs;
    CQNLPLDetectionInlay2::BuildRuns(slices, runs);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].m_nFirst, 4);
    EXPECT_EQ(runs[0].m_nLast, 1);
    EXPECT_EQ(runs[0].m_nCount, 3);
    CMonitorLogCapture log;
    CQNLPLDetectionInlay2().MergeRuns(slices);
    EXPECT_TRUE(log.Has("0: From 4 to 1 (num 3) type 1\n1: From 2 to 3 (num 2) type 2\n")) << log.Text();
}

TEST(InlayRadialSections, CornersStrictlyBetweenTenAndOneHundredSeventyFiveAreMarked)
{
    const struct {
        float angle;
        bool marked;
    } cases[] = {{10.0f, false}, {10.5f, true}, {175.0f, false}, {174.9f, true}};
    for (const auto& c : cases) {
        CQNLPLInlaySlice slice = ProfileSlice({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {-1, 180, c.angle, 180, -1});
        CQNLPLDetectionInlay2::FindCandidates(slice);
        EXPECT_EQ(slice.m_Labels[2], c.marked ? 4 : 0) << c.angle;
        // A marked run gives its corner (label 9) and then its points (label 4).
        const std::vector<int> expected = c.marked ? std::vector<int>{9, 4} : std::vector<int>{};
        EXPECT_EQ(slice.m_CandidateLabels, expected) << c.angle;
    }
}

TEST(InlayRadialSections, TheCornerOfARunIsWhereItsTwoSidesMeet)
{
    // A bend at (2, 1): the sides' lines meet there.
    CQNLPLInlaySlice bend =
        ProfileSlice({{0, 0}, {0.5f, 0.25f}, {1, 0.5f}, {1.5f, 0.75f}, {2.5f, 0.75f}, {3, 0.5f}, {3.5f, 0.25f}, {4, 0}, {5, 0}},
                     {});
    bend.m_pSection->m_Points.clear(); // no section point near: the crossing itself
    const CQNLPt corner = CQNLPLDetectionInlay2::CornerPointOfRun(bend, 2, 5);
    EXPECT_NEAR(corner.x, 2.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-4f);
    EXPECT_NEAR(corner.ny, -1.0f, 1e-4f) << "the normal is the half difference of the two directions";
    // Parallel sides: the middle point of the run.
    CQNLPLInlaySlice straight = ProfileSlice({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}, {});
    const CQNLPt middle = CQNLPLDetectionInlay2::CornerPointOfRun(straight, 1, 3);
    EXPECT_EQ(middle.x, 2.0f);
}

TEST(InlayRadialSections, ACavityIsSlicedAroundItsAxisIntoTypedSlices)
{
    CObjPtCloud cloud;
    inlay_fixtures::MakeInlayCloud(cloud);
    CQNLPLDetectionInlay2 detection;
    std::vector<CQNLPLInlaySlice> shown;
    detection.m_OpenDebugViewer = [&shown](const CObjPtCloud&, const std::vector<CQNLPLInlaySlice>& slices,
                                           const CObjPtCloud& line) {
        EXPECT_TRUE(line.m_Points.empty());
        for (const CQNLPLInlaySlice& s : slices) {
            shown.emplace_back();
            shown.back().m_nType = s.m_nType;
            shown.back().m_CandidateLabels = s.m_CandidateLabels;
        }
    };
    CObjPtCloud line, cap, jaw;
    const float width = 2.0f * cloud.GetAvgPointDistance();
    EXPECT_EQ(detection.Detect(&cloud, 200, width, &line, &cap, &jaw, 0), 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(detection.Detect(&cloud, 200, width, &line, &cap, &jaw, 1), -2);
    ASSERT_EQ(shown.size(), 200u);
    // The walls rise 2 mm above the floor: type 1 all round, with the rim among the corners.
    for (const CQNLPLInlaySlice& s : shown) {
        EXPECT_EQ(s.m_nType, 1);
        EXPECT_FALSE(s.m_CandidateLabels.empty());
    }
    EXPECT_TRUE(line.m_Points.empty() && cap.m_Points.empty() && jaw.m_Points.empty());
}
