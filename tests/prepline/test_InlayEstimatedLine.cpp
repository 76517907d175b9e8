// The inlay detection along the estimated line (estimation from radial slices, sections across
// the estimated line, curvature candidates, tracking and finishing) on a synthetic cavity cloud,
// and its steps on small hand-made records.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/CObjPtCloud.h"
#include "prepline/CQNLPLDetectionInlay.h"
#include "prepline/CQNLPLEstimationInlay.h"
#include "platform/headless/CHeadlessUserInterface.h"
#include "tests/prepline/InlayCavityFixtures.h"
#include "tests/support/LogCapture.h"

namespace {

using inlay_fixtures::kRimHeight;

float WorstRimDistance(const CObjPtCloud& line)
{
    float worst = 0.0f;
    for (const CQNLPt& p : line.m_Points) {
        const float dz = p.z - kRimHeight, dr = inlay_fixtures::RimDistance(p);
        worst = std::max(worst, std::sqrt(dz * dz + dr * dr));
    }
    return worst;
}

} // namespace

TEST(InlayEstimatedLine, EstimationFindsTheRimSeenFromTheAxis)
{
    CObjPtCloud cloud;
    inlay_fixtures::MakeInlayCloud(cloud);
    CQNLPLDetectionInlay detection;
    CObjPtCloud line;
    ASSERT_EQ(detection.CalcEstimation(&cloud, 2.0f * cloud.GetAvgPointDistance(), &line, 0), 0);
    EXPECT_EQ(line.GetNumPoints(), 200);
    EXPECT_LT(WorstRimDistance(line), 0.3f);
}

TEST(InlayEstimatedLine, DetectsTheRimOfACloudCavity)
{
    CObjPtCloud cloud;
    inlay_fixtures::MakeInlayCloud(cloud);
    CQNLPLDetectionInlay detection;
    CObjPtCloud line;
    ASSERT_EQ(detection.DetectPL(&cloud, 200, 2.0f * cloud.GetAvgPointDistance(), &line), 0);
    ASSERT_GT(line.GetNumPoints(), 150);
    EXPECT_LT(WorstRimDistance(line), 0.1f);
}

// ---- Slicing along the estimated line ------------------------------------------------------

namespace {

CQNLPt Normal(float nx, float ny, float nz)
{
    CQNLPt p;
    p.nx = nx;
    p.ny = ny;
    p.nz = nz;
    return p;
}

std::vector<CQNLPt> Normals(const std::vector<int>& signs)
{
    std::vector<CQNLPt> out;
    for (int s : signs)
        out.push_back(Normal(0, 0, static_cast<float>(s)));
    return out;
}

} // namespace

TEST(InlayEstimatedLine, FlippedGuideNormalsArePairedAndTurned)
{
    CQNLPLDetectionInlay detection;
    {
        // Two flips: the run between them is turned.
        std::vector<CQNLPt> n = Normals({1, 1, 1, -1, -1, -1, 1, 1, 1, 1});
        EXPECT_EQ(detection.MakeNormalsConsistent(n), 0);
        for (const CQNLPt& p : n)
            EXPECT_EQ(p.nz, 1.0f);
    }
    {
        // The flipped run covers more than half: the other run is turned instead.
        std::vector<CQNLPt> n = Normals({1, 1, -1, -1, -1, -1, -1, -1, -1, 1});
        EXPECT_EQ(detection.MakeNormalsConsistent(n), 0);
        for (const CQNLPt& p : n)
            EXPECT_EQ(p.nz, -1.0f);
    }
    {
        // One flip (9 -> 0) only: the pair closest to perpendicular (4 -> 5, the first of the
        // two zero products) becomes the second flip, and 5 ... 9 are turned.
        CMonitorLogCapture log;
        std::vector<CQNLPt> n = Normals({1, 1, 1, 1, 1, 0, -1, -1, -1, -1});
        n[5] = Normal(1, 0, 0);
        EXPECT_EQ(detection.MakeNormalsConsistent(n), 0);
        for (int i : {0, 6, 7, 8, 9})
            EXPECT_EQ(n[static_cast<size_t>(i)].nz, 1.0f) << i;
        EXPECT_EQ(n[5].nx, -1.0f);
        EXPECT_TRUE(log.Has("5 nrvs inverted: 5  6  7  8  9  \n")) << log.Text();
    }
    {
        // Every neighbouring pair flips and their number is odd: nothing is left to pair them.
        std::vector<CQNLPt> n = {Normal(1, 0, 0), Normal(-0.5f, 0.866f, 0), Normal(-0.5f, -0.866f, 0)};
        EXPECT_EQ(detection.MakeNormalsConsistent(n), -1);
    }
}

