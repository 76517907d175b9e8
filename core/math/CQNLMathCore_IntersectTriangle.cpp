// Intersections of lines, rays and segments with triangles, and containment in a triangle
// seen along a normal.

#include "core/math/CQNLMathCore.h"

namespace {

// The squared sine of the angle to a triangle's plane below which a segment with an end on the
// plane lies in it: the double volumes of float corners round far below it.
constexpr double kInPlaneSinSq = 1e-24;

int Sign(float v)
{
    return (v > 0.0f) - (v < 0.0f);
}

// p . (u x w) in double.
double Triple(const double* p, const double* u, const double* w)
{
    return p[0] * (u[1] * w[2] - u[2] * w[1]) + p[1] * (u[2] * w[0] - u[0] * w[2]) +
           p[2] * (u[0] * w[1] - u[1] * w[0]);
}

// Signed volumes q . (a x b), q . (b x c), q . (c x a) of the direction q against the triangle
// corners a, b, c (all relative to a common origin), in double (Vd) and rounded to float (V).
void SignedVolumes(const double* q, const double* a, const double* b, const double* c,
                   double* Vd, float* V)
{
    Vd[0] = Triple(q, a, b);
    Vd[1] = Triple(q, b, c);
    Vd[2] = Triple(q, c, a);
    for (int k = 0; k < 3; ++k)
        V[k] = float(Vd[k]);
}

// True when two of the three volumes have opposite signs (a zero agrees with anything): the
// line passes outside the triangle.
bool SignsDisagree(const float* V)
{
    const int a = Sign(V[0]), b = Sign(V[1]), c = Sign(V[2]);
    return a * b < 0 || b * c < 0 || c * a < 0;
}

// Vertex position code from the zero volumes, moving X onto the vertex: 5 (B) when V_AB and
// V_BC vanish, 6 (C) for V_BC and V_CA, 4 (A) for V_AB and V_CA; -1 when not at a vertex.
int VertexCode(const float* V, const float* A, const float* B, const float* C, float* X)
{
    const float* vertex = nullptr;
    int code = -1;
    if (V[0] == 0.0f && V[1] == 0.0f) {
        vertex = B;
        code = 5;
    } else if (V[1] == 0.0f && V[2] == 0.0f) {
        vertex = C;
        code = 6;
    } else if (V[0] == 0.0f && V[2] == 0.0f) {
        vertex = A;
        code = 4;
    }
    if (vertex) {
        X[0] = vertex[0];
        X[1] = vertex[1];
        X[2] = vertex[2];
    }
    return code;
}

// Edge position code from a single zero volume: 1 (AB), 2 (BC), 3 (CA), else 0 (inside).
int EdgeCode(const float* V)
{
    return V[0] == 0.0f ? 1 : V[1] == 0.0f ? 2 : V[2] == 0.0f ? 3 : 0;
}

void RelativeTo(const float* p, const float* origin, double* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = double(p[k]) - origin[k];
}

// Corners a, b, c of triangle ABC relative to origin, and the signed volumes of the direction
// q against them; false when their signs put the line outside the triangle.
bool VolumesAgree(const float* origin, const double* q, const float* A, const float* B,
                  const float* C, double* a, double* b, double* c, double* Vd, float* V)
{
    RelativeTo(A, origin, a);
    RelativeTo(B, origin, b);
    RelativeTo(C, origin, c);
    SignedVolumes(q, a, b, c, Vd, V);
    return !SignsDisagree(V);
}

// Whether segment P + s q (corners a, b, c relative to P) lies in the triangle's plane, its
// ends' heights hP and hQ (scaled by twice the area) within the rounding of the volumes. There
// the volumes' signs are rounding noise: on a flat strip between two lines of equal coordinates
// (the generators of a tube along an axis) they put an edge of the strip inside its other
// triangles. A segment in the plane does not cross the triangle. A triangle without area has
// no plane: false.
bool InPlane(const double* a, const double* b, const double* c, const double* q, double hP, double hQ)
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double areaSq = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    const double scaleSq = kInPlaneSinSq * areaSq * (q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    return areaSq > 0.0 && hP * hP <= scaleSq && hQ * hQ <= scaleSq;
}

} // namespace

bool CQNLMathCore::WeightsInside(const float* X, const float* A, const float* B,
                                 const float* C, const float* n, double* w) noexcept
{
    if (!ProjectedWeights(X, A, B, C, n, w))
        return false;
    for (int k = 0; k < 3; ++k)
        if (!(w[k] >= 0.0 && w[k] <= 1.0)) // NaN-safe: a NaN weight is outside
            return false;
    return true;
}

