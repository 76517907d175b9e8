// Intersections of lines, rays and segments with planes and axis-aligned boxes, and the
// triangle-box and plane-box overlap tests.

#include "core/math/CQNLMathCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct BoxFace {
    int axis;
    bool upper;
    int code;
};
// The faces in the fixed visiting order x-min, x-max, y-min, y-max, z-min, z-max.
constexpr BoxFace kBoxFaces[6] = {{0, false, 4}, {0, true, 2}, {1, false, 1},
                                  {1, true, 3},  {2, false, 5}, {2, true, 6}};

// Hit H of the line O + tau d on one face, within the box bounds widened by slack on each side
// (bounds included); a direction component below 1e-6 skips the face, and aheadOnly skips hits
// with tau < 0.
bool BoxFaceHit(const float* O, const float* d, const float* lo, const float* hi,
                const BoxFace& face, bool aheadOnly, float* H, const float* slack = nullptr)
{
    const int k = face.axis;
    if (std::fabs(double(d[k])) < 1e-6)
        return false;
    const float w = face.upper ? hi[k] : lo[k];
    const float tau = (w - O[k]) / d[k];
    if (aheadOnly && tau < 0.0f)
        return false;
    for (int j = 0; j < 3; ++j)
        H[j] = O[j] + tau * d[j];
    H[k] = w;
    for (int j = 0; j < 3; ++j) {
        const float s = slack ? slack[j] : 0.0f;
        if (j != k && !(H[j] >= lo[j] - s && H[j] <= hi[j] + s))
            return false;
    }
    return true;
}

bool AllFinite(const float* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

} // namespace

bool CQNLMathCore::IntersectLinePlane(const float* P, const float* d, const float* Q,
                                      const float* n, float* X) const noexcept
{
    const float nd = Dot(n, d);
    if (nd == 0.0f)
        return false;
    const float lambda = SignedPlaneDistance(P, Q, n) / nd;
    float H[3];
    for (int k = 0; k < 3; ++k)
        H[k] = P[k] - lambda * d[k];
    // A line so nearly parallel that its hit overflows counts as parallel.
    if (!AllFinite(H))
        return false;
    X[0] = H[0];
    X[1] = H[1];
    X[2] = H[2];
    return true;
}

bool CQNLMathCore::IntersectSegmentPlane(const float* A, const float* B, const float* Q,
                                         const float* n, float* X) const noexcept
{
    float e[3], qa[3];
    Sub(B, A, e);
    Sub(Q, A, qa);
    const float den = Dot(n, e);
    if (den == 0.0f)
        return false;
    const float lambda = Dot(n, qa) / den;
    if (!(lambda >= 0.0f && lambda <= 1.0f))
        return false;
    for (int k = 0; k < 3; ++k)
        X[k] = A[k] + lambda * e[k];
    return true;
}

int CQNLMathCore::IntersectPlanes(const float* P1, const float* N1, const float* P2,
                                  const float* N2, float* L, float* u) const noexcept
{
    Cross(N1, N2, u);
    if (Normalize(u[0], u[1], u[2]) != 0)
        return -1;
    const float d1 = Dot(N1, P1), d2 = Dot(N2, P2), c = Dot(N1, N2);
    const float den = 1.0f - c * c;
    // Normals so nearly parallel that their cosine rounds to 1 are parallel planes.
    if (den == 0.0f) {
        u[0] = u[1] = u[2] = 0.0f;
        return -1;
    }
    const float a = (d1 - c * d2) / den, b = (d2 - c * d1) / den;
    for (int k = 0; k < 3; ++k)
        L[k] = a * N1[k] + b * N2[k];
    return 0;
}

int CQNLMathCore::IntersectRayAxisPlane(const float* O, const float* d, float w, char axis,
                                        float* X) const noexcept
{
    int k;
    switch (axis) {
    case 'X': k = 0; break;
    case 'Y': k = 1; break;
    case 'Z': k = 2; break;
    default: return 0;
    }
    if (std::fabs(double(d[k])) < 1e-6)
        return -1;
    const float tau = (w - O[k]) / d[k];
    if (tau < 0.0f)
        return 0;
    for (int j = 0; j < 3; ++j)
        X[j] = O[j] + tau * d[j];
    X[k] = w;
    return 1;
}

bool CQNLMathCore::PlaneBoxOverlap(const float* n, float delta, const float* h) const noexcept
{
    float vmin[3], vmax[3];
    for (int k = 0; k < 3; ++k) {
        vmin[k] = n[k] > 0.0f ? -h[k] : h[k];
        vmax[k] = -vmin[k];
    }
    if (Dot(n, vmin) + delta > 0.0f)
        return false;
    return Dot(n, vmax) + delta >= 0.0f;
}

