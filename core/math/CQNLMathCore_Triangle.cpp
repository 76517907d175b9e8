// Distances of points from triangles, and the closest points of two segments.

#include "core/math/CQNLMathCore.h"

#include <algorithm>

// Returns the squared distance; the nearest point is A + s (B - A) + t (C - A). The code is 0 for
// the face, 1 to 3 for edges AB, BC, CA and 4 to 6 for vertices A, B, C.
float CQNLMathCore::PointTriangleDistanceSq(const float* P, const float* A, const float* B,
                                            const float* C, float* s, float* t,
                                            int* code) const noexcept
{
    // Region classification of the unconstrained minimum of the squared distance over the
    // plane, q(s, t) = |A + s E0 + t E1 - P|^2, then the constrained minimum in that region.
    float E0[3], E1[3], D[3];
    Sub(B, A, E0);
    Sub(C, A, E1);
    Sub(A, P, D);
    const float a = Dot(E0, E0), b = Dot(E0, E1), c = Dot(E1, E1);
    const float d = Dot(E0, D), e = Dot(E1, D), f = Dot(D, D);
    // det is the squared double area. ss and tt are still multiplied by it, so the region can be
    // chosen by signs and one comparison before anything is divided.
    const float det = std::fabs(a * c - b * b);
    float ss = b * e - c * d;
    float tt = b * d - a * e;
    auto q = [&](float u, float v) {
        return u * (a * u + b * v + 2.0f * d) + v * (b * u + c * v + 2.0f * e) + f;
    };
    bool degenerate = false;
    float result = 0.0f;
    int pos = 0;
    // Quotient of two region values; a zero divisor marks the triangle as collapsed.
    auto divide = [&](float num, float den) {
        if (den == 0.0f) {
            degenerate = true;
            return 0.0f;
        }
        return num / den;
    };
    auto vertexA = [&] { ss = 0.0f; tt = 0.0f; pos = 4; result = f; };
    auto vertexB = [&] { ss = 1.0f; tt = 0.0f; pos = 5; result = a + 2.0f * d + f; };
    auto vertexC = [&] { ss = 0.0f; tt = 1.0f; pos = 6; result = c + 2.0f * e + f; };
    // Edge AB (t = 0) from the side of A.
    auto edgeAB = [&] {
        // Along AB the squared distance is a s^2 + 2 d s + f, smallest at s = -d / a, where it
        // equals d s + f. For A = (0, 0), B = (2, 0), P = (1, 2): a = 4, d = -2, f = 5, so s = 0.5
        // and the result is 4.
        tt = 0.0f;
        if (d >= 0.0f)
            vertexA();
        else if (-d >= a)
            vertexB();
        else {
            ss = divide(-d, a);
            pos = 1;
            result = d * ss + f;
        }
    };
    // Edge CA (s = 0) from the side of A.
    auto edgeCA = [&] {
        ss = 0.0f;
        if (e >= 0.0f)
            vertexA();
        else if (-e >= c)
            vertexC();
        else {
            tt = divide(-e, c);
            pos = 3;
            result = e * tt + f;
        }
    };
    // Edge BC reached with n > 0: s runs from C (s = 0) to B (s = 1).
    auto edgeBC = [&](float n) {
        // m is the squared length of BC, and n / m is the foot's position measured from C. Callers
        // have already excluded n <= 0, so only the overshoot past B is tested here.
        const float m = a - 2.0f * b + c;
        if (n >= m)
            vertexB();
        else {
            ss = divide(n, m);
            tt = 1.0f - ss;
            pos = 2;
            result = q(ss, tt);
        }
    };

    if (ss + tt <= det) {
        if (ss < 0.0f && tt < 0.0f) { // region 4
            // In this region d and e cannot both be negative for a triangle with area, so the sign
            // of d alone decides which edge can hold the minimum.
            if (d < 0.0f)
                edgeAB();
            else
                edgeCA();
        } else if (ss < 0.0f) { // region 3
            edgeCA();
        } else if (tt < 0.0f) { // region 5
            edgeAB();
        } else { // region 0
            // Points exactly on an edge or vertex of the triangle also land here, since the sign
            // tests are strict, and get code 0. A zero det sets the collapsed flag through divide.
            ss = divide(ss, det);
            tt = divide(tt, det);
            pos = 0;
            result = q(ss, tt);
        }
    } else if (ss < 0.0f) { // region 2
        // The region beyond corner C. A positive difference means the distance drops when moving
        // from C towards B, so the minimum is on BC; otherwise it is on CA or at C.
        if (c + e > b + d)
            edgeBC((c + e) - (b + d));
        else {
            ss = 0.0f;
            if (c + e <= 0.0f)
                vertexC();
            else
                edgeCA();
        }
    } else if (tt < 0.0f) { // region 6
        if (a + d > b + e) {
            // The mirror image at corner B, with t running from B (t = 0) to C (t = 1). edgeBC
            // measures from the other end, so it cannot serve here.
            const float n = (a + d) - (b + e);
            const float m = a - 2.0f * b + c;
            if (n >= m)
                vertexC();
            else {
                tt = divide(n, m);
                ss = 1.0f - tt;
                pos = 2;
                result = q(ss, tt);
            }
        } else if (a + d <= 0.0f)
            vertexB();
        else
            edgeAB();
    } else { // region 1
        // Beyond BC only. For A = (0, 0), B = (1, 0), C = (0, 1), P = (1, 1): n = 1 and m = 2,
        // giving s = t = 0.5 and a squared distance of 0.5.
        const float n = c + e - b - d;
        if (n <= 0.0f)
            vertexC();
        else
            edgeBC(n);
    }

    // A collapsed triangle (or one so thin that a quotient overflows) answers with its
    // nearest vertex; ties go to A, then B.
    if (degenerate || !std::isfinite(result) || !std::isfinite(ss) || !std::isfinite(tt)) {
        const float dA = SquaredDistance(P, A), dB = SquaredDistance(P, B);
        const float dC = SquaredDistance(P, C);
        if (dA <= dB && dA <= dC) {
            // The helper sets s, t and the code; its result is then replaced by the distance
            // measured directly.
            vertexA();
            result = dA;
        } else if (dB <= dC) {
            vertexB();
            result = dB;
        } else {
            vertexC();
            result = dC;
        }
    }
    *s = ss;
    *t = tt;
    *code = pos;
    // Rounding in the quadratic can leave a tiny negative value when P touches the triangle;
    // callers may want its root.
    return std::fabs(result);
}

