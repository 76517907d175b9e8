// The Plenk cloud tool commands: Merge Scans (33235), Sample (33237) and Smooth Cloud (33238).

#include <vector>

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/scanmodules/VeltCloudCommand.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/plenk/CPlenk_Tools.h"
#include "scanmodules/plenk/PlenkOptions.h"
#include "tools/parameters/CSingleParamInputDlg.h"
#include "tools/smoothing/CVeltSmoothingDlg.h"

void CPlenk_Tools::MergeScans(const std::vector<CQNLObject*>& selection)
{
    std::vector<CObjPtCloud*> clouds;
    for (CQNLObject* object : selection)
        if (object->GetType() == CQNLObject::kPtCloud)
            clouds.push_back(static_cast<CObjPtCloud*>(object));
    if (!m_pDoc || clouds.empty())
        return;
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Merge Scans", "Sample Radius:", "mm", QnlPlenkOptions().MergeRadius,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    // A radius of 0 (the options never confirmed) would give the merge grid no size.
    if (!(dlg.m_fValue > 0.0f)) {
        CQNLToolboxCommand::Refuse("The merge radius must be greater than 0.");
        return;
    }
    const float r = dlg.m_fValue / 1.1f;
    CQNLToolboxCommand command(*m_pDoc, "Merge Scans", "Merging scans...");
    const int timer = m_pMonitor->StartTimer();
    auto* merged = new CObjPtCloud;
    if (DoMergeScansEx(clouds, merged, r, 3.0f * r) < 0 || merged->GetNumPoints() == 0) {
        CQNLToolboxCommand::Fail(merged, "Error merging objects");
        return;
    }
    merged->m_bHasNormals = true;
    command.AddResult(clouds.front(), merged, 1, "Merged", true);
    if (!dlg.m_nKeepOldData)
        for (CObjPtCloud* cloud : clouds)
            command.MoveToUndo(cloud);
    m_pMonitor->LogFormat("Merge radius: %f\n", r);
    m_pMonitor->LogFormat("Merged cloud contains %d points\n\n", merged->GetNumPoints());
    m_pMonitor->LogElapsed(timer, "Merging Scans");
}

void CPlenk_Tools::SampleCloud(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Sample Cloud", "Sample Radius:", "* avg. ptdistance", 1.0f,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    const float factor = dlg.m_fValue;
    QnlVeltForEachCloud(
        *m_pDoc, {"Sample Cloud", "Sampling cloud...", "Error sampling Object %s", "Sampled", "Sampling Cloud"},
        selection, dlg.m_nKeepOldData,
        [&](CObjPtCloud* cloud, CObjPtCloud* result) {
            return SampleCloudOf(cloud, result, factor * cloud->GetAvgPointDistance());
        },
        [&](CObjPtCloud* cloud, CObjPtCloud* result) {
            const float d = cloud->GetAvgPointDistance();
            m_pMonitor->LogFormat("Sample radius: %.1f * %f = %f\n", factor, d, factor * d);
            m_pMonitor->LogFormat("Sampled cloud contains %d points\n\n", result->GetNumPoints());
        });
}

void CPlenk_Tools::SmoothCloud(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CVeltSmoothingDlg dlg;
    dlg.SetPlenkValues(QnlPlenkOptions().Smoothing);
    if (dlg.DoModal() != IDOK)
        return;
    const float factor = dlg.m_fSearchRadius, limit = dlg.m_fLimit;
    const int iterations = dlg.m_nIterations;
    QnlVeltForEachCloud(
        *m_pDoc, {"Smooth Cloud", "Smoothing cloud...", "Error smoothing Object %s", "Smoothed", "Smoothing Cloud"},
        selection, dlg.m_nKeepOldData,
        [&](CObjPtCloud* cloud, CObjPtCloud* result) {
            return SmoothCloudOf(cloud, result, factor * cloud->GetAvgPointDistance(), iterations, limit);
        },
        [&](CObjPtCloud* cloud, CObjPtCloud*) {
            const float d = cloud->GetAvgPointDistance();
            m_pMonitor->LogFormat("Smoothing radius: %f * %f = %f\n", factor, d, factor * d);
            m_pMonitor->LogFormat("Smoothing limited to %f in maximum %d iterations\n\n", limit, iterations);
        });
}
