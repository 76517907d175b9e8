#include "commands/scanmodules/MatchingPipelineCommand.h"

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"

void QnlRunMatchingPipeline(CQNLDoc& doc, CQNLMonitor& monitor, const std::vector<CQNLObject*>& selection,
                            const std::function<int(const std::vector<CObjPtCloud*>&, CObjPtCloud*)>& run)
{
    std::vector<CObjPtCloud*> scans;
    for (CQNLObject* object : selection)
        if (object->GetType() == CQNLObject::kPtCloud)
            scans.push_back(static_cast<CObjPtCloud*>(object));
    if (scans.empty())
        return;
    // The pipeline moves the scans in place; a failure puts them back where they were.
    std::vector<std::vector<CQNLPt>> before;
    for (const CObjPtCloud* scan : scans)
        before.push_back(scan->m_Points);
    CQNLToolboxCommand command(doc, "Matching", "Matching...");
    const int timer = monitor.StartTimer();
    auto* result = new CObjPtCloud;
    if (run(scans, result) != 0) {
        for (size_t i = 0; i < scans.size(); ++i) {
            scans[i]->m_Points = before[i];
            scans[i]->DeleteGrid();
            scans[i]->CalcBoundingBox();
        }
        CQNLToolboxCommand::Fail(result, "Error matching objects");
        return;
    }
    command.AddResult(scans.front(), result, 1, "Matched", true);
    for (CObjPtCloud* scan : scans)
        command.MoveToUndo(scan);
    // The scans are deleted with the step: the matching cannot be undone.
    doc.m_Undo.Clear();
    monitor.LogElapsed(timer, "Matching");
}
