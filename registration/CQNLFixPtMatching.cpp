/*
 * Builds one rigid motion from index-paired points by chaining up to two stages, each judged by
 * the same root mean square pair distance. PreRegister measures the pairs, lets CalcStartTransform
 * propose a start, moves a copy of the points with it and hands that copy to the inherited
 * m_MatchingFunc. The solver's motion therefore applies after the start, and the two are combined
 * in that order. Inside this code rotations run row by row, while the solver's transform and the
 * caller's result run column by column, so both borders transpose.
 */
#include "registration/CQNLFixPtMatching.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/math/CMathFloatVector.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPtCloud.h"
#include "registration/CFixPtMatchingData.h"

namespace {

constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Unit direction from p to q; false when they coincide.
bool Direction(const CQNLPt& p, const CQNLPt& q, float* d)
{
    d[0] = q.x - p.x;
    d[1] = q.y - p.y;
    d[2] = q.z - p.z;
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Only an exact zero is refused, which keeps the division below defined; a tiny distance still
    // yields a unit direction, though one dominated by rounding.
    if (len == 0.0f)
        return false;
    for (int k = 0; k < 3; ++k)
        d[k] /= len;
    return true;
}

} // namespace

CQNLFixPtMatching::CQNLFixPtMatching()
{
    m_bShowProgress = false;
    m_bVerbose = true;
}

float CQNLFixPtMatching::CalcAvgPairDistance(const CObjPtCloud& a, const CObjPtCloud& b) const
{
    const int n = a.GetNumPoints();
    if (n == 0 || n != b.GetNumPoints())
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += m_pMath->SquaredDistance(&a.m_Points[i].x, &b.m_Points[i].x);
    // This is a root mean square, so far pairs weigh more: distances 3 and 4 give sqrt(25 / 2),
    // about 3.54, not 3.5.
    return std::sqrt(sum / static_cast<float>(n));
}

int CQNLFixPtMatching::CalcStartTransform(const CObjPtCloud& moving, const CObjPtCloud& target, float* rotation,
                                          float* translation) const
{
    const int n = moving.GetNumPoints();
    if (n != target.GetNumPoints() || n < 3)
        return -1;
    const std::vector<CQNLPt>& A = moving.m_Points;
    const std::vector<CQNLPt>& B = target.m_Points;
    float dA[3], dB[3];
    if (!Direction(A[0], A[1], dA) || !Direction(B[0], B[1], dB))
        return -1;
    const float* a0 = &A[0].x;
    const float* b0 = &B[0].x;
    float R1[9], t1[3];
    m_pMath->TransformFromDirections(a0, b0, dA, dB, R1, t1, false);

    // The axis fit leaves the turn about the axis open, and a third pair settles it. Each pair
    // counts with the smaller of its two squared distances, so both its points must lie off their
    // axes: squared distances 25 and 0.01 lose to 4 and 4. That also keeps du and dv below from
    // being zero.
    int third = -1;
    float bestDistance = 0.0f;
    for (int i = 2; i < n; ++i) {
        const float d = std::min(m_pMath->PointLineDistanceSq(&A[i].x, a0, dA),
                                 m_pMath->PointLineDistanceSq(&B[i].x, b0, dB));
        if (d > bestDistance) {
            bestDistance = d;
            third = i;
        }
    }
    if (third < 0)
        return -1;

    float p[3], foot[3], param, u[3], v[3];
    m_pMath->TransformPoint(&A[third].x, p, R1, t1);
    const float du = m_pMath->ProjectPointOnLine(p, b0, dB, &param, foot);
    for (int k = 0; k < 3; ++k)
        u[k] = (p[k] - foot[k]) / du;
    const float dv = m_pMath->ProjectPointOnLine(&B[third].x, b0, dB, &param, foot);
    for (int k = 0; k < 3; ++k)
        v[k] = ((&B[third].x)[k] - foot[k]) / dv;
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    float angle = std::acos(std::clamp(u[0] * v[0] + u[1] * v[1] + u[2] * v[2], -1.0f, 1.0f));
    const float cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    // acos only covers 0 to pi, so the side comes from the cross product along the axis. With dB =
    // (0,0,1), u = (1,0,0) and v = (0,-1,0) the angle is pi/2, the cross product (0,0,-1), and the
    // turn becomes 3 pi/2.
    if (cross[0] * dB[0] + cross[1] * dB[1] + cross[2] * dB[2] < 0.0f)
        angle = 2.0f * std::numbers::pi_v<float> - angle;
    float R2[9], t2[3];
    m_pMath->RotationAboutAxis(b0, dB, angle, R2, t2);
    m_pMath->CombineTransforms(R1, t1, R2, t2, rotation, translation);
    return 0;
}

