/*
 * Runs the two-pass equator search on top of CPLPartTracking. The small overrides give the base
 * class access to the slices bound by TrackEquator, and SetPass supplies the limits it tracks
 * with. The parts of both passes live in one local list; FindBestPart picks an index from it and
 * Accept writes the chosen points into the slices. TrackEquator must bind the slices first,
 * because accessors such as ProfileOf dereference m_pSlices unchecked.
 */
#include "prepline/tracking/CQNLTrackEquator.h"

#include <algorithm>
#include <utility>

#include "core/services/CQNLMonitor.h"
#include "prepline/tracking/PLSliceOrder.h"

namespace {
constexpr int kMinStartKind = 5;
constexpr int kMinLinkKind = 2;
constexpr int kMinPartLength = 10;
constexpr int kMinFillLength = 134;
constexpr float kMaxHeightSpan = 7.0f;
} // namespace

CQNLTrackEquator::CQNLTrackEquator()
{
    m_Distance = Distance::Height;
    m_Closing = Closing::SubtractFirst;
    m_nMinLinkScore = kMinLinkKind;
    SetPass(1);
}

// A pass other than 1 gets the looser limits: distance 1.5 instead of 0.6, a bridge limit of 25
// instead of 3, and 4 start rows instead of 8.
void CQNLTrackEquator::SetPass(int pass)
{
    m_fMaxDistance = pass == 1 ? 0.6f : 1.5f;
    m_fScale = 0.5f;
    m_fExtrapolation = 0.5f;
    m_fShare = 0.8f;
    m_nBridgeLimit = pass == 1 ? 3 : 25;
    m_nStartRows = pass == 1 ? 8 : 4;
}

int CQNLTrackEquator::SliceCount() const
{
    return m_pSlices ? static_cast<int>(m_pSlices->size()) : 0;
}

CObjPtCloud* CQNLTrackEquator::ProfileOf(int slice) const
{
    return (*m_pSlices)[static_cast<size_t>(slice)].m_pProfile.get();
}

void CQNLTrackEquator::FrameOf(int slice, const float*& R, const float*& t) const
{
    const CQNLPLInlaySlice& s = (*m_pSlices)[static_cast<size_t>(slice)];
    R = s.m_Rotation;
    t = s.m_Translation;
}

// Handing out the owning pointer by reference lets the base class replace the cloud, not just edit
// it.
std::unique_ptr<CObjPtCloud>& CQNLTrackEquator::CandidateCloud(int slice)
{
    return (*m_pSlices)[static_cast<size_t>(slice)].m_pCandidates;
}

std::vector<int>& CQNLTrackEquator::CandidateScores(int slice)
{
    return (*m_pSlices)[static_cast<size_t>(slice)].m_CandidateLabels;
}

// The :: in the call is needed: inside the class the plain name finds this member, which takes no
// argument.
void CQNLTrackEquator::ReverseSliceOrder()
{
    ::ReverseSliceOrder(*m_pSlices);
}

int CQNLTrackEquator::FindBestPart(const PLLineParts& parts, bool closedOnly) const
{
    const int n = SliceCount();
    int best = -1;
    float bestWeight = -1.0f;
    for (size_t i = 0; i < parts.size(); ++i) {
        const PLLinePart& p = *parts[i];
        // A part longer than the ring would cover some slice twice.
        if ((closedOnly && p.m_nLength != n) || p.m_nLength > n || p.m_Points.empty())
            continue;
        const auto [lo, hi] = std::minmax_element(p.m_Points.begin(), p.m_Points.end(),
                                                  [](const CQNLPt& a, const CQNLPt& b) { return a.y < b.y; });
        if (hi->y - lo->y > kMaxHeightSpan)
            continue;
        if (p.m_fWeight > bestWeight) {
            bestWeight = p.m_fWeight;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void CQNLTrackEquator::Accept(const PLLinePart& part)
{
    const int n = SliceCount();
    // For n = 180 and a start at 170, point 15 lands in slice 185 % 180 = 5.
    for (size_t i = 0; i < part.m_Points.size() && i < static_cast<size_t>(n); ++i) {
        CQNLPt& point = (*m_pSlices)[static_cast<size_t>((part.m_nStart + static_cast<int>(i)) % n)].m_LinePt;
        point = part.m_Points[i];
        point.state = 0;
    }
    m_pMonitor->LogFormat(part.m_bReverse ? "***Best equator starts at %d (reverse), weight: %.3f\n"
                                          : "***Best equator starts at %d, weight: %.3f\n",
                          part.m_nStart, part.m_fWeight);
}

int CQNLTrackEquator::TrackEquator(std::vector<CQNLPLInlaySlice>& slices)
{
    if (slices.size() < 2)
        return -1;
    m_pSlices = &slices;
    PLLineParts parts;
    auto pass = [&](int number) {
        SetPass(number);
        TrackParts(parts, -1, m_nStartRows, kMinStartKind);
        m_pMonitor->LogFormat("\nTracking pass %d:\n", number);
        LogPart(parts);
        return FindBestPart(parts, true);
    };

    int best = pass(1);
    if (best < 0) {
        ConnectParts(parts);
        // Short parts go before the rebuild, because what remains here becomes the candidate set
        // of pass 2.
        DropParts(parts, [](const PLLinePart& p) { return p.m_nLength < kMinPartLength; });
        m_pMonitor->Log("Pass1, connected and filtered:\n");
        LogPart(parts);
        PublishParts(parts);
        RebuildCandidates(parts, kMinLinkKind, true);
        best = pass(2);
    }
    if (best < 0) {
        ConnectParts(parts);
        m_pMonitor->Log("Pass2, connected:\n");
        LogPart(parts);
        best = FindBestPart(parts, false);
        // Parts longer than the ring are already excluded, so a ring of fewer than 134 slices ends
        // here with -1.
        if (best < 0 || parts[static_cast<size_t>(best)]->m_nLength < kMinFillLength)
            return -1;
        FillGap(*parts[static_cast<size_t>(best)], true);
    }
    Accept(*parts[static_cast<size_t>(best)]);
    return 0;
}
