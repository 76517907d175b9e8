/*
 * Rates how well the candidate points of a slice continue a path, from their integer scores and
 * their distance to a point extrapolated from the path's last two. CollectLinks and
 * MakeBridgePoint both go through Predict and Collect, the first for the slice itself, the second
 * for the slices after it. ClosingWeight applies the same prediction and distance score to a
 * finished path. The limits are read from the public members, which must be set before a search
 * begins.
 */
#include "prepline/tracking/CPLProfileScoring.h"

#include <algorithm>
#include <cmath>

#include "objects/CObjPtCloud.h"

namespace {
constexpr int kMarkedScore = -5;
constexpr int kMarkedCounts = 5;
} // namespace

float CPLProfileScoring::DistanceOf(const CQNLPt& a, const CQNLPt& b) const
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    switch (m_Distance) {
    case Distance::Height:
        return std::fabs(dy);
    case Distance::Across:
        return std::fabs(dx);
    default:
        return std::sqrt(dx * dx + dy * dy);
    }
}

float CPLProfileScoring::DistanceScore(float d) const
{
    // The cap keeps the score within 0 to 10: with scale 0.5, d = 0.25 gives 10 (1 - 0.25) = 7.5,
    // while d = 0.55 gives 0 and still links under a maximum distance of 0.6.
    const float r = std::min(d / m_fScale, 1.0f);
    return 10.0f * (1.0f - r * r);
}

void CPLProfileScoring::Predict(const CQNLPt& P, const CQNLPt* G, CQNLPt& Q) const
{
    // Copying P whole first carries over the fields that are not extrapolated, such as z.
    Q = P;
    if (!G)
        return;
    if (m_bDoublePrediction) {
        const double e = m_fExtrapolation;
        Q.x = static_cast<float>(P.x + e * (static_cast<double>(P.x) - G->x));
        Q.y = static_cast<float>(P.y + e * (static_cast<double>(P.y) - G->y));
    } else {
        Q.x = P.x + m_fExtrapolation * (P.x - G->x);
        Q.y = P.y + m_fExtrapolation * (P.y - G->y);
    }
}

void CPLProfileScoring::Collect(int slice, int minScore, const CQNLPt& Q, PLTrackFound& out) const
{
    CObjPtCloud* cloud = Candidates(slice);
    const std::vector<int>* scores = Scores(slice);
    if (!cloud || !scores)
        return;
    const int count = std::min(cloud->GetNumPoints(), static_cast<int>(scores->size()));
    const float factor = ScoreFactor();
    for (int c = 0; c < count; ++c) {
        int score = (*scores)[static_cast<size_t>(c)];
        if (m_bMarkedOnly) {
            if (score != kMarkedScore)
                continue;
            score = kMarkedCounts;
        } else if (score < minScore) {
            continue;
        }
        CQNLPt& point = cloud->m_Points[static_cast<size_t>(c)];
        const float d = DistanceOf(point, Q);
        if (d > m_fMaxDistance)
            continue;
        // The list receives the address of the cloud's own point, so m_Points must not reallocate
        // while a found list or path still refers to it.
        out.Add(&point, factor * static_cast<float>(score) + m_fShare * DistanceScore(d));
    }
}

void CPLProfileScoring::CollectStarts(int slice, int minScore, PLTrackFound& out) const
{
    CPLTrackRules::CollectStarts(slice, minScore, ScoreFactor(), out, m_bMarkedOnly);
}

float CPLProfileScoring::ClosingWeight(const std::vector<CQNLPt*>& path) const
{
    const size_t N = path.size();
    if (N < 2)
        return -1.0f;
    CQNLPt Q1, Q3;
    Predict(*path[N - 1], path[N - 2], Q1);
    Predict(*path[0], path[N - 1], Q3);
    const float d1 = DistanceOf(*path[0], Q1);
    // The first step has no predecessor, so its prediction is the first point itself and d2 is the
    // plain distance.
    const float d2 = DistanceOf(*path[1], *path[0]);
    const float d3 = DistanceOf(*path[1], Q3);
    if (d1 > m_fMaxDistance || d2 > m_fMaxDistance || d3 > m_fMaxDistance)
        return -1.0f;
    const float s1 = DistanceScore(d1), s2 = DistanceScore(d2), s3 = DistanceScore(d3);
    const float g = m_fShare;
    // The three forms are equal in exact arithmetic but round differently in float, which can
    // decide between paths of nearly equal weight.
    switch (m_Closing) {
    case Closing::SubtractFirst:
        return g * s1 - g * s2 + g * s3;
    case Closing::Factored:
        return g * (s1 - s2 + s3);
    default:
        return g * s3 + g * s1 - g * s2;
    }
}

void CPLProfileScoring::CollectLinks(int e, const CQNLPt& P, const CQNLPt* G, PLTrackFound& found) const
{
    CQNLPt Q;
    Predict(P, G, Q);
    Collect(e, m_nMinLinkScore, Q, found);
}

bool CPLProfileScoring::MakeBridgePoint(int e, const CQNLPt& P, const CQNLPt* G, const PLTrackWindow& window, PLTrackFound& scratch,
                                        CQNLPt& point, float& weight) const
{
    const int n = SliceCount();
    CQNLPt Q;
    Predict(P, G, Q);
    for (int t = 1; t <= m_nBridgeLimit; ++t) {
        const int f = (e + t) % n;
        if (window.Outside(f))
            return false;
        const float step = static_cast<float>(t) * m_fExtrapolation;
        // The look-ahead continues from Q, not from P: with extrapolation 0.5, G.x = 0 and P.x =
        // 1, Q.x is 1.5 and the target is 1.75 for t = 1 and 2 for t = 2. Without G it stays at P.
        CQNLPt target = Q;
        target.x = Q.x + step * (Q.x - P.x);
        target.y = Q.y + step * (Q.y - P.y);
        scratch.Clear();
        Collect(f, m_nMinLinkScore, target, scratch);
        const int best = scratch.Best();
        if (best < 0)
            continue;
        PLInterpolateBridge(P, *scratch.m_Points[static_cast<size_t>(best)], t, m_bSpatialBridge, point);
        weight = scratch.m_Weights[static_cast<size_t>(best)];
        return true;
    }
    return false;
}