TEST(InlayEstimatedLine, ASectionOfFewerThanThreePointsEndsTheSlicing)
{
    CObjPtCloud cloud;
    inlay_fixtures::MakeInlayCloud(cloud, 120, 0.1f);
    // A guide high above the block in a vertical plane: the first plane (z = 20) cuts nothing.
    CObjPtCloud guide;
    for (int k = 0; k < 60; ++k) {
        CQNLPt p;
        p.x = std::cos(6.2831853f * k / 60);
        p.z = 20.0f + std::sin(6.2831853f * k / 60);
        p.nx = -p.x;
        guide.AddPoint(p);
    }
    CQNLPLDetectionInlay detection;
    std::vector<CQNLPLInlaySlice> slices;
    EXPECT_EQ(detection.SliceAlongCurve(&cloud, &guide, 40, 0.2f, slices), -1);
    EXPECT_EQ(HeadlessUI().m_StatusText[0], "Ready");
}

TEST(InlayEstimatedLine, TheLevelBottomOfADipIsTypeOneAndItsFlanksTypeTwo)
{
    // 200 guide frames around a circle of radius 3 at height 1, with (dip) a descent over
    // slices 80 .. 90 to height 0, a level bottom to 110 and a rise to 120; without it at one
    // height.
    for (bool dip : {true, false}) {
        auto height = [dip](int i) {
            if (!dip || i <= 80 || i >= 120)
                return 1.0f;
            if (i < 90)
                return 1.0f - (i - 80) / 10.0f;
            return i <= 110 ? 0.0f : (i - 110) / 10.0f;
        };
        std::vector<CQNLPLInlaySlice> slices(200);
        for (int i = 0; i < 200; ++i) {
            const float a = 6.2831853f * i / 200, step = 6.2831853f * 3.0f / 200;
            CQNLPt guide = Normal(std::cos(a), std::sin(a), 0);
            guide.x = 3.0f * std::cos(a);
            guide.y = 3.0f * std::sin(a);
            guide.z = height(i);
            CQNLPt tangent;
            tangent.x = -std::sin(a) * step;
            tangent.y = std::cos(a) * step;
            tangent.z = height(i + 1) - height(i);
            const float length = std::hypot(tangent.x, tangent.y, tangent.z);
            tangent.x /= length;
            tangent.y /= length;
            tangent.z /= length;
            CQNLPLDetectionInlay::GuideFrame(guide, tangent, slices[static_cast<size_t>(i)].m_Rotation,
                                             slices[static_cast<size_t>(i)].m_Translation);
        }
        CQNLPLDetectionInlay().ClassifySlices(slices);
        if (!dip) {
            for (const CQNLPLInlaySlice& s : slices)
                EXPECT_EQ(s.m_nType, 0);
            continue;
        }
        EXPECT_EQ(slices[100].m_nType, 1);
        EXPECT_EQ(slices[85].m_nType, 2);
        EXPECT_EQ(slices[115].m_nType, 2);
        EXPECT_EQ(slices[40].m_nType, 0);
        EXPECT_EQ(slices[160].m_nType, 0);
    }
}

// ---- Analysis and finishing -------------------------------------------------------------------

namespace {

// A record in the identity frame whose line point lies at z with its state.
CQNLPLInlaySlice SliceAt(float tz, float x, float z)
{
    CQNLPLInlaySlice s;
    s.m_Translation[2] = tz; // local z = z + tz
    s.m_LinePt.x = x;
    s.m_LinePt.z = z;
    return s;
}

} // namespace

