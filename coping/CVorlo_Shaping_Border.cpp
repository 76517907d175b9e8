// Matching the border samples to the meridians of a ring and closing an open shape with the
// fill-in rings and the samples themselves.
#include <algorithm>
#include <cmath>

#include "coping/CVorlo_Shaping.h"
#include "coping/CVorlo_ShapingVectors.h"
#include "core/math/CQNLMathCore.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/QnlVec3.h"
#include "objects/CObjTriMesh.h"

namespace {

using vorlo::Wrap;

float SquaredDistance(const CQNLPt& a, const CQNLPt& b)
{
    float d[3];
    Vec3Sub(&a.x, &b.x, d);
    return Vec3Dot(d, d);
}

// A meridian's way to its border point longer than this times the straight distance is not
// followed (SectionTowards).
constexpr float kLongestDetour = 1.5f;

// Sliding the meridians towards their samples: smoothing passes of the slides at most, and
// how far (in ring spacings) each point stays ahead of the one before it.
constexpr int kOrderingPasses = 200;
constexpr float kLeastAdvance = 0.2f;

float PolylineLength(const std::vector<CQNLPt>& polyline)
{
    float length = 0.0f;
    for (size_t i = 1; i < polyline.size(); ++i)
        length += std::sqrt(SquaredDistance(polyline[i - 1], polyline[i]));
    return length;
}

// The point at the fraction of the polyline's length, on the straight piece between the two
// points it falls between.
CQNLPt PointAlong(const std::vector<CQNLPt>& polyline, float fraction)
{
    std::vector<float> at(polyline.size(), 0.0f);
    for (size_t i = 1; i < polyline.size(); ++i)
        at[i] = at[i - 1] + std::sqrt(SquaredDistance(polyline[i - 1], polyline[i]));
    const float target = fraction * at.back();
    size_t i = 1;
    while (i + 1 < polyline.size() && at[i] < target)
        ++i;
    const float piece = at[i] - at[i - 1];
    const float f = piece > 0.0f ? std::clamp((target - at[i - 1]) / piece, 0.0f, 1.0f) : 0.0f;
    CQNLPt p = polyline[i - 1];
    p.x += f * (polyline[i].x - p.x);
    p.y += f * (polyline[i].y - p.y);
    p.z += f * (polyline[i].z - p.z);
    return p;
}

// Where one meridian's way bridges a groove (SectionTowards gave it the straight line) and its
// neighbour's way runs down into the groove, the two fill-in points of a ring land on either
// wall of the groove and the rings fold between them. A way beside a bridged way bridges too.
void BridgeBesideBridgedWays(std::vector<std::vector<CQNLPt>>& sections)
{
    const size_t M = sections.size();
    std::vector<char> bridged(M);
    for (size_t k = 0; k < M; ++k)
        bridged[k] = sections[k].size() == 2;
    for (size_t k = 0; k < M; ++k)
        if (!bridged[k] && (bridged[(k + 1) % M] || bridged[(k + M - 1) % M]))
            sections[k] = {sections[k].front(), sections[k].back()};
}


// The fractional index along the closed ring nearest to q, searched within window points of
// around (cyclically; the result unwrapped to lie near around).
float NearestRingPosition(const CQNLMathCore& math, const std::vector<CQNLPt>& ring, const CQNLPt& q, int around,
                          int window)
{
    const int n = static_cast<int>(ring.size());
    float best = static_cast<float>(around);
    double bestD = -1.0;
    for (int j = around - window; j < around + window; ++j) {
        const CQNLPt& a = ring[static_cast<size_t>(Wrap(j, n))];
        const CQNLPt& b = ring[static_cast<size_t>(Wrap(j + 1, n))];
        float t = 0.0f, closest[3];
        const double d2 = math.PointSegmentDistanceSq(&q.x, &a.x, &b.x, &t, closest);
        if (bestD < 0.0 || d2 < bestD) {
            bestD = d2;
            best = static_cast<float>(j) + t;
        }
    }
    return best;
}

// The point at the fractional index u along the closed ring (on the chord between its two
// neighbours).
CQNLPt RingPointAt(const std::vector<CQNLPt>& ring, float u)
{
    const int n = static_cast<int>(ring.size());
    const float f = std::floor(u);
    const int j = static_cast<int>(f);
    const CQNLPt& a = ring[static_cast<size_t>(Wrap(j, n))];
    const CQNLPt& b = ring[static_cast<size_t>(Wrap(j + 1, n))];
    const float t = u - f;
    CQNLPt p = a;
    p.x += t * (b.x - a.x);
    p.y += t * (b.y - a.y);
    p.z += t * (b.z - a.z);
    return p;
}
} // namespace

