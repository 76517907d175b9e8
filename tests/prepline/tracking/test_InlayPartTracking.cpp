// The inlay part tracker: closed line, plane and ridge parts, upward parts and their assembly, on
// a synthetic cavity rim (the tilted ring) whose slices are classified in code.
#include <cmath>
#include <gtest/gtest.h>

#include "objects/CSharedData.h"
#include "prepline/tracking/CQNLPLTrackingInlay2.h"
#include "tests/prepline/tracking/TrackingFixtures.h"
#include "tests/support/LogCapture.h"

using namespace tracking_fixtures;

namespace {

struct Scene {
    std::vector<CQNLPLInlaySlice> main, added;
    std::vector<PLInlaySegment> segments;
};

// Model point of slice coordinates (a, b) in the slice's plane.
CQNLPt InPlane(const CQNLPLInlaySlice& s, float a, float b)
{
    const float* R = s.m_Rotation;
    const float o[3] = {-(R[0] * s.m_Translation[0] + R[3] * s.m_Translation[1] + R[6] * s.m_Translation[2]),
                        -(R[1] * s.m_Translation[0] + R[4] * s.m_Translation[1] + R[7] * s.m_Translation[2]),
                        -(R[2] * s.m_Translation[0] + R[5] * s.m_Translation[1] + R[8] * s.m_Translation[2])};
    return Pt(o[0] + a * R[0] + b * R[3], o[1] + a * R[1] + b * R[4], o[2] + a * R[2] + b * R[5], R[3], R[4], R[5]);
}

// n main slices across the ring; the candidate of slice j lies `drop(j)` below the ring in the
// slice plane (none where drop is NaN). Each slice's section is a small grid in its plane.
Scene RingScene(int n, const std::function<float(int)>& drop)
{
    Scene scene;
    for (int j = 0; j < n; ++j) {
        CQNLPLInlaySlice s;
        FrameAt(Ring(j, n, 4.0f), s.m_Rotation, s.m_Translation);
        s.m_pCandidates = std::make_unique<CObjPtCloud>();
        s.m_pSection = std::make_unique<CObjPtCloud>();
        for (int a = -1; a <= 1; ++a)
            for (int b = -1; b <= 1; ++b)
                s.m_pSection->AddPoint(Pt(0.3f * static_cast<float>(a), 0.3f * static_cast<float>(b)));
        const float d = drop(j);
        if (!std::isnan(d)) {
            s.m_pCandidates->AddPoint(InPlane(s, 0.0f, -d));
            s.m_CandidateLabels.push_back(9);
        }
        scene.main.push_back(std::move(s));
    }
    return scene;
}

PLInlaySegment Segment(int first, int count, int kind, int prev = -1, int next = -1)
{
    return {first, first + count - 1, count, kind, prev, next};
}

int TrackScene(Scene& scene, CObjPtCloud& result, int publish = 0)
{
    CQNLPLTrackingInlay2 tracker;
    return tracker.Track(scene.main, scene.added, scene.segments, &result, publish);
}

} // namespace

TEST(InlayPartTracking, ASinglePlaneSegmentIsTrackedAsOneClosedLine)
{
    struct Case {
        int n;
        std::vector<std::string> starts; // forward, then reversed
        int result;
    };
    const Case cases[] = {
        {100, {"Tracking from 0 with", "Tracking from 50 with", "Tracking from 99 with", "Tracking from 49 with"}, 0},
        {7, {"Tracking from 0 with", "Tracking from 3 with", "Tracking from 6 with", "Tracking from 3 with"}, -1},
    };
    for (const Case& c : cases) {
        Scene scene = RingScene(c.n, [](int) { return 0.0f; });
        scene.segments = {Segment(0, c.n, 1)};
        CObjPtCloud result;
        CMonitorLogCapture log;
        EXPECT_EQ(TrackScene(scene, result), c.result) << "a line needs 100 points";
        size_t at = 0;
        for (const std::string& s : c.starts) {
            at = log.Text().find(s, at);
            ASSERT_NE(at, std::string::npos) << s << "\n" << log.Text();
            ++at;
        }
        if (c.result != 0)
            continue;
        ASSERT_EQ(result.GetNumPoints(), c.n);
        const size_t best = log.Text().find("***Best PL starts at ");
        ASSERT_NE(best, std::string::npos);
        const int start = std::atoi(log.Text().c_str() + best + 21);
        for (int i = 0; i < c.n; ++i) {
            const RingPoint r = Ring((start + i) % c.n, c.n, 4.0f);
            EXPECT_NEAR(result.m_Points[static_cast<size_t>(i)].x, r.p[0], 1e-4f) << i;
            EXPECT_NEAR(result.m_Points[static_cast<size_t>(i)].z, r.p[2], 1e-4f) << i;
        }
        // The slices come back with their candidates in model coordinates.
        EXPECT_NEAR(scene.main[3].m_pCandidates->m_Points[0].x, Ring(3, c.n, 4.0f).p[0], 1e-5f);
    }
}

