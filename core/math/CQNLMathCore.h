#pragma once
// Stateless single-precision geometry routines (vectors, distances, intersections, triangle
// measures, rotations). Every algorithm object embeds one (CQNLBase::m_MathCore) and calls it
// through m_pMath.
//
// Conventions shared by every routine:
// - A point or vector is three consecutive floats x, y, z passed by address (the coordinates of
//   a CQNLPt or a plain float[3]); results are written through the addresses given. The 2-D
//   routines read and write only x and y.
// - Arithmetic is single precision unless a routine says double.
// - Results are int codes (0 success, -1 failure), bools (hit or not) or floats (distances,
//   squared distances, angles in radians).
// - Triangle position code: 0 inside, 1 edge AB, 2 edge BC, 3 edge CA, 4 vertex A, 5 vertex B,
//   6 vertex C.
// - Box face code: 4 x-min, 2 x-max, 1 y-min, 3 y-max, 5 z-min, 6 z-max; faces are always
//   visited in the order x-min, x-max, y-min, y-max, z-min, z-max.
// - Rigid transform: rotation R of nine floats row by row and translation t; p' = R p + t.
// - No routine allocates, logs or throws, and none keeps state: any number of threads may call
//   one instance at the same time.
// - Degenerate input (zero-length vectors, parallel lines, collapsed triangles) has one defined
//   answer, given in each routine's comment; no routine hands on a NaN it made itself.

#include <cmath>
#include <vector>

class CQNLMathCore {
public:
    CQNLMathCore() = default;
    virtual ~CQNLMathCore() = default;

    // ---- Vector basics -------------------------------------------------------------------

    // Scales (x, y, z) to length 1 and returns 0. A vector whose length computes to 0 becomes
    // (0, 0, 0) and -1 is returned.
    int Normalize(float& x, float& y, float& z) const noexcept;
    // Squared distance |P - Q|^2, never below 0.
    float SquaredDistance(const float* P, const float* Q) const noexcept;
    // Writes the point (1 - u - v) A + u B + v C to out.
    void BarycentricPoint(const float* A, const float* B, const float* C, float u, float v,
                          float* out) const noexcept;
    // Determinant of the 3x3 matrix whose rows are (a, b, c), (d, e, f), (g, h, i).
    float Determinant3(float a, float b, float c, float d, float e, float f, float g, float h,
                       float i) const noexcept;
    // Writes the unit normal of (B - A) x (C - A); (0, 0, 0) for a degenerate triangle.
    void TriangleNormal(const float* A, const float* B, const float* C, float* n) const noexcept;
    // Writes a unit vector perpendicular to v and returns 0; returns -1 and leaves out
    // untouched when v is the zero vector.
    int PerpendicularVector(const float* v, float* out) const noexcept;
    // 2-D: (Px - Qx) dy - (Py - Qy) dx, the signed distance of P from the line through Q along
    // the unit vector d; positive on the right-hand side of d (x right, y up).
    float SignedDistance2D(const float* P, const float* Q, const float* d) const noexcept;
    // The smallest of the six coordinate differences between A and B and between A and C.
    float MinAxisDistance(const float* A, const float* B, const float* C) const noexcept;

    // ---- Points against planes and lines (unit vectors are not normalised here) -------------

