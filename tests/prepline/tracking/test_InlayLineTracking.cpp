// The closed-line trackers of inlay slices: the estimated line (x only) and the inlay line
// (3-D steps and turns) on synthetic rings with known lines.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "prepline/tracking/CQNLPLTracking.h"
#include "prepline/tracking/CQNLPLTracking2.h"
#include "prepline/tracking/CQNLPLTrackingEstimation.h"
#include "prepline/tracking/CQNLPLTrackingInlay.h"
#include "prepline/tracking/CQNLPLTrackingInlay2.h"
#include "prepline/tracking/CQNLTrackEquator.h"
#include "tests/prepline/tracking/TrackingFixtures.h"
#include "tests/support/LogCapture.h"

using namespace tracking_fixtures;

namespace {

// With 200 slices the second start is 200 / 3 = 66 in integer division, and its reversed number is
// 199 - 66 = 133. Both appear in the expected logs.
constexpr int kN = 200;

float LineX(int j)
{
    // The line stays between 1.5 and 2.5, closes smoothly from slice 199 to slice 0 and moves at
    // most about 0.016 per slice. It never comes near 0, so an x of 0 marks a line point that was
    // not written.
    return 2.0f + 0.5f * static_cast<float>(std::sin(2.0 * kPi * j / kN));
}

// Estimation slices: the line at LineX (score 8, or startScore on the three start slices), a
// distractor 2.0 outside it (score 6) and one 4.0 inside (score 4); the slices in gaps hold only
// the distractors.
std::vector<CQNLPLInlaySlice> EstimationSlices(int startScore, const std::set<int>& gaps = {})
{
    return MakeInlaySlices(
        kN,
        [&gaps](int j) {
            std::vector<CQNLPt> pts{Pt(LineX(j) + 2.0f, 1.0f), Pt(LineX(j) - 4.0f, 0.5f)};
            // The line point goes to the front, so that index 0 is the line, 1 the outer and 2 the
            // inner distractor. Its y climbs from 0 to 1.2 over seven slices and then drops back,
            // a jump that must not disturb a tracker that follows x.
            if (!gaps.count(j))
                pts.insert(pts.begin(), Pt(LineX(j), 0.2f * static_cast<float>(j % 7), 0, 0, 1));
            return pts;
        },
        [startScore, &gaps](int j, int k) {
            // In a gap the line point is missing and the outer distractor moves up to index 0.
            // Shifting k keeps the scores at 6 and 4; without it the outer distractor would get
            // the line's score.
            if (gaps.count(j))
                k += 1;
            if (k == 1)
                return 6;
            if (k == 2)
                return 4;
            return j % (kN / 3) == 0 ? startScore : 8;
        });
}

// Inlay slices across the tilted ring: the ring (score 9) and an inner ring 0.5 inside (score 8);
// each sorted profile runs across the ring in the slice plane and holds the ring point.
std::vector<CQNLPLInlaySlice> RingSlices(const std::set<int>& gaps = {})
{
    std::vector<CQNLPLInlaySlice> slices;
    for (int j = 0; j < kN; ++j) {
        CQNLPLInlaySlice s;
        const RingPoint r = Ring(j, kN, 4.0f), inner = Ring(j, kN, 3.5f);
        FrameAt(r, s.m_Rotation, s.m_Translation);
        s.m_pCandidates = std::make_unique<CObjPtCloud>();
        // Points and labels are parallel lists, so both are left out together. A gap slice keeps
        // its inner ring point and its full profile.
        if (!gaps.count(j)) {
            s.m_pCandidates->AddPoint(Pt(r.p[0], r.p[1], r.p[2], 0, 0, 1));
            s.m_CandidateLabels.push_back(9);
        }
        s.m_pCandidates->AddPoint(Pt(inner.p[0], inner.p[1], inner.p[2], 0, 1, 0));
        s.m_CandidateLabels.push_back(8);
        s.m_pProfile = std::make_unique<CObjPtCloud>();
        // Eleven points from -0.5 to 0.5 in steps of 0.1 along the slice's first axis. At k = 0
        // the offset vanishes and the point is the ring point itself, also in gap slices.
        for (int k = -5; k <= 5; ++k) {
            const float d = 0.1f * static_cast<float>(k);
            s.m_pProfile->AddPoint(Pt(r.p[0] + d * s.m_Rotation[0], r.p[1] + d * s.m_Rotation[1], r.p[2] + d * s.m_Rotation[2]));
        }
        slices.push_back(std::move(s));
    }
    return slices;
}

} // namespace

