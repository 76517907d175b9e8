// The inlay detection along the estimated line (estimation from radial slices, sections across
// the estimated line, curvature candidates, tracking and finishing) on a synthetic cavity cloud,
// and its steps on small hand-made records.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/CObjPtCloud.h"
#include "prepline/CQNLPLDetectionInlay.h"
#include "prepline/CQNLPLEstimationInlay.h"
#include "tests/prepline/InlayCavityFixtures.h"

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