    // Signed distance (P - Q) . n of P from the plane through Q with normal n.
    float SignedPlaneDistance(const float* P, const float* Q, const float* n) const noexcept;
    // |(P - Q) . n|.
    float AbsPlaneDistance(const float* P, const float* Q, const float* n) const noexcept;
    // Foot of P on the plane through Q with unit normal n; returns the signed distance
    // s = (P - Q) . n, foot = P - s n.
    float ProjectPointOnPlane(const float* P, const float* Q, const float* n,
                              float* foot) const noexcept;
    // Foot of P on the line through Q along the unit direction D: t = (P - Q) . D,
    // foot = Q + t D; returns |P - foot|.
    float ProjectPointOnLine(const float* P, const float* Q, const float* D, float* t,
                             float* foot) const noexcept;
    // Squared distance of P from the infinite line through Q along the unit direction D.
    float PointLineDistanceSq(const float* P, const float* Q, const float* D) const noexcept;
    // Distance of P from the infinite line through A and B; t is the unclamped parameter of the
    // foot A + t (B - A). A = B gives t = 0, foot = A and |P - A|.
    float PointLineDistance(const float* P, const float* A, const float* B, float* t,
                            float* foot) const noexcept;
    // Squared distance of P from segment AB, computed in double: t clamped to 0..1,
    // closest = A + t (B - A) rounded to float. A = B gives t = 0 and closest = A.
    double PointSegmentDistanceSq(const float* P, const float* A, const float* B, float* t,
                                  float* closest) const noexcept;

    // ---- Points against triangles and segments ------------------------------------------------

    // Squared distance of P from triangle ABC by region classification; the closest point is
    // A + s (B - A) + t (C - A). A collapsed triangle falls back to its nearest vertex.
    float PointTriangleDistanceSq(const float* P, const float* A, const float* B, const float* C,
                                  float* s, float* t, int* code) const noexcept;
    // Distance of P from triangle ABC by projection onto its plane, with the closest point and
    // the position code; outside the triangle (or for a collapsed one) the nearest vertex or
    // edge wins, earlier candidates keeping ties.
    float PointTriangleDistance(const float* P, const float* A, const float* B, const float* C,
                                float* closest, int* code) const noexcept;
    // Smallest distance between the vertices and centroids of two triangles (sixteen pairs).
    float TriangleDistanceApprox(const float* A1, const float* B1, const float* C1,
                                 const float* A2, const float* B2, const float* C2) const noexcept;
    // Closest points of segments AB and CD: returns their squared distance and writes the
    // parameters s (on AB), t (on CD) and the midpoint of the two points; -1 for a zero-length
    // segment, nearly parallel segments (|cos| > 0.999) or a parameter outside 0..1.
    float SegmentSegmentClosest(const float* A, const float* B, const float* C, const float* D,
                                float* s, float* t, float* midpoint) const noexcept;

    // ---- Points against a finite cylinder with axis A..B and radius r ------------------------

    // Signed distance from the lateral surface (no caps; beyond the ends from the rim
    // circles); negative nearer the axis than r.
    float PointCylinderDistance(const float* P, const float* A, const float* B,
                                float r) const noexcept;
    // True when the foot of P lies within A..B and P is at most r from the axis.
    bool IsInsideCylinder(const float* P, const float* A, const float* B, float r) const noexcept;
    // r minus the axis distance when P is inside the cylinder, otherwise -1.
    float CylinderDepth(const float* P, const float* A, const float* B, float r) const noexcept;

    // ---- Triangle measures and angles ---------------------------------------------------------

    // Area by Heron's formula in float; 0 when rounding makes the radicand negative.
    float TriangleArea(const float* A, const float* B, const float* C) const noexcept;
    // Heights from A onto BC, from B onto CA and from C onto AB; a zero-length side gives the
    // length of the adjacent side as one height and 0 for the others.
    void TriangleHeights(const float* A, const float* B, const float* C, float* hA, float* hB,
                         float* hC) const noexcept;
    // Circle through A, B, C: returns 0 with centre, unit normal and radius, or -1 for
    // collinear points (normal then holds the zero vector).
    int Circumcircle(const float* A, const float* B, const float* C, float* centre,
                     float* normal, float* radius) const noexcept;
    // Angle between unit vectors u and v, 0..pi; accurate near 0 and pi.
    float AngleBetween(const float* u, const float* v) const noexcept;
    // Angle AVB; a zero-length leg counts as the zero vector (giving pi/2).
    float AngleAtVertex(const float* A, const float* V, const float* B) const noexcept;
    // Smallest interior angle of ABC; 0 when two points coincide.
    float MinTriangleAngle(const float* A, const float* B, const float* C) const noexcept;
    // Largest interior angle of ABC.
    float MaxTriangleAngle(const float* A, const float* B, const float* C) const noexcept;
    // 2-D: unit bisector of the angle APB, turned to the right of the chord A->B; returns 0, or
    // -1 (outputs 0) for A = B, a zero-length leg or a straight angle.
    int Bisector2D(const float* A, const float* P, const float* B, float* x,
                   float* y) const noexcept;

