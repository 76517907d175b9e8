#pragma once
// The scoring that the trackers of profile slices share: candidates are points of a slice
// plane (x across, y the height) with an integer score each, and a path is followed by how far
// each candidate lies from the point extrapolated from the path's last two points.
//
// With the distance d of a candidate from the prediction (in the plane, in height only or across
// only, as the tracker measures it), a candidate farther than the maximum distance does not
// link; otherwise its link weight is (1 - share) x score + share x S(d), with the distance score
// S(d) = 10 (1 - min(d / scale, 1)^2). A start candidate weighs (1 - share) x score. All in
// single precision; 1 - share is taken as computed in single precision (0.19999999 for 0.8).
//
// A slice without a linking candidate is bridged by a point interpolated between the path's
// last point and the best candidate of the first of the next slices that has one near its
// look-ahead prediction.

#include <vector>

#include "prepline/tracking/PLTrackGraph.h"

class CPLProfileScoring : public CPLTrackRules {
public:
    enum class Distance { Planar, Height, Across };
    // How the closing weight combines the scores of its three distances: share x S3 + share x S1
    // - share x S2, share x S1 - share x S2 + share x S3, or share x (S1 - S2 + S3).
    enum class Closing { AddFirst, SubtractFirst, Factored };

    // Distance of two points as the tracker measures it.
    float DistanceOf(const CQNLPt& a, const CQNLPt& b) const;
    // 10 (1 - min(d / scale, 1)^2).
    float DistanceScore(float d) const;
    // 1 - share in single precision: the factor of a candidate's score.
    float ScoreFactor() const { return 1.0f - m_fShare; }
    // The point expected after P: P + extrapolation (P - G) in x and y, or P without G.
    void Predict(const CQNLPt& P, const CQNLPt* G, CQNLPt& Q) const;
    // Appends the candidates of the slice, in order, whose score reaches the minimum (in
    // marked-only mode: the marked ones, counting 5) and that lie within the maximum distance of
    // Q, with their link weights.
    void Collect(int slice, int minScore, const CQNLPt& Q, PLTrackFound& out) const;
    // Appends the candidates of the slice whose score reaches the minimum (in marked-only mode
    // the marked ones) with their start weights.
    void CollectStarts(int slice, int minScore, PLTrackFound& out) const;
    // The weight that closing a path through every slice adds: the closing step from the last
    // point to the first and the first step re-scored with the last point as its predecessor,
    // less the first step as it was scored; -1 when one of the three distances is too long.
    float ClosingWeight(const std::vector<CQNLPt*>& path) const;

    void CollectLinks(int e, const CQNLPt& P, const CQNLPt* G, PLTrackFound& found) const override;
    bool MakeBridgePoint(int e, const CQNLPt& P, const CQNLPt* G, const PLTrackWindow& window, PLTrackFound& scratch,
                         CQNLPt& point, float& weight) const override;

    Distance m_Distance = Distance::Planar;
    Closing m_Closing = Closing::AddFirst;
    float m_fMaxDistance = 0.6f;
    float m_fScale = 0.5f;
    float m_fExtrapolation = 0.5f;
    float m_fShare = 0.8f;
    int m_nMinLinkScore = 1;
    bool m_bMarkedOnly = false;
    // Predictions computed in double precision and stored as float.
    bool m_bDoublePrediction = false;
    // Bridging points interpolated in all three coordinates (else z = 0 and an in-plane normal).
    bool m_bSpatialBridge = false;
};