TEST(InlayPartTracking, AClosedLineIsNotDroppedForAHeavierSearchThatEndedEarly)
{
    // Slice 50 cannot start on the rim (score 5) but holds a far, very strong candidate, and so
    // does slice 51: the search from slice 50 ends after these two points with by far the
    // largest weight, while the searches from slice 0 close the rim.
    const int n = 100;
    Scene scene = RingScene(n, [](int) { return 0.0f; });
    scene.main[50].m_CandidateLabels[0] = 5;
    for (const int j : {50, 51}) {
        scene.main[static_cast<size_t>(j)].m_pCandidates->AddPoint(InPlane(scene.main[static_cast<size_t>(j)], 5.0f, 0.0f));
        scene.main[static_cast<size_t>(j)].m_CandidateLabels.push_back(10000);
    }
    scene.segments = {Segment(0, n, 1)};
    CObjPtCloud result;
    CMonitorLogCapture log;
    ASSERT_EQ(TrackScene(scene, result), 0) << log.Text();
    EXPECT_NE(log.Text().find("Tracking from 50 with 1 startpoints\nGraph aborted in level 2, slice 52\n"), std::string::npos)
        << log.Text();
    ASSERT_EQ(result.GetNumPoints(), n);
    for (const CQNLPt& p : result.m_Points) {
        const float r = std::sqrt(p.x * p.x + (p.y * p.y) / 0.9330127f);
        EXPECT_NEAR(r, 4.0f, 1e-3f) << "every point lies on the rim";
    }
}

