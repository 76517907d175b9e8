// The noise filter's commands Remove Outliers (33365) and Smooth Laplace (33366).
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/geometry/ToolboxSelection.h"
#include "coping/CVorlo_NoiseFilter.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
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
    const int timer = m_pMonitor->StartTimer();
    for (CObjPtCloud* cloud : toolbox::SelectedOfKind<CObjPtCloud>(selection)) {
        auto* smoothed = new CObjPtCloud;
        SmoothCloud(cloud, smoothed, cloud->GetAvgPointDistance() * dlg.m_fSearchRadius, dlg.m_nIterations, 0);
        command.AddResult(cloud, smoothed, dlg.m_nKeepOldData, "Smoothed", true);
    }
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
        RemoveSmallParts(cloud, cleaned, cloud->GetAvgPointDistance() * dlg.m_fGrowRadius, dlg.m_nMinSize);
        command.AddResult(cloud, cleaned, dlg.m_nKeepOldData, "Outliers removed", true);
    }
    m_pMonitor->LogElapsed(timer, "Remove outliers");
}
