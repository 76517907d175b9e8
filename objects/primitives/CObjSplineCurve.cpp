/*
 * Evaluates a B-spline from its knots and control points and turns it into point samples. Drawing,
 * picking and the box all work on m_Samples, which is filled on first use and then kept; Clear and
 * Read empty it, but AddControlPoint and direct edits of the knots do not, so samples made earlier
 * must be cleared after such a change. Evaluate remembers the last span in m_nSpan to shorten the
 * next search, which is why sampling changes the object's state.
 */
#include "objects/primitives/CObjSplineCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/CFile.h"
#include "platform/StrFormat.h"

namespace {

// Nearest integer with an exact half going down (2.5 -> 2, 2.51 -> 3); 0 for values that are
// negative, not finite or beyond an int.
int RoundHalfDown(double value)
{
    // The negated comparisons also catch NaN, for which every comparison is false; the cast below
    // would be undefined for it.
    if (!(value > 0.0) || !(value < static_cast<double>(std::numeric_limits<int>::max())))
        return 0;
    return static_cast<int>(std::ceil(value - 0.5));
}

// The first k in [from, to] with t[k] <= x < t[k + 1], or -1. A fit's Newton steps move the
// parameter back as often as forth, and a step back makes the span search walk the whole curve:
// four spans are tested at a time (the same comparisons, the same first span).
int FirstSpan(const float* t, int from, int to, float x)
{
    int k = from;
#if defined(__SSE2__)
    const __m128 v = _mm_set1_ps(x);
    // A block reads t[k] to t[k + 4], at most t[to + 1], the same last knot the scalar loop needs.
    // With from 3 and to 9 it tests spans 3 to 6, and the scalar loop finishes 7 to 9.
    for (; k + 3 <= to; k += 4) {
        const __m128 in = _mm_and_ps(_mm_cmple_ps(_mm_loadu_ps(t + k), v), _mm_cmplt_ps(v, _mm_loadu_ps(t + k + 1)));
        // Only the block is known here; k stays at its start and the scalar loop below finds the
        // exact span in it.
        if (_mm_movemask_ps(in) != 0)
            break;
    }
#endif
    for (; k <= to; ++k)
        if (t[k] <= x && x < t[k + 1])
            return k;
    return -1;
}

} // namespace

CObjSplineCurve::CObjSplineCurve()
{
    m_nType = kSplineCurve;
    m_Knots.reserve(100);
    m_ControlPoints.m_Points.reserve(300);
    m_Samples.SetDisplayMode(kPolyline);
}

CObjSplineCurve::~CObjSplineCurve() = default;

void CObjSplineCurve::Clear()
{
    m_Knots.clear();
    m_ControlPoints.Clear();
    m_Samples.Clear();
    m_nSpan = 0;
}

void CObjSplineCurve::AddControlPoint(float x, float y, float z)
{
    CQNLPt p;
    p.x = x;
    p.y = y;
    p.z = z;
    m_ControlPoints.m_Points.push_back(p);
}

