/*
 * Turns five cylinder parameters into a rotation and its two angle slopes, from which each point
 * gets a residual and three derivative rows. The matrices are computed once in the constructor, so
 * new parameters need a new model. The angle conversion and the projected circle yield angles,
 * axis points and a radius from a known direction.
 */
#include "fitting/CylinderModel.h"

#include <cmath>

#include "fitting/CCalcFitCircle.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"

namespace QnlCylinder {

namespace {

constexpr float kPi = 3.14159265f;

// out = A B for 3 x 3 matrices row by row.
void Multiply(const float* A, const float* B, float* out)
{
    // out must not be A or B, as both are still read while it is written.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[3 * r + c] = A[3 * r] * B[c] + A[3 * r + 1] * B[3 + c] + A[3 * r + 2] * B[6 + c];
}

void Rx(float f, float* m, bool derivative)
{
    const float c = std::cos(f), s = std::sin(f);
    const float rotation[9] = {1, 0, 0, 0, c, -s, 0, s, c}, slope[9] = {0, 0, 0, 0, -s, -c, 0, c, -s};
    for (int k = 0; k < 9; ++k)
        m[k] = derivative ? slope[k] : rotation[k];
}

void Ry(float f, float* m, bool derivative)
{
    const float c = std::cos(f), s = std::sin(f);
    const float rotation[9] = {c, 0, s, 0, 1, 0, -s, 0, c}, slope[9] = {-s, 0, c, 0, 0, 0, -c, 0, -s};
    for (int k = 0; k < 9; ++k)
        m[k] = derivative ? slope[k] : rotation[k];
}

} // namespace

void AxisRotation(float alpha, float beta, float* R)
{
    float x[9], y[9];
    Rx(alpha, x, false);
    Ry(beta, y, false);
    Multiply(y, x, R);
}

void AxisRotationSlopes(float alpha, float beta, float* dAlpha, float* dBeta)
{
    float x[9], y[9], dx[9], dy[9];
    Rx(alpha, x, false);
    Ry(beta, y, false);
    Rx(alpha, dx, true);
    Ry(beta, dy, true);
    Multiply(y, dx, dAlpha);
    Multiply(dy, x, dBeta);
}

void AnglesOfDirection(const float* d, float minYZ, float& alpha, float& beta)
{
    const float h = std::sqrt(d[1] * d[1] + d[2] * d[2]);
    alpha = h > 0.0f && h >= minYZ ? std::asin(d[1] / h) : 0.0f;
    // asin only reaches -pi/2 to pi/2, so a negative z needs the mirrored angle: (0, 0, -1) gives
    // 0, then pi, which turns it to +z.
    if (d[2] < 0.0f)
        alpha = kPi - alpha;
    const float length = std::sqrt(d[0] * d[0] + h * h);
    // Beta takes out the x part left after the turn by alpha: (1, 0, 0) gives h = 0, alpha = 0,
    // beta = -pi/2. d must not be zero, as its length divides.
    beta = -std::asin(d[0] / length);
    if (std::cos(alpha) * d[2] + std::sin(alpha) * d[1] < 0.0f)
        beta = kPi - beta;
}

CModel::CModel(const float* params, float skipFraction)
    : m_a(params[0]), m_b(params[1]), m_r(params[4]), m_fSkip(skipFraction)
{
    AxisRotation(params[2], params[3], m_R);
    AxisRotationSlopes(params[2], params[3], m_dRx, m_dRy);
}

bool CModel::PointRows(const float* p, float* residual, float jacobian[3][5]) const
{
    float s[3];
    Apply(m_R, p, s);
    s[0] += m_a;
    s[1] += m_b;
    const float u = s[0], v = s[1], d = std::sqrt(u * u + v * v);
    // A positive limit also keeps d = 0 out of the divisions below.
    if (d < m_fSkip * m_r)
        return false;
    // Nearest surface point q in model coordinates, q' = q - (a, b, 0), N = R^T q'.
    const float qp[3] = {m_r * u / d - m_a, m_r * v / d - m_b, s[2]};
    float N[3];
    ApplyTransposed(m_R, qp, N);
    for (int k = 0; k < 3; ++k)
        residual[k] = p[k] - N[k];
    // Diagonal of the projection's derivative (the mixed terms -r u v / d^3 left out).
    const float d3 = d * d * d;
    // For r = 10, u = 3, v = 4: d = 5, Q[0] = 2 - 90 / 125 = 1.28, Q[1] = 2 - 160 / 125 = 0.72.
    const float Q[3] = {m_r / d - m_r * u * u / d3, m_r / d - m_r * v * v / d3, 1.0f};
    float columns[5][3];
    // a and b are added before the projection and subtracted after it, hence Q - 1.
    const float ex[3] = {Q[0] - 1.0f, 0, 0}, ey[3] = {0, Q[1] - 1.0f, 0}, radial[3] = {u / d, v / d, 0};
    ApplyTransposed(m_R, ex, columns[0]);
    ApplyTransposed(m_R, ey, columns[1]);
    const float* slopes[2] = {m_dRx, m_dRy};
    for (int k = 0; k < 2; ++k) {
        float turned[3], inner[3], outer[3];
        // An angle enters N twice: through R^T applied to q', and through s, whose change passes
        // the projection before turning back.
        ApplyTransposed(slopes[k], qp, outer);
        Apply(slopes[k], p, turned);
        for (int r = 0; r < 3; ++r)
            turned[r] *= Q[r];
        ApplyTransposed(m_R, turned, inner);
        for (int r = 0; r < 3; ++r)
            columns[2 + k][r] = outer[r] + inner[r];
    }
    ApplyTransposed(m_R, radial, columns[4]);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            jacobian[r][c] = columns[c][r];
    return true;
}

int FitProjectedCircle(CObjPtCloud* cloud, const float* direction, CObjPtCloud* projection, float* centre,
                       float* second, float& radius)
{
    if (cloud->GetNumPoints() == 0)
        return -1;
    const CQNLPt& first = cloud->m_Points.front();
    const float origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    float R[9], t[3];
    CQNLMathCore math;
    math.TransformFromDirections(&first.x, origin, direction, up, R, t, false);
    CQNLPtCloudFunc().TransformCloud(cloud, projection, R, t);
    float local[3], r = 0.0f;
    if (CCalcFitCircle().FitCircle2D(projection, local, r) != 0)
        return -1;
    // The circle was fitted in the turned frame, so its centre goes back through the inverse; on
    // failure centre, second and radius stay unwritten.
    math.InverseTransformPoint(local, centre, R, t);
    for (int k = 0; k < 3; ++k)
        second[k] = centre[k] + direction[k];
    radius = r;
    return 0;
}

} // namespace QnlCylinder
