#include "fitting/CQNLSplineFunc.h"

#include <cmath>
#include <vector>

#include "objects/CObjPtCloud.h"
#include "objects/CObjSplineCurve.h"

namespace {

struct V3 {
    double x = 0, y = 0, z = 0;
};

V3 Of(const CQNLPt& p)
{
    return {p.x, p.y, p.z};
}
V3 operator-(const V3& a, const V3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator+(const V3& a, const V3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator*(double s, const V3& a)
{
    return {s * a.x, s * a.y, s * a.z};
}
double Length(const V3& a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

CQNLPt ControlPoint(const V3& v)
{
    CQNLPt q;
    q.x = static_cast<float>(v.x);
    q.y = static_cast<float>(v.y);
    q.z = static_cast<float>(v.z);
    return q;
}

} // namespace

int CQNLSplineFunc::InterpolateCurve(const CObjPtCloud* points, CObjSplineCurve* spline,
                                     const float* startTangent, const float* endTangent)
{
    spline->Clear();
    const std::vector<CQNLPt>& P = points->m_Points;
    // Indices of the points to interpolate: a point equal to the one before it is skipped,
    // and the last record of a run of equal end points is the curve's end.
    std::vector<int> idx;
    idx.reserve(P.size());
    for (int i = 0; i < static_cast<int>(P.size()); ++i) {
        if (!idx.empty() && Length(Of(P[i]) - Of(P[idx.back()])) == 0.0) {
            if (i == static_cast<int>(P.size()) - 1 && idx.size() > 1)
                idx.back() = i;
            continue;
        }
        idx.push_back(i);
    }
    const int m = static_cast<int>(idx.size()) - 1; // number of segments
    if (m < 1)
        return -1;

    std::vector<V3> Q(m + 1);
    for (int k = 0; k <= m; ++k)
        Q[k] = Of(P[idx[k]]);
    std::vector<double> chord(m);
    double total = 0.0;
    for (int k = 0; k < m; ++k) {
        chord[k] = Length(Q[k + 1] - Q[k]);
        total += chord[k];
    }

    // Unit directions at the points; the end directions are handled below.
    std::vector<V3> T(m + 1);
    T[0] = startTangent ? V3{startTangent[0], startTangent[1], startTangent[2]}
                        : (1.0 / chord[0]) * (Q[1] - Q[0]);
    for (int k = 1; k < m; ++k) {
        const double a = chord[k - 1], b = chord[k];
        const V3 d = (b / (a + b) / a) * (Q[k] - Q[k - 1]) + (a / (a + b) / b) * (Q[k + 1] - Q[k]);
        const double len = Length(d);
        // A full reversal has no parabola direction: the outgoing chord's is taken.
        T[k] = len > 0.0 ? (1.0 / len) * d : (1.0 / b) * (Q[k + 1] - Q[k]);
    }
    if (endTangent)
        T[m] = V3{endTangent[0], endTangent[1], endTangent[2]};

    // Control points: Q[k], Q[k] + T[k] c / 3, Q[k+1] - T[k+1] c / 3 for each segment, then
    // the last point.
    std::vector<CQNLPt>& C = spline->m_ControlPoints.m_Points;
    C.reserve(3 * static_cast<size_t>(m) + 1);
    for (int k = 0; k < m; ++k) {
        const double c3 = chord[k] / 3.0;
        C.push_back(k == 0 ? P[idx[0]] : ControlPoint(Q[k]));
        const V3 b1 = Q[k] + c3 * T[k];
        C.push_back(ControlPoint(b1));
        if (k == m - 1 && !endTangent)
            C.push_back(ControlPoint(0.5 * (Q[m] + b1)));
        else
            C.push_back(ControlPoint(Q[k + 1] - c3 * T[k + 1]));
    }
    C.push_back(P[idx[m]]);

    // Clamped knots: 0 four times, each inner chord-length parameter three times, 1 four times.
    std::vector<float>& knots = spline->m_Knots;
    knots.assign(4, 0.0f);
    double acc = 0.0;
    for (int k = 1; k < m; ++k) {
        acc += chord[k - 1];
        const float u = static_cast<float>(acc / total);
        knots.insert(knots.end(), 3, u);
    }
    knots.insert(knots.end(), 4, 1.0f);
    spline->m_nSpan = 0;
    return 0;
}