    // ---- Lines, rays and segments against planes and boxes ---------------------------------

    // Line through P along d against the plane through Q with normal n (both directions of the
    // line count). False when the line is parallel to the plane (or so nearly parallel that the
    // hit does not fit in a float).
    bool IntersectLinePlane(const float* P, const float* d, const float* Q, const float* n,
                            float* X) const noexcept;
    // Segment AB against the plane through Q with normal n; false when parallel or when the
    // crossing lies outside the segment.
    bool IntersectSegmentPlane(const float* A, const float* B, const float* Q, const float* n,
                               float* X) const noexcept;
    // Line of two planes (unit normals): returns 0 with the line point nearest the origin and
    // the unit direction, or -1 (direction zeroed) for parallel planes.
    int IntersectPlanes(const float* P1, const float* N1, const float* P2, const float* N2,
                        float* L, float* u) const noexcept;
    // Ray from O along d against the plane where axis 'X', 'Y' or 'Z' equals w: 1 with the hit
    // (that coordinate exactly w), 0 when the plane is behind O or the letter is unknown, -1
    // when the direction's component along the axis is below 1e-6.
    int IntersectRayAxisPlane(const float* O, const float* d, float w, char axis,
                              float* X) const noexcept;
    // Whether the plane n . x + delta = 0 meets the origin-centred box with half sizes h.
    bool PlaneBoxOverlap(const float* n, float delta, const float* h) const noexcept;
    // Hit of the ray from O along d on the box surface nearest to O, with its face code (face
    // may be null). Components of d below 1e-6 skip that pair of faces; ties keep the earlier
    // face.
    bool IntersectRayBox(const float* O, const float* d, float xmin, float xmax, float ymin,
                         float ymax, float zmin, float zmax, float* X, int* face) const noexcept;
    // The two points where the whole line through P along d meets the box: first is the first
    // face hit in face order, second the face hit farthest from it (the other end of the chord,
    // also for a line through an edge or a corner, which meets several faces at one point);
    // true when there are two hits. With one hit only, first and firstFace hold it and false is
    // returned.
    bool IntersectLineBox(const float* P, const float* d, float xmin, float xmax, float ymin,
                          float ymax, float zmin, float zmax, float* first, float* second,
                          int* firstFace, int* secondFace) const noexcept;
    // Whether triangle ABC overlaps the box with minimum corner boxMin and edge lengths size
    // (separating-axis test).
    bool TriangleBoxOverlap(const float* boxMin, const float* size, const float* A,
                            const float* B, const float* C) const noexcept;

    // ---- Lines, rays and segments against triangles -----------------------------------------

    // Line through O along d against triangle ABC with plane normal n, by signed volumes:
    // hit X, line parameter tau (negative behind O) and position code. False for a line in
    // the triangle's plane or parallel to it.
    bool IntersectRayTriangle(const float* O, const float* d, const float* A, const float* B,
                              const float* C, const float* n, float* X, float* tau,
                              int* code) const noexcept;
    // Segment PQ against triangle ABC by signed volumes: crossing point and position code.
    bool IntersectSegmentTriangle(const float* P, const float* Q, const float* A, const float* B,
                                  const float* C, float* X, int* code) const noexcept;
    // Segment AB against triangle PQR with normal n: crossing point X (written once the plane
    // is crossed) and the weights of P, Q and R (three floats) when it lies in the triangle.
    bool IntersectSegmentTriangleN(const float* A, const float* B, const float* P, const float* Q,
                                   const float* R, const float* n, float* X,
                                   float* weights) const noexcept;
    // Whole line through P along d against triangle ABC with normal n: hit X and position code.
    bool IntersectLineTriangle(const float* P, const float* d, const float* A, const float* B,
                               const float* C, const float* n, float* X,
                               int* code) const noexcept;
    // Whether X lies in triangle ABC seen along n (weights in 0..1), with the position code;
    // false for a triangle that collapses in that view.
    bool PointInTriangleProjected(const float* X, const float* A, const float* B, const float* C,
                                  const float* n, int* code) const noexcept;

