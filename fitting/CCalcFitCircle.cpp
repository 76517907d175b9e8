/*
 * Fits a circle in the best plane of a cloud and carries the result back into space. PrepareCloud
 * flattens the cloud into a member, CalcStartValues gets a first circle from a linear fit, and
 * CalcResiduals and CalcJacobian describe the same nearest-point model to the base class. The
 * centre parameters are plane coordinates, so they mean something only together with the plane
 * frame kept in the object.
 */
#include "fitting/CCalcFitCircle.h"

#include <cmath>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/math/QNLLapack.h"
#include "objects/primitives/CObjCircle.h"

namespace {

// Points closer to the centre than this fraction of the radius have no defined nearest point.
constexpr float kCentreFraction = 0.001f;

} // namespace

// Minimises the sum of (|p - c|^2 - r^2)^2, which is linear in the centre once the coordinates are
// taken from the centre of gravity. For (1, 0), (-1, 0), (0, 1) the centre of gravity is (0, 1/3),
// beta's direction or alpha's gives the offset -1/3 in y, and the radius is sqrt(1/9 + 8/9) = 1.
int CCalcFitCircle::FitCircle2D(CObjPtCloud* cloud, float* centre, float& radius)
{
    const int n = cloud->GetNumPoints();
    if (n < 3)
        return -1;
    float g[3];
    cloud->GetCenter(g);
    float suu = 0, suv = 0, svv = 0, s = 0, su = 0, sv = 0;
    for (const CQNLPt& p : cloud->m_Points) {
        const float u = p.x - g[0], v = p.y - g[1], q = u * u + v * v;
        suu += u * u;
        suv += u * v;
        svv += v * v;
        s += q;
        su += q * u;
        sv += q * v;
    }
    // The moment matrix is symmetric with no negative eigenvalue, so its left singular vectors
    // also serve as the right ones and VT is not requested.
    float m[4] = {suu, suv, suv, svv}, sing[2], U[4], VT[4], work[100];
    const int two = 2, lwork = 100;
    int info = 0;
    sgesvd_("A", "N", &two, &two, m, &two, sing, U, &two, VT, &two, work, &lwork, &info, 1, 1);
    if (info != 0 || sing[0] == 0.0f || sing[1] == 0.0f)
        return -1;
    // U is stored by columns: U[0], U[1] is the first singular vector and U[2], U[3] the second.
    // The right-hand side is projected on each and divided by twice its singular value.
    const float alpha = (U[0] * su + U[1] * sv) / (2.0f * sing[0]);
    const float beta = (U[2] * su + U[3] * sv) / (2.0f * sing[1]);
    centre[0] = g[0] + alpha * U[0] + beta * U[2];
    centre[1] = g[1] + alpha * U[1] + beta * U[3];
    centre[2] = g[2];
    radius = std::sqrt(alpha * alpha + beta * beta + s / static_cast<float>(n));
    return 0;
}

int CCalcFitCircle::Fit(CObjPtCloud* cloud, float* centre, float& radius, float* normal)
{
    CMathFloatVector params(3);
    const int code = FitCloud(cloud, params, Mask(3, false));
    if (code != 0)
        return code;
    // Uses the frame of the cloud just fitted, so it has to run before another cloud is projected.
    PlaneToSpace(params[0], params[1], centre);
    radius = params[2];
    for (int k = 0; k < 3; ++k)
        normal[k] = m_PlaneNormal[k];
    return 0;
}

void CCalcFitCircle::PlaneToSpace(float u, float v, float* out) const
{
    const float local[3] = {u, v, 0.0f};
    m_pMath->InverseTransformPoint(local, out, m_PlaneRotation, m_PlaneTranslation);
}

int CCalcFitCircle::AskParameters(CMathFloatVector& params, Mask& fixed)
{
    return AskFixedRadius("Fit Circle", 2, params, fixed);
}

