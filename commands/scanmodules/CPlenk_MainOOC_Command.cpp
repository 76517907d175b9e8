// Command 33351 "Matching" of the Plenk module's out-of-core pipeline: the selected scan clouds
// matched, their full scan files merged, filtered, sampled and smoothed into "fincloud.psc".

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/scanmodules/MatchingPipelineCommand.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"
#include "scanmodules/plenk/PlenkOptions.h"

void CPlenk_MainOOC::Matching(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const PlenkOptions& o = QnlPlenkOptions();
    const float mergeRadius = o.MergeRadius / 1.1f;
    const int smoothing = o.Smoothing;
    const std::vector<CObjPtCloud*> scans = QnlSelectedClouds(selection);
    if (scans.empty())
        return;
    const int timer = m_pMonitor->StartTimer();
    CQNLToolboxCommand command(*m_pDoc, "Matching", "Matching...");
    int quality = 0;
    if (ExecuteMatching(scans, mergeRadius, smoothing, quality) < 0) {
        AfxMessageBox("Error matching objects", MB_OK | MB_ICONWARNING);
        return;
    }
    m_pMonitor->LogElapsed(timer, "Matching");
    // The result is the point file; the scans it was made of leave the document for good.
    for (CObjPtCloud* scan : scans)
        command.MoveToUndo(scan);
    m_pDoc->m_Undo.Clear();
}