float CQNLMathCore::PointTriangleDistance(const float* P, const float* A, const float* B,
                                          const float* C, float* closest,
                                          int* code) const noexcept
{
    float n[3], F[3];
    TriangleNormal(A, B, C, n);
    ProjectPointOnPlane(P, A, n, F);
    double w[3];
    // A false return or a NaN weight fails this test and falls through to the vertex and edge
    // candidates.
    if (ProjectedWeights(F, A, B, C, n, w) && w[0] >= 0.0 && w[1] >= 0.0 && w[2] >= 0.0) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double x = w[0] * A[k] + w[1] * B[k] + w[2] * C[k];
            closest[k] = float(x);
            s += (P[k] - x) * (P[k] - x);
        }
        *code = 0;
        return float(std::sqrt(s));
    }
    // Outside (or collapsed): vertices first, then edges; a candidate replaces the best only
    // when strictly nearer.
    double best = 0.0;
    // A code of -1 makes the first offer win unconditionally, so the initial best of 0 is never
    // compared.
    int bestCode = -1;
    float bestPt[3] = {0.0f, 0.0f, 0.0f};
    auto offer = [&](double dist, const float* pt, int c) {
        if (bestCode < 0 || dist < best) {
            best = dist;
            bestCode = c;
            bestPt[0] = pt[0];
            bestPt[1] = pt[1];
            bestPt[2] = pt[2];
        }
    };
    auto vertexDist = [&](const float* V) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k)
            s += (double(P[k]) - V[k]) * (double(P[k]) - V[k]);
        return s;
    };
    // Offering vertices before edges matters: an edge whose nearest point is its end ties with
    // that vertex and does not displace its code.
    offer(vertexDist(A), A, 4);
    offer(vertexDist(B), B, 5);
    offer(vertexDist(C), C, 6);
    const float* edges[3][2] = {{A, B}, {B, C}, {C, A}};
    for (int i = 0; i < 3; ++i) {
        float t, pt[3];
        const double dist = PointSegmentDistanceSq(P, edges[i][0], edges[i][1], &t, pt);
        offer(dist, pt, i + 1);
    }
    closest[0] = bestPt[0];
    closest[1] = bestPt[1];
    closest[2] = bestPt[2];
    *code = bestCode;
    return float(std::sqrt(best));
}