int CCalcFitCircle::CreateResultObject(CQNLObject* source, const CMathFloatVector& params)
{
    auto* circle = new CObjCircle();
    if (AddResultObject(source, circle, "Fitted circle") != 0)
        return -1;
    float centre[3];
    PlaneToSpace(params[0], params[1], centre);
    circle->SetCenterPoint(centre[0], centre[1], centre[2]);
    circle->SetRadius(params[2]);
    circle->SetNormal(m_PlaneNormal[0], m_PlaneNormal[1], m_PlaneNormal[2]);
    circle->CalcBoundingBox();
    return 0;
}

int CCalcFitCircle::CalcStartValues(CObjPtCloud* cloud, CMathFloatVector& params, const Mask& fixed)
{
    float centre[3], radius = 0.0f;
    if (FitCircle2D(cloud, centre, radius) != 0)
        return -1;
    // The third coordinate of the centre is dropped, as the fit works in plane coordinates.
    const float start[3] = {centre[0], centre[1], radius};
    WriteFreeStart(params, fixed, start, 3);
    return 0;
}

int CCalcFitCircle::CalcJacobian(CObjPtCloud* cloud, const CMathFloatVector& params, const Mask& fixed,
                                 CMathFloatMatrix& jacobian)
{
    const float cu = params[0], cv = params[1], r = params[2];
    const int columns = FreeCount(fixed, 3);
    int counted = 0;
    const int n = cloud->GetNumPoints();
    for (int i = 0; i < n; ++i) {
        const CQNLPt& p = cloud->m_Points[static_cast<std::size_t>(i)];
        const float dx = p.x - cu, dy = p.y - cv, d = std::sqrt(dx * dx + dy * dy);
        if (d < kCentreFraction * r)
            continue;
        ++counted;
        // Derivatives of the nearest circle point, not of the residual, which has the opposite
        // sign. With centre (0, 0), r = 1 and the point (2, 0), e = 1/8 and h = 1/2, so the rows
        // are (1, 0), (0, 0.5) and (1, 0).
        const float e = r / (d * d * d), h = 1.0f - r / d;
        const float rows[3][2] = {{h + e * dx * dx, e * dx * dy}, {e * dx * dy, h + e * dy * dy}, {dx / d, dy / d}};
        // Free parameters are packed to the left, so a fixed one leaves no empty column.
        for (int k = 0, column = 0; k < 3; ++k) {
            if (!IsFree(fixed, k))
                continue;
            jacobian(2 * i, column) = rows[k][0];
            jacobian(2 * i + 1, column) = rows[k][1];
            ++column;
        }
    }
    // Compares points, not rows: with three free parameters three usable points are required,
    // although two would already give four rows.
    return counted < columns ? -1 : 0;
}

int CCalcFitCircle::CalcResiduals(CObjPtCloud* cloud, const CMathFloatVector& params, CMathFloatVector& residuals)
{
    const float cu = params[0], cv = params[1], r = params[2];
    const int n = cloud->GetNumPoints();
    for (int i = 0; i < n; ++i) {
        const CQNLPt& p = cloud->m_Points[static_cast<std::size_t>(i)];
        const float dx = p.x - cu, dy = p.y - cv, d = std::sqrt(dx * dx + dy * dy);
        if (d > kCentreFraction * r) {
            residuals[2 * i] = p.x - (cu + r * dx / d);
            residuals[2 * i + 1] = p.y - (cv + r * dy / d);
        } else {
            residuals[2 * i] = residuals[2 * i + 1] = 0.0f;
        }
    }
    return 0;
}

// The result points to a member, so the caller must not delete it and the next successful
// preparation overwrites it.
CObjPtCloud* CCalcFitCircle::PrepareCloud(CObjPtCloud* cloud)
{
    return ProjectToBestPlane(cloud, &m_WorkCloud) == 0 ? &m_WorkCloud : nullptr;
}
