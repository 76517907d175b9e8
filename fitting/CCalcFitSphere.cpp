/*
 * Fits a sphere in two steps: a closed-form algebraic sphere gives the start values, and the
 * inherited FitCloud refines them with the residuals and derivatives computed here. The methods
 * share the parameter order centre x, y, z, radius. CalcJacobian and CalcResiduals must agree that
 * point i owns rows 3 i to 3 i + 2.
 */
#include "fitting/CCalcFitSphere.h"

#include <cmath>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/math/QNLLapack.h"
#include "objects/primitives/CObjSphere.h"

namespace {

constexpr float kCentreFraction = 0.001f;
// A singular value this small against the largest means the points span no volume: the
// float decomposition of exactly coplanar points leaves about 1e-7 of the largest.
constexpr float kFlatRatio = 1e-5f;

} // namespace

// Solves |d|^2 = 2 o . d + k for the offset o of the centre from g. When the d sum to zero, which
// needs g to be the mean, this splits into 2 M o = b and k = S / n, and the squared radius is k +
// |o|^2. Six points at distance 2 either way along the axes give S = 24, b = 0 and radius 2.
int CCalcFitSphere::FitSphereAlgebraic(CObjPtCloud* cloud, float* centre, float& radius)
{
    const int n = cloud->GetNumPoints();
    if (n < 4)
        return -1;
    float g[3];
    cloud->GetCenter(g);
    float M[9] = {}, b[3] = {}, S = 0.0f;
    for (const CQNLPt& p : cloud->m_Points) {
        const float d[3] = {p.x - g[0], p.y - g[1], p.z - g[2]};
        const float s = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        for (int r = 0; r < 3; ++r) {
            for (int c = r; c < 3; ++c)
                M[r + 3 * c] += d[r] * d[c];
            b[r] += s * d[r];
        }
        S += s;
    }
    M[1] = M[3], M[2] = M[6], M[5] = M[7];
    float sing[3], U[9], VT[9], work[100];
    const int three = 3, lwork = 100;
    int info = 0;
    // Overwrites M. The columns of U are eigenvectors of the symmetric M, and the singular values
    // come largest first, so sing[2] is the smallest.
    sgesvd_("A", "N", &three, &three, M, &three, sing, U, &three, VT, &three, work, &lwork, &info, 1, 1);
    // Coincident points make all singular values 0 and fail this negated comparison too, as does
    // NaN.
    if (info != 0 || !(sing[2] > kFlatRatio * sing[0]))
        return -1;
    float offset[3] = {0, 0, 0}, sum = S / static_cast<float>(n);
    for (int k = 0; k < 3; ++k) {
        const float* u = U + 3 * k;
        const float coefficient = (u[0] * b[0] + u[1] * b[1] + u[2] * b[2]) / (2.0f * sing[k]);
        for (int r = 0; r < 3; ++r)
            offset[r] += coefficient * u[r];
        sum += coefficient * coefficient;
    }
    for (int r = 0; r < 3; ++r)
        centre[r] = g[r] + offset[r];
    radius = std::sqrt(sum);
    return 0;
}

int CCalcFitSphere::Fit(CObjPtCloud* cloud, float* centre, float& radius)
{
    CMathFloatVector params(4);
    const int code = FitCloud(cloud, params, Mask(4, false));
    if (code != 0)
        return code;
    for (int k = 0; k < 3; ++k)
        centre[k] = params[k];
    radius = params[3];
    return 0;
}

int CCalcFitSphere::AskParameters(CMathFloatVector& params, Mask& fixed)
{
    return AskFixedRadius("Fit Sphere", 3, params, fixed);
}

int CCalcFitSphere::CreateResultObject(CQNLObject* source, const CMathFloatVector& params)
{
    auto* sphere = new CObjSphere(0);
    if (AddResultObject(source, sphere, "Fitted sphere") != 0)
        return -1;
    sphere->SetCenterPoint(params[0], params[1], params[2]);
    sphere->SetRadius(params[3]);
    sphere->CalcBoundingBox();
    return 0;
}

int CCalcFitSphere::CalcStartValues(CObjPtCloud* cloud, CMathFloatVector& params, const Mask& fixed)
{
    float centre[3], radius = 0.0f;
    if (FitSphereAlgebraic(cloud, centre, radius) != 0)
        return -1;
    const float start[4] = {centre[0], centre[1], centre[2], radius};
    WriteFreeStart(params, fixed, start, 4);
    return 0;
}

int CCalcFitSphere::CalcJacobian(CObjPtCloud* cloud, const CMathFloatVector& params, const Mask& fixed,
                                 CMathFloatMatrix& jacobian)
{
    const float c[3] = {params[0], params[1], params[2]}, r = params[3];
    const int n = cloud->GetNumPoints();
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        const CQNLPt& p = cloud->m_Points[static_cast<std::size_t>(i)];
        const float d[3] = {p.x - c[0], p.y - c[1], p.z - c[2]};
        const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // The direction from the centre is undefined at the centre itself. The rows are left
        // untouched, so the matrix must arrive zeroed.
        if (dist < kCentreFraction * r)
            continue;
        ++counted;
        // Derivatives of the nearest sphere point c + r d / dist, that is, of minus the residual.
        // For d = (2, 0, 0) and r = 1, e = 0.125 and h = 0.5, so the x column is (1, 0, 0) and the
        // y column (0, 0.5, 0).
        const float e = r / (dist * dist * dist), h = 1.0f - r / dist;
        // Columns are packed over the free parameters: with x held, y moves to column 0.
        int column = 0;
        for (int k = 0; k < 3; ++k) {
            if (!IsFree(fixed, k))
                continue;
            for (int row = 0; row < 3; ++row)
                jacobian(3 * i + row, column) = (row == k ? h : 0.0f) + e * d[k] * d[row];
            ++column;
        }
        if (IsFree(fixed, 3))
            for (int row = 0; row < 3; ++row)
                jacobian(3 * i + row, column) = d[row] / dist;
    }
    return counted < FreeCount(fixed, 4) ? -1 : 0;
}

int CCalcFitSphere::CalcResiduals(CObjPtCloud* cloud, const CMathFloatVector& params, CMathFloatVector& residuals)
{
    const float c[3] = {params[0], params[1], params[2]}, r = params[3];
    const int n = cloud->GetNumPoints();
    for (int i = 0; i < n; ++i) {
        const CQNLPt& p = cloud->m_Points[static_cast<std::size_t>(i)];
        const float d[3] = {p.x - c[0], p.y - c[1], p.z - c[2]};
        const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // A point 3 from the centre along x with r = 2 leaves (1, 0, 0).
        for (int row = 0; row < 3; ++row)
            residuals[3 * i + row] = dist > kCentreFraction * r ? d[row] - r * d[row] / dist : 0.0f;
    }
    return 0;
}