float CVorlo_Shaping::PointerPolylineLength(const std::vector<const CQNLPt*>& points)
{
    double sum = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        sum += std::sqrt(SquaredDistance(*points[i - 1], *points[i]));
    return static_cast<float>(sum);
}

int CVorlo_Shaping::FindBestRunOffset(const CObjPtCloud* ring, const std::vector<const CQNLPt*>& run,
                                      const std::vector<int>& assignment, double& cost)
{
    const int n = static_cast<int>(run.size());
    const int M = ring->GetNumPoints();
    if (n == 0 || M == 0)
        return -1;
    const float L = PointerPolylineLength(run);
    const double penalty = std::pow(5.0 * L / n, 2.0);
    const float threshold = n > 1 ? std::pow(0.1f * L / static_cast<float>(n - 1), 2.0f) : 0.01f;
    const std::vector<CQNLPt>& R = ring->m_Points;
    int best = -1;
    for (int o = 0; o < M; ++o) {
        bool free = true;
        for (int j = 0; j < n && free; ++j)
            free = assignment[(o + j) % M] == -2;
        if (!free)
            continue;
        double c = 0.0;
        for (int j = 0; j < n; ++j)
            c += SquaredDistance(R[(o + j) % M], *run[j]);
        // Neighbouring links that nearly meet would cross: the orientation or offset is wrong.
        for (int j = 0; j + 1 < n; ++j) {
            float s = 0, t = 0, mid[3];
            const float d2 = m_pMath->SegmentSegmentClosest(&R[(o + j) % M].x, &run[j]->x, &R[(o + j + 1) % M].x,
                                                            &run[j + 1]->x, &s, &t, mid);
            if (d2 >= 0.0f && d2 <= threshold)
                c += penalty;
        }
        if (best < 0 || c < cost) {
            best = o;
            cost = c;
        }
    }
    return best;
}

int CVorlo_Shaping::MatchBorderToRing(const CObjPtCloud* ring, const CObjPtCloud* border, std::vector<int>& assignment)
{
    const int M = ring->GetNumPoints();
    const int n = border->GetNumPoints();
    assignment.assign(M, -2);
    int validRing = 0, validBorder = 0;
    for (int i = 0; i < M; ++i) {
        if (ring->m_Points[i].state < 0)
            assignment[i] = -1;
        else
            ++validRing;
    }
    for (const CQNLPt& q : border->m_Points)
        validBorder += q.state >= 0 ? 1 : 0;
    if (validRing < validBorder || validRing == 0 || validBorder == 0)
        return -1;
    auto valid = [&](int i) { return border->m_Points[((i % n) + n) % n].state >= 0; };
    std::vector<int> starts;
    for (int i = 0; i < n; ++i)
        if (valid(i) && !valid(i - 1))
            starts.push_back(i);
    if (starts.empty())
        starts.push_back(0); // every point valid: one run from point 0
    for (int start : starts) {
        std::vector<int> index;
        for (int i = start; i < start + n && valid(i); ++i)
            index.push_back(i % n);
        std::vector<const CQNLPt*> forward, backward;
        for (int i : index)
            forward.push_back(&border->m_Points[i]);
        backward.assign(forward.rbegin(), forward.rend());
        double costF = 0.0, costB = 0.0;
        const int offF = FindBestRunOffset(ring, forward, assignment, costF);
        const int offB = FindBestRunOffset(ring, backward, assignment, costB);
        if (offF < 0 && offB < 0)
            return -1;
        const bool reversed = offF < 0 || (offB >= 0 && costB < costF);
        const int offset = reversed ? offB : offF;
        const int count = static_cast<int>(index.size());
        for (int m = 0; m < count; ++m)
            assignment[(offset + m) % M] = reversed ? index[count - 1 - m] : index[m];
    }
    return 0;
}

