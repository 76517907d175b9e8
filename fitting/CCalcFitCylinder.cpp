/*
 * Fits a circular cylinder by supplying the model side of an iteration that the base class runs
 * through FitCloud. Residuals and Jacobian come from one pass over the points, and the five
 * parameters live in a working frame given by m_StartRotation and m_StartTranslation. Results are
 * carried back through that frame to the caller's coordinates and the axis is then cut to the
 * extent of the points. The frame members therefore have to belong to the same fit as the
 * parameters being converted.
 */
#include "fitting/CCalcFitCylinder.h"

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "fitting/CylinderModel.h"
#include "objects/primitives/CObjCylinder.h"

namespace {

// Points nearer to the axis than this fraction of the radius have no nearest surface point.
constexpr float kAxisFraction = 0.001f;
// Usable points the five parameters need.
constexpr int kMinUsable = 7;

} // namespace

int CCalcFitCylinder::Fit(CObjPtCloud* cloud, float* base, float* top, float& radius)
{
    CMathFloatVector params(5);
    // The clipping below uses the caller's cloud, not the moved work cloud, because the axis is by
    // then back in the caller's coordinates.
    const int code = FitCloud(cloud, params, Mask(5, false));
    if (code == 0)
        GetAxisAndRadius(params, cloud, base, top, radius);
    return code;
}

int CCalcFitCylinder::FitProjectedCircle(CObjPtCloud* cloud, const float* direction, float* centre, float* second,
                                         float& radius)
{
    return QnlCylinder::FitProjectedCircle(cloud, direction, &m_ProjectionCloud, centre, second, radius);
}

int CCalcFitCylinder::AskParameters(CMathFloatVector&, Mask& fixed)
{
    fixed.assign(5, false);
    return 0;
}

int CCalcFitCylinder::CreateResultObject(CQNLObject* source, const CMathFloatVector& params)
{
    auto* cylinder = new CObjCylinder(0);
    if (AddResultObject(source, cylinder, "Fitted cylinder") != 0)
        return -1;
    float base[3], top[3], radius = 0.0f;
    // The cast gives null when the source is not a point list. The axis is then left unclipped,
    // with base and top one unit apart.
    GetAxisAndRadius(params, dynamic_cast<const CObjPtCloud*>(source), base, top, radius);
    cylinder->SetBaseCenter(base[0], base[1], base[2]);
    cylinder->SetTopCenter(top[0], top[1], top[2]);
    cylinder->SetRadius(radius);
    cylinder->CalcBoundingBox();
    return 0;
}

// Either output may be null, which lets the residual and Jacobian overrides share this loop. Point
// i owns rows 3i to 3i + 2.
int CCalcFitCylinder::EvaluatePoints(CObjPtCloud* cloud, const CMathFloatVector& params, CMathFloatVector* residuals,
                                     CMathFloatMatrix* jacobian) const
{
    const QnlCylinder::CModel model(params.GetData(), kAxisFraction);
    const int n = cloud->GetNumPoints();
    int usable = 0;
    for (int i = 0; i < n; ++i) {
        float residual[3], rows[3][5];
        // The address of x is read as three floats, so x, y and z must stay adjacent in the point
        // type.
        if (!model.PointRows(&cloud->m_Points[static_cast<std::size_t>(i)].x, residual, rows)) {
            // Zero residuals keep a skipped point from leaving values of an earlier evaluation in
            // the vector.
            if (residuals)
                for (int r = 0; r < 3; ++r)
                    (*residuals)[3 * i + r] = 0.0f;
            continue;
        }
        ++usable;
        for (int r = 0; r < 3; ++r) {
            if (residuals)
                (*residuals)[3 * i + r] = residual[r];
            if (jacobian)
                for (int c = 0; c < 5; ++c)
                    (*jacobian)(3 * i + r, c) = rows[r][c];
        }
    }
    return usable;
}

// The mask is ignored because all five parameters are free. The usable points are written even
// when there are too few and -1 is returned.
int CCalcFitCylinder::CalcJacobian(CObjPtCloud* cloud, const CMathFloatVector& params, const Mask&,
                                   CMathFloatMatrix& jacobian)
{
    return EvaluatePoints(cloud, params, nullptr, &jacobian) < kMinUsable ? -1 : 0;
}

int CCalcFitCylinder::CalcResiduals(CObjPtCloud* cloud, const CMathFloatVector& params, CMathFloatVector& residuals)
{
    return EvaluatePoints(cloud, params, &residuals, nullptr) < kMinUsable ? -1 : 0;
}

CObjPtCloud* CCalcFitCylinder::PrepareCloud(CObjPtCloud* cloud)
{
    // The start values move the cloud into the working frame, so they get a copy and the caller's
    // points keep their coordinates. The returned pointer refers to a member that the next call
    // overwrites.
    m_WorkCloud = *cloud;
    return &m_WorkCloud;
}

void CCalcFitCylinder::GetAxisAndRadius(const CMathFloatVector& params, const CObjPtCloud* cloud, float* base,
                                        float* top, float& radius) const
{
    float R[9];
    QnlCylinder::AxisRotation(params[2], params[3], R);
    // A point on the axis in model coordinates (0, 0, w) is R^T (-a, -b, w) in the working
    // frame and F^T (that - t) in the caller's coordinates.
    const float* F = m_StartRotation;
    // The ends are the axis points at w = 0 and w = 1. With both rotations the identity, a = -2, b
    // = 0 and t = (1, 0, 0), they become (1, 0, 0) and (1, 0, 1).
    for (int end = 0; end < 2; ++end) {
        const float model[3] = {-params[0], -params[1], static_cast<float>(end)};
        float working[3];
        // The translation has to come off before F is undone, since the frame was applied as
        // rotation first, then shift.
        for (int c = 0; c < 3; ++c)
            working[c] = R[c] * model[0] + R[3 + c] * model[1] + R[6 + c] * model[2] - m_StartTranslation[c];
        float* out = end == 0 ? base : top;
        for (int c = 0; c < 3; ++c)
            out[c] = F[c] * working[0] + F[3 + c] * working[1] + F[6 + c] * working[2];
    }
    radius = params[4];
    if (cloud)
        ClipAxisToCloud(cloud, base, top);
}

void CCalcFitCylinder::ClipAxisToCloud(const CObjPtCloud* cloud, float* base, float* top) const
{
    auto at = [cloud](int i, float* p) {
        const CQNLPt& q = cloud->m_Points[static_cast<std::size_t>(i)];
        p[0] = q.x, p[1] = q.y, p[2] = q.z;
    };
    QnlCylinder::ClipAxis(cloud->GetNumPoints(), at, *m_pMath, base, top);
}
