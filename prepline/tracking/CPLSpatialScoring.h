#pragma once
// The scoring of the inlay trackers that follow candidates in space: a link is rated by the
// length of its step per slice it spans and by how much it turns against the step before it.
//
// LinkScore (G the point before P, or none; gap the number of slices the step skips):
// step = |C - P| / (gap + 1); a step over the maximum does not link (-1). The distance term t is
// 1 up to the step scale and falls linearly to 0 at the maximum step. Without G the score is
// (1 - angle share) x 10 x t. With G the turn between P - G and C - P in degrees must not exceed
// the maximum angle, and the score is 10 (angle share (1 - (angle / maximum angle)^2) +
// (1 - angle share) t); a zero-length step before or after P does not link.
//
// A candidate links with weight (1 - share) x score + share x LinkScore. A slice without a
// linking candidate is bridged towards the best candidate of the first of the next slices that
// has one (without G), by a point between P and it; how the point is made is the tracker's.

#include <vector>

#include "core/math/CQNLMathCore.h"
#include "prepline/tracking/PLTrackGraph.h"

class CPLSpatialScoring : public CPLTrackRules {
public:
    // The link score of the step P -> C, -1 when it does not link.
    float LinkScore(const CQNLPt* G, const CQNLPt& P, const CQNLPt& C, int gap) const;
    // Appends the candidates of the slice, in order, whose score reaches the minimum and whose
    // link score is not negative, with their link weights.
    void Collect(int slice, int minScore, const CQNLPt& P, const CQNLPt* G, int gap, PLTrackFound& out) const;

    void CollectLinks(int e, const CQNLPt& P, const CQNLPt* G, PLTrackFound& found) const override;
    bool MakeBridgePoint(int e, const CQNLPt& P, const CQNLPt* G, const PLTrackWindow& window, PLTrackFound& scratch,
                         CQNLPt& point, float& weight) const override;

    float m_fMaxStep = 0.5f;
    float m_fStepScale = 0.3f;
    float m_fAngleShare = 0.8f;
    float m_fMaxAngle = 90.0f;
    float m_fShare = 0.7f;
    int m_nMinLinkScore = 5;

protected:
    // The bridging point of slice e between P and the look-ahead candidate F of slice e + t:
    // by default the point at 1 / (t + 1) of the way, normal interpolated and made unit.
    virtual void BuildBridge(const CQNLPt& P, const CQNLPt& F, int e, int t, CQNLPt& B) const;

    CQNLMathCore m_Math;
};
