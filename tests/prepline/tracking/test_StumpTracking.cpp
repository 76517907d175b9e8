// The closed stump tracker on synthetic stumps with a known shoulder.
#include <cmath>
#include <gtest/gtest.h>

#include "prepline/tracking/CQNLPLTracking.h"
#include "tests/prepline/tracking/TrackingFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedEsc.h"

using namespace tracking_fixtures;

namespace {

// Runs the closed tracker on generated stumps whose true shoulder is stored beside the slices, so
// that a line can be compared point by point. Where a stump is tracked, options describe it,
// MakeStump builds the slices, Track writes its line into them, and the test reads the points or
// the captured log back. The last two tests instead hand ready-made paths to single steps of the
// tracker. A log capture has to exist before the call whose text it is to hold. The two heights
// bound the band given to Track, which takes the upper one first.
constexpr float kLower = 1.0f, kUpper = 5.5f;

// Runs the tracker and returns its result; the slices keep the tracked points.
int TrackStump(Stump& stump, int start = -1, unsigned char planar = 1)
{
    // A new tracker for each call, so that no setting or result of an earlier run reaches the next
    // one.
    CQNLPLTracking tracker;
    tracker.m_bPlanarDistance = planar;
    return tracker.Track(stump.slices, kUpper, kLower, 0, start);
}

// Largest distance of the tracked points from the shoulder outside the gaps (exact there) and
// inside them.
void ExpectOnShoulder(const Stump& stump, const std::set<int>& gaps, float gapTolerance)
{
    // Outside the gaps the line has to consist of the shoulder points themselves, so equality is
    // exact; a tolerance there would hide a jump to a close neighbour. Inside a gap the point is a
    // bridge, which only has to come near.
    for (size_t j = 0; j < stump.slices.size(); ++j) {
        const CQNLPt& t = stump.slices[j].m_TrackedPt;
        const CQNLPt& s = stump.shoulder[j];
        if (gaps.count(static_cast<int>(j))) {
            EXPECT_NEAR(t.x, s.x, gapTolerance) << "gap slice " << j;
            EXPECT_NEAR(t.y, s.y, gapTolerance) << "gap slice " << j;
        } else {
            EXPECT_EQ(t.x, s.x) << "slice " << j;
            EXPECT_EQ(t.y, s.y) << "slice " << j;
        }
        EXPECT_EQ(t.state, 0) << "a tracked point reads valid";
    }
}

} // namespace

TEST(StumpTracking, FollowsTheShoulderThroughNoiseAndGaps)
{
    struct Case {
        const char* name;
        float noise;
        std::set<int> gaps;
        unsigned char planar;
    };
    // The third case holds one gap of three slices (20 to 22), one of a single slice (80) and one
    // of two (140 and 141), so none is longer than the three slices that can be bridged. The last
    // case switches the planar distance off.
    const Case cases[] = {
        {"clean", 0.0f, {}, 1},
        {"noisy", 0.03f, {}, 1},
        {"gaps of one to three slices", 0.02f, {20, 21, 22, 80, 140, 141}, 1},
        {"height distance only", 0.02f, {}, 0},
    };
    for (const Case& c : cases) {
        StumpOptions o;
        o.noise = c.noise;
        o.gaps = c.gaps;
        Stump stump = MakeStump(o);
        ASSERT_EQ(TrackStump(stump, -1, c.planar), 0) << c.name;
        ExpectOnShoulder(stump, c.gaps, 0.03f);
        // The slices come back in their order: each keeps its own candidates.
        Stump fresh = MakeStump(o);
        // The second stump comes from the same options, so this holds only while MakeStump repeats
        // its noise exactly and Track leaves each slice at its old index.
        for (size_t j = 0; j < stump.slices.size(); ++j)
            ASSERT_EQ(stump.slices[j].m_pCandidates->m_Points[0].y, fresh.slices[j].m_pCandidates->m_Points[0].y) << c.name;
    }
}