void CObjSplineCurve::Evaluate(float x, float& px, float& py, float& pz)
{
    const std::vector<CQNLPt>& P = m_ControlPoints.m_Points;
    const std::vector<float>& t = m_Knots;
    const int N = static_cast<int>(P.size());
    const int K = static_cast<int>(t.size());
    const int p = K - N - 1;
    if (N == 0) {
        px = py = pz = 0.0f;
        return;
    }
    auto take = [&](const CQNLPt& q) {
        px = q.x;
        py = q.y;
        pz = q.z;
    };
    // The test p < 0 comes first because it also covers an empty knot vector, where t[K - 1] would
    // be out of bounds. Spans are half open, so the last knot itself lies in none of them; the end
    // is answered with the last control point, which a clamped curve reaches there.
    if (p < 0 || x > t[K - 1] - 0.0001f) {
        take(P[N - 1]);
        return;
    }
    // Span search from the cached span, walking forward and wrapping round once.
    const int start = (m_nSpan >= p && m_nSpan <= N - 1) ? m_nSpan : p;
    int k = FirstSpan(t.data(), start, N - 1, x);
    if (k < 0)
        k = FirstSpan(t.data(), p, start - 1, x);
    if (k < 0) {
        // No span holds x: it lies before the first usable knot.
        take(x < t[p] ? P[0] : P[N - 1]);
        return;
    }
    m_nSpan = k;
    if (p == 0) {
        take(P[k]);
        return;
    }
    // de Boor: d[i] = P[k - p + i]; level r replaces d[i] by (1 - a) d[i] + a d[i + 1].
    float dx[16], dy[16], dz[16];
    std::vector<float> big;
    float *X = dx, *Y = dy, *Z = dz;
    // Up to degree 15 the stack arrays suffice; a higher degree uses one heap block split into
    // three runs of p + 1 values.
    if (p + 1 > 16) {
        big.resize(3 * static_cast<size_t>(p + 1));
        X = big.data();
        Y = X + p + 1;
        Z = Y + p + 1;
    }
    for (int i = 0; i <= p; ++i) {
        X[i] = P[k - p + i].x;
        Y[i] = P[k - p + i].y;
        Z[i] = P[k - p + i].z;
    }
    for (int r = 1; r <= p; ++r) {
        // Rising i lets the levels share one array: X[i + 1] still holds the previous level when
        // X[i] is replaced. Example: degree 1, knots 0 0 1 1, x values 0 and 10, parameter 0.25: k
        // = 1, a = 0.25, result 2.5.
        for (int i = 0; i <= p - r; ++i) {
            // t[k + 1 + i] > t[k - p + r + i] because the span k has positive length.
            const float a = (x - t[k - p + r + i]) / (t[k + 1 + i] - t[k - p + r + i]);
            X[i] = (1.0f - a) * X[i] + a * X[i + 1];
            Y[i] = (1.0f - a) * Y[i] + a * Y[i + 1];
            Z[i] = (1.0f - a) * Z[i] + a * Z[i + 1];
        }
    }
    px = X[0];
    py = Y[0];
    pz = Z[0];
}

CQNLPt CObjSplineCurve::EvaluatePoint(float x, int state)
{
    CQNLPt q;
    Evaluate(x, q.x, q.y, q.z);
    q.state = state;
    return q;
}

CQNLPt CObjSplineCurve::ControlPointWithState(int index, int state) const
{
    CQNLPt q = m_ControlPoints.m_Points[index];
    q.state = state;
    return q;
}

void CObjSplineCurve::Sample(CObjPtCloud* cloud, int count)
{
    cloud->Clear();
    const int N = m_ControlPoints.GetNumPoints();
    const int p = GetDegree();
    if (N == 0 || p < 0)
        return;
    // One point is set aside for the end point added after the loop. With count 11 and spans of
    // length 0.25 and 0.75 the budget is 10: the first span gets 2.5 rounded to 2, the second all
    // 8 left, and the end point makes 11.
    int budget = std::max(count, 2) - 1;
    for (int i = p; i <= N - 1; ++i) {
        const float u = m_Knots[i];
        const float D = m_Knots[i + 1] - u;
        // Repeated knots give spans of no length; skipping them also keeps the divisor below above
        // zero.
        if (D < 0.0001f)
            continue;
        // The span's share of the remaining budget by its part of the remaining parameter
        // range (which ends at 1).
        const int w = RoundHalfDown(static_cast<double>(budget) * D / std::max(1.0f - u, D));
        cloud->m_Points.push_back(i == p ? ControlPointWithState(0, 1) : EvaluatePoint(u, 1));
        for (int j = 1; j < w; ++j)
            cloud->m_Points.push_back(EvaluatePoint(u + j * D / w, 0));
        budget -= w;
    }
    cloud->m_Points.push_back(ControlPointWithState(N - 1, 1));
}

