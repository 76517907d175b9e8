// The equator tracker on synthetic half-profiles with a known equator.
#include <cmath>
#include <gtest/gtest.h>

#include "objects/CSharedData.h"
#include "prepline/tracking/CQNLTrackEquator.h"
#include "tests/prepline/tracking/TrackingFixtures.h"
#include "tests/support/LogCapture.h"

using namespace tracking_fixtures;

namespace {

// The slice numbers expected below follow from 200: the eight forward starts lie 200 / 8 = 25
// apart, slice j becomes 199 - j when the order is reversed, and the lengths 133 and 134 sit on
// either side of two thirds of 200 (133.3).
constexpr int kN = 200;

// Half-profiles whose equator candidates (kind 5) follow height(j) on the given slices; a
// weaker run member (kind 2) sits 0.3 above each, and the ordered profile runs from the top
// (x 0, height 12) out through the equator to the cervical end.
std::vector<CQNLPLInlaySlice> EquatorSlices(const std::function<float(int)>& height, const std::function<bool(int)>& has)
{
    std::vector<CQNLPLInlaySlice> slices = MakeInlaySlices(
        kN,
        [&](int j) {
            if (!has(j))
                return std::vector<CQNLPt>{};
            return std::vector<CQNLPt>{Pt(5.0f, height(j), 0, 1, 0), Pt(4.9f, height(j) + 0.3f, 0, 1, 0)};
        },
        [](int, int k) { return k == 0 ? 5 : 2; });
    // The profile is built for gap slices too, so height must be valid for every j, even where
    // has(j) is false. Its third point coincides with the kind 5 candidate.
    for (int j = 0; j < kN; ++j) {
        auto profile = std::make_unique<CObjPtCloud>();
        for (const CQNLPt& p : {Pt(0, 12), Pt(4, 11), Pt(5, height(j)), Pt(4, 2)})
            profile->AddPoint(p);
        slices[static_cast<size_t>(j)].m_pProfile = std::move(profile);
    }
    return slices;
}

float Wavy(int j)
{
    // One full sine period over kN slices, so slice 199 leads back to slice 0 without a jump.
    // Heights run from 7.5 to 8.5 and change by at most about 0.016 per slice.
    return 8.0f + 0.5f * static_cast<float>(std::sin(2.0 * kPi * j / kN));
}

} // namespace

TEST(EquatorTracking, AClosedPartOfThePassOneIsTakenAtOnce)
{
    auto slices = EquatorSlices(Wavy, [](int) { return true; });
    // The shared list outlives a single test, so it has to be emptied here for the final count of
    // 0 to mean that this call published nothing.
    QnlSharedData().Clear();
    CMonitorLogCapture log;
    CQNLTrackEquator tracker;
    ASSERT_EQ(tracker.TrackEquator(slices), 0);
    for (int j = 0; j < kN; ++j) {
        // Exact equality is intended: a tracked slice takes over its candidate's height without
        // interpolation.
        EXPECT_EQ(slices[static_cast<size_t>(j)].m_LinePt.y, Wavy(j)) << j;
        EXPECT_EQ(slices[static_cast<size_t>(j)].m_LinePt.state, 0);
    }
    const std::string& text = log.Text();
    for (int r = 0; r < 8; ++r)
        EXPECT_NE(text.find("Tracking forward from " + std::to_string(25 * r) + " with 1 startpoints\n"), std::string::npos);
    // Backward passes log reversed slice numbers: 174 is 199 - 25, the second of the eight starts.
    EXPECT_NE(text.find("Tracking backward from 174 with 1 startpoints\n"), std::string::npos) << text;
    EXPECT_NE(text.find("***Best equator starts at "), std::string::npos) << text;
    EXPECT_EQ(text.find("Pass1, connected"), std::string::npos);
    EXPECT_EQ(QnlSharedData().GetCount(), 0) << "nothing is published";
}

