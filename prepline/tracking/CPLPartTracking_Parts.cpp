// Handling of the parts: joining, publishing, turning them into candidates, closing the gap.
#include "prepline/tracking/CPLPartTracking.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CSharedData.h"

namespace {
// A squared distance, so points up to about 0.003 apart count as the same.
constexpr float kSamePointDistance2 = 1e-5f;
constexpr int kPublishedType = 1;
constexpr int kOutermostScore = 5;

// Compares the position alone, so a set keeps the first of several points at one place, whatever
// their other fields hold.
struct ByPosition {
    bool operator()(const CQNLPt& a, const CQNLPt& b) const
    {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    }
};
} // namespace

void CPLPartTracking::LogPart(const PLLineParts& parts)
{
    for (size_t i = 0; i < parts.size(); ++i) {
        const PLLinePart& p = *parts[i];
        m_pMonitor->LogFormat("Part %d: Start: %d, End: %d, Length: %d, Weight: %f\n", static_cast<int>(i + 1), p.m_nStart,
                              p.m_nEnd, p.m_nLength, p.m_fWeight);
    }
    m_pMonitor->Log("\n");
}

// The end is not wrapped, so a slice is tested both as it is and one turn later: with n = 90,
// start 80 and length 20, slice 5 is covered as 95 < 100, but slice 10 is not.
bool CPLPartTracking::Covers(const PLLinePart& part, int slice) const
{
    const int n = SliceCount();
    const int end = part.m_nStart + part.m_nLength;
    return (part.m_nStart <= slice && slice < end) || (part.m_nStart <= slice + n && slice + n < end);
}

int CPLPartTracking::MergeParts(PLLinePart& B, PLLinePart& F)
{
    // Both parts contain the meeting slice, which counts once: lengths 30 and 61 make 90 and still
    // fit a ring of 90. The test precedes every change, so a refusal leaves both parts as they
    // were.
    if (B.m_nLength + F.m_nLength - 1 > SliceCount())
        return -1;
    // F grows at its front and keeps its end slice. B is left untouched, and removing it is up to
    // the caller.
    F.m_fWeight = F.m_fWeight + B.m_fWeight;
    F.m_nStart = B.m_nStart;
    F.m_nLength = B.m_nLength + F.m_nLength - 1;
    std::vector<CQNLPt> points = B.m_Points;
    points.insert(points.end(), F.m_Points.begin() + (F.m_Points.empty() ? 0 : 1), F.m_Points.end());
    F.m_Points = std::move(points);
    return 0;
}

// Expects the forward parts ahead of the backward ones, as TrackParts appends them. A backward
// part is used up by the first forward part it joins.
void CPLPartTracking::ConnectParts(PLLineParts& parts)
{
    const int n = SliceCount();
    const auto firstBackward = std::find_if(parts.begin(), parts.end(), [](const auto& p) { return p->m_bReverse != 0; });
    if (firstBackward == parts.end())
        return;
    const size_t r = static_cast<size_t>(firstBackward - parts.begin());
    for (size_t f = 0; f < r; ++f) {
        PLLinePart& F = *parts[f];
        if (F.m_nLength == n || F.m_Points.empty())
            continue;
        for (size_t b = r; b < parts.size(); ++b) {
            PLLinePart& B = *parts[b];
            if (B.m_nLength == n || B.m_nEnd != F.m_nStart || B.m_Points.empty())
                continue;
            const CQNLPt& last = B.m_Points.back();
            const CQNLPt& first = F.m_Points.front();
            const float dx = last.x - first.x, dy = last.y - first.y, dz = last.z - first.z;
            if (dx * dx + dy * dy + dz * dz > kSamePointDistance2)
                continue;
            if (MergeParts(B, F) == 0) {
                // Only entries from r onwards are erased, so the forward indices and the reference
                // F stay valid. The break is needed because b now names another part and F has a
                // new start slice.
                parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(b));
                break;
            }
        }
    }
}

