#pragma once
// The scan modules' "Matching" pipeline commands (Velt 33146, Plenk 33213): the selected clouds
// go through the pipeline, which may move them in place, into one new cloud. A failure puts the
// clouds back where they were and says "Error matching objects"; a success adds the result
// beside the first cloud in the group "Matched", deletes the clouds and empties the undo step,
// so that the command cannot be undone. Timed as "Matching".
#include <functional>
#include <vector>

class CObjPtCloud;
class CQNLDoc;
class CQNLMonitor;
class CQNLObject;

void QnlRunMatchingPipeline(CQNLDoc& doc, CQNLMonitor& monitor, const std::vector<CQNLObject*>& selection,
                            const std::function<int(const std::vector<CObjPtCloud*>& scans, CObjPtCloud* result)>& run);