bool CQNLMathCore::IntersectRayTriangle(const float* O, const float* d, const float* A,
                                        const float* B, const float* C, const float* n, float* X,
                                        float* tau, int* code) const noexcept
{
    const double q[3] = {d[0], d[1], d[2]};
    double a[3], b[3], c[3], Vd[3];
    float V[3];
    if (!VolumesAgree(O, q, A, B, C, a, b, c, Vd, V))
        return false;
    if (!IntersectLinePlane(O, d, A, n, X))
        return false;
    const float ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    const int k = (ax >= ay && ax >= az) ? 0 : (ay >= az ? 1 : 2);
    if (d[k] == 0.0f)
        return false;
    *tau = (X[k] - O[k]) / d[k];
    if (V[0] == 0.0f && V[1] == 0.0f && V[2] == 0.0f)
        return false; // the line lies in the triangle's plane
    const int vc = VertexCode(V, A, B, C, X);
    *code = vc >= 0 ? vc : EdgeCode(V);
    return true;
}

bool CQNLMathCore::IntersectSegmentTriangle(const float* P, const float* Q, const float* A,
                                            const float* B, const float* C, float* X,
                                            int* code) const noexcept
{
    double q[3], a[3], b[3], c[3], Vd[3];
    float V[3];
    RelativeTo(Q, P, q);
    if (!VolumesAgree(P, q, A, B, C, a, b, c, Vd, V))
        return false;
    // Signed heights of P and Q over the triangle's plane, scaled by twice its area.
    const double hPd = -Triple(a, b, c);
    const double hQd = Vd[0] + Vd[1] + Vd[2] + hPd;
    if (InPlane(a, b, c, q, hPd, hQd))
        return false;
    const float hP = float(hPd), hQ = float(hQd);
    if ((hP > 0.0f && hQ > 0.0f) || (hP < 0.0f && hQ < 0.0f))
        return false;
    if (V[0] == 0.0f && V[1] == 0.0f && V[2] == 0.0f)
        return false;
    const int vc = VertexCode(V, A, B, C, X);
    if (vc >= 0) {
        // The line runs through the vertex; where the segment lies (almost) in the triangle's
        // plane the heights cannot tell whether the vertex is on the segment: it has to lie
        // between P and Q.
        double along = 0.0, length = 0.0;
        for (int k = 0; k < 3; ++k) {
            along += (double(X[k]) - P[k]) * q[k];
            length += q[k] * q[k];
        }
        if (!(along >= 0.0 && along <= length))
            return false;
        *code = vc;
        return true;
    }
    const float sum = std::fabs(hP) + std::fabs(hQ);
    if (sum == 0.0f)
        return false;
    // Weights formed first so that an end point lying on the plane is returned exactly.
    const float wP = std::fabs(hQ) / sum, wQ = std::fabs(hP) / sum;
    for (int k = 0; k < 3; ++k)
        X[k] = P[k] * wP + Q[k] * wQ;
    *code = EdgeCode(V);
    return true;
}

bool CQNLMathCore::IntersectSegmentTriangleN(const float* A, const float* B, const float* P,
                                             const float* Q, const float* R, const float* n,
                                             float* X, float* weights) const noexcept
{
    // The crossing with the triangle's plane (through P), kept in X also when it lies outside.
    if (!IntersectSegmentPlane(A, B, P, n, X))
        return false;
    double w[3];
    if (!WeightsInside(X, P, Q, R, n, w))
        return false;
    weights[0] = float(w[0]);
    weights[1] = float(w[1]);
    weights[2] = float(w[2]);
    return true;
}

bool CQNLMathCore::IntersectLineTriangle(const float* P, const float* d, const float* A,
                                         const float* B, const float* C, const float* n, float* X,
                                         int* code) const noexcept
{
    // The plane crossing X = P + ((n . (A - P)) / (n . d)) d is IntersectLinePlane's point.
    if (!IntersectLinePlane(P, d, A, n, X))
        return false;
    return PointInTriangleProjected(X, A, B, C, n, code);
}

bool CQNLMathCore::PointInTriangleProjected(const float* X, const float* A, const float* B,
                                            const float* C, const float* n,
                                            int* code) const noexcept
{
    double w[3];
    if (!WeightsInside(X, A, B, C, n, w))
        return false;
    const double alpha = w[0], beta = w[1], gamma = w[2];
    if (beta == 0.0 && gamma == 0.0)
        *code = 4;
    else if (alpha == 0.0 && gamma == 0.0)
        *code = 5;
    else if (alpha == 0.0 && beta == 0.0)
        *code = 6;
    else if (gamma == 0.0)
        *code = 1;
    else if (alpha == 0.0)
        *code = 2;
    else if (beta == 0.0)
        *code = 3;
    else
        *code = 0;
    return true;
}
