// Gauss-Newton iteration of the six-parameter cone: residuals and derivatives of the model
// points (feet on the generators) with respect to apex, axis angles and half-angle.
#include "fitting/CCalcFitCone.h"

#include <cmath>

#include "core/math/CTesk_Matrix.h"
#include "core/math/CTesk_Vector.h"
#include "fitting/CylinderModel.h"
#include "objects/CObjPointCloud.h"

namespace {

// Upper bound on Gauss-Newton steps. A run that reaches it ends with the parameters of its last
// step.
constexpr int kMaxSteps = 20;
// Axis distances below this count as 1 (points on the axis).
constexpr float kOnAxis = 1e-5f;

using QnlCylinder::Apply;
using QnlCylinder::ApplyTransposed;

// The cone at one parameter set and, for one point, its local coordinates, model point and
// the derivatives of the foot w with respect to v and to the half-angle.
class CConeModel {
public:
    // Sine and cosine of the half-angle and the three matrices depend on the parameters alone, so
    // they are computed once here and shared by all points. Build a new model after each parameter
    // change.
    explicit CConeModel(const float* params)
        : m_s(std::sin(params[5])), m_c(std::cos(params[5]))
    {
        for (int k = 0; k < 3; ++k)
            m_Apex[k] = params[k];
        QnlCylinder::AxisRotation(params[3], params[4], m_M);
        QnlCylinder::AxisRotationSlopes(params[3], params[4], m_dPhi, m_dTheta);
    }

