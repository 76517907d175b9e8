/*
 * Fits a cylinder to a point cloud by alternating between its tilt and its cross-section. FitCloud
 * drives the work: surface normals and a circle fit give a start axis, the sample is moved so that
 * this axis becomes z, and Fit corrects two tilt angles by least squares, refitting offset and
 * radius after each correction. Finally the axis is cut to the cloud's extent. The five parameters
 * are ordered a, b, alpha, beta, radius and refer to the local frame. m_bFixedRadius has to be set
 * before the axis steps, and m_WorkCloud is scratch space overwritten by each cross-section fit.
 */
#include "scanmodules/dravin/CDravinFitCylinder.h"

#include <cmath>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/math/CMultiDiffCheck.h"
#include "core/math/QNLLapack.h"
#include "core/math/QnlFrameMath.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/CQNLRandom.h"
#include "objects/primitives/CObjCylinder.h"
#include "scanmodules/dravin/DravinOptions.h"
#include "scanmodules/dravin/DravinSampling.h"

namespace {

constexpr float kPi = 3.1415927f;
// The x of the plane for which FitCloud logs the crossing point of the axis; the fit itself does
// not use it.
constexpr float kPlaneX = -8.546247f;

// 3 x 3 matrices row by row.
struct M3 {
    float m[9];
    float operator()(int r, int c) const { return m[3 * r + c]; }
};

M3 Mul(const M3& A, const M3& B)
{
    M3 C{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            C.m[3 * r + c] = A(r, 0) * B(0, c) + A(r, 1) * B(1, c) + A(r, 2) * B(2, c);
    return C;
}

M3 Transposed(const M3& A)
{
    M3 T{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            T.m[3 * r + c] = A(c, r);
    return T;
}

// The results wait in locals until all three are known, so out may be the same array as v.
void Apply(const M3& A, const float* v, float* out)
{
    const float x = A(0, 0) * v[0] + A(0, 1) * v[1] + A(0, 2) * v[2];
    const float y = A(1, 0) * v[0] + A(1, 1) * v[1] + A(1, 2) * v[2];
    const float z = A(2, 0) * v[0] + A(2, 1) * v[1] + A(2, 2) * v[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

M3 Rx(float f)
{
    const float c = std::cos(f), s = std::sin(f);
    return {{1, 0, 0, 0, c, -s, 0, s, c}};
}
M3 Ry(float f)
{
    const float c = std::cos(f), s = std::sin(f);
    return {{c, 0, s, 0, 1, 0, -s, 0, c}};
}
M3 Rz(float f)
{
    const float c = std::cos(f), s = std::sin(f);
    return {{c, -s, 0, s, c, 0, 0, 0, 1}};
}
// Derivatives of the axis rotations by their angle.
M3 DRx(float f)
{
    const float c = std::cos(f), s = std::sin(f);
    return {{0, 0, 0, 0, -s, -c, 0, c, -s}};
}
M3 DRy(float f)
{
    const float c = std::cos(f), s = std::sin(f);
    return {{-s, 0, c, 0, 0, 0, -c, 0, -s}};
}
M3 Scaled(const M3& A, float k)
{
    M3 B = A;
    for (float& v : B.m)
        v *= k;
    return B;
}

// G = Rx(-alpha) Ry(-beta).
M3 G(float alpha, float beta)
{
    // This is the transpose, and so the inverse, of the tilt Ry(beta) Rx(alpha): G turns the z
    // axis onto the cylinder axis, and its transpose turns the cylinder axis back onto z.
    return Mul(Rx(-alpha), Ry(-beta));
}

// out receives the positions R p + t of the points (normals zero), their box and the points'
// average distance.
void MovedPositions(const CObjPtCloud* points, const float* R, const float* t, CObjPtCloud* out)
{
    // out is emptied before points is read, so the two must be different clouds.
    out->Clear();
    out->m_Points.reserve(points->m_Points.size());
    for (const CQNLPt& p : points->m_Points) {
        CQNLPt q;
        q.x = R[0] * p.x + R[1] * p.y + R[2] * p.z + t[0];
        q.y = R[3] * p.x + R[4] * p.y + R[5] * p.z + t[1];
        q.z = R[6] * p.x + R[7] * p.y + R[8] * p.z + t[2];
        out->AddPoint(q);
    }
    out->CalcBoundingBox();
    out->m_fAvgPointDistance = points->m_fAvgPointDistance;
}

} // namespace

CDravinFitCylinder::CDravinFitCylinder()
{
    m_fEpsilon = QnlDravinOptions().XYCalibRadius * 1e-6f;
    // The circle fit runs inside the cylinder iterations; its log lines would mix with those
    // written by Fit.
    m_CircleFit.m_bVerbose = false;
}

// Finds the angles for which Ry(beta) Rx(alpha) turns Q - P onto the positive z axis: alpha
// removes the y part, beta then the x part. asin covers just -90 to 90 degrees, so dz < 0 needs
// the mirrored angle: for (0, 3, -4), l = 5 and asin(0.6) = 0.644 becomes 2.498, whose cosine is
// -0.8 as required. An axis along x has l near 0 and takes alpha = 0, which avoids dividing by l.
// P and Q must differ, because their distance is a divisor.
void CDravinFitCylinder::TiltAngles(const float* P, const float* Q, float& alpha, float& beta) const
{
    const float dx = Q[0] - P[0], dy = Q[1] - P[1], dz = Q[2] - P[2];
    const float l = std::sqrt(dy * dy + dz * dz);
    alpha = l < m_fEpsilon ? 0.0f : std::asin(dy / l);
    if (dz < 0.0f)
        alpha = kPi - alpha;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float b = std::asin(dx / length);
    beta = std::sin(alpha) * dy + std::cos(alpha) * dz < 0.0f ? kPi + b : -b;
}

int CDravinFitCylinder::AxisFromNormals(const CObjPtCloud* normals, float* direction)
{
    float a[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0}; // symmetric, so row and column order agree
    // Normals of a cylinder wall are perpendicular to its axis, so the axis is the direction in
    // which their squared components sum to the least. A normal and its opposite add the same
    // products, so the normals need no common orientation; the sign of the resulting direction is
    // equally arbitrary.
    for (const CQNLPt& n : normals->m_Points) {
        const float v[3] = {n.x, n.y, n.z};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                a[3 * c + r] += v[r] * v[c];
    }
    float s[3], u[9], vt[1], work[100];
    const int three = 3, one = 1, lwork = 100;
    int info = 0;
    sgesvd_("A", "N", &three, &three, a, &three, s, u, &three, vt, &one, work, &lwork, &info, 1, 1);
    // The left vector of the smallest singular value: column 2 of U (column-major).
    for (int r = 0; r < 3; ++r)
        direction[r] = u[r + 6];
    return 0;
}

// direction must have unit length for Q to lie one unit beyond P. The points are turned so that
// direction becomes z and shifted so that the first point is the origin; a circle is fitted to
// their x and y, and its centre at height 0 is turned back. P is therefore level with the first
// point along the axis. P, Q and radius are written only on success.
int CDravinFitCylinder::FitCrossSection(const CObjPtCloud* points, const float* direction, float* P, float* Q,
                                        float& radius)
{
    float R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    QnlFrameMath::RotationToDirection(direction, R);
    float t[3] = {0, 0, 0};
    if (points->GetNumPoints() > 0) {
        const CQNLPt& f = points->m_Points.front();
        const float first[3] = {f.x, f.y, f.z};
        float turned[3];
        Apply(M3{{R[0], R[1], R[2], R[3], R[4], R[5], R[6], R[7], R[8]}}, first, turned);
        for (int k = 0; k < 3; ++k)
            t[k] = -turned[k];
    }
    MovedPositions(points, R, t, &m_WorkCloud);
    float centre[2] = {0.0f, 0.0f};
    float r = m_bFixedRadius ? radius : -1.0f;
    if (m_CircleFit.FitPlanarCircle(&m_WorkCloud, centre, r) != 0)
        return -1;
    if (!m_bFixedRadius)
        radius = r;
    const float local[3] = {centre[0], centre[1], 0.0f};
    m_pMath->InverseTransformPoint(local, P, R, t);
    for (int k = 0; k < 3; ++k)
        Q[k] = P[k] + direction[k];
    return 0;
}

int CDravinFitCylinder::InitialAxis(CObjPtCloud* cloud, float* P, float* Q, float& radius)
{
    const float a = cloud->GetAvgPointDistance();
    cloud->CalcBoundingBox();
    cloud->UpdateGrid(3.0f * a);
    const int n = cloud->GetNumPoints();
    CObjPtCloud normals, points;
    CQNLRandom random(n - 1, n);
    for (int draw = 0; draw < 1000; ++draw) {
        const int index = random.Next();
        float normal[3];
        // A draw without a normal is skipped for both clouds, so direction and cross-section rest
        // on the same points.
        if (cloud->CalcNormalAtPoint(index, 10.0f * a, normal) != 0)
            continue;
        CQNLPt v;
        v.x = normal[0];
        v.y = normal[1];
        v.z = normal[2];
        normals.AddPoint(v);
        points.AddPoint(cloud->m_Points[static_cast<size_t>(index)]);
    }
    if (normals.GetNumPoints() <= 2)
        return -1;
    points.m_fAvgPointDistance = a;
    float direction[3];
    AxisFromNormals(&normals, direction);
    return FitCrossSection(&points, direction, P, Q, radius);
}

void CDravinFitCylinder::SetupLocalFrame(const CObjPtCloud* sample, const float* P, const float* Q,
                                         CObjPtCloud* local, float* L, float* c)
{
    float alpha = 0.0f, beta = 0.0f;
    TiltAngles(P, Q, alpha, beta);
    const M3 tilt = Mul(Ry(beta), Rx(alpha));
    float gamma = 0.0f;
    for (const CQNLPt& p : sample->m_Points) {
        const float d[3] = {p.x - P[0], p.y - P[1], p.z - P[2]};
        float q[3];
        Apply(tilt, d, q);
        const float r2 = q[0] * q[0] + q[1] * q[1];
        if (r2 < m_fEpsilon)
            continue;
        // Turns the first point off the axis onto the positive y axis: for q = (3, 4), sine 0.6
        // and cosine 0.8 give x = 0.8 * 3 - 0.6 * 4 = 0 and y = 0.6 * 3 + 0.8 * 4 = 5. If every
        // point lies on the axis, gamma stays 0.
        gamma = std::asin(q[0] / std::sqrt(r2));
        if (q[1] < 0.0f)
            gamma = kPi - gamma;
        break;
    }
    const M3 frame = Mul(Rz(gamma), tilt);
    std::copy(frame.m, frame.m + 9, L);
    float LP[3];
    Apply(frame, P, LP);
    // This shift puts P at the local origin, so the start axis is z itself and Fit can begin with
    // offsets and angles of zero.
    for (int k = 0; k < 3; ++k)
        c[k] = -LP[k];
    MovedPositions(sample, L, c, local);
}

int CDravinFitCylinder::CalcResiduals(const CObjPtCloud* local, const float* p, CMathFloatVector& residual,
                                      CMathFloatMatrix& jacobian, float& error)
{
    const float a = p[0], b = p[1], alpha = p[2], beta = p[3], R = p[4];
    const M3 g = G(alpha, beta);
    const M3 gt = Transposed(g);
    // dG/dalpha and dG/dbeta of G = Rx(-alpha) Ry(-beta).
    const M3 dga = Scaled(Mul(DRx(-alpha), Ry(-beta)), -1.0f);
    // The factor -1 is the chain rule for the negated angle.
    const M3 dgb = Scaled(Mul(Rx(-alpha), DRy(-beta)), -1.0f);
    const M3 dgat = Transposed(dga), dgbt = Transposed(dgb);
    double sum = 0.0;
    int usable = 0;
    for (int i = 0; i < local->GetNumPoints(); ++i) {
        const CQNLPt& pt = local->m_Points[static_cast<size_t>(i)];
        const float w[3] = {pt.x, pt.y, pt.z};
        float q[3];
        Apply(gt, w, q);
        // In the turned frame the axis is the line parallel to z through (-a, -b), so X and Y are
        // measured from the axis and N is the distance from it.
        const float X = q[0] + a, Y = q[1] + b;
        const float N = std::sqrt(X * X + Y * Y);
        // A point on or almost on the axis has no nearest wall direction. It gets zero rows and
        // stays out of both sum and usable, so the mean error is taken over usable points alone.
        if (N < 0.001f * R || N <= 0.0f) {
            for (int k = 0; k < 3; ++k) {
                residual[3 * i + k] = 0.0f;
                jacobian(3 * i + k, 0) = jacobian(3 * i + k, 1) = 0.0f;
            }
            continue;
        }
        // The nearest wall point, at the point's own height: with a = b = 0, R = 5 and q = (6, 8,
        // 2), N is 10 and f is (3, 4, 2), a distance of 5 = N - R.
        const float f[3] = {R * X / N - a, R * Y / N - b, q[2]};
        float gf[3];
        Apply(g, f, gf);
        for (int k = 0; k < 3; ++k) {
            residual[3 * i + k] = w[k] - gf[k];
            sum += static_cast<double>(residual[3 * i + k]) * residual[3 * i + k];
        }
        const float N3 = N * N * N;
        const float dg[3] = {R / N - R * X * X / N3, R / N - R * Y * Y / N3, 1.0f};
        const M3* dGs[2] = {&dga, &dgb};
        const M3* dGts[2] = {&dgat, &dgbt};
        // The angles act on the wall point G f in two ways: through G itself (first) and through
        // f, which is computed from the turned point (second). There are columns for the angles
        // only; offset and radius are left to UpdateAxisOffset.
        for (int col = 0; col < 2; ++col) {
            float first[3], dq[3], second[3];
            Apply(*dGs[col], f, first);
            Apply(*dGts[col], w, dq);
            for (int k = 0; k < 3; ++k)
                dq[k] *= dg[k];
            Apply(g, dq, second);
            for (int k = 0; k < 3; ++k)
                jacobian(3 * i + k, col) = first[k] + second[k];
        }
        ++usable;
    }
    if (usable > 0)
        error = static_cast<float>(std::sqrt(sum / usable));
    return usable < 7 ? -1 : 0;
}

void CDravinFitCylinder::ParametersToAxis(float alpha, float beta, float a, float b, float* P0, float* P1)
{
    const M3 g = G(alpha, beta);
    // Two axis points at heights 0 and 1 of the turned frame. With zero angles, a = -2 and b = -3
    // give (2, 3, 0) and (2, 3, 1).
    const float p0[3] = {-a, -b, 0.0f}, p1[3] = {-a, -b, 1.0f};
    Apply(g, p0, P0);
    Apply(g, p1, P1);
}

void CDravinFitCylinder::AxisToParameters(const float* P0, const float* P1, float& alpha, float& beta, float& a,
                                          float& b) const
{
    TiltAngles(P0, P1, alpha, beta);
    float q[3];
    // Undoing the tilt leaves -a and -b as the x and y of any axis point; its height is dropped,
    // so P0 may lie anywhere along the axis.
    Apply(Mul(Ry(beta), Rx(alpha)), P0, q);
    a = -q[0];
    b = -q[1];
}

int CDravinFitCylinder::UpdateAxisOffset(const CObjPtCloud* local, float* p)
{
    float P0[3], P1[3];
    ParametersToAxis(p[2], p[3], p[0], p[1], P0, P1);
    float D[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
    const float length = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    if (length == 0.0f)
        return -1;
    for (float& v : D)
        v /= length;
    float radius = p[4];
    float A0[3], A1[3];
    // The cross-section fit chooses its own turn about the axis, so its planar centre cannot serve
    // as a and b. It comes back as two axis points, which AxisToParameters then expresses in the
    // frame of the tilt angles.
    const int result = FitCrossSection(local, D, A0, A1, radius);
    if (result != 0)
        return result;
    float alpha = 0.0f, beta = 0.0f;
    // The angles from this call are dropped: D was built from p[2] and p[3], and for small tilts
    // it leads back to the same values, to which the new a and b belong.
    AxisToParameters(A0, A1, alpha, beta, p[0], p[1]);
    if (!m_bFixedRadius)
        p[4] = radius;
    return 0;
}

void CDravinFitCylinder::LocalAxisToWorld(const float* L, const float* c, const float* p, float* P, float* Q)
{
    const M3 lt = Transposed(M3{{L[0], L[1], L[2], L[3], L[4], L[5], L[6], L[7], L[8]}});
    // Local coordinates are L x + c, so the way back is L^T y - L^T c, the transpose of a rotation
    // being its inverse. The product with G takes an axis point from the turned frame to the
    // sample's frame in one step.
    const M3 m = Mul(lt, G(p[2], p[3]));
    float s[3];
    Apply(lt, c, s);
    const float p0[3] = {-p[0], -p[1], 0.0f}, p1[3] = {-p[0], -p[1], 1.0f};
    Apply(m, p0, P);
    Apply(m, p1, Q);
    for (int k = 0; k < 3; ++k) {
        P[k] -= s[k];
        Q[k] -= s[k];
    }
}

// P and Q supply the start axis and are overwritten only after the loop, so a failed evaluation
// leaves them, radius and error as they were. The returned points are one unit apart;
// ClipAxisToCloud finds the real ends.
int CDravinFitCylinder::Fit(const CObjPtCloud* sample, float* P, float* Q, float& radius, float& error)
{
    m_pMonitor->Log("**Start fitting cylinder**\n");
    CObjPtCloud local;
    float L[9], c[3];
    SetupLocalFrame(sample, P, Q, &local, L, c);
    float p[5] = {0.0f, 0.0f, 0.0f, 0.0f, radius};
    float best[5] = {0.0f, 0.0f, 0.0f, 0.0f, radius};
    float bestError = 0.0f;
    CMultiDiffCheck stop;
    stop.Init(2, 0.001f, true);
    const int n = local.GetNumPoints();
    CMathFloatVector residual(3 * n), delta(2);
    CMathFloatMatrix jacobian(3 * n, 2);
    for (int i = 0; i < 10; ++i) {
        float e = 0.0f;
        if (CalcResiduals(&local, p, residual, jacobian, e) != 0)
            return -1;
        m_pMonitor->LogFormat("%2d: Mittlerer Fehler: %f\n", i, e);
        // Iteration 1 never becomes the best: the first step is taken on trust.
        if (i == 0 || (i >= 2 && e < bestError)) {
            std::copy(p, p + 5, best);
            bestError = e;
        }
        if (stop.Update(e) == 0)
            break;
        delta.SetZero();
        delta.SolveLeastSquares(jacobian, residual);
        // The angles have to be stored before UpdateAxisOffset runs, because it refits the
        // cross-section along the axis they describe.
        p[2] += delta[0];
        p[3] += delta[1];
        UpdateAxisOffset(&local, p); // a failed update keeps the angles' step
    }
    error = bestError;
    LocalAxisToWorld(L, c, best, P, Q);
    if (!m_bFixedRadius)
        radius = best[4];
    m_pMonitor->Log("**End fitting cylinder**\n");
    return 0;
}

int CDravinFitCylinder::ClipAxisToCloud(const CObjPtCloud* cloud, float* P, float* Q)
{
    float u[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
    const float length2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    if (length2 < m_fEpsilon || length2 <= 0.0f)
        return -1;
    const float length = std::sqrt(length2);
    for (float& v : u)
        v /= length;
    const float origin[3] = {P[0], P[1], P[2]};
    float lowest = 0.0f, highest = 0.0f, low[3] = {P[0], P[1], P[2]}, high[3] = {Q[0], Q[1], Q[2]};
    bool first = true;
    for (const CQNLPt& pt : cloud->m_Points) {
        const float x[3] = {pt.x, pt.y, pt.z};
        float t = 0.0f, foot[3];
        m_pMath->ProjectPointOnLine(x, origin, u, &t, foot);
        // The first point has to set both ends: with feet between t = 5 and t = 9 the start value
        // 0 would otherwise remain the lowest. For an empty cloud P and Q keep their positions.
        if (first || t < lowest) {
            lowest = t;
            std::copy(foot, foot + 3, low);
        }
        if (first || t > highest) {
            highest = t;
            std::copy(foot, foot + 3, high);
        }
        first = false;
    }
    std::copy(low, low + 3, P);
    std::copy(high, high + 3, Q);
    return 0;
}

int CDravinFitCylinder::FitCloud(CObjPtCloud* cloud, float radius, CObjCylinder* cylinder)
{
    m_pMonitor->Log("Fitting Cloud " + cloud->GetName() + "\n");
    const int timer = m_pMonitor->StartTimer();
    m_bFixedRadius = radius >= 0.0f;
    if (cloud->GetNumPoints() <= 5)
        return -1;
    CObjPtCloud sample;
    QnlDravinSample(cloud, &sample, 50000);
    sample.m_fAvgPointDistance = cloud->GetAvgPointDistance();
    float P[3], Q[3], error = 0.0f;
    // The order matters: InitialAxis fills P, Q and, when it is free, the radius from which Fit
    // starts, and the chain stops at the first failure. Start axis and clipping use the whole
    // cloud, the iterations just the sample.
    if (InitialAxis(cloud, P, Q, radius) != 0 || Fit(&sample, P, Q, radius, error) != 0 ||
        ClipAxisToCloud(cloud, P, Q) != 0)
        return -1;
    const float D[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
    const float ax = std::fabs(D[0]), ay = std::fabs(D[1]), az = std::fabs(D[2]);
    // Orders the ends by the largest component of the axis: D = (0.2, -3, 1) picks k = 1, and the
    // negative D[1] makes Q the base. The arbitrary sign of the fitted direction thus does not
    // reach the cylinder.
    const int k = (ax > ay && ax > az) ? 0 : (ay > ax && ay > az) ? 1 : 2;
    const float* base = D[k] > 0.0f ? P : Q;
    const float* top = D[k] > 0.0f ? Q : P;
    cylinder->SetBaseCenter(base[0], base[1], base[2]);
    cylinder->SetTopCenter(top[0], top[1], top[2]);
    cylinder->SetRadius(radius);
    cylinder->CalcBoundingBox();
    m_pMonitor->LogFormat("Base Center: %f  %f  %f\n", P[0], P[1], P[2]);
    m_pMonitor->LogFormat("Top Center: %f  %f  %f\n", Q[0], Q[1], Q[2]);
    float u[3];
    cylinder->GetDirectionNonZero(u[0], u[1], u[2]);
    m_pMonitor->LogFormat("Direction: %f  %f  %f\n", u[0], u[1], u[2]);
    m_pMonitor->LogFormat("Radius: %f\n", radius);
    // The crossing point is logged only for an axis with a clear x component, which keeps the
    // divisor u[0] away from 0.
    if (std::fabs(u[0]) > 0.5f) {
        const float s = (kPlaneX - P[0]) / u[0];
        m_pMonitor->LogFormat("S = %f  %f  %f\n", kPlaneX, P[1] + s * u[1], P[2] + s * u[2]);
    }
    m_pMonitor->LogElapsed(timer, "Fitting");
    m_pMonitor->Log("\n");
    return 0;
}
