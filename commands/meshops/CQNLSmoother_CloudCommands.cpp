// The framework commands of the cloud smoothers: "Laplacian Smoothing" (smoothing along the
// normals with a limit) and "Smooth General" (clouds and meshes).

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "meshops/smoothing/CQNLSmoother.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/smoothing/CSmoothMetaDlg.h"
#include "tools/smoothing/CVeltSmoothingDlg.h"

void CQNLSmoother::LaplacianCloudSmoothingCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CVeltSmoothingDlg dlg;
    dlg.SetLaplacianValues();
    if (dlg.DoModal() != IDOK)
        return;
    const float factor = dlg.m_fSearchRadius;
    const int iterations = dlg.m_nIterations;
    const float limit = dlg.m_fLimit;
    CQNLToolboxCommand command(*m_pDoc, "Smooth Cloud", "Smoothing cloud...");
    const int timer = m_pMonitor->StartTimer();
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        if (object->GetType() != CQNLObject::kPtCloud)
            continue;
        auto* cloud = static_cast<CObjPtCloud*>(object);
        const float a = cloud->GetAvgPointDistance();
        // No neighbour within a radius of 0, no move within a limit of 0: the smoothing would
        // give the cloud back with its points where they are (only the points whose normal
        // cannot be estimated left out), which is no smoothing.
        if (!(factor * a > 0.0f) || limit == 0.0f) {
            CQNLToolboxCommand::Refuse(command.NothingToChange(*cloud) +
                                       (limit == 0.0f ? ": a limit of 0 moves no point"
                                                      : ": a search radius of 0 moves no point"));
            continue;
        }
        auto* smoothed = new CObjPtCloud;
        const int result = SmoothCloudWithNormals(cloud, smoothed, factor * a, iterations, limit, 0);
        // ESC: what was made is dropped without a message, and the clouds after it are left.
        if (result == kQnlStopped) {
            delete smoothed;
            break;
        }
        if (result < 0) {
            CQNLToolboxCommand::Fail(smoothed, StrFormat("Error smoothing Object %s", cloud->GetName().c_str()));
            continue;
        }
        // A radius or limit of 0 moves no point: told, and nothing added.
        if (!command.AddChangedResult(cloud, smoothed, dlg.m_nKeepOldData, "Smoothed", true))
            continue;
        m_pMonitor->Log(StrFormat("Smoothing radius: %f * %f = %f\n", factor, a, factor * a));
        m_pMonitor->Log(StrFormat("Smoothing limited to %f in maximum %d iterations\n", limit, iterations));
    }
    m_pMonitor->LogElapsed(timer, "Smoothing Cloud");
}

void CQNLSmoother::SmoothGeneralCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CSmoothMetaDlg dlg;
    dlg.m_bHasMesh = 0;
    for (const CQNLObject* object : selection)
        if (object->GetType() == CQNLObject::kTriMesh)
            dlg.m_bHasMesh = 1;
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Smooth General", "Smoothing...");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        CQNLObject* result = nullptr;
        int status = 0;
        if (object->GetType() == CQNLObject::kPtCloud) {
            auto* cloud = static_cast<CObjPtCloud*>(object);
            auto* smoothed = new CObjPtCloud;
            result = smoothed;
            status = SmoothGeneralCloud(cloud, smoothed, dlg.m_fSearchRadius * cloud->GetAvgPointDistance(),
                                        dlg.m_nIterations, dlg.m_fLimit, -1.0f, dlg.m_nAlongNormals,
                                        dlg.m_nNonShrinking, dlg.m_bMedian);
        } else if (object->GetType() == CQNLObject::kTriMesh) {
            auto* mesh = static_cast<CObjTriMesh*>(object);
            auto* smoothed = new CObjTriMesh;
            result = smoothed;
            status = SmoothGeneralMesh(mesh, smoothed, dlg.m_fSearchRadius * mesh->GetAverageEdgeLength(),
                                       dlg.m_nIterations, dlg.m_fLimit, -1.0f, dlg.m_nAlongNormals,
                                       dlg.m_nNonShrinking, dlg.m_bMedian, dlg.m_bEdge, dlg.m_nTopologyCheck);
        } else {
            continue;
        }
        // ESC: what was made is dropped without a message, and the objects after it are left.
        if (status == kQnlStopped) {
            delete result;
            break;
        }
        if (status < 0) {
            CQNLToolboxCommand::Fail(result, "Error while smoothing");
            continue;
        }
        command.AddResult(object, result, dlg.m_nKeepOldData, "Smoothed", false);
    }
}

static void RegisterSmootherCloudCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33278, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLSmoother::LaplacianCloudSmoothingCommand",
                                         &CQNLSmoother::LaplacianCloudSmoothingCommand));
    rows.Register(33452, QnlSelectionRow({CQNLObject::kPtCloud, CQNLObject::kTriMesh},
                                         "CQNLSmoother::SmoothGeneralCommand", &CQNLSmoother::SmoothGeneralCommand));
}

static const CQNLCommandSource kSmootherCloudCommandRows(RegisterSmootherCloudCommandRows);
