// The assembly of the parts into the line: u-compounds, links to the neighbouring plane parts,
// joins at the nearest points and the choice of the result.
#include "prepline/tracking/CQNLPLTrackingInlay2.h"

#include <algorithm>

#include "core/services/CQNLMonitor.h"
#include "objects/CSharedData.h"

namespace {
constexpr int kMatchPoints = 10;
constexpr float kPlaneLimit2 = 12.25f; // a distance of 3.5 to a plane part
constexpr float kOtherLimit2 = 1.0f;
constexpr int kMinResultPoints = 100;

// Where the beginning (atEnd false) or the end of A meets B: the nearest pair, within the
// squared limit, of A's first (last) ten points and all of B's points (all) or B's last (first)
// ten; the first of equal pairs wins. Indices into A and B, or -1.
void MatchPart(const std::vector<CQNLPt>& A, const std::vector<CQNLPt>& B, float limit, bool all, bool atEnd,
               int& inA, int& inB)
{
    inA = inB = -1;
    const int nA = static_cast<int>(A.size()), nB = static_cast<int>(B.size());
    const int takeA = std::min(kMatchPoints, nA), takeB = all ? nB : std::min(kMatchPoints, nB);
    const int firstA = atEnd ? nA - takeA : 0;
    // The beginning of A meets the end of B and the end of A the beginning of B. With 30 points in
    // A and 50 in B, atEnd false pairs 0 to 9 with 40 to 49, and atEnd true pairs 20 to 29 with 0
    // to 9.
    const int firstB = all ? 0 : (atEnd ? 0 : nB - takeB);
    // Starting above the limit lets the first pair within it be taken, even one exactly at the
    // limit.
    float best = limit + 1.0f;
    for (int i = firstA; i < firstA + takeA; ++i)
        for (int j = firstB; j < firstB + takeB; ++j) {
            const CQNLPt& p = A[static_cast<size_t>(i)];
            const CQNLPt& q = B[static_cast<size_t>(j)];
            const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
            const float s = dx * dx + dy * dy + dz * dz;
            if (s <= limit && s < best) {
                best = s;
                inA = i;
                inB = j;
            }
        }
}

// Appends points first .. last of the source (nothing when first > last).
void AppendRange(std::vector<CQNLPt>& out, const std::vector<CQNLPt>& source, int first, int last)
{
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(source.size()); ++i)
        out.push_back(source[static_cast<size_t>(i)]);
}

// Index of the first point of the upward part above the height, 0 when there is none.
int FirstAbove(const std::vector<CQNLPt>& points, float z)
{
    // The comparison is strict: for heights 1.0, 1.2 and 1.5 and z = 1.2 the result is 2, so the
    // run starts beyond the ridge's own height.
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].z > z)
            return static_cast<int>(i);
    // With this value the callers take the whole upward part.
    return 0;
}
} // namespace

// Chains the start run downward, the ridge, and the end run upward. Here pre and post of a ridge
// part are the indices of its upward parts; the compound gets its own in LinkParts. Used parts
// turn to type 7 but keep their place, so indices stay valid.
void CQNLPLTrackingInlay2::BuildUCompounds()
{
    const int count = static_cast<int>(m_Parts.size());
    for (int i = 0; i < count; ++i) {
        // The parts are held by pointer, so this reference survives the push_back below.
        PLTrackPart& R = *m_Parts[static_cast<size_t>(i)];
        if (R.m_nType != 2 && R.m_nType != 3)
            continue;
        const std::vector<CQNLPt>& ridge = R.m_pPoints->m_Points;
        std::vector<CQNLPt> points;
        if (R.m_nPre >= 0) {
            // The upward run at the start, from the top down to the ridge's first point.
            PLTrackPart& A = *m_Parts[static_cast<size_t>(R.m_nPre)];
            const std::vector<CQNLPt>& up = A.m_pPoints->m_Points;
            const int h = FirstAbove(up, ridge.front().z);
            for (int k = static_cast<int>(up.size()) - 1; k >= h; --k)
                points.push_back(up[static_cast<size_t>(k)]);
            A.m_nType = 7;
        }
        points.insert(points.end(), ridge.begin(), ridge.end());
        if (R.m_nPost >= 0) {
            PLTrackPart& B = *m_Parts[static_cast<size_t>(R.m_nPost)];
            const std::vector<CQNLPt>& up = B.m_pPoints->m_Points;
            AppendRange(points, up, FirstAbove(up, ridge.back().z), static_cast<int>(up.size()) - 1);
            B.m_nType = 7;
        }
        std::unique_ptr<PLTrackPart> U = MakePart(R.m_nStart, R.m_nType == 2 ? 5 : 6, R.m_fWeight, points);
        U->m_nSeg = R.m_nSeg;
        U->m_nPt = R.m_nPt;
        R.m_nType = 7;
        m_Parts.push_back(std::move(U));
    }
}