TEST(StumpTracking, ResultsAndLogAreTheSameOnEveryRun)
{
    StumpOptions o;
    o.noise = 0.03f;
    o.gaps = {30, 31, 32};
    std::string logs[2];
    std::vector<CQNLPt> lines[2];
    for (int run = 0; run < 2; ++run) {
        // Capture, stump and tracker are made anew in each round, so the two runs share nothing
        // but the options, and any difference must come from the run itself.
        CMonitorLogCapture log;
        Stump stump = MakeStump(o);
        ASSERT_EQ(TrackStump(stump), 0);
        for (const PLSlice& s : stump.slices)
            lines[run].push_back(s.m_TrackedPt);
        logs[run] = log.Text();
    }
    EXPECT_EQ(logs[0], logs[1]);
    for (size_t j = 0; j < lines[0].size(); ++j) {
        EXPECT_EQ(lines[0][j].x, lines[1][j].x);
        EXPECT_EQ(lines[0][j].y, lines[1][j].y);
    }
    // With the start left at -1 the tracker begins at three slices, 66 apart: 0, 66 and 132.
    EXPECT_NE(logs[0].find("Tracking from 0 with 2 startpoints\n"), std::string::npos) << logs[0];
    EXPECT_NE(logs[0].find("Tracking from 66 with"), std::string::npos);
    EXPECT_NE(logs[0].find("Tracking from 132 with"), std::string::npos);
    EXPECT_NE(logs[0].find("***Reverse direction***\n"), std::string::npos);
    EXPECT_NE(logs[0].find("Level: 0, Lines: "), std::string::npos);
    EXPECT_NE(logs[0].find("***Best PL starts at "), std::string::npos);
}

TEST(StumpTracking, BridgesAtMostThreeSlicesAfterACandidate)
{
    // The two lengths sit on both sides of the limit: slices 100 to 102 are bridged, while adding
    // 103 makes the whole tracking fail with -1.
    for (const int gap : {3, 4}) {
        StumpOptions o;
        o.edge = false;
        for (int j = 0; j < gap; ++j)
            o.gaps.insert(100 + j);
        Stump stump = MakeStump(o);
        EXPECT_EQ(TrackStump(stump), gap == 3 ? 0 : -1) << "gap of " << gap;
        if (gap == 3)
            ExpectOnShoulder(stump, o.gaps, 0.03f);
        else
            EXPECT_EQ(stump.slices[0].m_TrackedPt.x, 0.0f) << "a failed tracking writes no line point";
    }
}

TEST(StumpTracking, AReverseResultIsWrittenForwardWhenTheStartAllowsOnlyTwoBridges)
{
    // Three empty slices right after the start slice: forward, the start node admits only two
    // bridging points; backward the gap comes after real candidates.
    StumpOptions o;
    o.edge = false;
    o.gaps = {11, 12, 13};
    Stump stump = MakeStump(o);
    CMonitorLogCapture log;
    ASSERT_EQ(TrackStump(stump, 10), 0);
    // The log proves that the backward pass won. The shoulder check after it then proves that its
    // points were stored under their own slice indices and not in the order in which they were
    // found.
    EXPECT_NE(log.Text().find("***Best PL starts at 10 (reverse), weight: "), std::string::npos) << log.Text();
    ExpectOnShoulder(stump, o.gaps, 0.03f);
}

TEST(StumpTracking, EqualWeightsKeepTheForwardResult)
{
    // A round stump with a level shoulder: both directions find the same line with the same weight.
    StumpOptions o;
    o.height = [](int) { return 3.0f; };
    o.radius = [](int) { return 4.0f; };
    // Without edge and bend only the level shoulder is left to follow, so neither direction has
    // another line that could change its weight.
    o.edge = o.bend = false;
    Stump stump = MakeStump(o);
    CMonitorLogCapture log;
    ASSERT_EQ(TrackStump(stump, 0), 0);
    // The comma directly after the 0 matters: a backward winner is logged with "(reverse)" before
    // the comma, so this text matches a forward winner only.
    EXPECT_NE(log.Text().find("***Best PL starts at 0, weight: "), std::string::npos) << log.Text();
}

