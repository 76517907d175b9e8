// The scoring rules the trackers share: constants to the bit, the link limits of the profile
// scoring and the step and turn limits of the spatial scoring.
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

#include "prepline/tracking/CPLProfileScoring.h"
#include "prepline/tracking/CPLSpatialScoring.h"
#include "prepline/tracking/CQNLPLTrackingInlay2.h"
#include "tests/prepline/tracking/TrackingFixtures.h"

using tracking_fixtures::Pt;

namespace {

// Gives either scoring base its slices from memory, so that the rules can be tested without a
// tracker. A test sets the limits and shares as fields, adds candidates with their scores, and
// then calls the collecting or scoring method of the base, which can read the slices back through
// the three overrides. Points and scores are kept in two parallel lists per slice, and Add is the
// method that fills both.
template <class Base>
class CCloudRules : public Base {
public:
    int SliceCount() const override { return static_cast<int>(m_Clouds.size()); }
    // The interface wants a writable pointer from a const method, hence the cast. The address
    // points into m_Clouds, so an Add that enlarges the vector can make it stale.
    CObjPtCloud* Candidates(int s) const override { return const_cast<CObjPtCloud*>(&m_Clouds[static_cast<size_t>(s)]); }
    const std::vector<int>* Scores(int s) const override { return &m_Scores[static_cast<size_t>(s)]; }
    void Add(int slice, const CQNLPt& p, int score)
    {
        // Slices that were skipped come into being empty: adding to slice 3 first creates 0 to 2
        // without candidates. Both lists grow together, so a slice index valid for one is valid
        // for the other.
        if (static_cast<int>(m_Clouds.size()) <= slice) {
            m_Clouds.resize(static_cast<size_t>(slice + 1));
            m_Scores.resize(static_cast<size_t>(slice + 1));
        }
        m_Clouds[static_cast<size_t>(slice)].AddPoint(p);
        m_Scores[static_cast<size_t>(slice)].push_back(score);
    }
    std::vector<CObjPtCloud> m_Clouds;
    std::vector<std::vector<int>> m_Scores;
};

uint32_t Bits(float f)
{
    // Comparing the bit pattern catches a difference in the last place, which EXPECT_FLOAT_EQ
    // would let pass.
    return std::bit_cast<uint32_t>(f);
}

} // namespace

TEST(TrackingScoring, StartWeightsAndShortLinkScoresHoldToTheBit)
{
    CCloudRules<CPLProfileScoring> stump;
    stump.m_fShare = 0.8f;
    stump.Add(0, Pt(1, 1), 1);
    stump.Add(0, Pt(2, 1), -5);
    PLTrackFound found;
    stump.CollectStarts(0, 1, found);
    ASSERT_EQ(found.Count(), 1);
    // 0.8f lies slightly above 0.8, so the subtraction gives 0.19999999, one step below 0.2f.
    // Writing the share as a constant 0.2f would fail here.
    EXPECT_EQ(Bits(found.m_Weights[0]), 0x3E4CCCCCu) << "score 1 weighs 1 - 0.8 as computed in single precision";
    stump.m_bMarkedOnly = true;
    // Emptied so that the next count covers the marked-only call alone.
    found.Clear();
    stump.CollectStarts(0, 7, found);
    ASSERT_EQ(found.Count(), 1) << "marked-only takes only the marked candidate, whatever the minimum";
    EXPECT_EQ(found.m_Points[0]->x, 2.0f);
    EXPECT_EQ(Bits(found.m_Weights[0]), 0x3F7FFFFFu) << "a marked start weighs 5 x 0.19999999";

    CCloudRules<CPLProfileScoring> estimation;
    estimation.m_fShare = 0.6f;
    estimation.Add(0, Pt(1, 1), 1);
    found.Clear();
    estimation.CollectStarts(0, 1, found);
    // The same effect with 0.6f: the result is one step below 0.4f.
    EXPECT_EQ(Bits(found.m_Weights[0]), 0x3ECCCCCCu);

    CCloudRules<CPLSpatialScoring> inlay;
    inlay.m_fAngleShare = 0.8f;
    inlay.m_fMaxStep = 0.5f;
    inlay.m_fStepScale = 0.3f;
    // The step of 0.1 is shorter than the scale of 0.3 and so earns the full 10 points; 10 x
    // 0.19999999 ends one step below 2.
    EXPECT_EQ(Bits(inlay.LinkScore(nullptr, Pt(0, 0), Pt(0.1f, 0), 0)), 0x3FFFFFFFu)
        << "a full step without a predecessor scores 10 x (1 - 0.8)";
}