void CObjSplineCurve::SampleByDistance(CObjPtCloud* cloud, float spacing)
{
    cloud->Clear();
    cloud->m_Points.reserve(1000);
    const int N = m_ControlPoints.GetNumPoints();
    const int p = GetDegree();
    if (N == 0 || p < 0)
        return;
    for (int i = p; i <= N - 1; ++i) {
        const float u = m_Knots[i];
        const float D = m_Knots[i + 1] - u;
        if (D < 0.0001f)
            continue;
        const CQNLPt start = i == p ? ControlPointWithState(0, 1) : EvaluatePoint(u, 1);
        cloud->m_Points.push_back(start);
        // Span length from ten chords; the estimate leaves the cached span as it was.
        const int span = m_nSpan;
        double length = 0.0;
        float qx = start.x, qy = start.y, qz = start.z;
        for (int m = 1; m <= 10; ++m) {
            float x, y, z;
            Evaluate(u + 0.1f * m * D, x, y, z);
            length += std::sqrt(double(x - qx) * (x - qx) + double(y - qy) * (y - qy) +
                                double(z - qz) * (z - qz));
            qx = x;
            qy = y;
            qz = z;
        }
        // The ten chords end at the far end of the span, while the inner points start again near
        // u; restoring the span lets their search begin where it did before the estimate.
        m_nSpan = span;
        // Length 5 with spacing 2 gives 2.5, rounded to 2, so one inner point at the middle of the
        // parameter span. A spacing of 0 or less leaves just the span starts and the end point.
        const int c = spacing > 0.0f ? RoundHalfDown(length / spacing) : 0;
        if (c >= 2)
            for (int j = 1; j < c; ++j)
                cloud->m_Points.push_back(EvaluatePoint(u + j * D / c, 0));
    }
    cloud->m_Points.push_back(ControlPointWithState(N - 1, 1));
}

void CObjSplineCurve::CalcBoundingBox()
{
    if (m_Samples.m_Points.empty())
        Sample(&m_Samples, 1000);
    m_Samples.CalcBoundingBox();
    float b[6];
    m_Samples.GetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    SetBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
}

void CObjSplineCurve::Draw(int mode, int labelPass)
{
    if (labelPass == 1)
        return;
    if (m_Samples.m_Points.empty())
        Sample(&m_Samples, 1000);
    if (mode == kDrawHighlight)
        DrawBoundingBox();
    m_Samples.SetPointSize(GetPointSize());
    m_Samples.Draw(kDrawFull, 0);
}

void CObjSplineCurve::GetInfo(std::string& text)
{
    text = StrFormat("Number of knots: %d\n", static_cast<int>(m_Knots.size()));
    text += StrFormat("Polynomial degree: %d\n", GetDegree());
}

bool CObjSplineCurve::Write(CFile& file)
{
    const int32_t count = static_cast<int32_t>(m_Knots.size());
    if (!file.WriteValue(count))
        return false;
    if (count > 0 && !file.Write(m_Knots.data(), sizeof(float) * m_Knots.size()))
        return false;
    if (!m_ControlPoints.Write(file))
        return false;
    return file.WriteValue(static_cast<int32_t>(m_nSpan));
}

bool CObjSplineCurve::Read(CFile& file)
{
    int32_t count = 0;
    // The count is compared with the bytes left before anything is allocated, so a damaged record
    // cannot request a huge vector; the product is taken in 64 bits because a count of 2^30 would
    // overflow 32.
    if (!file.ReadValue(count) || count < 0 ||
        static_cast<uint64_t>(count) * sizeof(float) > file.BytesLeft()) {
        Clear();
        return false;
    }
    std::vector<float> knots(static_cast<size_t>(count));
    const uint64_t knotBytes = sizeof(float) * knots.size();
    if (count > 0 && file.Read(knots.data(), knotBytes) != knotBytes) {
        Clear();
        return false;
    }
    m_Knots.insert(m_Knots.end(), knots.begin(), knots.end());
    unsigned char normals = 0;
    int32_t span = 0;
    if (!m_ControlPoints.Read(file) || !file.ReadValue(normals) || !file.ReadValue(span)) {
        Clear();
        return false;
    }
    m_ControlPoints.m_bHasNormals = normals != 0;
    m_nSpan = span;
    // Old samples belong to the previous shape; emptying them makes the next draw, pick or box
    // build new ones.
    m_Samples.Clear();
    return true;
}

