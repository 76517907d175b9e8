/*
 * Builds clamped knot vectors from chord lengths and, from them, the control points of the
 * interpolating curve. ChordKnots serves both spline kinds, which differ here only in how often an
 * inner knot repeats. InterpolateCurve rejects a zero total length first, fills the knots of the
 * cleared curve, then appends control points in travel order, reading the handle lengths back from
 * the knots.
 */
#include "fitting/CQNLSplineFunc.h"

#include <cmath>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjSplineCurve.h"

namespace {

float Chord(const CQNLPt& a, const CQNLPt& b)
{
    const float s = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z);
    return s > 0.0f ? std::sqrt(s) : 0.0f;
}

// The knots of the chord parameters: 0 four times, each inner running sum `times` times, all
// divided by the total, then 1 four times. Returns the total chord length.
float ChordKnots(const std::vector<CQNLPt>& P, int times, std::vector<float>& knots)
{
    // knots must come in empty and, with inner points, the total must be above 0 for the division.
    // Points at 0, 1 and 3 on a line with times = 3 give 0 four times, 1/3 three times and 1 four
    // times.
    const int n = static_cast<int>(P.size());
    knots.insert(knots.end(), 4, 0.0f);
    float s = 0.0f;
    for (int i = 1; i < n; ++i) {
        s += Chord(P[i], P[i - 1]);
        if (i < n - 1)
            knots.insert(knots.end(), static_cast<std::size_t>(times), s);
    }
    for (std::size_t k = 4; k < knots.size(); ++k)
        knots[k] /= s;
    knots.insert(knots.end(), 4, 1.0f);
    return s;
}

} // namespace

float CQNLSplineFunc::TotalChordLength(const CObjPtCloud* points)
{
    const std::vector<CQNLPt>& P = points->m_Points;
    float total = 0.0f;
    for (std::size_t i = 1; i < P.size(); ++i)
        total += Chord(P[i], P[i - 1]);
    return total;
}

float CQNLSplineFunc::CalcBezierKnots(const CObjPtCloud* points, CObjSplineCurve* curve)
{
    return ChordKnots(points->m_Points, 3, curve->m_Knots);
}

void CQNLSplineFunc::CalcSmoothingKnots(const CObjPtCloud* points, CObjSplineCurve* curve)
{
    ChordKnots(points->m_Points, 1, curve->m_Knots);
}

int CQNLSplineFunc::CalcTangent(const CObjPtCloud* points, int i, float* out)
{
    const std::vector<CQNLPt>& P = points->m_Points;
    const int n = static_cast<int>(P.size());
    int a = i - 1, b = i + 1;
    if (n == 2 || i == 0)
        a = 0, b = 1;
    else if (i == n - 1)
        a = n - 2, b = n - 1;
    out[0] = P[b].x - P[a].x;
    out[1] = P[b].y - P[a].y;
    out[2] = P[b].z - P[a].z;
    return m_pMath->Normalize(out[0], out[1], out[2]);
}

int CQNLSplineFunc::InterpolateCurve(CObjPtCloud* points, CObjSplineCurve* curve, const float* startTangent,
                                     const float* endTangent)
{
    if (points == nullptr || points->GetNumPoints() < 2)
        return -1;
    const std::vector<CQNLPt>& P = points->m_Points;
    const int n = static_cast<int>(P.size());
    if (!(TotalChordLength(points) > 0.0f))
        return -1; // all points equal: no chord parameters

    curve->Clear();
    // The counts are exact: 4 points give 14 knots and 10 control points, four more knots than
    // control points as a cubic needs.
    curve->m_Knots.reserve(3 * static_cast<std::size_t>(n) + 2);
    curve->m_ControlPoints.m_Points.reserve(3 * static_cast<std::size_t>(n) - 2);
    const float L = CalcBezierKnots(points, curve);
    const std::vector<float>& t = curve->m_Knots;
    auto add = [curve](const CQNLPt& p, float h, const float* d) {
        curve->AddControlPoint(p.x + h * d[0], p.y + h * d[1], p.z + h * d[2]);
    };
    const float none[3] = {0, 0, 0};

    add(P[0], 0.0f, none);
    float s[3];
    if (startTangent)
        s[0] = startTangent[0], s[1] = startTangent[1], s[2] = startTangent[2];
    else
        CalcTangent(points, 0, s);
    add(P[0], (t[4] - t[1]) * L / 3.0f, s);
    for (int i = 1; i <= n - 2; ++i) {
        float d[3];
        CalcTangent(points, i, d);
        // The knot of point i sits at 3i + 1 .. 3i + 3, so these differences times L are the
        // chords on either side. Handles along one d, in proportion to the knot spans, give equal
        // derivatives on both sides of P[i].
        const float hb = (t[3 * i + 2] - t[3 * i - 1]) * L / 3.0f;
        const float hf = (t[3 * i + 5] - t[3 * i + 2]) * L / 3.0f;
        add(P[i], -hb, d);
        add(P[i], 0.0f, none);
        add(P[i], hf, d);
    }
    if (endTangent) {
        add(P[n - 1], -(t[3 * n] - t[3 * n - 3]) * L / 3.0f, endTangent);
    } else {
        // For two points at 0 and 3 on a line without tangents, the start handle lies at 1 and
        // this one at 2, which runs the segment at even speed.
        const CQNLPt last = curve->m_ControlPoints.m_Points.back();
        curve->AddControlPoint((last.x + P[n - 1].x) * 0.5f, (last.y + P[n - 1].y) * 0.5f,
                               (last.z + P[n - 1].z) * 0.5f);
    }
    add(P[n - 1], 0.0f, none);
    return 0;
}
