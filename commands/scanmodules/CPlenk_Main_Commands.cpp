// Command 33213 "Matching" of the Plenk module: the selected scans matched, merged, filtered,
// sampled and smoothed into one cloud with the module's merge radius and smoothing level.

#include "app/document/CQNLDoc.h"
#include "commands/scanmodules/MatchingPipelineCommand.h"
#include "scanmodules/CPlenk_Main.h"
#include "scanmodules/plenk/PlenkOptions.h"

void CPlenk_Main::Matching(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const PlenkOptions& o = QnlPlenkOptions();
    const float mergeRadius = o.MergeRadius / 1.1f;
    const int smoothing = o.Smoothing;
    QnlRunMatchingPipeline(*m_pDoc, *m_pMonitor, selection, [&](const std::vector<CObjPtCloud*>& scans, CObjPtCloud* result) {
        int quality = 0;
        return ExecuteMatching(scans, result, mergeRadius, smoothing, quality);
    });
}
