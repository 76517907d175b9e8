/*
 * Finds one closed line through the candidates of a ring of slices, one point per slice. Track
 * measures the ring's spacing from the slice frames, gives it to the scoring rules as the step
 * scale, points the rules at the slices and then starts the inherited passes. The overrides supply
 * starts, closing weight and reversal from the same rules, so spacing and slice pointer must be
 * set before the passes run.
 */
#include "prepline/tracking/CQNLPLTrackingInlay.h"

#include <cmath>
#include <utility>

#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "prepline/tracking/PLSliceOrder.h"

namespace {
constexpr int kMinStartScore = 7;
constexpr float kLinkShare = 0.7f;
} // namespace

CQNLPLTrackingInlay::CQNLPLTrackingInlay()
{
    m_Rules.m_fMaxStep = 0.5f;
    m_Rules.m_fStepScale = m_fPosMinDiff;
    m_Rules.m_fAngleShare = 0.8f;
    m_Rules.m_fMaxAngle = 90.0f;
    m_Rules.m_fShare = kLinkShare;
    m_Rules.m_nMinLinkScore = 5;
    m_Rules.m_nBridgeLimit = 3;
    m_bLogSearch = true;
}

// Tries every profile point q and keeps the smallest turn between the steps P to q and q to F.
// With P at (0, 0) and F at (2, 0), q = (1, 0.1) turns by about 11 degrees and q = (1, 1) by 90,
// so the first is taken.
void CQNLPLTrackingInlay::CRules::BuildBridge(const CQNLPt& P, const CQNLPt& F, int e, int t, CQNLPt& B) const
{
    const CObjPtCloud* profile = Profile(e);
    const int count = profile ? profile->GetNumPoints() : 0;
    if (count == 0) {
        // Nothing to pick: the point between P and F stands in.
        CPLSpatialScoring::BuildBridge(P, F, e, t, B);
        return;
    }
    int best = 0;
    float bestAngle = 0.0f;
    for (int i = 0; i < count; ++i) {
        const CQNLPt& q = profile->m_Points[static_cast<size_t>(i)];
        float u[3] = {q.x - P.x, q.y - P.y, q.z - P.z};
        float v[3] = {F.x - q.x, F.y - q.y, F.z - q.z};
        m_Math.Normalize(u[0], u[1], u[2]);
        m_Math.Normalize(v[0], v[1], v[2]);
        const float angle = m_Math.AngleBetween(u, v);
        if (i == 0 || angle < bestAngle) {
            best = i;
            bestAngle = angle;
        }
    }
    B = profile->m_Points[static_cast<size_t>(best)];
    B.nx = (P.nx + F.nx) / 2.0f;
    B.ny = (P.ny + F.ny) / 2.0f;
    B.nz = (P.nz + F.nz) / 2.0f;
    m_Math.Normalize(B.nx, B.ny, B.nz);
}

void CQNLPLTrackingInlay::CollectStartCandidates(int slice, PLTrackFound& out) const
{
    m_Rules.CollectStarts(slice, kMinStartScore, 1.0f - kLinkShare, out);
}

// The path needs at least two points. a rates the link from the last point back to the first; b
// and c rate the first link without and with the last point as predecessor, so c replaces b. With
// a = 0.8, b = 0.9 and c = 0.6 the result is 0.56 - 0.63 + 0.42 = 0.35.
float CQNLPLTrackingInlay::ClosingWeight(const std::vector<CQNLPt*>& path) const
{
    const size_t n = path.size();
    const float a = m_Rules.LinkScore(path[n - 2], *path[n - 1], *path[0], 0);
    const float b = m_Rules.LinkScore(nullptr, *path[0], *path[1], 0);
    const float c = m_Rules.LinkScore(path[n - 1], *path[0], *path[1], 0);
    if (a < 0.0f || b < 0.0f || c < 0.0f)
        return -1.0f;
    return kLinkShare * a - kLinkShare * b + kLinkShare * c;
}

void CQNLPLTrackingInlay::ReverseSliceOrder()
{
    std::vector<CQNLPLInlaySlice>& slices = *m_Rules.m_pSlices;
    ::ReverseSliceOrder(slices);
    // The bridging reads the profiles, so they move with the candidates.
    const int n = static_cast<int>(slices.size());
    ReverseSliceWindow(n, 0, n, [&slices](int a, int b) {
        std::swap(slices[static_cast<size_t>(a)].m_pSection, slices[static_cast<size_t>(b)].m_pSection);
        std::swap(slices[static_cast<size_t>(a)].m_pProfile, slices[static_cast<size_t>(b)].m_pProfile);
    });
}

int CQNLPLTrackingInlay::Track(std::vector<CQNLPLInlaySlice>& slices)
{
    const int n = static_cast<int>(slices.size());
    // The closing weight reads the last two points of a path.
    if (n < 2)
        return -1;
    float origins[2][3];
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    m_pMath->InverseTransformPoint(zero, origins[0], slices[0].m_Rotation, slices[0].m_Translation);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        const CQNLPLInlaySlice& next = slices[static_cast<size_t>((i + 1) % n)];
        // The buffers change roles each round: the origin written as p is read as o in the next.
        // The last round wraps to slice 0, so n slices give n distances.
        float* o = origins[i % 2];
        float* p = origins[(i + 1) % 2];
        m_pMath->InverseTransformPoint(zero, p, next.m_Rotation, next.m_Translation);
        const float dx = o[0] - p[0], dy = o[1] - p[1], dz = o[2] - p[2];
        sum += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Four slices with distances 0.2, 0.2, 0.1 and 0.1 give 0.6 * 2 / 4 = 0.3.
    m_fPosMinDiff = sum * 2.0f / static_cast<float>(n);
    m_pMonitor->LogFormat("PosMinDiff = %f\n", m_fPosMinDiff);
    // All slices at one place: there is no slice spacing to measure steps against.
    if (!(m_fPosMinDiff > 0.0f))
        return -1;
    m_Rules.m_fStepScale = m_fPosMinDiff;
    m_Rules.m_pSlices = &slices;
    return TrackPasses(slices);
}
