/*
 * Tracks in two passes over one shared list of parts, and stops as soon as a pass yields a part
 * covering every slice. Between the passes the parts are joined, filtered and turned into the
 * candidates that the second pass searches. If that pass yields no complete part either, the
 * heaviest part is filled up and written, provided it is long enough. The overrides give the
 * inherited part tracking access to the slices through m_pSlices, which Track sets first.
 */
#include "prepline/tracking/CQNLPLTracking2.h"

#include <algorithm>
#include <utility>

#include "core/services/CQNLMonitor.h"
#include "prepline/tracking/PLSliceOrder.h"

namespace {
constexpr int kMinStartScore = 5;
constexpr int kMinPartLength = 10;
constexpr float kTopBand = 0.5f;
constexpr float kStartSliceBonus = 10000.0f;
constexpr int kRepublishedScore = 9;
constexpr int kMinFillLength = 134;
} // namespace

CQNLPLTracking2::CQNLPLTracking2()
{
    m_Distance = Distance::Planar;
    m_Closing = Closing::AddFirst;
    m_nMinLinkScore = 1;
    SetPass(1);
}

// Only the bridge limit depends on the pass: a gap is looked across for up to 3 slices in pass 1
// and up to 15 in any other.
void CQNLPLTracking2::SetPass(int pass)
{
    m_fMaxDistance = 0.6f;
    m_fScale = 0.5f;
    m_fExtrapolation = 0.5f;
    m_fShare = 0.8f;
    m_nBridgeLimit = pass == 1 ? 3 : 15;
    m_nStartSlices = 4;
}

int CQNLPLTracking2::SliceCount() const
{
    return m_pSlices ? static_cast<int>(m_pSlices->size()) : 0;
}

CObjPtCloud* CQNLPLTracking2::ProfileOf(int slice) const
{
    return (*m_pSlices)[static_cast<size_t>(slice)].m_pProfile.get();
}

void CQNLPLTracking2::FrameOf(int slice, const float*& R, const float*& t) const
{
    const PLSlice& s = (*m_pSlices)[static_cast<size_t>(slice)];
    R = s.m_Rotation;
    t = s.m_Translation;
}

std::unique_ptr<CObjPtCloud>& CQNLPLTracking2::CandidateCloud(int slice)
{
    return (*m_pSlices)[static_cast<size_t>(slice)].m_pCandidates;
}

std::vector<int>& CQNLPLTracking2::CandidateScores(int slice)
{
    return (*m_pSlices)[static_cast<size_t>(slice)].m_CandidateTypes;
}

// The member hides the free function of the same name, so without the leading :: the call would
// not reach it.
void CQNLPLTracking2::ReverseSliceOrder()
{
    ::ReverseSliceOrder(*m_pSlices, false);
}

// The path must hold at least one point, and the two heights must differ because their difference
// is the divisor.
float CQNLPLTracking2::PathBonus(const std::vector<CQNLPt*>& path) const
{
    // Lower lines are preferred: the lowest point's place in the band, per point of the path.
    float lowest = path[0]->y;
    for (const CQNLPt* p : path)
        lowest = std::min(lowest, p->y);
    return (lowest - m_fLowerHeight) / (m_fUpperHeight - m_fLowerHeight) * static_cast<float>(path.size());
}

void CQNLPLTracking2::ClearParts(PLLineParts& parts, int start)
{
    // A negative weight marks a part to prefer: -42 becomes 10042, which lifts it above parts
    // without the bonus. Other parts over the start slice are only nulled here and erased after
    // the loop, since erasing inside it would invalidate the iteration.
    for (auto& p : parts)
        if (p->m_fWeight < 0.0f)
            p->m_fWeight = -p->m_fWeight + kStartSliceBonus;
        else if (Covers(*p, start))
            p.reset();
    std::erase(parts, nullptr);
}

// The pointer refers to a part owned by the list and is valid only until that part is removed.
PLLinePart* CQNLPLTracking2::CompletePart(const PLLineParts& parts) const
{
    PLLinePart* best = nullptr;
    for (const auto& p : parts)
        if (p->m_nLength == SliceCount() && p->m_fWeight > -1.0f && (!best || p->m_fWeight > best->m_fWeight))
            best = p.get();
    return best;
}

int CQNLPLTracking2::WriteLine(const PLLinePart& part)
{
    const int n = SliceCount();
    for (int j = 0; j < part.m_nLength && j < static_cast<int>(part.m_Points.size()); ++j) {
        CQNLPt& line = (*m_pSlices)[static_cast<size_t>((part.m_nStart + j) % n)].m_TrackedPt;
        line = part.m_Points[static_cast<size_t>(j)];
        line.state = 0;
    }
    m_pMonitor->LogFormat(part.m_bReverse ? "***Best PL starts at %d (reverse), weight: %.3f\n"
                                          : "***Best PL starts at %d, weight: %.3f\n",
                          part.m_nStart, part.m_fWeight);
    return 0;
}

int CQNLPLTracking2::Track(std::vector<PLSlice>& slices, float upper, float lower, int start)
{
    const int n = static_cast<int>(slices.size());
    if (n < 2)
        return -1;
    m_pSlices = &slices;
    m_fUpperHeight = upper;
    m_fLowerHeight = lower;
    if (start >= n)
        start %= n;

    PLLineParts parts;
    auto pass = [&](int number) -> PLLinePart* {
        SetPass(number);
        TrackParts(parts, start, m_nStartSlices, kMinStartScore);
        m_pMonitor->LogFormat("\nTracking pass %d:\n", number);
        LogPart(parts);
        if (start >= 0) {
            ClearParts(parts, start);
            m_pMonitor->Log("\nParts cleared:\n");
            LogPart(parts);
        }
        return CompletePart(parts);
    };

    if (const PLLinePart* complete = pass(1))
        return WriteLine(*complete);
    // Joining comes before the length filter, so that short pieces which together reach 10 points
    // are kept.
    ConnectParts(parts);
    DropParts(parts, [&](const PLLinePart& p) {
        if (p.m_nLength < kMinPartLength)
            return true;
        // Both ends must lie in the top band: with upper = 5, ends at 4.6 and 4.7 drop the part,
        // while one end at 4.2 keeps it. The length test above also ensures that front and back
        // exist.
        return start < 0 && upper - p.m_Points.front().y <= kTopBand && upper - p.m_Points.back().y <= kTopBand;
    });
    m_pMonitor->Log("Pass1, connected and filtered:\n");
    LogPart(parts);
    PublishParts(parts);
    // The new score of 9 clears both the start minimum of 5 and the link minimum of 1. The earlier
    // candidates are not put back before Track returns.
    RebuildCandidates(parts, kRepublishedScore, false);

    if (const PLLinePart* complete = pass(2))
        return WriteLine(*complete);
    ConnectParts(parts);
    m_pMonitor->Log("Pass2, connected:\n");
    LogPart(parts);
    PLLinePart* best = nullptr;
    for (const auto& p : parts)
        if (p->m_fWeight > -1.0f && (!best || p->m_fWeight > best->m_fWeight))
            best = p.get();
    // The length is tested on the heaviest part alone.
    if (!best || best->m_nLength < kMinFillLength)
        return -1;
    FillGap(*best, false);
    return WriteLine(*best);
}