void CVorlo_Shaping::ReorderBorderRing(const CRing& ring, CRing& borderRing)
{
    std::vector<int> A;
    if (MatchBorderToRing(&ring.m_Points, &borderRing.m_Points, A) != 0)
        return;
    const CRing copy(borderRing);
    const int M = static_cast<int>(A.size());
    borderRing.m_Points.m_Points.resize(M);
    borderRing.m_Flags.resize(M, kInnerPoint);
    borderRing.m_Tangents.resize(3 * static_cast<size_t>(M), 0.0f);
    for (int i = 0; i < M; ++i) {
        if (A[i] < 0) {
            borderRing.m_Points.m_Points[i].state = -1;
            continue;
        }
        borderRing.m_Points.m_Points[i] = copy.m_Points.m_Points[A[i]];
        borderRing.m_Flags[i] = copy.m_Flags[A[i]];
        std::copy_n(&copy.m_Tangents[3 * static_cast<size_t>(A[i])], 3, &borderRing.m_Tangents[3 * static_cast<size_t>(i)]);
    }
    borderRing.m_Points.DeleteGrid();
}

int CVorlo_Shaping::FillIntermediateRings(std::vector<CRing>& rings, const CRing& borderRing, float D)
{
    const CRing last = rings.back();
    const int M = std::min(last.GetNumPoints(), borderRing.GetNumPoints());
    float farthest = 0.0f;
    for (int k = 0; k < M; ++k)
        farthest = std::max(farthest, SquaredDistance(borderRing.m_Points.m_Points[k], last.m_Points.m_Points[k]));
    int d = static_cast<int>(std::ceil(std::sqrt(farthest) / D));
    // Each meridian's way to its border point over the surface; the steps, at most D along
    // it, are counted on the longest.
    std::vector<std::vector<CQNLPt>> sections(static_cast<size_t>(M));
    if (d > 1) {
        for (int k = 0; k < M; ++k)
            sections[k] = SectionTowards(last.m_pMesh, last.m_Points.m_Points[k], borderRing.m_Points.m_Points[k], 0.25f * D);
        BridgeBesideBridgedWays(sections);
        float longest = 0.0f;
        for (const std::vector<CQNLPt>& section : sections)
            longest = std::max(longest, PolylineLength(section));
        d = std::max(d, static_cast<int>(std::ceil(longest / D)));
    }
    for (int i = 1; i < d; ++i) {
        CRing blend(borderRing);
        const float f = static_cast<float>(i) / static_cast<float>(d);
        for (int k = 0; k < M; ++k) {
            CQNLPt& p = blend.m_Points.m_Points[k];
            const CQNLPt at = PointAlong(sections[k], f);
            p.x = at.x;
            p.y = at.y;
            p.z = at.z;
            if (blend.ProjectOnMesh(p) < 0)
                return -1;
        }
        rings.push_back(blend);
    }
    m_pMonitor->LogFormat("Filled up with %d intermediate rings\n", std::max(d - 1, 0));
    rings.push_back(borderRing);
    return d;
}