TEST(StumpTracking, APathThatDoesNotCloseIsDiscardedWhateverItsWeight)
{
    // A strong spiral that climbs 0.8 in one turn, and a weak level line 1.5 below it.
    const int n = 200;
    StumpOptions o;
    // Over 200 slices the height grows by 0.004 x 200 = 0.8, so the last slice ends at about 4.3
    // while the first starts at 3.5, and the two ends do not meet.
    o.height = [](int j) { return 3.5f + 0.004f * static_cast<float>(j); };
    o.radius = [](int) { return 4.0f; };
    o.edge = o.bend = false;
    Stump stump = MakeStump(o);
    for (int j = 0; j < n; ++j) {
        // Point and type are added together because the type list runs parallel to the points; a
        // missing entry would shift the scores of the slice.
        stump.slices[static_cast<size_t>(j)].m_pCandidates->AddPoint(Pt(4.5f, 2.0f));
        stump.slices[static_cast<size_t>(j)].m_CandidateTypes.push_back(7);
    }
    ASSERT_EQ(TrackStump(stump), 0);
    // Exactly 2.0 in every slice: one point taken from the spiral, which never lies below 3.5,
    // would fail here.
    for (const PLSlice& s : stump.slices)
        ASSERT_EQ(s.m_TrackedPt.y, 2.0f);
}

TEST(StumpTracking, ProgressShowsEachPassOfTheCallersRange)
{
    struct Case {
        int start, from, to;
        std::vector<int> shown;
    };
    // The values shown are ten times the caller's percentages. In the second case the range 20 to
    // 70 begins at 200, and the second pass starts 60 % further on: 200 + 0.6 x 500 = 500. Three
    // starts in two directions give the six values of the last case.
    const Case cases[] = {
        {5, 0, 100, {0, 600}},
        {5, 20, 70, {200, 500}},
        {-1, 0, 100, {0, 200, 400, 600, 800, 1000}},
    };
    for (const Case& c : cases) {
        CScriptedEsc ui(-1);
        Stump stump = MakeStump({});
        CQNLPLTracking tracker;
        tracker.m_nProgressStart = c.from;
        tracker.m_nProgressEnd = c.to;
        ASSERT_EQ(tracker.Track(stump.slices, kUpper, kLower, 0, c.start), 0);
        EXPECT_EQ(ui.m_UI.m_Progress, c.shown) << "start " << c.start;
    }
}

TEST(StumpTracking, MarkedOnlyAndListedStartsChooseTheirCandidates)
{
    // The shoulder scores 9 but the marking (type -5) runs along the occlusal edge.
    Stump marked = MakeStump({});
    // Index 1 is the edge here, and index 0, the shoulder, keeps its better score, so the line can
    // only move to the edge if the marking decides.
    for (PLSlice& s : marked.slices)
        s.m_CandidateTypes[1] = -5;
    CQNLPLTracking tracker;
    ASSERT_EQ(tracker.Track(marked.slices, kUpper, kLower, 1, -1), 0);
    // The edge lies at 6.0, above the upper height of 5.5 given to Track, and the marked run still
    // has to follow it.
    for (const PLSlice& s : marked.slices)
        ASSERT_EQ(s.m_TrackedPt.y, 6.0f);

    // Listed starts: only the bend (type 2, below any start score) is listed, in every slice.
    StumpOptions o;
    o.edge = false;
    Stump listed = MakeStump(o);
    // With the edge left out, the bend moves up to index 1.
    for (PLSlice& s : listed.slices)
        s.m_EndCandidates = {1, 7, -1}; // out-of-range indices are ignored
    CQNLPLTracking lister;
    lister.m_bListedStarts = 1;
    CMonitorLogCapture log;
    ASSERT_EQ(lister.Track(listed.slices, kUpper, kLower, 0, 0), 0);
    EXPECT_NE(log.Text().find("Tracking from 0 with 1 startpoints\n"), std::string::npos) << log.Text();
}