float CObjSplineCurve::PickDistance(const float* origin, const float* dir, float tol2, int& element, int& second,
                                    float* hit)
{
    if (m_Samples.m_Points.empty())
        Sample(&m_Samples, 1000);
    return m_Samples.PickPolylineDistance(origin, dir, tol2, element, second, hit);
}

float CObjSplineCurve::BasisFunction(int i, int k, float x)
{
    const std::vector<float>& t = m_Knots;
    const int K = static_cast<int>(t.size());
    const int N = m_ControlPoints.GetNumPoints();
    const int p = K - N - 1;
    const int q = k - 2;
    // This bound keeps t[i + q + 1], the highest knot read below, inside the vector.
    if (q < 0 || i < 0 || i + q + 1 >= K)
        return 0.0f;
    // At the last knot the half-open intervals would make every function 0, so the last one is set
    // to 1 and the sum stays 1 there.
    if (q == p && i == N - 1 && x == t[K - 1])
        return 1.0f;
    if (q == 0)
        return t[i] <= x && x < t[i + 1] ? 1.0f : 0.0f;
    // The index tests stand for the zero-length intervals at the ends of a clamped vector.
    float a = 0.0f, b = 0.0f;
    // In a clamped vector knots 0 to p are equal, and so are knots N to K - 1; the tests drop
    // terms whose interval lies wholly in either group. For p = q = 3 and i = 0 the first term
    // vanishes and the second divides by t[4] - t[1].
    if (p < i + q && i < N && t[i + q] != t[i])
        a = (x - t[i]) / (t[i + q] - t[i]);
    if (p < i + q + 1 && i + 1 < N && t[i + q + 1] != t[i + 1])
        b = (t[i + q + 1] - x) / (t[i + q + 1] - t[i + 1]);
    return (a != 0.0f ? a * BasisFunction(i, k - 1, x) : 0.0f) +
           (b != 0.0f ? b * BasisFunction(i + 1, k - 1, x) : 0.0f);
}

int CObjSplineCurve::CalcDerivative(CObjSplineCurve* result)
{
    const int N = m_ControlPoints.GetNumPoints();
    const int K = static_cast<int>(m_Knots.size());
    const int p = GetDegree();
    // The result must be another object, because clearing it would wipe the source before it is
    // read.
    if (p < 1 || N < 1 || result == this)
        return -1;
    result->Clear();
    // Two knots and one control point fewer lower the degree by one: a cubic with 8 knots and 4
    // points becomes a quadratic with 6 and 3.
    result->m_Knots.assign(m_Knots.begin() + 1, m_Knots.begin() + (K - 1));
    const std::vector<CQNLPt>& P = m_ControlPoints.m_Points;
    for (int i = 0; i + 1 < N; ++i) {
        const float d = m_Knots[i + p + 1] - m_Knots[i + 1];
        // Coinciding knots give a zero divisor; the control point then becomes 0 instead of
        // infinite or NaN.
        const float f = d != 0.0f ? p / d : 0.0f;
        CQNLPt q;
        q.x = f * (P[i + 1].x - P[i].x);
        q.y = f * (P[i + 1].y - P[i].y);
        q.z = f * (P[i + 1].z - P[i].z);
        result->m_ControlPoints.AddPoint(q);
    }
    return 0;
}
