#pragma once
// The scan modules' pipeline commands that turn the selected clouds into one new cloud (Velt
// and Plenk "Matching" 33146/33213, Plenk "Jaw Alignment" 33391): the pipeline, which may move
// the clouds in place, makes the result. A failure puts the clouds back where they were and
// shows the failure message; a success adds the result beside the first cloud in the result
// group, deletes the clouds and empties the undo step, so that the command cannot be undone.
#include <functional>
#include <string>
#include <vector>

class CObjPtCloud;
class CQNLDoc;
class CQNLMonitor;
class CQNLObject;

// The texts of one pipeline command.
struct CQNLPipelineTexts {
    std::string step = "Matching";
    std::string status = "Matching...";
    std::string group = "Matched";
    std::string failure = "Error matching objects";
    // The label of the elapsed time logged after a success; empty: none.
    std::string elapsed = "Matching";
};

// The point clouds of the selection, in selection order.
std::vector<CObjPtCloud*> QnlSelectedClouds(const std::vector<CQNLObject*>& selection);

void QnlRunMatchingPipeline(CQNLDoc& doc, CQNLMonitor& monitor, const std::vector<CQNLObject*>& selection,
                            const std::function<int(const std::vector<CObjPtCloud*>& scans, CObjPtCloud* result)>& run,
                            const CQNLPipelineTexts& texts = {});
