/*
 * Fits circles to points in a plane and, by way of a best-fit plane, to points in space. A start
 * circle from a linear least-squares problem is refined by iterations that evaluate residuals,
 * remember the best parameters and add a correction. m_bFixedRadius decides the number of
 * parameters, so it has to be set before either stage runs. Fit copies the incoming radius into
 * m_fFixedValue, which the residuals read while the radius is held, so one object can serve only
 * one fit at a time.
 */
#include "scanmodules/dravin/CDravinFitCircle.h"

#include <cmath>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/math/CMultiDiffCheck.h"
#include "core/math/QNLLapack.h"
#include "core/math/QnlFrameMath.h"
#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitPlane.h"
#include "objects/CObjPtCloud.h"
#include "objects/primitives/CObjCircle.h"

int CDravinFitCircle::InitialCircle(const CObjPtCloud* planar, float* centre, float& radius)
{
    const int n = planar->GetNumPoints();
    if (n <= 2)
        return -1;
    float mx = 0.0f, my = 0.0f;
    for (const CQNLPt& p : planar->m_Points) {
        mx += p.x;
        my += p.y;
    }
    mx /= static_cast<float>(n);
    my /= static_cast<float>(n);
    // Sums are taken about the centroid, where the first moments vanish; this separates the centre
    // offset from the radius and leaves a 2 x 2 system.
    float suu = 0, suv = 0, svv = 0, su = 0, sv = 0, s = 0;
    for (const CQNLPt& p : planar->m_Points) {
        const float u = p.x - mx, v = p.y - my, r2 = u * u + v * v;
        suu += u * u;
        suv += u * v;
        svv += v * v;
        su += r2 * u;
        sv += r2 * v;
        s += r2;
    }
    // [[Suu, Suv], [Suv, Svv]] = U diag(s0, s1) U^T; the offset w = U (a, b) solves the normal
    // equations of the algebraic fit.
    float a2[4] = {suu, suv, suv, svv}; // column-major
    float sing[2] = {0, 0}, u[4] = {0, 0, 0, 0}, vt[1] = {0};
    float work[100];
    const int two = 2, one = 1, lwork = 100;
    int info = 0;
    // The matrix is symmetric with no negative eigenvalues, so its left singular vectors are
    // enough and vt is a mere placeholder. The call overwrites a2.
    sgesvd_("A", "N", &two, &two, a2, &two, sing, u, &two, vt, &one, work, &lwork, &info, 1, 1);
    // U[row][col] at u[row + 2 col].
    const float a = (u[0] * su + u[1] * sv) / (2.0f * sing[0]);
    const float b = (u[2] * su + u[3] * sv) / (2.0f * sing[1]);
    // Turns the offset back from the singular-vector frame to x and y. A rotation keeps its
    // length, so the radius below can use a and b directly.
    const float wx = u[0] * a + u[2] * b, wy = u[1] * a + u[3] * b;
    centre[0] = mx + wx;
    centre[1] = my + wy;
    // For the points (0, 0), (2, 0) and (0, 2) the centroid is (2/3, 2/3) and the offset (1/3,
    // 1/3): 2/9 plus the mean square distance 16/9 gives 2, hence the radius 1.414 about the
    // centre (1, 1).
    if (!m_bFixedRadius)
        radius = std::sqrt(a * a + b * b + s / static_cast<float>(n));
    return 0;
}

int CDravinFitCircle::CalcResiduals(const CObjPtCloud* planar, const CMathFloatVector& parameters,
                                    CMathFloatVector& residual, CMathFloatMatrix& jacobian)
{
    const int k = ParameterCount();
    const float cx = parameters[0], cy = parameters[1];
    const float R = k == 3 ? parameters[2] : m_fFixedValue;
    int counted = 0;
    for (int i = 0; i < planar->GetNumPoints(); ++i) {
        const CQNLPt& p = planar->m_Points[static_cast<size_t>(i)];
        const float dx = p.x - cx, dy = p.y - cy;
        const float rho = std::sqrt(dx * dx + dy * dy);
        const int r0 = 2 * i, r1 = 2 * i + 1;
        // A point at the centre has no direction: its residual is the zero vector.
        residual[r0] = rho > 0.0f ? (rho - R) * dx / rho : 0.0f;
        residual[r1] = rho > 0.0f ? (rho - R) * dy / rho : 0.0f;
        // A point this near the centre (within 0.01 for R = 10) would make the terms divided by
        // rho huge, so it has no say in the step. Its residual stays in place and still counts in
        // the mean error. The second test catches rho = 0 with R = 0, which the first comparison
        // lets through.
        if (rho < 0.001f * R || rho <= 0.0f) {
            for (int c = 0; c < k; ++c)
                jacobian(r0, c) = jacobian(r1, c) = 0.0f;
            continue;
        }
        const float q = R / (rho * rho * rho);
        // For dx = 2, dy = 0 and R = 1 the x entry is 0.5 + 1 - 0.5 = 1 and the y entry 0.5:
        // moving the centre along the ray to the point changes the residual in full, moving it
        // across the ray by half.
        jacobian(r0, 0) = q * dx * dx + 1.0f - R / rho;
        jacobian(r0, 1) = q * dx * dy;
        jacobian(r1, 0) = q * dx * dy;
        jacobian(r1, 1) = q * dy * dy + 1.0f - R / rho;
        if (k == 3) {
            jacobian(r0, 2) = dx / rho;
            jacobian(r1, 2) = dy / rho;
        }
        ++counted;
    }
    return counted < k ? -1 : 0;
}

