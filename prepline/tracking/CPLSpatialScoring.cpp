/*
 * Rates steps between points in space by their length and turn, and mixes the rating with the
 * candidate's own score into a link weight. LinkScore judges one step, Collect applies it to the
 * candidates of a slice, and both the ordinary links and the look-ahead for a bridge are built on
 * Collect.
 */
#include "prepline/tracking/CPLSpatialScoring.h"

#include <algorithm>
#include <cmath>

#include "objects/CObjPtCloud.h"

namespace {
constexpr float kDegreesPerRadian = 57.295776f;
} // namespace

float CPLSpatialScoring::LinkScore(const CQNLPt* G, const CQNLPt& P, const CQNLPt& C, int gap) const
{
    const float dx = C.x - P.x, dy = C.y - P.y, dz = C.z - P.z;
    // A step over skipped slices is judged per slice: a length of 1.2 with gap 2 counts as 1.2 / 3
    // = 0.4.
    const float step = std::sqrt(dx * dx + dy * dy + dz * dz) / static_cast<float>(gap + 1);
    if (step > m_fMaxStep)
        return -1.0f;
    // Without a ramp (step scale at or above the maximum) every accepted step scores full.
    const float ramp = m_fMaxStep - m_fStepScale;
    // With a maximum of 0.5 and a step scale of 0.3, a step of 0.4 lies halfway down the ramp and
    // t is 0.5.
    const float t = ramp > 0.0f ? 1.0f - std::min(std::max(step - m_fStepScale, 0.0f) / ramp, 1.0f) : 1.0f;
    const float a = m_fAngleShare;
    if (!G)
        return (1.0f - a) * 10.0f * t;
    float u[3] = {P.x - G->x, P.y - G->y, P.z - G->z};
    float v[3] = {dx, dy, dz};
    if (m_Math.Normalize(u[0], u[1], u[2]) != 0 || m_Math.Normalize(v[0], v[1], v[2]) != 0)
        return -1.0f;
    const float angle = m_Math.AngleBetween(u, v) * kDegreesPerRadian;
    if (angle > m_fMaxAngle)
        return -1.0f;
    const float r = angle / m_fMaxAngle;
    // With t = 0.5, an angle share of 0.8 and a turn of 45 out of 90 degrees, this is 10 (0.8 x
    // 0.75 + 0.2 x 0.5) = 7.
    return 10.0f * (a * (1.0f - r * r) + (1.0f - a) * t);
}

void CPLSpatialScoring::Collect(int slice, int minScore, const CQNLPt& P, const CQNLPt* G, int gap,
                                PLTrackFound& out) const
{
    CObjPtCloud* cloud = Candidates(slice);
    const std::vector<int>* scores = Scores(slice);
    if (!cloud || !scores)
        return;
    const int count = std::min(cloud->GetNumPoints(), static_cast<int>(scores->size()));
    const float factor = 1.0f - m_fShare;
    for (int c = 0; c < count; ++c) {
        const int score = (*scores)[static_cast<size_t>(c)];
        if (score < minScore)
            continue;
        CQNLPt& point = cloud->m_Points[static_cast<size_t>(c)];
        const float x = LinkScore(G, P, point, gap);
        if (x < 0.0f)
            continue;
        out.Add(&point, factor * static_cast<float>(score) + m_fShare * x);
    }
}

void CPLSpatialScoring::CollectLinks(int e, const CQNLPt& P, const CQNLPt* G, PLTrackFound& found) const
{
    Collect(e, m_nMinLinkScore, P, G, 0, found);
}

bool CPLSpatialScoring::MakeBridgePoint(int e, const CQNLPt& P, const CQNLPt* G, const PLTrackWindow& window, PLTrackFound& scratch,
                                        CQNLPt& point, float& weight) const
{
    const int n = SliceCount();
    for (int t = 1; t <= m_nBridgeLimit; ++t) {
        const int f = (e + t) % n;
        if (window.Outside(f))
            return false;
        scratch.Clear();
        // Going from P to slice e + t skips t slices, hence the gap of t. Passing no G leaves the
        // turn unrated, so the link score is at most (1 - angle share) x 10.
        Collect(f, m_nMinLinkScore, P, nullptr, t, scratch);
        const int best = scratch.Best();
        if (best < 0)
            continue;
        BuildBridge(P, *scratch.m_Points[static_cast<size_t>(best)], e, t, point);
        // The weight is that of the look-ahead candidate, although the point made stands for slice
        // e.
        weight = scratch.m_Weights[static_cast<size_t>(best)];
        return true;
    }
    return false;
}

void CPLSpatialScoring::BuildBridge(const CQNLPt& P, const CQNLPt& F, int e, int t, CQNLPt& B) const
{
    PLInterpolateBridge(P, F, t, true, B);
}