    // Residual p - N of the point; with derivatives, also its six Jacobian rows (3 x 6).
    void Point(const float* p, float* residual, float (*rows)[6]) const
    {
        // v is the point seen from the apex in the axis frame: the cone axis is z, v[2] the height
        // along it and l the distance from it.
        const float d[3] = {p[0] - m_Apex[0], p[1] - m_Apex[1], p[2] - m_Apex[2]};
        float v[3];
        Apply(m_M, d, v);
        float l = std::sqrt(v[0] * v[0] + v[1] * v[1]);
        // Without this the divisions by l and l3 below would divide by zero for a point on the
        // axis.
        if (l < kOnAxis)
            l = 1.0f;
        const float s = m_s, c = m_c, sc = s * c;
        // w is v projected onto the generator in the half-plane of the point, whose direction is
        // (s v0/l, s v1/l, c). With a half-angle of 45 degrees and v = (2, 0, 0), sc = 0.5 and k =
        // 0.5, so w = (1, 0, 1), which lies on the 45 degree line.
        const float k = sc * v[2] / l + s * s;
        const float w[3] = {k * v[0], k * v[1], c * c * v[2] + sc * l};
        float N[3];
        ApplyTransposed(m_M, w, N);
        for (int r = 0; r < 3; ++r)
            residual[r] = p[r] - (m_Apex[r] + N[r]);
        if (rows == nullptr)
            return;
        // dw/dv, row by row.
        const float l3 = l * l * l, q = sc * v[2] / l3;
        // W is symmetric, so its rows can be passed to Apply without regard to row or column
        // order. The q terms come from differentiating 1/l inside k.
        const float W[9] = {k - q * v[0] * v[0], -q * v[0] * v[1], sc * v[0] / l,
                            -q * v[0] * v[1],    k - q * v[1] * v[1], sc * v[1] / l,
                            sc * v[0] / l,       sc * v[1] / l,       c * c};
        float column[3], t[3], u[3];
        // The apex enters twice: it shifts the model point directly, which gives e, and it changes
        // v by -M e, which moves the foot.
        for (int axis = 0; axis < 3; ++axis) { // apex: e_k + M^T W (-M e_k)
            const float e[3] = {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
            Apply(m_M, e, t);
            Apply(W, t, u);
            ApplyTransposed(m_M, u, column);
            for (int r = 0; r < 3; ++r)
                rows[r][axis] = e[r] - column[r];
        }
        const float* slopes[2] = {m_dPhi, m_dTheta};
        // The angles also act twice, through the rotation back to cloud coordinates and through v,
        // hence the two summands.
        for (int j = 0; j < 2; ++j) { // (dM)^T w + M^T W (dM) (p - apex)
            float outer[3];
            ApplyTransposed(slopes[j], w, outer);
            Apply(slopes[j], d, t);
            Apply(W, t, u);
            ApplyTransposed(m_M, u, column);
            for (int r = 0; r < 3; ++r)
                rows[r][3 + j] = outer[r] + column[r];
        }
        const float cs = c * c - s * s;
        // Here v stays fixed and only the factors vary: sc changes by c*c - s*s, s*s by 2sc and
        // c*c by -2sc.
        const float dw[3] = {cs * v[2] * v[0] / l + 2 * sc * v[0], cs * v[2] * v[1] / l + 2 * sc * v[1],
                             cs * l - 2 * sc * v[2]};
        ApplyTransposed(m_M, dw, column);
        for (int r = 0; r < 3; ++r)
            rows[r][5] = column[r];
    }

    const float* Rotation() const { return m_M; }

private:
    float m_s, m_c;
    float m_Apex[3];
    float m_M[9], m_dPhi[9], m_dTheta[9];
};

} // namespace

void CCalcFitCone::CalcResiduals(const CTesk_Vector& xyz, const CTesk_Vector& params, CTesk_Vector& residuals) const
{
    const CConeModel model(params.m_pData);
    for (int i = 0; i < xyz.GetSize() / 3; ++i)
        model.Point(xyz.m_pData + 3 * i, residuals.m_pData + 3 * i, nullptr);
}

// Holds derivatives of the model point, not of the residual p - N. That sign is why Iterate adds
// the solved step instead of subtracting it.
void CCalcFitCone::CalcJacobian(const CTesk_Vector& xyz, const CTesk_Vector& params, CTesk_Matrix& jacobian) const
{
    const CConeModel model(params.m_pData);
    const int rows = jacobian.GetRows();
    for (int i = 0; i < xyz.GetSize() / 3; ++i) {
        float residual[3], block[3][6];
        model.Point(xyz.m_pData + 3 * i, residual, block);
        // Storage is by columns: parameter c of coordinate r of point i sits at c * rows + 3 * i +
        // r. With 10 points (30 rows), the y row of point 2 in column 1 is element 30 + 6 + 1 =
        // 37.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 6; ++c)
                jacobian.m_pData[c * rows + 3 * i + r] = block[r][c];
    }
}

// The incoming apex, axisPoint and sigma only feed the start parameters. They are overwritten
// once, after the loop.
void CCalcFitCone::Iterate(CObjPointCloud* points, float* apex, float* axisPoint, float& sigma)
{
    const float spacing = points->GetAvgPointDistance();
    const int n = points->GetNumPoints();
    CTesk_Vector xyz(3 * n), params(6), residuals(3 * n), step(6);
    for (int i = 0; i < n; ++i)
        points->GetPoint(i)->GetCoords(xyz.m_pData[3 * i], xyz.m_pData[3 * i + 1], xyz.m_pData[3 * i + 2]);
    const float zero[3] = {apex[0], apex[1], apex[2]};
    StartParametersFromCircles(zero, 0.0f, axisPoint, sigma, params);
    CTesk_Matrix jacobian(3 * n, 6);
    for (int k = 0; k < kMaxSteps; ++k) {
        // Jacobian and residuals must both be taken at the same parameters, before the step below
        // changes them.
        CalcJacobian(xyz, params, jacobian);
        CalcResiduals(xyz, params, residuals);
        step.SolveLeastSquares(jacobian, residuals);
        for (int j = 0; j < 6; ++j)
            params.m_pData[j] += step.m_pData[j];
        const float* d = step.m_pData;
        const float move = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float turn = std::sqrt(d[3] * d[3] + d[4] * d[4] + d[5] * d[5]);
        // Lengths and angles are tested apart because their units differ: with a spacing of 2 the
        // apex may still move by 0.02, while the combined angle change is held to 0.01 radians.
        // The step is already added at this point, so the last one counts too.
        if (move <= 0.01f * spacing && turn <= 0.01f)
            break;
    }
    const CConeModel fitted(params.m_pData);
    const float up[3] = {0, 0, 1};
    float axis[3];
    // The transposed rotation takes +z of the axis frame back to cloud coordinates, so axisPoint
    // ends up one unit from the apex.
    ApplyTransposed(fitted.Rotation(), up, axis);
    for (int k = 0; k < 3; ++k) {
        apex[k] = params.m_pData[k];
        axisPoint[k] = apex[k] + axis[k];
    }
    // The caller receives the tangent of the half-angle, not the angle: 0.5 radians comes back as
    // about 0.546.
    sigma = std::tan(params.m_pData[5]);
}