int CDravinFitCircle::Fit(const CObjPtCloud* planar, float* centre, float& radius)
{
    if (m_bVerbose)
        m_pMonitor->Log("\n**Start fitting circle**\n");
    const int k = ParameterCount();
    const int n = planar->GetNumPoints();
    m_fFixedValue = radius;
    CMathFloatVector p(k), best(k), delta(k);
    p[0] = centre[0];
    p[1] = centre[1];
    if (k == 3)
        p[2] = radius;
    CMultiDiffCheck stop;
    stop.Init(2, 0.001f, m_bVerbose);
    float bestError = 0.0f;
    CMathFloatVector residual(2 * n);
    CMathFloatMatrix jacobian(2 * n, k);
    for (int i = 0; i < 10; ++i) {
        if (CalcResiduals(planar, p, residual, jacobian) != 0)
            return -1;
        // Divides by the number of points, not by the 2n rows, so this is the root mean square
        // distance from the circle.
        const float error = std::sqrt(residual.GetSquaredNorm() / static_cast<float>(n));
        if (m_bVerbose)
            m_pMonitor->LogFormat("%2d: Mittlerer Fehler: %f\n", i, error);
        // Iteration 1 never becomes the best: the first step is taken on trust.
        if (i == 0 || (i >= 2 && error < bestError)) {
            best.Copy(p);
            bestError = error;
        }
        // The test follows the update of best, so the circle just evaluated can still win. A step
        // added in the tenth iteration is never evaluated and therefore never returned.
        if (stop.Update(error) == 0)
            break;
        delta.SetZero();
        delta.SolveLeastSquares(jacobian, residual);
        for (int c = 0; c < k; ++c)
            p[c] += delta[c];
        jacobian.SetZero();
    }
    centre[0] = best[0];
    centre[1] = best[1];
    if (k == 3)
        radius = best[2];
    if (m_bVerbose)
        m_pMonitor->Log("**End fitting circle**\n\n");
    return 0;
}

int CDravinFitCircle::FitPlanarCircle(const CObjPtCloud* planar, float* centre, float& radius)
{
    m_bFixedRadius = radius >= 0.0f;
    // With two points and a fixed radius this writes nothing, and Fit starts from the centre the
    // caller passed in; centre therefore has to be initialised.
    InitialCircle(planar, centre, radius);
    return Fit(planar, centre, radius);
}

void CDravinFitCircle::ProjectToPlane(CObjPtCloud* cloud, CObjPtCloud* planar, float* rotation, float* translation,
                                      float* normal)
{
    float centre[3] = {0, 0, 0};
    normal[0] = normal[1] = 0.0f;
    normal[2] = 1.0f;
    cloud->CalcBoundingBox();
    CCalcFitPlane plane;
    plane.FitPlane(cloud, centre, normal); // a failed fit leaves the plane z through the centre
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (QnlFrameMath::RotationToDirection(normal, rotation) != 0)
        std::copy(identity, identity + 9, rotation);
    // The shift is -R times the plane centre, so that centre lands on the origin and the planar
    // coordinates stay small even for a cloud far from it.
    for (int r = 0; r < 3; ++r)
        translation[r] = -(rotation[3 * r] * centre[0] + rotation[3 * r + 1] * centre[1] + rotation[3 * r + 2] * centre[2]);
    planar->Clear();
    planar->m_Points.reserve(cloud->m_Points.size());
    for (const CQNLPt& p : cloud->m_Points) {
        float q[3];
        const float x[3] = {p.x, p.y, p.z};
        m_pMath->TransformPoint(x, q, rotation, translation);
        CQNLPt out;
        out.x = q[0];
        out.y = q[1];
        planar->AddPoint(out);
    }
    planar->CalcBoundingBox();
}

int CDravinFitCircle::FitCircleToCloud(CObjPtCloud* cloud, float radius, CObjCircle* circle)
{
    CObjPtCloud planar;
    float R[9], t[3], normal[3];
    ProjectToPlane(cloud, &planar, R, t, normal);
    m_bFixedRadius = radius >= 0.0f;
    float c2[2] = {0.0f, 0.0f};
    InitialCircle(&planar, c2, radius);
    if (Fit(&planar, c2, radius) != 0)
        return -1;
    const float local[3] = {c2[0], c2[1], 0.0f};
    float centre[3];
    // The planar centre lies at height 0 of the plane's frame; undoing the rotation and shift
    // brings it back to the cloud's coordinates.
    m_pMath->InverseTransformPoint(local, centre, R, t);
    circle->SetCenterPoint(centre[0], centre[1], centre[2]);
    circle->SetRadius(radius);
    circle->SetNormal(normal[0], normal[1], normal[2]);
    circle->CalcBoundingBox();
    return 0;
}
