// The two-pass partial stump tracker: parts, their filtering, publishing and the gap filling.
#include <cmath>
#include <gtest/gtest.h>
#include <omp.h>

#include "objects/CSharedData.h"
#include "prepline/tracking/CQNLPLTracking2.h"
#include "tests/prepline/tracking/TrackingFixtures.h"
#include "tests/support/LogCapture.h"

using namespace tracking_fixtures;

namespace {

constexpr float kLower = 1.0f, kUpper = 5.5f;

// A stump whose shoulder candidates exist only on the given runs of slices (first, count); no
// other candidates.
Stump RunsStump(std::vector<std::pair<int, int>> runs, float height = 3.0f)
{
    StumpOptions o;
    o.edge = o.bend = false;
    o.height = [height](int j) { return height + 0.3f * std::sin(static_cast<float>(j) * 0.05f); };
    for (int j = 0; j < o.n; ++j) {
        bool inRun = false;
        for (auto [first, count] : runs)
            inRun = inRun || (j >= first && j < first + count);
        if (!inRun)
            o.gaps.insert(j);
    }
    return MakeStump(o);
}

} // namespace

TEST(PartialStumpTracking, ACompletePartOfPassOneEndsTheTracking)
{
    // (The detection searches candidates inside the band only: no occlusal edge here.)
    StumpOptions o;
    o.noise = 0.02f;
    o.edge = false;
    Stump stump = MakeStump(o);
    QnlSharedData().Clear();
    CMonitorLogCapture log;
    CQNLPLTracking2 tracker;
    ASSERT_EQ(tracker.Track(stump.slices, kUpper, kLower, -1), 0);
    for (size_t j = 0; j < stump.slices.size(); ++j) {
        EXPECT_EQ(stump.slices[j].m_TrackedPt.y, stump.shoulder[j].y) << j;
        EXPECT_EQ(stump.slices[j].m_TrackedPt.state, 0);
    }
    EXPECT_NE(log.Text().find("\nTracking pass 1:\nPart 1: Start: 0, End: 199, Length: 200, Weight: "), std::string::npos)
        << log.Text();
    EXPECT_NE(log.Text().find("Tracking forward from 150 with 1 startpoints\n"), std::string::npos);
    EXPECT_NE(log.Text().find("Tracking backward from 149 with 1 startpoints\n"), std::string::npos);
    EXPECT_EQ(log.Text().find("Pass1, connected"), std::string::npos) << "nothing is connected, filtered or published";
    EXPECT_EQ(QnlSharedData().GetCount(), 0);
}

TEST(PartialStumpTracking, ShortPartsAreDroppedAndTheOthersPublishedInModelCoordinates)
{
    // Runs of 9 (from start slice 50) and 10 points (from start slice 100).
    Stump stump = RunsStump({{50, 9}, {100, 10}});
    CQNLPLTracking2 tracker;
    EXPECT_EQ(tracker.Track(stump.slices, kUpper, kLower, -1), -1);
    CSharedData& shared = QnlSharedData();
    ASSERT_EQ(shared.GetCount(), 1);
    const PLTrackPart& part = *shared.GetEntry(0);
    EXPECT_EQ(part.m_nStart, 100);
    EXPECT_EQ(part.m_nType, 1);
    EXPECT_EQ(part.m_nPre, -1);
    EXPECT_EQ(part.m_nSeg, -1);
    ASSERT_EQ(part.m_pPoints->GetNumPoints(), 10);
    for (int i = 0; i < 10; ++i) {
        const CQNLPt& p = part.m_pPoints->m_Points[static_cast<size_t>(i)];
        const CQNLPt& s = stump.shoulder[static_cast<size_t>(100 + i)];
        const double a = 2.0 * kPi * (100 + i) / 200;
        EXPECT_NEAR(p.x, s.x * std::cos(a), 1e-5);
        EXPECT_NEAR(p.y, s.x * std::sin(a), 1e-5);
        EXPECT_NEAR(p.z, s.y, 1e-6);
        EXPECT_EQ(p.colour, 0xC0C0C0);
    }
    // The slices now hold the pass-1 part's points as their only candidates, with score 9.
    EXPECT_EQ(stump.slices[100].m_pCandidates->GetNumPoints(), 1);
    EXPECT_EQ(stump.slices[100].m_CandidateTypes, std::vector<int>{9});
    EXPECT_EQ(stump.slices[50].m_pCandidates->GetNumPoints(), 0);
}

TEST(PartialStumpTracking, PartsWithBothEndsAtTheTopAreDroppedWithoutAStartSlice)
{
    struct Case {
        float below; // distance of the run below the upper height
        int start;
        int published;
    };
    const Case cases[] = {{0.4f, -1, 0}, {0.6f, -1, 1}, {0.4f, 100, 1}};
    for (const Case& c : cases) {
        StumpOptions o;
        o.edge = o.bend = false;
        o.height = [&c](int) { return kUpper - c.below; };
        for (int j = 0; j < o.n; ++j)
            if (j < 100 || j >= 120)
                o.gaps.insert(j);
        Stump stump = MakeStump(o);
        CQNLPLTracking2 tracker;
        EXPECT_EQ(tracker.Track(stump.slices, kUpper, kLower, c.start), -1);
        EXPECT_EQ(QnlSharedData().GetCount(), c.published) << c.below << " below, start " << c.start;
    }
}