TEST(StumpTracking, HeightLevelsSplitWhereTheMeanHeightDropsByMoreThanOne)
{
    std::vector<CQNLPLTracking::PLTrackPath> paths(4);
    // In falling order the heights are 5.0, 4.5, 3.9 and 2.5, with drops of 0.5, 0.6 and 1.4, so
    // only the last one splits. 5.0 and 3.9 are 1.1 apart and still share a level: the drop to the
    // next line counts, not the distance from the top.
    const float heights[] = {4.5f, 2.5f, 5.0f, 3.9f};
    const float weights[] = {10.0f, 30.0f, 20.0f, 5.0f};
    for (size_t i = 0; i < paths.size(); ++i) {
        paths[i].m_fMeanHeight = heights[i];
        paths[i].m_fWeight = weights[i];
        paths[i].m_Points = {Pt(4.0f, heights[i])};
    }
    // Both lists hold addresses of elements of paths, so paths must not grow from here on.
    std::vector<CQNLPLTracking::PLTrackPath*> list, winners;
    for (auto& p : paths)
        list.push_back(&p);
    CMonitorLogCapture log;
    CQNLPLTracking tracker;
    tracker.m_bPlanarDistance = 0;
    // These slices hold no candidates, so the run finds no line, but it leaves the band in the
    // tracker for the calls below.
    std::vector<PLSlice> slices(100);
    // Band 1 .. 5: the upper level's middle (4.45) lies above 85 % and gets no level weight; the
    // lower level (2.5) gets (2.5 - 1) / 4 x 100. Rated through Track's band: set by a failing run.
    tracker.Track(slices, 5.0f, 1.0f, 0, -1);
    tracker.GroupByHeight(list, winners);
    ASSERT_EQ(winners.size(), 2u);
    EXPECT_EQ(winners[0], &paths[2]) << "5.0, 4.5 and 3.9 form one level, its heaviest wins";
    EXPECT_EQ(winners[1], &paths[1]);
    EXPECT_EQ(winners[0]->m_fLevelWeight, 0.0f);
    EXPECT_FLOAT_EQ(winners[1]->m_fLevelWeight, 37.5f);
    EXPECT_NE(log.Text().find("Level: 0, Lines: 3, Weight: 20.000, LevelWeight: 0.000, AllWeight: 20.000\n"), std::string::npos)
        << log.Text();
    // The total is the sum of both weights, 30 + 37.5 = 67.5, so the lower level beats the upper
    // one with its 20.
    EXPECT_NE(log.Text().find("Level: 1, Lines: 1, Weight: 30.000, LevelWeight: 37.500, AllWeight: 67.500\n"),
              std::string::npos);

    // A level below the lower height rates negative.
    CQNLPLTracking::PLTrackPath low;
    // (0 - 1) / 4 x 100 = -25: the level weight is not cut off at zero.
    low.m_fMeanHeight = 0.0f;
    std::vector<CQNLPLTracking::PLTrackPath*> one{&low}, lowWinners;
    tracker.GroupByHeight(one, lowWinners);
    EXPECT_FLOAT_EQ(lowWinners[0]->m_fLevelWeight, -25.0f);
}

TEST(StumpTracking, XExtensionFiltersOnlyASignificantSpread)
{
    auto paths = [](std::vector<float> xs) {
        std::vector<CQNLPLTracking::PLTrackPath> out(xs.size());
        for (size_t i = 0; i < xs.size(); ++i)
            out[i].m_Points = {Pt(xs[i], 3.0f), Pt(xs[i], 3.0f)};
        return out;
    };
    CQNLPLTracking tracker;
    struct Case {
        std::vector<float> xs;
        bool median;
        std::vector<size_t> kept;
        const char* log;
    };
    // A spread of 0.09 keeps all lines, and two lines both stay even when they are 0.5 apart. From
    // three lines on, a spread of 0.6 drops the one at 4.6. The kept indices also fix the order:
    // the remaining lines stay in the order in which they came in.
    const Case cases[] = {
        {{4.0f, 4.05f, 4.09f}, true, {0, 1, 2}, "X-Extension: 0.090000, not significant\n"},
        {{4.0f, 4.5f}, true, {0, 1}, ""},
        {{4.6f, 4.0f, 4.3f, 4.1f}, true, {1, 2, 3}, "X-Extension: 0.600000, filtered 1/4 lines\n"},
        {{4.6f, 4.0f, 4.3f}, true, {1, 2}, "X-Extension: 0.600000, filtered 1/3 lines\n"},
        {{4.6f, 4.0f, 4.1f}, false, {1, 2}, "filtered 1/3 lines\n"},
    };
    for (const Case& c : cases) {
        auto ps = paths(c.xs);
        std::vector<CQNLPLTracking::PLTrackPath*> list;
        for (auto& p : ps)
            list.push_back(&p);
        CMonitorLogCapture log;
        tracker.FilterXExtension(list, c.median);
        // The filter shortens the list in place, so its size has to be right before the loop
        // indexes it.
        ASSERT_EQ(list.size(), c.kept.size());
        for (size_t k = 0; k < c.kept.size(); ++k)
            EXPECT_EQ(list[k], &ps[c.kept[k]]);
        EXPECT_NE(log.Text().find(c.log), std::string::npos) << log.Text();
    }
}