TEST(InlayPartTracking, TheLongestPlanePartIsTheLineWhenItHasAHundredPoints)
{
    for (const int length : {99, 100}) {
        Scene scene = RingScene(200, [](int) { return 0.0f; });
        scene.segments = {Segment(0, length, 1), Segment(length, 110 - length, -1), Segment(110, 90, 1)};
        CObjPtCloud result;
        QnlSharedData().Clear();
        CMonitorLogCapture log;
        const int r = TrackScene(scene, result, 1);
        EXPECT_EQ(r, length == 100 ? 0 : -1);
        EXPECT_EQ(result.GetNumPoints(), length == 100 ? 100 : 0);
        EXPECT_NE(log.Text().find("PL-Parts Plane and Ridge: 2\n"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("PL-Parts including u-compounds: 2\n"), std::string::npos);
        // Published: both parts, with only start, type, weight and points.
        ASSERT_EQ(QnlSharedData().GetCount(), 2);
        const PLTrackPart& first = *QnlSharedData().GetEntry(0);
        EXPECT_EQ(first.m_nType, length == 100 ? 8 : 1);
        EXPECT_EQ(first.m_pPoints->GetNumPoints(), length);
        EXPECT_EQ(first.m_nSeg, -1);
        EXPECT_EQ(first.m_nPt, -1);
        EXPECT_NE(log.Text().find("Part 1 of type 1, starts at 110, pt: 0, seg: 2, pre: -1, post: -1\n"), std::string::npos)
            << log.Text();
    }
}

TEST(InlayPartTracking, AFailingSegmentDoesNotHideTheOthersLine)
{
    // The second plane segment has no candidates: its search fails, the first one's line stands.
    Scene scene = RingScene(200, [](int j) { return j >= 130 && j < 150 ? NAN : 0.0f; });
    scene.segments = {Segment(0, 120, 1), Segment(120, 10, -1), Segment(130, 20, 1), Segment(150, 50, -1)};
    CObjPtCloud result;
    EXPECT_EQ(TrackScene(scene, result), 0);
    EXPECT_EQ(result.GetNumPoints(), 120);
}

TEST(InlayPartTracking, ARingOfOneRidgeSegmentIsNotTracked)
{
    Scene scene = RingScene(150, [](int) { return 0.0f; });
    scene.segments = {Segment(0, 150, 2)};
    CObjPtCloud result;
    CMonitorLogCapture log;
    EXPECT_EQ(TrackScene(scene, result), -1);
    EXPECT_EQ(log.Text().find("PL-Parts"), std::string::npos);
}

TEST(InlayPartTracking, ARidgeCompoundJoinsThePlanePartWithinThreePointFive)
{
    // Plane slices 0..149 on the rim; ridge slices 150..199 whose candidates lie `drop` below it,
    // so that the nearest ends of the ridge and the plane part are 3.4 or 3.6 apart.
    const int n = 200;
    const RingPoint a = Ring(149, n, 4.0f), b = Ring(150, n, 4.0f);
    const float chord2 = (a.p[0] - b.p[0]) * (a.p[0] - b.p[0]) + (a.p[1] - b.p[1]) * (a.p[1] - b.p[1]) +
                         (a.p[2] - b.p[2]) * (a.p[2] - b.p[2]);
    for (const float distance : {3.4f, 3.6f}) {
        const float drop = std::sqrt(distance * distance - chord2);
        Scene scene = RingScene(n, [drop](int j) { return j >= 150 ? drop : 0.0f; });
        scene.segments = {Segment(0, 150, 1, 1, 1), Segment(150, 50, 2, 0, 0)};
        CObjPtCloud result;
        CMonitorLogCapture log;
        ASSERT_EQ(TrackScene(scene, result, 1), 0) << log.Text();
        const std::string& text = log.Text();
        EXPECT_NE(text.find("Tracking forward from 150 with 1 startpoints\n"), std::string::npos) << text;
        EXPECT_NE(text.find("PL-Parts forward: 1\n"), std::string::npos);
        EXPECT_NE(text.find("PL-Parts forward/backward: 2\n"), std::string::npos);
        EXPECT_NE(text.find("Unconnected parts: 1\n"), std::string::npos) << "both runs share their points";
        EXPECT_NE(text.find("PL-Parts upward: 0\n"), std::string::npos);
        if (distance > 3.5f) {
            EXPECT_EQ(result.GetNumPoints(), 150) << "the compound is dropped, the plane part stays";
            continue;
        }
        // The compound's run (slices 150..199) followed by the plane part's run (0..149).
        ASSERT_EQ(result.GetNumPoints(), 200);
        const CQNLPt& first = result.m_Points[0];
        const CQNLPt expected = InPlane(scene.main[150], 0.0f, -drop);
        EXPECT_NEAR(first.x, expected.x, 1e-4f);
        EXPECT_NEAR(first.z, expected.z, 1e-4f);
        EXPECT_NEAR(result.m_Points[50].x, Ring(0, n, 4.0f).p[0], 1e-4f);
        EXPECT_NE(text.find("of type 7, starts at 0, pt: 0, seg: 0"), std::string::npos) << "the plane part is consumed";
    }
}

TEST(InlayPartTracking, ARidgeEndClimbsThroughTheHorizontalSections)
{
    // As above (joined), with a column of horizontal-section candidates rising 0.2 per section
    // just beyond the ridge's last point.
    const int n = 200;
    Scene scene = RingScene(n, [](int j) { return j >= 150 ? 1.0f : 0.0f; });
    scene.segments = {Segment(0, 150, 1, 1, 1), Segment(150, 50, 2, 0, 0)};
    const CQNLPt D = InPlane(scene.main[199], 0.0f, -1.0f);
    const RingPoint end = Ring(199, n, 4.0f);
    for (int k = 0; k < 10; ++k) {
        CQNLPLInlaySlice s;
        s.m_pCandidates = std::make_unique<CObjPtCloud>();
        s.m_pCandidates->AddPoint(Pt(D.x + 0.05f * end.tangent[0], D.y + 0.05f * end.tangent[1],
                                     D.z + 0.05f * end.tangent[2] + 0.2f * static_cast<float>(k)));
        s.m_CandidateLabels.push_back(9);
        scene.added.push_back(std::move(s));
    }
    CObjPtCloud result;
    QnlSharedData().Clear();
    CMonitorLogCapture log;
    TrackScene(scene, result, 1);
    const std::string& text = log.Text();
    // Six of the sections lie in the cylinder around the ridge end: six upward parts of at least
    // five points, of which the longest (from the lowest section) is kept.
    EXPECT_NE(text.find("Tracking forward with 6 startpoints\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PL-Parts upward: 6\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PL-Parts all: 3\n"), std::string::npos);
    // The upward part (index 2) hangs at the ridge part's end; both are consumed by the compound
    // (index 3), which holds the ridge's 50 points and the 10 upward points, all above its end.
    EXPECT_NE(text.find("Part 1 of type 7, starts at 150, pt: 0, seg: 1, pre: -1, post: 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Part 2 of type 7, starts at 0, pt: -1, seg: -1, pre: 1, post: -1\n"), std::string::npos);
    ASSERT_GE(QnlSharedData().GetCount(), 4);
    EXPECT_EQ(QnlSharedData().GetEntry(2)->m_pPoints->GetNumPoints(), 10);
    EXPECT_EQ(QnlSharedData().GetEntry(3)->m_pPoints->GetNumPoints(), 60);
    EXPECT_GT(result.GetNumPoints(), 200) << "the compound with its upward run is joined to the plane part";
}
