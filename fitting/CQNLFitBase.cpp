/*
 * Runs the fit of an element that a derived class describes through its virtual methods. FitCloud
 * takes start values from all prepared points and passes a random sample to GaussNewton, which
 * refines the same parameter vector in place. The mask travels along unchanged, and its clear bits
 * decide which parameters get a Jacobian column and a step entry. ProjectToBestPlane leaves its
 * plane frame in members for carrying a planar result back into space.
 */
#include "fitting/CQNLFitBase.h"

#include <cmath>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "core/math/CMultiDiffCheck.h"
#include "core/services/CQNLDocInterface.h"
#include "core/services/CQNLMonitor.h"
#include "fitting/CCalcFitPlane.h"
#include "fitting/CFitParameterPrompt.h"
#include "geometry/editfunc/CQNLEditFunc.h"

namespace {

// The iteration sees at most this many points of the prepared cloud.
constexpr int kSampleSize = 1000;
// Evaluations of one Gauss-Newton run.
constexpr int kMaxEvaluations = 20;

} // namespace

CQNLFitBase::CQNLFitBase() = default;

CQNLFitBase::~CQNLFitBase() = default;

int CQNLFitBase::FreeCount(const Mask& fixed, int count)
{
    int free = 0;
    for (int k = 0; k < count; ++k)
        free += IsFree(fixed, k) ? 1 : 0;
    return free;
}

void CQNLFitBase::WriteFreeStart(CMathFloatVector& params, const Mask& fixed, const float* start, int count)
{
    for (int k = 0; k < count; ++k)
        if (IsFree(fixed, k))
            params[k] = start[k];
}

int CQNLFitBase::AskParameters(CMathFloatVector&, Mask&)
{
    return 0;
}

CObjPtCloud* CQNLFitBase::PrepareCloud(CObjPtCloud* cloud)
{
    return cloud;
}

int CQNLFitBase::FitCloud(CObjPtCloud* cloud, CMathFloatVector& params, const Mask& fixed)
{
    // The size of params sets the minimum here and the parameter count in GaussNewton, so the
    // caller must size it beforehand.
    if (cloud == nullptr || cloud->GetNumPoints() < params.GetSize())
        return -1;
    CObjPtCloud* prepared = PrepareCloud(cloud);
    if (prepared == nullptr)
        return -1;
    if (const int code = CalcStartValues(prepared, params, fixed); code != 0)
        return code;
    CObjPtCloud sample;
    CQNLEditFunc().RandomSample(prepared, &sample, kSampleSize);
    return GaussNewton(&sample, params, fixed);
}

int CQNLFitBase::GaussNewton(CObjPtCloud* cloud, CMathFloatVector& params, const Mask& fixed)
{
    m_pMonitor->Log("**Start Gauss-Newton iteration**\n");
    const int n = cloud->GetNumPoints();
    const int count = params.GetSize();
    const int dims = ResidualDims();
    const int freeCount = FreeCount(fixed, count);

    CMathFloatVector best(count), residuals(dims * n), step(freeCount);
    CMathFloatMatrix jacobian(dims * n, freeCount);
    CMultiDiffCheck check;
    check.Init(3, 0.001f, true);

    // The best set is taken from every evaluation, the start values included; a failure in a
    // later iteration still hands back the best set evaluated so far.
    bool evaluated = false;
    float bestError = 0.0f;
    int result = 0;
    for (int j = 0; j < kMaxEvaluations; ++j) {
        // Both buffers are reused by every evaluation; once cleared, a row that is left unwritten
        // adds nothing to the least-squares system.
        jacobian.SetZero();
        residuals.SetZero();
        if (CalcJacobian(cloud, params, fixed, jacobian) != 0 || CalcResiduals(cloud, params, residuals) != 0) {
            result = -1;
            break;
        }
        // Divides by the points, not by the entries, which gives the root mean square of the point
        // distances: planar residuals (3, 4) and (0, 0) give sqrt(25 / 2), about 3.54.
        const float error = std::sqrt(residuals.GetSquaredNorm() / static_cast<float>(n));
        m_pMonitor->LogFormat("%2d: average error: %f\n", j, static_cast<double>(error));
        if (!evaluated || error < bestError) {
            best.Copy(params);
            bestError = error;
            evaluated = true;
        }
        // Tested before the solve, so a run with every parameter fixed ends after one evaluation
        // and never solves a system without columns.
        if (check.Update(error) == 0 || freeCount == 0)
            break;
        if (step.SolveLeastSquares(jacobian, residuals) != 0) {
            m_pMonitor->Log("Gauss-Newton step could not be solved\n");
            result = -1;
            break;
        }
        // The step has entries for free parameters only: with the mask 0, 1, 0 params[0] takes
        // step[0] and params[2] takes step[1].
        for (int k = 0, column = 0; k < count; ++k)
            if (IsFree(fixed, k))
                params[k] += step[column++];
    }
    // Also drops a step added after the last evaluation, whose error was never measured. If the
    // first evaluation fails, params stays as it came in.
    if (evaluated)
        params.Copy(best);
    if (result == 0)
        m_pMonitor->Log("**End fitting**\n");
    return result;
}

int CQNLFitBase::ProjectToBestPlane(CObjPtCloud* cloud, CObjPtCloud* out)
{
    float centre[3], angle = 0.0f, width = 0.0f, height = 0.0f;
    if (CCalcFitPlane().FitRectangle(cloud, centre, m_PlaneNormal, angle, width, height) != 0)
        return -1;
    // The frame moves the rectangle centre to the origin and turns the normal onto z, so q[2]
    // below is the height above the plane and is left out.
    const float origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    m_pMath->TransformFromDirections(centre, origin, m_PlaneNormal, up, m_PlaneRotation, m_PlaneTranslation, false);
    // cloud and out must be different objects, since out is emptied before the points are read.
    out->Clear();
    out->m_Points.reserve(static_cast<std::size_t>(cloud->GetNumPoints()));
    for (const CQNLPt& p : cloud->m_Points) {
        float q[3];
        m_pMath->TransformPoint(&p.x, q, m_PlaneRotation, m_PlaneTranslation);
        CQNLPt record;
        record.x = q[0];
        record.y = q[1];
        out->AddPoint(record);
    }
    out->CalcBoundingBox();
    return 0;
}

int CQNLFitBase::AskFixedRadius(const char* title, int index, CMathFloatVector& params, Mask& fixed)
{
    if (m_pPrompt == nullptr)
        return 0;
    float radius = 1.0f;
    bool fix = false;
    if (m_pPrompt->AskRadius(title, 1.0f, radius, fix) != 0)
        return -1;
    if (fix) {
        // A mask may be shorter than the parameter list, so it grows just far enough: index 2 on
        // an empty mask gives 0, 0, 1.
        if (static_cast<int>(fixed.size()) <= index)
            fixed.resize(static_cast<std::size_t>(index) + 1, false);
        params[index] = radius;
        fixed[static_cast<std::size_t>(index)] = true;
    }
    return 0;
}

int CQNLFitBase::AddResultObject(CQNLObject* source, CQNLObject* object, const char* group)
{
    CQNLDocInterface* doc = QnlDocCalls(m_pDoc);
    if (doc == nullptr) {
        delete object;
        return -1;
    }
    doc->AddObject(source, object, 1);
    // object is still used after the hand-over, so it must outlive AddObject.
    object->SetGroupName(group);
    return 0;
}