int CQNLFixPtMatching::PreRegister(const CObjPtCloud& moving, const CObjPtCloud& target, bool verbose, float* result,
                                   uint8_t mask, bool useStartTransform)
{
    m_bVerbose = verbose;
    m_MatchingFunc.m_bVerbose = verbose;
    if (m_bVerbose)
        m_pMonitor->Log("\n*******  Pre-Registration\n\n");
    // Pairs are taken by index: lists of different lengths have no pairing.
    if (moving.GetNumPoints() != target.GetNumPoints())
        return -1;
    float S[9], St[3] = {0, 0, 0};
    std::copy(kIdentity, kIdentity + 9, S);
    // A start transform moves all six parameters, which would break a mask that holds some of them
    // fixed.
    const bool withStart = useStartTransform && mask == 0;
    float reference = 0.0f;
    CObjPtCloud moved;
    const CObjPtCloud* source = &moving;
    if (withStart) {
        const float d0 = CalcAvgPairDistance(moving, target);
        if (m_bVerbose)
            m_pMonitor->LogFormat("Initial average point distance: %f\n", d0);
        if (CalcStartTransform(moving, target, S, St) != 0)
            return -3;
        CQNLPtCloudFunc cloudFunc;
        cloudFunc.TransformCloud(const_cast<CObjPtCloud*>(&moving), &moved, S, St);
        const float d1 = CalcAvgPairDistance(moved, target);
        if (m_bVerbose)
            m_pMonitor->LogFormat("Resulting average point distance: %f\n", d1);
        if (d1 > d0) {
            if (m_bVerbose)
                m_pMonitor->Log("Start trafo ignored\n");
            std::copy(kIdentity, kIdentity + 9, S);
            St[0] = St[1] = St[2] = 0.0f;
            reference = d0;
        } else {
            source = &moved;
            reference = d1;
        }
    }

    CFixPtMatchingData data;
    data.Prepare(*source, target, verbose);
    CMathFloatVector parameters(6);
    const std::vector<uint8_t> masks(2, mask);
    const float d2 = m_MatchingFunc.SolveTransforms(data.GetMatchMatrix(), parameters, mask ? &masks : nullptr);
    if (m_bVerbose)
        m_pMonitor->LogFormat("Resulting average point distance: %f\n", d2);
    float F[12];
    data.GetTransform(parameters.GetData(), F);
    // Without a start there is no reference distance, so the solver's motion is returned
    // unconditionally.
    if (!withStart) {
        std::copy(F, F + 12, result);
        return 0;
    }
    float Fr[9];
    if (d2 > reference) {
        std::copy(kIdentity, kIdentity + 9, Fr);
        F[9] = F[10] = F[11] = 0.0f;
        if (m_bVerbose)
            m_pMonitor->Log("Matcher trafo ignored\n");
    } else {
        // F[3 * c + r] is row r, column c: F[1] lands in Fr[3].
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                Fr[3 * r + c] = F[3 * c + r];
    }
    float R[9], t[3];
    m_pMath->CombineTransforms(S, St, Fr, F + 9, R, t);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result[3 * c + r] = R[3 * r + c];
    std::copy(t, t + 3, result + 9);
    return 0;
}