TEST(EquatorTracking, AnOpenPartOf134SlicesIsFilledAnd133FallBack)
{
    for (const int length : {133, 134}) {
        auto slices = EquatorSlices(Wavy, [length](int j) { return j < length; });
        // An entry of type 99 is planted before tracking. If publishing appended without clearing
        // first, the type check in the loop below would meet it.
        auto stale = std::make_unique<PLTrackPart>();
        stale->m_nType = 99;
        QnlSharedData().Append(std::move(stale));
        CMonitorLogCapture log;
        CQNLTrackEquator tracker;
        const int result = tracker.TrackEquator(slices);
        EXPECT_NE(log.Text().find("Pass1, connected and filtered:\n"), std::string::npos);
        EXPECT_NE(log.Text().find("\nTracking pass 2:\n"), std::string::npos);
        EXPECT_GT(QnlSharedData().GetCount(), 0) << "the parts of pass 1 are published";
        for (int e = 0; e < QnlSharedData().GetCount(); ++e)
            EXPECT_EQ(QnlSharedData().GetEntry(e)->m_nType, 1) << "the list is cleared before publishing";
        // The part of 133 slices is published like the longer one, but no line comes of it, so the
        // fill checks do not apply.
        if (length == 133) {
            EXPECT_EQ(result, -1);
            continue;
        }
        ASSERT_EQ(result, 0) << log.Text();
        EXPECT_NE(log.Text().find("Filled from 134 to 199\n"), std::string::npos) << log.Text();
        // Slices 134 to 199 are filled on a straight line from slice 133 to slice 0, which counts
        // as slice 200, hence 67 steps. Slice 134 gets 1/67 of the height difference and slice 199
        // gets 66/67.
        for (int j = 0; j < kN; ++j) {
            const CQNLPt& p = slices[static_cast<size_t>(j)].m_LinePt;
            if (j < length)
                EXPECT_EQ(p.y, Wavy(j)) << j;
            else
                EXPECT_FLOAT_EQ(p.y, Wavy(133) + (Wavy(0) - Wavy(133)) * static_cast<float>(j - 133) / 67.0f) << j;
        }
    }
}

TEST(EquatorTracking, APartWhoseHeightsSpanMoreThanSevenMillimetresIsNeverTaken)
{
    // The sine reaches both extremes exactly, at slices 50 and 150, so the span is twice the
    // amplitude: 6.8 for 3.4 and 7.2 for 3.6. Both lines are closed and have no gaps, which leaves
    // the span as the deciding difference.
    for (const float amplitude : {3.4f, 3.6f}) {
        auto slices = EquatorSlices(
            [amplitude](int j) { return 8.0f + amplitude * static_cast<float>(std::sin(2.0 * kPi * j / kN)); },
            [](int) { return true; });
        CQNLTrackEquator tracker;
        EXPECT_EQ(tracker.TrackEquator(slices), amplitude < 3.5f ? 0 : -1) << amplitude;
    }
}

TEST(EquatorTracking, TheSmootherOfTwoClosedEquatorsWins)
{
    // Two closed lines of run middles 1.0 apart: the first in candidate order steps 0.1 up and down
    // from slice to slice, the second runs level. Each step of the first scores less, so the level
    // line is the heavier closed part.
    auto slices = MakeInlaySlices(
        kN, [](int j) { return std::vector<CQNLPt>{Pt(5.0f, 8.0f + (j % 2 ? 0.1f : 0.0f)), Pt(5.0f, 7.0f)}; },
        [](int, int) { return 5; });
    CQNLTrackEquator tracker;
    CMonitorLogCapture log;
    ASSERT_EQ(tracker.TrackEquator(slices), 0) << log.Text();
    // Slice by slice, 7.0 also rules out a line that changes over between the two candidates. A
    // tracker that took the first closed line in candidate order would give 8.0 at slice 0.
    for (const auto& s : slices)
        ASSERT_EQ(s.m_LinePt.y, 7.0f);
}