    // ---- Spheres and cylinders ------------------------------------------------------------------

    // Line through P along d against the sphere (M, r): the number of hits 0, 1 or 2; of two,
    // first is the one nearer P in line parameter. A zero direction gives 0.
    int IntersectLineSphere(const float* P, const float* d, const float* M, float r, float* first,
                            float* second) const noexcept;
    // Line through P along d against the infinite cylinder of radius r around line AB: 2 hits
    // in line order, 0 for a miss, a tangent or a line parallel to the axis, -1 when A = B.
    int IntersectLineCylinder(const float* P, const float* d, const float* A, const float* B,
                              float r, float* first, float* second) const noexcept;
    // As IntersectLineCylinder, keeping only hits whose axis parameter lies in 0..1: -1, 0, 1
    // or 2, the kept hits filling first, then second.
    int IntersectLineFiniteCylinder(const float* P, const float* d, const float* A,
                                    const float* B, float r, float* first,
                                    float* second) const noexcept;
    // Segment P1P2 against the infinite cylinder of radius r around the axis from C along v:
    // -1 for a zero axis, else the number of hits on the segment (0, 1 or 2).
    int IntersectSegmentCylinder(const float* P1, const float* P2, const float* C, const float* v,
                                 float r, float* first, float* second) const noexcept;

    // ---- Plane (2-D) routines ----------------------------------------------------------------

    // Crossing X of the lines P + l d and Q + m e. Callers pass lines that cross; parallel
    // lines yield X = P.
    void IntersectLines2D(const float* P, const float* d, const float* Q, const float* e,
                          float* X) const noexcept;
    // Ray from P along d against segment AB: writes the ray parameter and the segment parameter
    // and returns 0 when the ray meets the segment, -1 otherwise (parallel: nothing written).
    int IntersectRaySegment2D(const float* P, const float* d, const float* A, const float* B,
                              float* lambda, float* mu) const noexcept;
    // Crossing of segments AB and CD: 0 with the point, -1 for collinear or non-crossing
    // segments. A touching end point counts only when the other end lies strictly on the
    // negative side.
    int IntersectSegments2D(const float* A, const float* B, const float* C, const float* D,
                            float* X) const noexcept;
    // Even-odd test of (x, y) against a polygon given open or closed; 0 at once outside the
    // bounds. Vectors of unequal length use their common length.
    int PointInPolygon(float x, float y, const std::vector<float>& xs, const std::vector<float>& ys,
                       float xmin, float xmax, float ymin, float ymax) const noexcept;
    // As PointInPolygon on int coordinates, the crossing abscissa in integer arithmetic.
    int PointInPolygonInt(int x, int y, const std::vector<int>& xs, const std::vector<int>& ys,
                          int xmin, int xmax, int ymin, int ymax) const noexcept;

    // ---- Rotations and rigid transforms --------------------------------------------------------