// Gives each u-compound its neighbours in the line. With m_nPt 0 these are the plane parts of the
// previous and next segment; with 1 the post part, and with 2 the pre part, is instead the
// segment's compound of m_nPt 0. A neighbour that is not found becomes -1, and JoinPart then
// refuses.
void CQNLPLTrackingInlay2::LinkParts()
{
    const int segments = static_cast<int>(m_pSegments->size());
    auto first = [this](auto&& match) {
        for (size_t i = 0; i < m_Parts.size(); ++i)
            if (match(*m_Parts[i]))
                return static_cast<int>(i);
        return -1;
    };
    auto planeOf = [&](int seg) { return first([seg](const PLTrackPart& q) { return q.m_nType == 1 && q.m_nSeg == seg; }); };
    for (auto& part : m_Parts) {
        PLTrackPart& P = *part;
        if ((P.m_nType == 5 || P.m_nType == 6) && P.m_nSeg >= 0 && P.m_nSeg < segments) {
            const PLInlaySegment& segment = (*m_pSegments)[static_cast<size_t>(P.m_nSeg)];
            const int whole = first([&P](const PLTrackPart& q) {
                return (q.m_nType == 5 || q.m_nType == 6) && q.m_nPt == 0 && q.m_nSeg == P.m_nSeg;
            });
            P.m_nPre = P.m_nPt == 2 ? whole : planeOf(segment.m_nPrev);
            P.m_nPost = P.m_nPt == 1 ? whole : planeOf(segment.m_nNext);
        }
    }
    // The joins copy points without touching state, so the final line still shows which type of
    // part each point came from.
    for (auto& part : m_Parts)
        for (CQNLPt& p : part->m_pPoints->m_Points)
            p.state = part->m_nType;
}

// d and e are the places in P where it meets its pre and post parts, c and f the matching places
// in those parts. Types change only after both matches succeed, so a null result leaves the parts
// as they were. The caller sets the type of the joined part.
std::unique_ptr<PLTrackPart> CQNLPLTrackingInlay2::JoinPart(int index)
{
    PLTrackPart& P = *m_Parts[static_cast<size_t>(index)];
    if (P.m_nPre < 0 || P.m_nPost < 0)
        return nullptr;
    PLTrackPart& Q = *m_Parts[static_cast<size_t>(P.m_nPre)];
    PLTrackPart& S = *m_Parts[static_cast<size_t>(P.m_nPost)];
    const std::vector<CQNLPt>& p = P.m_pPoints->m_Points;
    const std::vector<CQNLPt>& q = Q.m_pPoints->m_Points;
    const std::vector<CQNLPt>& s = S.m_pPoints->m_Points;
    int d, c, e, f;
    // A neighbour of the same segment may be met anywhere along its length, another one only near
    // its facing end.
    MatchPart(p, q, Q.m_nType == 1 ? kPlaneLimit2 : kOtherLimit2, Q.m_nSeg == P.m_nSeg, false, d, c);
    MatchPart(p, s, S.m_nType == 1 ? kPlaneLimit2 : kOtherLimit2, S.m_nSeg == P.m_nSeg, true, e, f);
    if (c < 0 || d < 0 || e < 0 || f < 0)
        return nullptr;
    std::vector<CQNLPt> points;
    auto J = std::make_unique<PLTrackPart>();
    J->Init();
    J->m_nPt = 0;
    J->m_nSeg = P.m_nSeg;
    J->m_fWeight = P.m_fWeight;
    // Only the pre part is joined here. The result keeps P's post part for a later join, with P
    // already cut at e.
    if (Q.m_nType != 1) {
        J->m_nStart = Q.m_nStart;
        J->m_nPre = Q.m_nPre;
        J->m_nPost = P.m_nPost;
        AppendRange(points, q, 0, c);
        AppendRange(points, p, d, e);
        Q.m_nType = 7;
    } else if (S.m_nType != 1) {
        J->m_nStart = P.m_nStart;
        J->m_nPre = P.m_nPre;
        J->m_nPost = S.m_nPost;
        AppendRange(points, p, d, e);
        AppendRange(points, s, f, static_cast<int>(s.size()) - 1);
        S.m_nType = 7;
    } else if (&Q == &S) {
        // P closes the line through one plane part.
        J->m_nStart = Q.m_nStart;
        J->m_nPre = Q.m_nPre;
        J->m_nPost = S.m_nPost;
        AppendRange(points, p, d, e);
        // Only the stretch between the two meeting points is kept: with f = 5 and c = 80 these are
        // points 5 to 80, and the ends beyond them are dropped.
        AppendRange(points, s, f, c);
        S.m_nType = 7;
    } else {
        // With c = 80, d = 3, e = 40, f = 5 and 60 points in S, the line gets 81 + 38 + 55 = 174
        // points.
        J->m_nStart = Q.m_nStart;
        J->m_nPre = Q.m_nPre;
        J->m_nPost = S.m_nPost;
        AppendRange(points, q, 0, c);
        AppendRange(points, p, d, e);
        AppendRange(points, s, f, static_cast<int>(s.size()) - 1);
        Q.m_nType = 7;
        S.m_nType = 7;
    }
    J->m_pPoints = std::make_unique<CObjPtCloud>();
    J->m_pPoints->m_Points = std::move(points);
    return J;
}