TEST(InlayLineTracking, EveryTrackerRefusesFewerThanTwoSlices)
{
    std::vector<PLSlice> stump(1);
    stump[0].m_pCandidates = std::make_unique<CObjPtCloud>();
    stump[0].m_pCandidates->AddPoint(Pt(4, 3));
    stump[0].m_CandidateTypes = {9};
    // The same single slice is passed to four trackers in turn, so the checks at the end show that
    // none of them changed it.
    std::vector<CQNLPLInlaySlice> inlay = MakeInlaySlices(1, [](int) { return std::vector<CQNLPt>{Pt(2, 0)}; },
                                                          [](int, int) { return 9; });
    CQNLPLTracking t1;
    EXPECT_EQ(t1.Track(stump, 5, 1, 0, -1), -1);
    CQNLPLTracking2 t2;
    EXPECT_EQ(t2.Track(stump, 5, 1, -1), -1);
    EXPECT_EQ(stump[0].m_pCandidates->GetNumPoints(), 1) << "the candidates are left alone";
    CQNLPLTrackingEstimation t3;
    EXPECT_EQ(t3.Track(inlay), -1);
    CQNLPLTrackingInlay t4;
    EXPECT_EQ(t4.Track(inlay), -1);
    CQNLTrackEquator t5;
    EXPECT_EQ(t5.TrackEquator(inlay), -1);
    CQNLPLTrackingInlay2 t6;
    std::vector<CQNLPLInlaySlice> added;
    // One segment that covers slice 0 only: first 0, last 0, count 1, kind 1 and no neighbours.
    // The segment list is thus consistent, and the slice count is what makes the call fail.
    std::vector<PLInlaySegment> segments{{0, 0, 1, 1, -1, -1}};
    CObjPtCloud result;
    EXPECT_EQ(t6.Track(inlay, added, segments, &result, 0), -1);
    EXPECT_EQ(result.GetNumPoints(), 0);
    EXPECT_EQ(inlay[0].m_pCandidates->m_Points[0].x, 2.0f) << "the candidates stay in model coordinates";
    EXPECT_EQ(inlay[0].m_LinePt.x, 0.0f);
    std::vector<CQNLPLInlaySlice> none;
    EXPECT_EQ(t3.Track(none), -1);
}