void CPLPartTracking::PublishParts(const PLLineParts& parts)
{
    const int n = SliceCount();
    CSharedData& shared = QnlSharedData();
    // Happens even when there are no parts, so entries of an earlier call do not linger.
    shared.Clear();
    shared.Reserve(static_cast<int>(parts.size()));
    CQNLPtCloudFunc func;
    for (const auto& part : parts) {
        auto entry = std::make_unique<PLTrackPart>();
        entry->Init();
        entry->m_nStart = part->m_nStart;
        entry->m_nType = kPublishedType;
        entry->m_fWeight = part->m_fWeight;
        entry->m_pPoints = std::make_unique<CObjPtCloud>();
        entry->m_pPoints->m_Points.reserve(part->m_Points.size());
        for (size_t j = 0; j < part->m_Points.size(); ++j) {
            const float *R = nullptr, *t = nullptr;
            // Each point is local to its own slice, so the frame has to be fetched per point,
            // wrapping at the end of the ring.
            FrameOf((part->m_nStart + static_cast<int>(j)) % n, R, t);
            CQNLPt model; // colour 0xC0C0C0; the transform copies the state
            func.InverseTransformPoint(&part->m_Points[j], &model, R, t);
            entry->m_pPoints->AddPoint(model);
        }
        entry->m_pPoints->CalcBoundingBox();
        shared.Append(std::move(entry));
    }
}

// Slices that no part covers end up with an empty cloud, not a null one. The parts own copies of
// their points, so clearing the clouds does not affect them.
void CPLPartTracking::RebuildCandidates(PLLineParts& parts, int score, bool markOutermost)
{
    const int n = SliceCount();
    for (int s = 0; s < n; ++s) {
        std::unique_ptr<CObjPtCloud>& cloud = CandidateCloud(s);
        std::vector<int>& scores = CandidateScores(s);
        if (!cloud)
            cloud = std::make_unique<CObjPtCloud>();
        cloud->Clear();
        scores.clear();
        std::set<CQNLPt, ByPosition> points;
        // The index is the distance from the part's start around the ring: n = 90, start 80 and
        // slice 5 give point 15. This requires m_Points to hold m_nLength points.
        for (const auto& part : parts)
            if (Covers(*part, s))
                points.insert(part->m_Points[static_cast<size_t>((n + s - part->m_nStart) % n)]);
        int outermost = -1;
        for (const CQNLPt& p : points) {
            // The set is sorted by x, then y, then z, and only a strictly larger x wins, so of
            // several outermost points the one with the smallest y is marked.
            if (outermost < 0 || p.x > cloud->m_Points[static_cast<size_t>(outermost)].x)
                outermost = cloud->GetNumPoints();
            cloud->AddPoint(p);
            scores.push_back(score);
        }
        if (markOutermost && outermost >= 0)
            scores[static_cast<size_t>(outermost)] = kOutermostScore;
    }
    parts.clear();
}

void CPLPartTracking::FillGap(PLLinePart& part, bool heightThenScale)
{
    const int n = SliceCount();
    if (part.m_Points.empty())
        return;
    // Both heights are read before the loop, since appending points changes what back() returns.
    const float a = part.m_Points.back().y, b = part.m_Points.front().y;
    // The gap has m - 1 slices: n = 90 and length 80 give m = 11 and ten new points, with i = 0
    // and i = m standing for the two existing ends. A full ring gives m = 1 and adds nothing.
    const int m = n - part.m_nLength + 1;
    for (int i = 1; i < m; ++i) {
        const int s = (part.m_nEnd + i) % n;
        // The two forms differ only in floating-point rounding.
        const float h = heightThenScale ? a + (b - a) * static_cast<float>(i) / static_cast<float>(m)
                                        : a + (b - a) * (static_cast<float>(i) / static_cast<float>(m));
        // Walk the profile from its top: where it crosses the height, or else its largest x.
        const CObjPtCloud* profile = ProfileOf(s);
        const int count = profile ? profile->GetNumPoints() : 0;
        // Without profile points the new point stays at x = 0 and z = 0.
        float x = 0.0f, z = 0.0f;
        if (count > 0) {
            x = profile->m_Points[0].x;
            z = profile->m_Points[0].z;
        }
        for (int j = 1; j < count; ++j) {
            const CQNLPt& P = profile->m_Points[static_cast<size_t>(j - 1)];
            const CQNLPt& Q = profile->m_Points[static_cast<size_t>(j)];
            z = Q.z;
            // Accepts only a descending segment, so P.y - Q.y is positive and can be divided by.
            // From P = (4, 2) to Q = (6, 1), height 1.5 gives x = 5.
            if (h < P.y && Q.y <= h) {
                x = P.x + (Q.x - P.x) * (P.y - h) / (P.y - Q.y);
                break;
            }
            // Reached only while no crossing has been found; a later crossing overwrites this
            // maximum.
            x = std::max(x, Q.x);
        }
        CQNLPt point;
        point.x = x;
        point.y = h;
        point.z = z;
        part.m_Points.push_back(point);
    }
    m_pMonitor->LogFormat("Filled from %d to %d\n", (part.m_nEnd + 1) % n, (part.m_nEnd + m - 1) % n);
    part.m_nLength = static_cast<int>(part.m_Points.size());
}