TEST(InlayEstimatedLine, APointBetweenTwoEarlierSlicesIsDeleted)
{
    const struct {
        float z;
        bool deleted;
    } cases[] = {{0.5f, true}, {0.0f, false} /* on the plane of slice 1 */, {1.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        // Slice 1's plane is z = 0 (above it: z > 0), slice 0's z = 1 (below it: z < 1).
        std::vector<CQNLPLInlaySlice> slices;
        slices.push_back(SliceAt(-1.0f, 0.0f, 0.5f));
        slices.push_back(SliceAt(0.0f, 0.0f, 0.5f));
        slices.push_back(SliceAt(0.0f, 0.3f, c.z));
        slices[2].m_LinePt.state = -1; // made valid again first
        CMonitorLogCapture log;
        CQNLPLDetectionInlay().CheckSelfIntersection(slices);
        EXPECT_EQ(slices[0].m_LinePt.state, 0);
        EXPECT_EQ(slices[2].m_LinePt.state, c.deleted ? -1 : 0);
        EXPECT_EQ(log.Has("Slice 2: PL point deleted by slices  0 ->  1\n"), c.deleted);
    }
}

TEST(InlayEstimatedLine, NormalsTiltAtMostTenDegreesTowardsTheSliceNormal)
{
    const float deg = 3.14159265f / 180.0f;
    const struct {
        float tilt, expected;
    } cases[] = {{15.0f, 10.0f}, {-15.0f, -15.0f}, {5.0f, 5.0f}};
    for (const auto& c : cases) {
        std::vector<CQNLPLInlaySlice> slices(1);
        slices[0].m_LinePt.nx = std::cos(c.tilt * deg);
        slices[0].m_LinePt.nz = std::sin(c.tilt * deg);
        CQNLPLDetectionInlay::LimitNormalTilt(slices);
        EXPECT_NEAR(std::asin(slices[0].m_LinePt.nz) / deg, c.expected, 1e-3f) << c.tilt;
    }
}

TEST(InlayEstimatedLine, CandidatesSitAtCurvaturePeaks)
{
    const struct {
        const char* name;
        int type;
        std::vector<float> values;
        std::vector<int> labels;
    } cases[] = {
        // Below 0.3 nothing is a peak.
        {"weak", 0, {-1, 0.1f, 0.2f, 0.1f, -1}, {0, 0, 0, 0, 0}},
        // Two equal best peaks: the later one is chosen; its strong neighbours join it.
        {"ties", 0, {-1, 0.5f, 0.2f, 0.2f, 0.5f, 0.45f, -1}, {0, 7, 0, 0, 9, 7, 0}},
        // On a dip, strong peaks beyond the best are chosen and the best keeps 7.
        {"dip", 1, {-1, 1.0f, 0.1f, 0.6f, 0.1f, 0.4f, -1}, {0, 7, 0, 9, 0, 7, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQNLPLInlaySlice slice;
        slice.m_pProfile = std::make_unique<CObjPtCloud>();
        for (size_t i = 0; i < c.values.size(); ++i) {
            CQNLPt p;
            p.x = 0.1f * static_cast<float>(i); // 0.1 apart: the spreading reaches 3 points
            slice.m_pProfile->AddPoint(p);
        }
        slice.m_Values = c.values;
        slice.m_nType = c.type;
        CQNLPLDetectionInlay::LabelCandidates(slice);
        EXPECT_EQ(slice.m_Labels, c.labels);
        std::vector<int> candidates;
        for (int l : c.labels)
            if (l > 4)
                candidates.push_back(l);
        EXPECT_EQ(slice.m_CandidateLabels, candidates);
    }
}

// ---- Estimation -------------------------------------------------------------------------------

TEST(InlayEstimatedLine, TheSightPointIsTheSteepestSeenFromTheEye)
{
    CObjPtCloud section;
    for (auto [x, y] : {std::pair{0.5f, 5.0f}, {2.0f, 1.0f}, {4.0f, 2.0f}, {3.0f, 0.5f}}) {
        CQNLPt p;
        p.x = x;
        p.y = y;
        section.AddPoint(p);
    }
    // (0.5, 5) is within 1 of the axis; (2, 1) and (4, 2) have equal slope: the first wins.
    EXPECT_EQ(CQNLPLEstimationInlay::TangentPoint(section, 0.0f), 1);
    const CQNLPt& p = section.m_Points[1];
    EXPECT_NEAR(p.nx * 2.0f + p.ny * 1.0f, 0.0f, 1e-5f) << "perpendicular to the sight line";
    CObjPtCloud near;
    near.m_Points = {section.m_Points[0]};
    EXPECT_EQ(CQNLPLEstimationInlay::TangentPoint(near, 0.0f), -1);
    // Such a slice keeps no candidates.
    CQNLPLInlaySlice slice;
    slice.m_pSection = std::make_unique<CObjPtCloud>(near);
    CQNLPLEstimationInlay::AnalyzeSlice(slice, 5.0f);
    ASSERT_TRUE(slice.m_pCandidates);
    EXPECT_EQ(slice.m_pCandidates->GetNumPoints(), 0);
}

TEST(InlayEstimatedLine, ShortNormalsOfTheEstimatedLinePointDown)
{
    CObjPtCloud line;
    line.AddPoint(Normal(0.7f, 0, 0));
    line.AddPoint(Normal(0, 1, 0));
    CMonitorLogCapture log;
    CQNLPLEstimationInlay().CheckNormals(&line);
    EXPECT_EQ(line.m_Points[0].nz, -1.0f);
    EXPECT_EQ(line.m_Points[0].nx, 0.0f);
    EXPECT_EQ(line.m_Points[1].ny, 1.0f);
    EXPECT_TRUE(log.Has("1 of 2 nrv of estimated PL available\n"));
}

TEST(InlayEstimatedLine, KeepingTheRadiusSmoothsOnlyTheHeights)
{
    for (int keep : {0, 1}) {
        std::vector<CQNLPLInlaySlice> slices(9);
        for (size_t i = 0; i < slices.size(); ++i) {
            slices[i].m_LinePt.x = i == 4 ? 3.0f : 2.0f;
            slices[i].m_LinePt.y = i == 4 ? 1.5f : 1.0f;
        }
        CQNLPLEstimationInlay estimation;
        estimation.SmoothAcrossSlices(slices, keep);
        EXPECT_EQ(slices[4].m_SmoothedPt.x, keep ? 3.0f : 2.0f);
        EXPECT_NEAR(slices[4].m_SmoothedPt.y, 1.0f, 1e-5f);
    }
}
