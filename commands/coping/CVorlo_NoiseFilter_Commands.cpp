// The noise filter's commands Remove Outliers (33365) and Smooth Laplace (33366).
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLPendingResults.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "coping/CVorlo_NoiseFilter.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"
#include "tools/filters/CEditRemoveOutliersDlg.h"
#include "tools/smoothing/CSmoothLaplaceDlg.h"

void CVorlo_NoiseFilter::SmoothLaplace(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CSmoothLaplaceDlg dlg;
    dlg.m_fSearchRadius = 5.0f;
    dlg.m_nIterations = 3;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Smoothing");
    // The typed count may ask for hours of work: ESC keeps every cloud as it was.
    CQNLPendingResults pending(command);
    const int timer = m_pMonitor->StartTimer();
    for (CObjPtCloud* cloud : toolbox::SelectedOfKind<CObjPtCloud>(selection)) {
        auto* smoothed = new CObjPtCloud;
        SmoothCloud(cloud, smoothed, cloud->GetAvgPointDistance() * dlg.m_fSearchRadius, dlg.m_nIterations, 0);
        if (pending.Stopped()) {
            delete smoothed;
            break;
        }
        // A radius too small to reach a neighbour moves no point: told, and nothing added.
        pending.Add(cloud, smoothed, dlg.m_nKeepOldData, "Smoothed", true, true);
    }
    pending.HandOver();
    m_pMonitor->LogElapsed(timer, "Smoothing");
}

void CVorlo_NoiseFilter::RemoveOutliers(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CEditRemoveOutliersDlg dlg;
    dlg.m_fGrowRadius = 3.0f;
    dlg.m_nMinSize = 10000;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Remove Outliers", "Removing outliers...");
    const int timer = m_pMonitor->StartTimer();
    m_pMonitor->Log("\n*** Removing outliers\n");
    for (CObjPtCloud* cloud : toolbox::SelectedOfKind<CObjPtCloud>(selection)) {
        auto* cleaned = new CObjPtCloud;
        // The cloud's largest part is never an outlier: a minimum above it (the start value
        // 10000 on a cloud of fewer points) would remove every point.
        const int taken = RemoveSmallParts(cloud, cleaned, cloud->GetAvgPointDistance() * dlg.m_fGrowRadius,
                                           dlg.m_nMinSize, true);
        if (cleaned->GetNumPoints() == 0 || cleaned->GetNumPoints() == cloud->GetNumPoints()) {
            // Nothing to remove (or nothing to keep): the cloud stays as it is.
            CQNLToolboxCommand::Fail(
                cleaned, StrFormat("No outliers removed from %s: it has no part smaller than %d points",
                                   cloud->GetName().c_str(), taken));
            continue;
        }
        command.AddResult(cloud, cleaned, dlg.m_nKeepOldData, "Outliers removed", true);
    }
    m_pMonitor->LogElapsed(timer, "Remove outliers");
}
