#pragma once
// The circular cylinder model shared by the two cylinder fits. Five parameters: offsets a, b,
// angles phi_x, phi_y (radians) and radius r. R = Ry(phi_y) Rx(phi_x) with Rx(f) rows
// (1, 0, 0), (0, cos f, -sin f), (0, sin f, cos f) and Ry(f) rows (cos f, 0, sin f), (0, 1, 0),
// (-sin f, 0, cos f); a point p has model coordinates s = (u, v, w) = R p + (a, b, 0), the
// axis is u = v = 0 and the surface u^2 + v^2 = r^2. Also the projected circle of a cloud
// along a direction and the clipping of an axis to the extreme feet of the points.

#include "core/math/CQNLMathCore.h"

class CObjPtCloud;
class CObjPointCloud;

namespace QnlCylinder {

// out = M p and out = M^T p for a 3 x 3 matrix row by row.
inline void Apply(const float* M, const float* p, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = M[3 * r] * p[0] + M[3 * r + 1] * p[1] + M[3 * r + 2] * p[2];
}

inline void ApplyTransposed(const float* M, const float* p, float* out)
{
    for (int c = 0; c < 3; ++c)
        out[c] = M[c] * p[0] + M[3 + c] * p[1] + M[6 + c] * p[2];
}

// A 3 x 3 rotation row by row: Ry(beta) Rx(alpha).
void AxisRotation(float alpha, float beta, float* R);

// The derivatives of Ry(beta) Rx(alpha) with respect to alpha and to beta, row by row.
void AxisRotationSlopes(float alpha, float beta, float* dAlpha, float* dBeta);

// The directions alpha (about x) and beta (about y) with Ry(beta) Rx(alpha) d along +z. A
// direction whose y and z parts are shorter than minYZ (or 0) takes alpha = 0.
void AnglesOfDirection(const float* d, float minYZ, float& alpha, float& beta);

class CModel {
public:
    // The model at the parameters; points closer to the axis than skipFraction r are skipped.
    CModel(const float* params, float skipFraction);

    // Writes the residual p - N (N the nearest surface point) and the derivatives of N with
    // respect to the five parameters (3 rows x 5 columns, row-major) for point p; the mixed
    // terms of the projection's derivative are left out. False for a skipped point, with
    // nothing written.
    bool PointRows(const float* p, float* residual, float jacobian[3][5]) const;

private:
    float m_a, m_b, m_r, m_fSkip;
    float m_R[9], m_dRx[9], m_dRy[9];
};

// Projects the cloud along the unit direction (the first point moved to the origin) into
// projection and fits the algebraic circle of it: centre in the cloud's coordinates, centre +
// direction and radius. -1 when the circle fit fails (fewer than 3 points, collinear points).
int FitProjectedCircle(CObjPtCloud* cloud, const float* direction, CObjPtCloud* projection, float* centre,
                       float* second, float& radius);

// Replaces base and top by the feet of the points with the smallest and the largest parameter
// on the line from base to top (the first point wins ties); at(i, xyz) gives point i of n.
template <class PointAt>
void ClipAxis(int n, PointAt at, const CQNLMathCore& math, float* base, float* top)
{
    const float a[3] = {base[0], base[1], base[2]}, b[3] = {top[0], top[1], top[2]};
    float low = 0.0f, high = 0.0f;
    for (int i = 0; i < n; ++i) {
        float p[3], t, foot[3];
        at(i, p);
        math.PointLineDistance(p, a, b, &t, foot);
        if (i == 0 || t < low) {
            low = t;
            base[0] = foot[0], base[1] = foot[1], base[2] = foot[2];
        }
        if (i == 0 || t > high) {
            high = t;
            top[0] = foot[0], top[1] = foot[1], top[2] = foot[2];
        }
    }
}

} // namespace QnlCylinder