// Takes the smallest distance among the 16 pairs of corners and centroids. These points all belong
// to the triangles, so apart from rounding the result is never below the true distance, but it can
// be well above it, even for triangles that cross.
float CQNLMathCore::TriangleDistanceApprox(const float* A1, const float* B1, const float* C1,
                                           const float* A2, const float* B2,
                                           const float* C2) const noexcept
{
    float c1[3], c2[3];
    for (int k = 0; k < 3; ++k) {
        c1[k] = (A1[k] + B1[k] + C1[k]) / 3.0f;
        c2[k] = (A2[k] + B2[k] + C2[k]) / 3.0f;
    }
    const float* first[4] = {A1, B1, C1, c1};
    const float* second[4] = {A2, B2, C2, c2};
    float best = SquaredDistance(first[0], second[0]);
    for (const float* p : first)
        for (const float* q : second)
            best = std::min(best, SquaredDistance(p, q));
    return std::sqrt(best);
}

// Returns the squared distance between the closest points of the two lines, or -1 when a segment
// has no length, the directions are nearly parallel or either point falls outside its segment;
// nothing is clamped to the ends. On failure s, t and midpoint may be unwritten, as t is stored
// first, then s, then midpoint.
float CQNLMathCore::SegmentSegmentClosest(const float* A, const float* B, const float* C,
                                          const float* D, float* s, float* t,
                                          float* midpoint) const noexcept
{
    float d1[3], d2[3];
    Sub(B, A, d1);
    Sub(D, C, d2);
    const float l1 = Dot(d1, d1), l2 = Dot(d2, d2);
    if (l1 <= 0.0f || l2 <= 0.0f)
        return -1.0f;
    double dd = 0.0, q1 = 0.0, q2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        dd += double(d1[k]) * d2[k];
        q1 += double(d1[k]) * d1[k];
        q2 += double(d2[k]) * d2[k];
    }
    const double cosine = dd / std::sqrt(q1 * q2);
    // A cosine of 0.999 corresponds to about 2.6 degrees between the lines.
    if (cosine > 0.999 || cosine < -0.999)
        return -1.0f;
    float n[3], m1[3], m2[3], ca[3];
    Cross(d1, d2, n);
    // m1 is normal to the plane holding line AB and the common perpendicular n; line CD meets that
    // plane at t. m2 does the same for s. With A = (0, 0, 0), B = (2, 0, 0), C = (1, -1, 3), D =
    // (1, 1, 3), den1 = -16 and den2 = 16, s = t = 0.5 and the result is 9.
    Cross(d1, n, m1);
    Cross(d2, n, m2);
    Sub(C, A, ca);
    // Both denominators are -|n|^2 and |n|^2; they can only vanish by underflow of very short
    // segments, which then count as parallel.
    const float den1 = Dot(m1, d2), den2 = Dot(m2, d1);
    if (den1 == 0.0f || den2 == 0.0f)
        return -1.0f;
    const float tt = -Dot(m1, ca) / den1;
    *t = tt;
    if (tt < 0.0f || tt > 1.0f)
        return -1.0f;
    const float ss = Dot(m2, ca) / den2;
    *s = ss;
    if (ss < 0.0f || ss > 1.0f)
        return -1.0f;
    float p[3], q[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = A[k] + ss * d1[k];
        q[k] = C[k] + tt * d2[k];
        midpoint[k] = (p[k] + q[k]) * 0.5f;
    }
    return SquaredDistance(p, q);
}