void CQNLPLTrackingInlay2::JoinCompounds(int type)
{
    // Joined parts land behind this count and are left to the next call.
    const int count = static_cast<int>(m_Parts.size());
    for (int i = 0; i < count; ++i) {
        if (m_Parts[static_cast<size_t>(i)]->m_nType != type)
            continue;
        std::unique_ptr<PLTrackPart> J = JoinPart(i);
        PLTrackPart& P = *m_Parts[static_cast<size_t>(i)];
        if (J) {
            // A joined compound of a whole segment is a finished line: the compounds that pointed
            // at it or at its neighbours point at the joined part now. A u-compound of a ridge part
            // that covers only part of its segment still needs joining.
            const bool finished = type == 5 || P.m_nPt == 0;
            J->m_nType = finished ? 1 : 5;
            if (finished) {
                // The index J gets from the push_back below, so nothing may be appended in
                // between.
                const int k = static_cast<int>(m_Parts.size());
                const int from[3] = {i, P.m_nPre, P.m_nPost};
                for (auto& q : m_Parts) {
                    if (q->m_nType != 5 && q->m_nType != 6)
                        continue;
                    if (std::find(std::begin(from), std::end(from), q->m_nPre) != std::end(from))
                        q->m_nPre = k;
                    if (std::find(std::begin(from), std::end(from), q->m_nPost) != std::end(from))
                        q->m_nPost = k;
                }
            }
            // One joined part replaces the segment's other compounds; the type 6 pass retires
            // those of type 5 as well. J is not in the list yet, so it is not retired with them.
            for (auto& q : m_Parts)
                if ((q->m_nType == 5 || (type == 6 && q->m_nType == 6)) && q->m_nSeg == P.m_nSeg)
                    q->m_nType = 7;
            m_Parts.push_back(std::move(J));
        }
        // Also reached when the join failed: a compound that cannot be joined is dropped and
        // cannot become the result.
        m_Parts[static_cast<size_t>(i)]->m_nType = 7;
    }
}

int CQNLPLTrackingInlay2::TakeResult(CObjPtCloud* result)
{
    PLTrackPart* best = nullptr;
    // The strict comparison keeps the earlier of equally long parts. A best part of 99 points
    // fails and leaves result untouched.
    for (auto& p : m_Parts)
        if (p->m_nType != 7 && (!best || p->m_pPoints->GetNumPoints() > best->m_pPoints->GetNumPoints()))
            best = p.get();
    if (!best || best->m_pPoints->GetNumPoints() < kMinResultPoints)
        return -1;
    result->m_Points.reserve(result->m_Points.size() + best->m_pPoints->m_Points.size());
    for (const CQNLPt& p : best->m_pPoints->m_Points)
        result->AddPoint(p);
    best->m_nType = 8;
    return 0;
}

void CQNLPLTrackingInlay2::PublishParts()
{
    CSharedData& shared = QnlSharedData();
    shared.Reserve(static_cast<int>(m_Parts.size()));
    // Consumed parts are copied too, so after the clearing in Track the list positions match the
    // part numbers in the log. The segment and the links go to the log only.
    for (const auto& p : m_Parts) {
        auto entry = std::make_unique<PLTrackPart>();
        entry->Init();
        entry->m_nStart = p->m_nStart;
        entry->m_nType = p->m_nType;
        entry->m_fWeight = p->m_fWeight;
        entry->m_pPoints = std::make_unique<CObjPtCloud>();
        *entry->m_pPoints = *p->m_pPoints;
        shared.Append(std::move(entry));
    }
    for (size_t i = 0; i < m_Parts.size(); ++i) {
        const PLTrackPart& p = *m_Parts[i];
        m_pMonitor->LogFormat("Part %d of type %d, starts at %d, pt: %d, seg: %d, pre: %d, post: %d\n",
                              static_cast<int>(i), p.m_nType, p.m_nStart, p.m_nPt, p.m_nSeg, p.m_nPre, p.m_nPost);
    }
}
