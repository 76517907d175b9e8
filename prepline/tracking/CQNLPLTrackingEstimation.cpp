/*
 * Sets up and starts a closed-line search over inlay slices in which candidates are compared by
 * their x distance alone; scoring is delegated to m_Rules, and TrackPasses runs the passes.
 */
#include "prepline/tracking/CQNLPLTrackingEstimation.h"

#include "prepline/tracking/PLSliceOrder.h"

namespace {
constexpr int kMinStartScore = 7;
} // namespace

CQNLPLTrackingEstimation::CQNLPLTrackingEstimation()
{
    m_Rules.m_Distance = CPLProfileScoring::Distance::Across;
    m_Rules.m_Closing = CPLProfileScoring::Closing::SubtractFirst;
    // With the scale equal to the maximum distance, the distance score reaches 0 just where
    // linking ends: 0.75 across scores 7.5, 1.5 scores 0.
    m_Rules.m_fMaxDistance = 1.5f;
    m_Rules.m_fScale = 1.5f;
    m_Rules.m_fExtrapolation = 0.5f;
    m_Rules.m_fShare = 0.6f;
    m_Rules.m_nMinLinkScore = 5;
    m_Rules.m_nBridgeLimit = 3;
}

void CQNLPLTrackingEstimation::CollectStartCandidates(int slice, PLTrackFound& out) const
{
    m_Rules.CollectStarts(slice, kMinStartScore, out);
}

float CQNLPLTrackingEstimation::ClosingWeight(const std::vector<CQNLPt*>& path) const
{
    return m_Rules.ClosingWeight(path);
}

void CQNLPLTrackingEstimation::ReverseSliceOrder()
{
    ::ReverseSliceOrder(*m_Rules.m_pSlices);
}

int CQNLPLTrackingEstimation::Track(std::vector<CQNLPLInlaySlice>& slices)
{
    // The closing weight reads the last two points of a path.
    if (slices.size() < 2)
        return -1;
    // The rules need the slices before the passes start, because the reversal and the scoring work
    // through this pointer.
    m_Rules.m_pSlices = &slices;
    return TrackPasses(slices);
}