    // Right-handed rotation by theta (radians) about the axis through M along the unit vector
    // a: writes R and t = M - R M.
    void RotationAboutAxis(const float* M, const float* a, float theta, float* R,
                           float* t) const noexcept;
    // Rotation turning unit vector f onto unit vector g; parallel vectors turn about a fixed
    // perpendicular axis (opposite ones by a half turn); a zero f gives the identity.
    void RotationFromTo(const float* f, const float* g, float* R) const noexcept;
    // As RotationFromTo, treating vectors as parallel up to a squared cross product of 1e-9.
    void RotationFromToTolerant(const float* f, const float* g, float* R) const noexcept;
    // Turns unit vector v towards unit target g until it is phi from g, in their common plane:
    // returns 0 with the result, or -1 (out untouched) when v is already within phi.
    int RotateTowards(const float* v, const float* g, float phi, float* out) const noexcept;
    // Rigid transform mapping the orthonormal frame (O1; U1, V1, W1) onto (O2; U2, V2, W2); the
    // axes come in pairs, first-frame axis then its image.
    void TransformFromFrames(const float* O1, const float* O2, const float* U1, const float* U2,
                             const float* V1, const float* V2, const float* W1, const float* W2,
                             float* R, float* t) const noexcept;
    // TransformFromFrames with the third axes completed as U x V.
    void TransformFromAxisPairs(const float* O1, const float* O2, const float* U1,
                                const float* U2, const float* V1, const float* V2, float* R,
                                float* t) const noexcept;
    // Rotation turning direction f onto g (tolerant variant when asked) and the translation
    // that then maps p onto q.
    void TransformFromDirections(const float* p, const float* q, const float* f, const float* g,
                                 float* R, float* t, bool tolerant) const noexcept;
    // Appends (R2, t2) after (R1, t1) in place: R1 = R2 R1, t1 = R2 t1 + t2.
    void AppendTransform(float* R1, float* t1, const float* R2, const float* t2) const noexcept;
    // R = R2 R1, t = R2 t1 + t2 (first R1, t1, then R2, t2); the outputs may alias any input.
    void CombineTransforms(const float* R1, const float* t1, const float* R2, const float* t2,
                           float* R, float* t) const noexcept;
    // out = R p + t; out may be p.
    void TransformPoint(const float* p, float* out, const float* R, const float* t) const noexcept;
    // out = R^T (p - t); out may be p.
    void InverseTransformPoint(const float* p, float* out, const float* R,
                               const float* t) const noexcept;

private:
    static float Dot(const float* a, const float* b) noexcept
    {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    }
    static void Sub(const float* a, const float* b, float* out) noexcept
    {
        out[0] = a[0] - b[0];
        out[1] = a[1] - b[1];
        out[2] = a[2] - b[2];
    }
    static void Cross(const float* a, const float* b, float* out) noexcept
    {
        const float x = a[1] * b[2] - a[2] * b[1];
        const float y = a[2] * b[0] - a[0] * b[2];
        const float z = a[0] * b[1] - a[1] * b[0];
        out[0] = x;
        out[1] = y;
        out[2] = z;
    }
    // Weights (of A, B, C) of X in triangle ABC in the two coordinates that the largest
    // component of n does not name, in double; false when the triangle collapses there.
    static bool ProjectedWeights(const float* X, const float* A, const float* B, const float* C,
                                 const float* n, double* w) noexcept;
    // ProjectedWeights, and all three weights within 0..1.
    static bool WeightsInside(const float* X, const float* A, const float* B, const float* C,
                              const float* n, double* w) noexcept;
    // Writes t and the foot Q + t e; returns |P - foot|.
    float FootAndDistance(const float* P, const float* Q, const float* e, float t, float* tOut,
                          float* foot) const noexcept;
    // R = c I + (1 - c) a a^T + s [a]x: rotation about unit axis a with cosine c and sine s.
    static void AxisRotation(const float* a, float c, float s, float* R) noexcept;
    void RotationFromToThreshold(const float* f, const float* g, bool tolerant,
                                 float* R) const noexcept;
};

// The basics below sit in the innermost loops of the whole program and are kept inline.

inline int CQNLMathCore::Normalize(float& x, float& y, float& z) const noexcept
{
    const float len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0f) {
        x = y = z = 0.0f;
        return -1;
    }
    x /= len;
    y /= len;
    z /= len;
    return 0;
}

