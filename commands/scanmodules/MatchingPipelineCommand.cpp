/*
 * Runs a matching that may shift the selected clouds in place, after copying their points so that
 * a failed run can be rolled back. On success the new cloud is added first, the source clouds
 * follow it into the same undo step, and only then is the undo emptied.
 */
#include "commands/scanmodules/MatchingPipelineCommand.h"

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"

std::vector<CObjPtCloud*> QnlSelectedClouds(const std::vector<CQNLObject*>& selection)
{
    std::vector<CObjPtCloud*> clouds;
    for (CQNLObject* object : selection)
        if (object->GetType() == CQNLObject::kPtCloud)
            clouds.push_back(static_cast<CObjPtCloud*>(object));
    return clouds;
}

void QnlRunMatchingPipeline(CQNLDoc& doc, CQNLMonitor& monitor, const std::vector<CQNLObject*>& selection,
                            const std::function<int(const std::vector<CObjPtCloud*>&, CObjPtCloud*)>& run,
                            const CQNLPipelineTexts& texts)
{
    const std::vector<CObjPtCloud*> scans = QnlSelectedClouds(selection);
    // The result is filed under the first scan further down, so at least one is needed.
    if (scans.empty())
        return;
    // The pipeline moves the scans in place; a failure puts them back where they were.
    std::vector<std::vector<CQNLPt>> before;
    // Taken before the run; before[i] belongs to scans[i], which the restoring loop relies on.
    for (const CObjPtCloud* scan : scans)
        before.push_back(scan->m_Points);
    CQNLToolboxCommand command(doc, texts.step, texts.status);
    const int timer = monitor.StartTimer();
    auto* result = new CObjPtCloud;
    if (run(scans, result) != 0) {
        for (size_t i = 0; i < scans.size(); ++i) {
            scans[i]->m_Points = before[i];
            // Grid and box may stem from the moved points, so neither may outlive them.
            scans[i]->DeleteGrid();
            scans[i]->CalcBoundingBox();
        }
        CQNLToolboxCommand::Fail(result, texts.failure);
        return;
    }
    command.AddResult(scans.front(), result, 1, texts.group, true);
    for (CObjPtCloud* scan : scans)
        command.MoveToUndo(scan);
    // The scans are deleted with the step: the matching cannot be undone.
    doc.m_Undo.Clear();
    if (!texts.elapsed.empty())
        monitor.LogElapsed(timer, texts.elapsed);
}