bool CQNLMathCore::IntersectRayBox(const float* O, const float* d, float xmin, float xmax,
                                   float ymin, float ymax, float zmin, float zmax, float* X,
                                   int* face) const noexcept
{
    const float lo[3] = {xmin, ymin, zmin}, hi[3] = {xmax, ymax, zmax};
    int bestCode = 0;
    float best = 0.0f;
    for (const BoxFace& f : kBoxFaces) {
        float H[3];
        if (!BoxFaceHit(O, d, lo, hi, f, true, H))
            continue;
        const float s = SquaredDistance(H, O);
        if (bestCode == 0 || s < best) {
            best = s;
            bestCode = f.code;
            X[0] = H[0];
            X[1] = H[1];
            X[2] = H[2];
        }
    }
    if (bestCode == 0)
        return false;
    if (face)
        *face = bestCode;
    return true;
}

bool CQNLMathCore::IntersectLineBox(const float* P, const float* d, float xmin, float xmax,
                                    float ymin, float ymax, float zmin, float zmax, float* first,
                                    float* second, int* firstFace,
                                    int* secondFace) const noexcept
{
    const float lo[3] = {xmin, ymin, zmin}, hi[3] = {xmax, ymax, zmax};
    // A line through an edge of the box meets both faces of the edge there; rounding may put
    // each hit a hair outside the other face's bounds and lose the entry altogether. A few
    // units in the last place of slack keep it.
    float slack[3];
    for (int j = 0; j < 3; ++j)
        slack[j] = 4.0f * std::numeric_limits<float>::epsilon() * std::max(std::fabs(lo[j]), std::fabs(hi[j]));
    bool haveFirst = false, haveSecond = false;
    float farthest = 0.0f;
    for (const BoxFace& f : kBoxFaces) {
        if (!haveFirst) {
            if (BoxFaceHit(P, d, lo, hi, f, false, first, slack)) {
                *firstFace = f.code;
                haveFirst = true;
            }
            continue;
        }
        // A line through an edge or a corner of the box hits two or three faces there, at
        // (nearly) the first point: the second point is the face hit farthest from the first,
        // so that such a line still gets its true exit (or entry) and not the same point twice.
        float H[3];
        if (!BoxFaceHit(P, d, lo, hi, f, false, H, slack))
            continue;
        const float s = SquaredDistance(H, first);
        if (!haveSecond || s > farthest) {
            farthest = s;
            haveSecond = true;
            std::copy(H, H + 3, second);
            *secondFace = f.code;
        }
    }
    return haveSecond;
}

bool CQNLMathCore::TriangleBoxOverlap(const float* boxMin, const float* size, const float* A,
                                      const float* B, const float* C) const noexcept
{
    // Separating-axis test (Akenine-Moeller) about the box centre.
    float h[3], v[3][3];
    for (int k = 0; k < 3; ++k) {
        h[k] = size[k] * 0.5f;
        const float centre = boxMin[k] + h[k];
        v[0][k] = A[k] - centre;
        v[1][k] = B[k] - centre;
        v[2][k] = C[k] - centre;
    }
    float e[3][3];
    Sub(v[1], v[0], e[0]);
    Sub(v[2], v[1], e[1]);
    Sub(v[0], v[2], e[2]);

    // Nine axes edge x box axis. Both end points of an edge project alike, so one of them and
    // the opposite vertex span the triangle's interval.
    static constexpr float kUnit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        const float* onEdge = v[i];
        const float* opposite = v[(i + 2) % 3];
        for (int j = 0; j < 3; ++j) {
            float axis[3];
            Cross(e[i], kUnit[j], axis);
            const float p0 = Dot(axis, onEdge), p1 = Dot(axis, opposite);
            const float rad = std::fabs(axis[0]) * h[0] + std::fabs(axis[1]) * h[1] +
                              std::fabs(axis[2]) * h[2];
            if (std::min(p0, p1) > rad || std::max(p0, p1) < -rad)
                return false;
        }
    }
    // The three box axes.
    for (int k = 0; k < 3; ++k) {
        const float lo = std::min({v[0][k], v[1][k], v[2][k]});
        const float hi = std::max({v[0][k], v[1][k], v[2][k]});
        if (lo > h[k] || hi < -h[k])
            return false;
    }
    // The triangle's plane.
    float n[3];
    Cross(e[0], e[1], n);
    return PlaneBoxOverlap(n, -Dot(n, v[0]), h);
}