std::vector<CQNLPt> CVorlo_Shaping::SectionTowards(CObjTriMesh* mesh, const CQNLPt& from, const CQNLPt& to, float step)
{
    std::vector<CQNLPt> section(1, from);
    float toward[3], w[3];
    Vec3Sub(&to.x, &from.x, toward);
    const float chord = std::sqrt(Vec3Dot(toward, toward));
    const float n[3] = {from.nx, from.ny, from.nz};
    Vec3Cross(n, toward, w);
    const float wl = std::sqrt(Vec3Dot(w, w));
    // The plane needs a direction to the target across the normal; the walk needs a step and
    // a triangle to start from.
    if (mesh && step > 0.0f && from.state >= 0 && wl > 1e-3f * chord) {
        for (float& c : w)
            c /= wl;
        // The section runs over the surface rarely more than twice the chord before it passes
        // the target; it is walked that far (or to the mesh border) and cut at its point
        // nearest the target, round any bend on the way.
        size_t nearestAt = 0;
        float nearest = chord;
        for (float walked = 0.0f; walked < 2.0f * chord + step; walked += step) {
            CQNLPt next;
            const int result = WalkOnSection(mesh, section.back(), w, step, next);
            if (result < 0)
                break;
            section.push_back(next);
            float left[3];
            Vec3Sub(&to.x, &next.x, left);
            const float remaining = std::sqrt(Vec3Dot(left, left));
            if (remaining < nearest) {
                nearest = remaining;
                nearestAt = section.size() - 1;
            }
            if (result == 1)
                break;
        }
        section.resize(nearestAt + 1);
        // A way half as long again as the straight line runs through a groove or over a ridge
        // narrower than the rings can follow (a reduced coping's notch where it runs out onto
        // its margin): the straight line bridges it.
        if (PolylineLength(section) + nearest > kLongestDetour * chord)
            section.resize(1);
    }
    section.push_back(to);
    return section;
}

int CVorlo_Shaping::SlideTowardsSamples(std::vector<CRing>& rings, const CRing& borderRing)
{
    const int M = rings.back().GetNumPoints();
    if (borderRing.GetNumPoints() != M || M < 8 || rings.size() < 3)
        return 0;
    const std::vector<CQNLPt>& last = rings.back().m_Points.m_Points;
    const std::vector<CQNLPt>& S = borderRing.m_Points.m_Points;
    // Each meridian's slide along the last ring, in ring points: to the ring's place nearest
    // its sample (a meridian without a sample slides with its neighbours).
    std::vector<float> slide(static_cast<size_t>(M), 0.0f);
    for (int k = 0; k < M; ++k)
        if (S[k].state >= 0)
            slide[k] = NearestRingPosition(*m_pMath, last, S[k], k, M / 4) - static_cast<float>(k);
    // The meridians keep their order along the ring: the slides are smoothed until every
    // point stays a fifth of a spacing ahead of the one before it.
    bool ordered = false;
    for (int pass = 0; pass < kOrderingPasses && !ordered; ++pass) {
        ordered = true;
        for (int k = 0; k < M && ordered; ++k)
            ordered = 1.0f + slide[(k + 1) % M] - slide[k] >= kLeastAdvance;
        if (ordered)
            break;
        const std::vector<float> before = slide;
        for (int k = 0; k < M; ++k)
            slide[k] = 0.25f * before[(k + M - 1) % M] + 0.5f * before[k] + 0.25f * before[(k + 1) % M];
    }
    if (!ordered)
        return 0;
    float most = 0.0f;
    for (float s : slide)
        most = std::max(most, std::fabs(s));
    // Over as many rings as the largest slide has spacings, so that no meridian leans over by
    // more than a spacing from one ring to the next; the pole ring and the first stay.
    const int n = std::min(static_cast<int>(rings.size()) - 2, static_cast<int>(std::ceil(most)));
    if (n <= 0)
        return 0;
    const int lastRing = static_cast<int>(rings.size()) - 1;
    for (int j = 1; j <= n; ++j) {
        CRing& ring = rings[static_cast<size_t>(lastRing - n + j)];
        const std::vector<CQNLPt> was = ring.m_Points.m_Points;
        const float f = static_cast<float>(j) / static_cast<float>(n);
        for (int k = 0; k < M; ++k) {
            CQNLPt p = RingPointAt(was, static_cast<float>(k) + f * slide[k]);
            if (ring.ProjectOnMesh(p) >= 0)
                ring.m_Points.m_Points[k] = p;
        }
    }
    m_pMonitor->LogFormat("Slid %d rings towards their samples by up to %.1f points\n", n, most);
    return n;
}