TEST(PartialStumpTracking, ABestPartOf134PointsIsFilledAlongTheProfiles)
{
    // The run starts at slice 30, so the line is written from the part's own start slice.
    constexpr int kFirst = 30;
    for (const int length : {133, 134}) {
        Stump stump = RunsStump({{kFirst, length}});
        CMonitorLogCapture log;
        CQNLPLTracking2 tracker;
        const int result = tracker.Track(stump.slices, kUpper, kLower, -1);
        if (length == 133) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(log.Text().find("Filled from"), std::string::npos);
            continue;
        }
        ASSERT_EQ(result, 0);
        EXPECT_NE(log.Text().find("Filled from 164 to 29\n"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("Pass2, connected:\n"), std::string::npos);
        // Tracked slices keep their shoulder; the filled ones lie on their profile at heights
        // running linearly from the last point back to the first.
        const float a = stump.shoulder[kFirst + 133].y, b = stump.shoulder[kFirst].y;
        for (int j = 0; j < 200; ++j) {
            const CQNLPt& t = stump.slices[static_cast<size_t>(j)].m_TrackedPt;
            const int i = (j - kFirst + 200) % 200; // position along the part
            if (i < 134) {
                EXPECT_EQ(t.y, stump.shoulder[static_cast<size_t>(j)].y) << j;
                continue;
            }
            const float h = a + (b - a) * (static_cast<float>(i - 133) / 67.0f);
            EXPECT_FLOAT_EQ(t.y, h) << j;
            // On the slice's profile, where it first crosses that height from the top.
            const std::vector<CQNLPt>& pr = stump.slices[static_cast<size_t>(j)].m_pProfile->m_Points;
            bool onProfile = false;
            for (size_t k = 1; k < pr.size() && !onProfile; ++k) {
                const CQNLPt &P = pr[k - 1], &Q = pr[k];
                if (h < P.y && Q.y <= h)
                    onProfile = std::fabs(t.x - (P.x + (Q.x - P.x) * (P.y - h) / (P.y - Q.y))) < 1e-5f;
            }
            EXPECT_TRUE(onProfile) << j;
        }
    }
}

TEST(PartialStumpTracking, ACallersStartSlicePrefersItsPartsAndClearsOthersThroughIt)
{
    // Two separate runs: 20..99 and 120..199; the caller names slice 60.
    Stump stump = RunsStump({{20, 80}, {120, 80}});
    CMonitorLogCapture log;
    CQNLPLTracking2 tracker;
    EXPECT_EQ(tracker.Track(stump.slices, kUpper, kLower, 60), -1);
    const std::string& text = log.Text();
    EXPECT_NE(text.find("Tracking forward from 60 with 1 startpoints\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Tracking backward from 139 with 1 startpoints\n"), std::string::npos);
    // The caller's parts (forward 60..99, backward 20..60) carry the bonus; the parts from 50
    // through 60 are gone.
    const size_t cleared = text.find("\nParts cleared:\n");
    const std::string list = text.substr(cleared, text.find("Pass1", cleared) - cleared);
    EXPECT_NE(list.find("Part 1: Start: 60, End: 99, Length: 40, Weight: 10399."), std::string::npos) << list;
    EXPECT_NE(list.find("Start: 20, End: 60, Length: 41, Weight: 104"), std::string::npos) << list;
    EXPECT_EQ(list.find("Start: 50, End: 99"), std::string::npos) << "a part through the start slice is deleted";
    EXPECT_NE(list.find("Start: 20, End: 50"), std::string::npos) << "a part that ends before it stays";
    // Forward and backward parts from the same start candidate are joined.
    EXPECT_NE(text.find("Pass1, connected and filtered:\nPart 1: Start: 20, End: 99, Length: 80"), std::string::npos);
}

TEST(PartialStumpTracking, TheSameResultOnOneThreadAndOnMany)
{
    std::string logs[2];
    std::vector<float> lines[2];
    const int threads = omp_get_max_threads();
    for (int run = 0; run < 2; ++run) {
        omp_set_num_threads(run == 0 ? 1 : std::max(threads, 4));
        Stump stump = RunsStump({{0, 150}, {160, 20}});
        // Distractors make many start candidates in pass 1.
        for (PLSlice& s : stump.slices)
            for (int k = 0; k < 6; ++k) {
                s.m_pCandidates->AddPoint(Pt(3.0f + 0.15f * static_cast<float>(k), 1.5f + 0.1f * static_cast<float>(k)));
                s.m_CandidateTypes.push_back(5);
            }
        CMonitorLogCapture log;
        CQNLPLTracking2 tracker;
        tracker.Track(stump.slices, kUpper, kLower, -1);
        logs[run] = log.Text();
        for (const PLSlice& s : stump.slices)
            lines[run].push_back(s.m_TrackedPt.y);
    }
    omp_set_num_threads(threads);
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(lines[0], lines[1]);
}