TEST(TrackingScoring, CandidatesLinkUpToTheMaximumDistanceOfThePrediction)
{
    struct Case {
        const char* name;
        CPLProfileScoring::Distance distance;
        float share, maxDistance, scale;
        CQNLPt candidate;
        bool links;
        float distanceScore;
    };
    // The prediction is (0, 0); scores 5 throughout.
    const Case cases[] = {
        {"planar 0.55 links with score 0", CPLProfileScoring::Distance::Planar, 0.8f, 0.6f, 0.5f, Pt(0.33f, 0.44f), true, 0.0f},
        {"planar 0.61 does not link", CPLProfileScoring::Distance::Planar, 0.8f, 0.6f, 0.5f, Pt(0.61f, 0.0f), false, 0.0f},
        {"planar 0.25 scores 7.5", CPLProfileScoring::Distance::Planar, 0.8f, 0.6f, 0.5f, Pt(0.0f, 0.25f), true, 7.5f},
        {"height ignores x", CPLProfileScoring::Distance::Height, 0.8f, 0.6f, 0.5f, Pt(3.0f, 0.25f), true, 7.5f},
        {"height 0.61 does not link", CPLProfileScoring::Distance::Height, 0.8f, 0.6f, 0.5f, Pt(0.0f, 0.61f), false, 0.0f},
        {"across ignores y, window 1.5", CPLProfileScoring::Distance::Across, 0.6f, 1.5f, 1.5f, Pt(1.5f, 9.0f), true, 0.0f},
        {"across 1.51 does not link", CPLProfileScoring::Distance::Across, 0.6f, 1.5f, 1.5f, Pt(1.51f, 0.0f), false, 0.0f},
        {"plane search 1.01 does not link", CPLProfileScoring::Distance::Planar, 0.7f, 1.0f, 0.5f, Pt(1.01f, 0.0f), false, 0.0f},
        {"plane search 0.6 links with score 0", CPLProfileScoring::Distance::Planar, 0.7f, 1.0f, 0.5f, Pt(0.6f, 0.0f), true, 0.0f},
    };
    for (const Case& c : cases) {
        CCloudRules<CPLProfileScoring> rules;
        rules.m_Distance = c.distance;
        rules.m_fShare = c.share;
        rules.m_fMaxDistance = c.maxDistance;
        rules.m_fScale = c.scale;
        rules.Add(0, c.candidate, 5);
        PLTrackFound found;
        rules.Collect(0, 1, Pt(0, 0), found);
        // The count is asserted first because the weight below is read only when a candidate was
        // found.
        ASSERT_EQ(found.Count(), c.links ? 1 : 0) << c.name;
        if (c.links)
            EXPECT_NEAR(found.m_Weights[0], (1.0f - c.share) * 5.0f + c.share * c.distanceScore, 1e-5f) << c.name;
    }
}

TEST(TrackingScoring, SpatialStepsAndTurnsOfTheInlaySearches)
{
    CCloudRules<CPLSpatialScoring> upward;
    // The limits come from the tracker's own parameters, so changing them there makes the expected
    // numbers below fail.
    const auto& p = CQNLPLTrackingInlay2::kUpwardSearch;
    upward.m_fMaxStep = p.m_fMaxStep;
    upward.m_fStepScale = p.m_fStepScale;
    upward.m_fAngleShare = p.m_fAngleShare;
    upward.m_fMaxAngle = p.m_fMaxAngle;
    // Without a predecessor the score is 9 x the distance term.
    EXPECT_FLOAT_EQ(upward.LinkScore(nullptr, Pt(0, 0), Pt(0, 0, 0.2f), 0), 9.0f);
    EXPECT_FLOAT_EQ(upward.LinkScore(nullptr, Pt(0, 0), Pt(0, 0, 0.3f), 0), 4.5f);
    // -1 means no link and differs from a score of 0, which is still a link.
    EXPECT_EQ(upward.LinkScore(nullptr, Pt(0, 0), Pt(0, 0, 0.41f), 0), -1.0f);
    // 0.6 over two slices is 0.3 per slice and scores like the 0.3 step above; undivided it would
    // be refused like 0.41.
    EXPECT_FLOAT_EQ(upward.LinkScore(nullptr, Pt(0, 0), Pt(0, 0, 0.6f), 1), 4.5f) << "a step spanning two slices counts half";
    // Turns against the step before: 90 degrees scores no angle term, 91 does not link.
    const CQNLPt G = Pt(-0.2f, 0), P = Pt(0, 0);
    EXPECT_NEAR(upward.LinkScore(&G, P, Pt(0, 0.2f), 0), 9.0f, 1e-4f);
    const float a91 = static_cast<float>(91.0 * tracking_fixtures::kPi / 180.0);
    // The length stays at 0.2, which scores in full above, so only the angle can cause the
    // refusal.
    EXPECT_EQ(upward.LinkScore(&G, P, Pt(0.2f * std::cos(a91), 0.2f * std::sin(a91)), 0), -1.0f);
    // Straight on adds the whole angle term: 9 + 1 = 10.
    EXPECT_FLOAT_EQ(upward.LinkScore(&G, P, Pt(0.2f, 0), 0), 10.0f);
    // A zero-length step links only without a predecessor.
    EXPECT_EQ(upward.LinkScore(&G, P, P, 0), -1.0f);
    // Here the step before has no length, so there is no direction to measure a turn against.
    EXPECT_EQ(upward.LinkScore(&P, P, Pt(0.2f, 0), 0), -1.0f);
    EXPECT_FLOAT_EQ(upward.LinkScore(nullptr, P, P, 0), 9.0f);
    // A step scale at or above the maximum step leaves no ramp: every accepted step scores full.
    upward.m_fStepScale = 0.5f;
    upward.m_fMaxStep = 0.5f;
    // Scale and maximum are equal, so a ramp between them would have the width 0 and could not be
    // divided by. The step lies exactly on the maximum, which is still accepted.
    EXPECT_FLOAT_EQ(upward.LinkScore(nullptr, P, Pt(0.5f, 0), 0), 9.0f);
}
