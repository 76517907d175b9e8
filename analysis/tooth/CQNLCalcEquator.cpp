/*
 * Runs the equator calculation from axis to finished line, for a cloud and for a mesh. Both
 * entries move a work copy into the axis frame, slice it, take the height range, analyse the
 * slices and track the equator, with a horizontal section as the fallback. The slice array carries
 * the data from step to step, and the height range must be known before the analysis, which reads
 * it from the members. A normal run maps the line back with the same R and t; mode 1 stops before
 * that.
 */
#include "analysis/tooth/CQNLCalcEquator.h"

#include <utility>

#include "analysis/tooth/CQNLCalcAxis.h"
#include "analysis/undercuts/CQNLUndercuts.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjTriMesh.h"
#include "prepline/tracking/CQNLTrackEquator.h"

namespace {

// Fills the motion that takes the axis point to the origin and the axis direction to +z; the
// callers keep R and t to undo it at the end.
void AxisFrame(const CQNLMathCore& math, const float* point, const float* direction, float* R, float* t)
{
    const float origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    math.TransformFromDirections(point, origin, direction, up, R, t, false);
}

} // namespace

bool CQNLCalcEquator::TrackEquator(std::vector<CQNLPLInlaySlice>& slices, CObjPtCloud* equator)
{
    QnlProgress().SetStatusText("Tracking equator...", 0);
    const int timer = m_pMonitor->StartTimer();
    CQNLTrackEquator tracker;
    // On failure the equator has not been touched yet, and the caller goes on to the fallback
    // section.
    if (tracker.TrackEquator(slices) != 0)
        return false;
    BuildEquatorLine(slices, equator);
    m_pMonitor->LogElapsed(timer, "Tracking slices");
    return true;
}

// Takes over the model and the slice records, so the caller's array must not be used afterwards;
// the equator is copied because it belongs to the caller.
void CQNLCalcEquator::KeepDebugData(std::unique_ptr<CObjPtCloud> model, std::vector<CQNLPLInlaySlice>& slices,
                                    const CObjPtCloud& equator)
{
    m_pDebugModel = std::move(model);
    m_DebugSlices = std::move(slices);
    m_DebugEquator = equator;
}

int CQNLCalcEquator::CalcEquatorOfCloud(CObjPtCloud* cloud, CObjPtCloud* equator, float* axisPoint, float* axisDir,
                                        int mode)
{
    // A point distance of 0.05 and the default factor 2 give a slab half-thickness of 0.1.
    const float w = cloud->GetAvgPointDistance() * m_fSliceWidthFactor;
    CQNLCalcAxis axis;
    if (axis.CalcAxisOfCloud(cloud, axisPoint, axisDir) == -1)
        return -1;
    float R[9], t[3];
    AxisFrame(*m_pMath, axisPoint, axisDir, R, t);
    auto work = std::make_unique<CObjPtCloud>();
    // The base is cut off before the transformation, so its height is measured along the original
    // z and not along the axis.
    CutBottom(cloud, work.get());
    CQNLPtCloudFunc func;
    func.TransformCloud(work.get(), work.get(), R, t);
    std::vector<CQNLPLInlaySlice> slices;
    if (SliceCloud(*this, work.get(), m_nSliceCount, w, slices) == -1)
        return -1;
    GetProfileHeightRange(slices);
    AnalyzeCloudSlices(work.get(), slices);
    if (TrackEquator(slices, equator))
        ProjectEquatorOnCloud(work.get(), equator);
    else if (FallbackSectionCloud(work.get(), w, equator) != 0) {
        QnlProgress().SetStatusText("Ready", 0);
        return -1;
    }
    QnlProgress().SetStatusText("Ready", 0);
    // Returning before the inverse transformation leaves the equator in the axis frame, where it
    // matches the kept model and slices.
    if (mode == 1) {
        KeepDebugData(std::move(work), slices, *equator);
        return -2;
    }
    func.InverseTransformCloud(equator, equator, R, t);
    equator->CalcBoundingBox();
    return 0;
}

int CQNLCalcEquator::CalcEquatorOfMesh(CObjTriMesh* mesh, CObjPtCloud* equator, float* axisPoint, float* axisDir,
                                       int mode)
{
    QnlProgress().SetStatusText("Calculating axis...", 0);
    const int axisTimer = m_pMonitor->StartTimer();
    CQNLUndercuts undercuts;
    if (undercuts.OptimalInsertionDirection(mesh, 0.4f, 1, axisDir) != 0)
        return -1;
    m_pMonitor->LogElapsed(axisTimer, "Calculating axis");
    // Here the axis passes through the mesh centre along the insertion direction; no cross
    // sections are fitted as for a cloud.
    mesh->GetCenter(axisPoint);
    float R[9], t[3];
    AxisFrame(*m_pMath, axisPoint, axisDir, R, t);
    CObjTriMesh work;
    CQNLMeshFunc meshFunc;
    meshFunc.TransformMesh(mesh, &work, R, t);
    work.CalcBoundingBox();
    std::vector<CQNLPLInlaySlice> slices;
    if (SliceMesh(&work, m_nSliceCount, slices) == -1)
        return -1;
    GetProfileHeightRange(slices);
    AnalyzeMeshSlices(&work, slices);
    if (TrackEquator(slices, equator))
        ProjectEquatorOnMesh(&work, equator);
    else if (FallbackSectionMesh(&work, equator) != 0) {
        QnlProgress().SetStatusText("Ready", 0);
        return -1;
    }
    QnlProgress().SetStatusText("Ready", 0);
    if (mode == 1) {
        auto sampled = std::make_unique<CObjPtCloud>();
        // The debug model is a cloud, so the mesh is sampled at about its own edge length.
        meshFunc.SampleMeshSpaced(&work, mesh->GetAverageEdgeLength(), sampled.get());
        KeepDebugData(std::move(sampled), slices, *equator);
        return -2;
    }
    CQNLPtCloudFunc func;
    func.InverseTransformCloud(equator, equator, R, t);
    equator->CalcBoundingBox();
    return 0;
}