TEST(InlayLineTracking, TheEstimatedLineFollowsXAndNeedsAStartOfScoreSeven)
{
    // Only the start score changes between the runs. The distractors score 6 and 4, so with 6 on
    // the start slices no candidate there reaches 7, although the line scores 8 elsewhere.
    for (const int startScore : {6, 7}) {
        auto slices = EstimationSlices(startScore);
        CMonitorLogCapture log;
        CQNLPLTrackingEstimation tracker;
        const int result = tracker.Track(slices);
        if (startScore == 6) {
            EXPECT_EQ(result, -1) << "scores 5 and 6 continue a line but never start one";
            EXPECT_EQ(log.Text().find("Tracking from"), std::string::npos);
            // The line point still has x 0, while a tracked one would be at least 1.5.
            EXPECT_EQ(slices[5].m_LinePt.x, 0.0f);
            continue;
        }
        ASSERT_EQ(result, 0);
        for (int j = 0; j < kN; ++j) {
            EXPECT_EQ(slices[static_cast<size_t>(j)].m_LinePt.x, LineX(j)) << j;
            EXPECT_EQ(slices[static_cast<size_t>(j)].m_LinePt.state, 0);
        }
        EXPECT_NE(log.Text().find("Tracking from 66 with 1 startpoints\n"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("Tracking from 133 with 1 startpoints\n"), std::string::npos) << "reversed slice 66";
        EXPECT_NE(log.Text().find("***Best PL starts at "), std::string::npos);
    }
}

TEST(InlayLineTracking, TheEstimatedLineBridgesUpToThreeSlicesOutsideTheWindow)
{
    for (const int gap : {3, 4}) {
        std::set<int> gaps;
        // The gap covers slices 100 to 102 or 100 to 103. The distractors remain there, 2.0 and
        // 4.0 away from the line, and must not be taken as its continuation.
        for (int j = 0; j < gap; ++j)
            gaps.insert(100 + j);
        auto slices = EstimationSlices(8, gaps);
        CQNLPLTrackingEstimation tracker;
        const int result = tracker.Track(slices);
        if (gap == 4) {
            EXPECT_EQ(result, -1);
            continue;
        }
        // The fractions 1/4, 1/3 and 1/2 add up to equal steps between slices 99 and 103. The sine
        // is almost straight there, from 2.0157 down to 1.9530, so slice 100 gets about 2.0000.
        // One slice is worth about 0.0157, so a tolerance of 0.002 still tells a point from its
        // neighbour's.
        ASSERT_EQ(result, 0);
        // The bridging points lie a quarter, a third and half of the way towards the next
        // candidate line point (each from the one before).
        for (int j = 100; j < 103; ++j)
            EXPECT_NEAR(slices[static_cast<size_t>(j)].m_LinePt.x, LineX(j), 0.002f) << j;
        EXPECT_EQ(slices[103].m_LinePt.x, LineX(103));
    }
}

TEST(InlayLineTracking, WithTwoSlicesEveryPassStartsAtTheFirst)
{
    // Integer division gives 2 / 3 = 0, so the three forward starts coincide at slice 0, and the
    // reversed ones at 1 - 0 = 1.
    auto slices = MakeInlaySlices(2, [](int) { return std::vector<CQNLPt>{Pt(2, 0)}; }, [](int, int) { return 9; });
    CMonitorLogCapture log;
    CQNLPLTrackingEstimation tracker;
    EXPECT_EQ(tracker.Track(slices), 0);
    const std::string& text = log.Text();
    const size_t reverse = text.find("***Reverse direction***");
    int forwardStarts = 0;
    // Only starts before the reversal are counted. When nothing more is found, find returns npos,
    // which is not below reverse, so the loop ends even if the reversal message is absent.
    for (size_t at = text.find("Tracking from 0 with"); at < reverse; at = text.find("Tracking from 0 with", at + 1))
        ++forwardStarts;
    EXPECT_EQ(forwardStarts, 3);
    EXPECT_NE(text.find("Tracking from 1 with", reverse), std::string::npos);
}

TEST(InlayLineTracking, TheInlayLineFollowsTheTiltedRing)
{
    auto slices = RingSlices();
    CMonitorLogCapture log;
    CQNLPLTrackingInlay tracker;
    ASSERT_EQ(tracker.Track(slices), 0) << log.Text();
    // Chord between neighbouring ring points: diameter 8 times sin(pi / 200), about 0.1257. Twice
    // that is 0.2513, which is why the log is searched for 0.25.
    const float spacing = 2.0f * 4.0f * static_cast<float>(std::sin(kPi / kN));
    EXPECT_NEAR(tracker.m_fPosMinDiff, 2.0f * spacing, 1e-4f);
    EXPECT_NE(log.Text().find("PosMinDiff = 0.25"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("  best weight = "), std::string::npos);
    for (int j = 0; j < kN; ++j) {
        const RingPoint r = Ring(j, kN, 4.0f);
        const CQNLPt& p = slices[static_cast<size_t>(j)].m_LinePt;
        // The ring points must come back bit for bit. The inner ring, 0.5 inside with score 8
        // instead of 9, is just as closed and smooth, so a wrong choice would show here.
        EXPECT_EQ(p.x, r.p[0]) << j;
        EXPECT_EQ(p.z, r.p[2]) << j;
    }
}

TEST(InlayLineTracking, AnInlayBridgeIsTheSortedProfilePointOnTheWay)
{
    // Slice 57 still offers its inner ring point with score 8, but that lies 0.5 off the ring,
    // about twice the 0.2513 of m_fPosMinDiff.
    auto slices = RingSlices({57});
    CQNLPLTrackingInlay tracker;
    ASSERT_EQ(tracker.Track(slices), 0);
    const RingPoint r = Ring(57, kN, 4.0f);
    const CQNLPt& p = slices[57].m_LinePt;
    // The expected bridge is the profile's middle point, which equals the missing ring point. Its
    // profile neighbours are 0.1 away, far outside the tolerance.
    EXPECT_NEAR(p.x, r.p[0], 1e-5f);
    EXPECT_NEAR(p.y, r.p[1], 1e-5f);
    EXPECT_NEAR(p.z, r.p[2], 1e-5f);
    // Ring candidates carry the normal (0, 0, 1) and inner ones (0, 1, 0), so nz = 1 also shows
    // that the inner point was not used.
    EXPECT_FLOAT_EQ(p.nz, 1.0f) << "the mean of the neighbours' normals";
    EXPECT_EQ(p.state, 0);
}

TEST(InlayLineTracking, TheInlayTrackerSaysWhyItFails)
{
    struct Case {
        const char* name;
        std::vector<CQNLPLInlaySlice> slices;
        const char* log;
    };
    std::vector<Case> cases;
    // A stretch of four slices without any candidate ends every pass.
    std::set<int> gap{60, 61, 62, 63};
    auto slices = RingSlices(gap);
    // RingSlices leaves the inner ring's points in a gap, so they are removed here together with
    // their labels, which must stay equal in number to the points.
    for (int j : gap) {
        slices[static_cast<size_t>(j)].m_pCandidates->Clear();
        slices[static_cast<size_t>(j)].m_CandidateLabels.clear();
    }
    cases.push_back({"gap", std::move(slices), "AddGraphLevel failed, level = "});
    // With two slices the closing step turns back by 180 degrees.
    auto two = RingSlices();
    two.resize(2);
    cases.push_back({"two slices", std::move(two), "FindBestPL failed!\n"});
    // All slices at one place: no spacing to measure steps against.
    auto same = RingSlices();
    // Only the frames are made equal; candidates and profiles stay spread around the ring. A
    // PosMinDiff of 0 therefore shows that the spacing is taken from the slice frames.
    for (auto& s : same) {
        std::copy(std::begin(same[0].m_Rotation), std::end(same[0].m_Rotation), s.m_Rotation);
        std::copy(std::begin(same[0].m_Translation), std::end(same[0].m_Translation), s.m_Translation);
    }
    cases.push_back({"one place", std::move(same), "PosMinDiff = 0.000000\n"});
    // Each case has to fail with its own message and without announcing a best line. The reference
    // is not const because Track works on the slices in place.
    for (Case& c : cases) {
        CMonitorLogCapture log;
        CQNLPLTrackingInlay tracker;
        EXPECT_EQ(tracker.Track(c.slices), -1) << c.name;
        EXPECT_NE(log.Text().find(c.log), std::string::npos) << c.name << "\n" << log.Text();
        EXPECT_EQ(log.Text().find("***Best PL"), std::string::npos) << c.name;
    }
}
