// The editing commands "Laplacian Smoothing" and "Gaussian Smoothing": each chosen object is
// smoothed by the smoother that fits its kind.

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLPendingResults.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/editfunc/CQNLEditFunc.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "objects/CObjTriangCloud.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/smoothing/CSmoothGaussDlg.h"
#include "tools/smoothing/CSmoothLaplaceDlg.h"

// Smooths copies of the chosen objects and collects them in a CQNLPendingResults, which passes
// them to the command through HandOver after the loop. A run can therefore be given up halfway
// without its first results already standing in the document. The Laplacian command handles four
// kinds of object; the Gaussian one handles kPointCloud and kTriangCloud and reports the rest.
// Both free the grids of a point cloud before they look at whether the user stopped the work.
void CQNLEditFunc::LaplacianSmoothing(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    // The radius only applies to clouds: without one the field shows -1.
    bool cloud = false;
    for (const CQNLObject* o : selection)
        cloud = cloud || o->GetType() == CQNLObject::kPtCloud || o->GetType() == CQNLObject::kPointCloud;
    CSmoothLaplaceDlg dlg;
    // The radius is a multiple of the cloud's average point distance: 3.5 with a distance of 0.2
    // searches within 0.7. One cloud in a mixed selection is enough to offer it.
    dlg.m_fSearchRadius = cloud ? 3.5f : -1.0f;
    dlg.m_nIterations = 10;
    if (dlg.DoModal() != IDOK)
        return;
    const float factor = dlg.m_fSearchRadius;
    const int n = dlg.m_nIterations;
    CQNLSmoother smoother;
    // The command must be declared before pending, which is built on it. Locals are destroyed in
    // reverse order, so pending goes first while the command still exists.
    CQNLToolboxCommand command(*m_pDoc, "Smoothing", "Smoothing...");
    // The typed count may ask for hours of work: ESC keeps every object as it was.
    CQNLPendingResults pending(command);
    const int timer = m_pMonitor->StartTimer();
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        CQNLObject* result = nullptr;
        switch (o->GetType()) {
        case CQNLObject::kPtCloud: {
            auto* src = static_cast<CObjPtCloud*>(o);
            auto* dst = new CObjPtCloud;
            smoother.SmoothCloudByLocalPlanes(src, dst, factor * src->GetAvgPointDistance(), n, 0, true);
            result = dst;
            break;
        }
        case CQNLObject::kTriMesh: {
            auto* dst = new CObjTriMesh;
            // Meshes and triangulated clouds are smoothed without a radius; from the dialog they
            // take just the iteration count.
            smoother.SmoothMeshUntilStable(static_cast<CObjTriMesh*>(o), dst, n);
            result = dst;
            break;
        }
        case CQNLObject::kTriangCloud: {
            auto* dst = new CObjTriangCloud(0, true);
            smoother.SmoothTriangCloud(static_cast<CObjTriangCloud*>(o), dst, n);
            result = dst;
            break;
        }
        case CQNLObject::kPointCloud: {
            auto* src = static_cast<CObjPointCloud*>(o);
            auto* dst = new CObjPointCloud(0, true);
            smoother.SmoothPointCloudInRadius(src, dst, factor * src->GetAvgPointDistance(), n);
            // Done before the stop test below, so the source's grids are released after an
            // interrupted run as well.
            src->DeleteGrids();
            result = dst;
            break;
        }
        default:
            // Inside the switch this continues the for loop, so an unsupported object skips both
            // the stop test and Add, and no null result is passed on.
            continue;
        }
        // A stop may have cut this object's smoothing short. The copy has not been given to
        // pending yet, so it must be deleted here.
        if (pending.Stopped()) {
            delete result;
            break;
        }
        pending.Add(o, result, dlg.m_nKeepOldData, "Smoothed", true);
    }
    // Reached after a normal end and after a stop alike, since break leaves just the loop.
    pending.HandOver();
    m_pMonitor->LogElapsed(timer, "Smoothing");
}

// Smooths point clouds with separate positive and negative scales from the dialog. kPtCloud and
// kTriMesh, which the Laplacian command accepts, are refused here with a message.
void CQNLEditFunc::GaussianSmoothing(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CSmoothGaussDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    CQNLSmoother smoother;
    CQNLToolboxCommand command(*m_pDoc, "Smooth");
    // The typed count may ask for hours of work: ESC keeps every object as it was.
    CQNLPendingResults pending(command);
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        CQNLObject* result = nullptr;
        if (o->GetType() == CQNLObject::kPointCloud) {
            auto* src = static_cast<CObjPointCloud*>(o);
            auto* dst = new CObjPointCloud(0, true);
            // The return value tells whether the user stopped the work, so this branch does not
            // ask pending. The result is kept until the grids are freed, and then a stopped copy
            // is deleted.
            const int smoothed =
                smoother.SmoothPointCloudTwoFactor(src, dlg.m_fSearchRadius * src->GetAvgPointDistance(),
                                                   dlg.m_fPositiveScale, dlg.m_fNegativeScale, dlg.m_nIterations, dst);
            src->DeleteGrids();
            if (smoothed == kQnlStopped) {
                delete dst;
                break;
            }
            result = dst;
        } else if (o->GetType() == CQNLObject::kTriangCloud) {
            // Always 20 passes, whatever the dialog asks for.
            auto* src = static_cast<CObjTriangCloud*>(o);
            auto* dst = new CObjTriangCloud(0, true);
            src->CalcAvgPointDistance();
            smoother.SmoothTriangCloud(src, dst, 20);
            result = dst;
        } else {
            // The box appears once for each unsupported object, and the loop then goes on with the
            // rest.
            AfxMessageBox(StrFormat("Error in %s Object %s", "Smooth", o->GetName().c_str()), MB_OK);
            continue;
        }
        pending.Add(o, result, dlg.m_nKeepOldData, "Smoothed", true);
    }
    // As the last step it follows the whole loop; results added above stay with pending until this
    // call.
    pending.HandOver();
}

static void RegisterEditFuncSmoothingRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    // Both methods take the first-stage selection as their one argument and ask for their
    // remaining values themselves.
    rows.Register(32914, QnlDirectRow(QnlRowCall("CQNLEditFunc::LaplacianSmoothing", {kStage1},
                                                 &CQNLEditFunc::LaplacianSmoothing)));
    rows.Register(32915, QnlDirectRow(QnlRowCall("CQNLEditFunc::GaussianSmoothing", {kStage1},
                                                 &CQNLEditFunc::GaussianSmoothing)));
}

static const CQNLCommandSource kEditFuncSmoothingRows(RegisterEditFuncSmoothingRows);