inline float CQNLMathCore::SquaredDistance(const float* P, const float* Q) const noexcept
{
    float d[3];
    Sub(P, Q, d);
    const float s = Dot(d, d);
    return s > 0.0f ? s : 0.0f;
}

inline void CQNLMathCore::BarycentricPoint(const float* A, const float* B, const float* C,
                                           float u, float v, float* out) const noexcept
{
    const float w = 1.0f - u - v;
    for (int k = 0; k < 3; ++k)
        out[k] = w * A[k] + u * B[k] + v * C[k];
}

inline float CQNLMathCore::Determinant3(float a, float b, float c, float d, float e, float f,
                                        float g, float h, float i) const noexcept
{
    return a * e * i + b * f * g + c * d * h - c * e * g - b * d * i - a * f * h;
}

inline void CQNLMathCore::TriangleNormal(const float* A, const float* B, const float* C,
                                         float* n) const noexcept
{
    float u[3], v[3];
    Sub(B, A, u);
    Sub(C, A, v);
    Cross(u, v, n);
    Normalize(n[0], n[1], n[2]);
}

inline float CQNLMathCore::SignedPlaneDistance(const float* P, const float* Q,
                                               const float* n) const noexcept
{
    float d[3];
    Sub(P, Q, d);
    return Dot(d, n);
}

inline float CQNLMathCore::AbsPlaneDistance(const float* P, const float* Q,
                                            const float* n) const noexcept
{
    return std::fabs(SignedPlaneDistance(P, Q, n));
}

inline float CQNLMathCore::ProjectPointOnPlane(const float* P, const float* Q, const float* n,
                                               float* foot) const noexcept
{
    const float s = SignedPlaneDistance(P, Q, n);
    for (int k = 0; k < 3; ++k)
        foot[k] = P[k] - s * n[k];
    return s;
}

inline float CQNLMathCore::ProjectPointOnLine(const float* P, const float* Q, const float* D,
                                              float* t, float* foot) const noexcept
{
    return FootAndDistance(P, Q, D, SignedPlaneDistance(P, Q, D), t, foot);
}

inline float CQNLMathCore::PointLineDistanceSq(const float* P, const float* Q,
                                               const float* D) const noexcept
{
    float w[3];
    Sub(P, Q, w);
    const float t = Dot(w, D);
    for (int k = 0; k < 3; ++k)
        w[k] -= t * D[k];
    const float s = Dot(w, w);
    return s > 0.0f ? s : 0.0f;
}

inline float CQNLMathCore::FootAndDistance(const float* P, const float* Q, const float* e,
                                           float t, float* tOut, float* foot) const noexcept
{
    float f[3];
    for (int k = 0; k < 3; ++k)
        f[k] = Q[k] + t * e[k];
    const float dist = std::sqrt(SquaredDistance(P, f));
    *tOut = t;
    foot[0] = f[0];
    foot[1] = f[1];
    foot[2] = f[2];
    return dist;
}

inline void CQNLMathCore::TransformPoint(const float* p, float* out, const float* R,
                                         const float* t) const noexcept
{
    const float x = R[0] * p[0] + R[1] * p[1] + R[2] * p[2] + t[0];
    const float y = R[3] * p[0] + R[4] * p[1] + R[5] * p[2] + t[1];
    const float z = R[6] * p[0] + R[7] * p[1] + R[8] * p[2] + t[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

inline void CQNLMathCore::InverseTransformPoint(const float* p, float* out, const float* R,
                                                const float* t) const noexcept
{
    const float a = p[0] - t[0], b = p[1] - t[1], c = p[2] - t[2];
    out[0] = R[0] * a + R[3] * b + R[6] * c;
    out[1] = R[1] * a + R[4] * b + R[7] * c;
    out[2] = R[2] * a + R[5] * b + R[8] * c;
}
