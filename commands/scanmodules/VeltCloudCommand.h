#pragma once
// The frame the Velt and Plenk cloud commands share once their dialog has been answered: the
// undo step (begun with the first change), the status text and wait cursor, a stopwatch logged
// under the command's label, and for every selected cloud a new cloud that the work fills. A
// failing work, or one that leaves the new cloud empty, shows the error text (a "%s" in it
// becomes the cloud's name) and keeps the cloud; a success adds the new cloud beside or in
// place of its source, in the group, with the source's display mode, then calls done.

#include <functional>
#include <string>
#include <vector>

class CObjPtCloud;
class CQNLDoc;
class CQNLObject;

struct CVeltCommandTexts {
    const char* step;
    const char* status;
    const char* error;
    const char* group;
    const char* timer;
};

// The error text with the object's name for its "%s".
std::string QnlVeltErrorText(const char* format, const CQNLObject* object);

class CVeltSmoothingDlg;

// With refuseUnchanged a result whose points lie where the cloud's lie is no result
// (CQNLToolboxCommand::AddChangedResult): the user is told that nothing changed and the cloud
// stays (a filter that removes points, such as outlier removal, has then found nothing to
// remove; a smoothing or sampling too small to move a point has done nothing). Sample Cloud and
// Smooth Cloud refuse so.
void QnlVeltForEachCloud(CQNLDoc& doc, const CVeltCommandTexts& texts, const std::vector<CQNLObject*>& selection,
                         int keepSource, const std::function<int(CObjPtCloud* cloud, CObjPtCloud* result)>& work,
                         const std::function<void(CObjPtCloud* cloud, CObjPtCloud* result)>& done = {},
                         bool refuseUnchanged = false);

// The three cloud commands both scan modules have, with their dialogs and log lines:
// "Merge Scans" (the one-value dialog from the start value in mm, the merge radius the value /
// 1.1; all selected clouds into one cloud named after the first, the clouds into the undo step
// unless kept; a non-positive value is refused when asked), "Sample Cloud" (the factor of the
// average point distance) and "Smooth Cloud" (the smoothing dialog as the caller prepared it).
void QnlMergeScansCommand(CQNLDoc* doc, const std::vector<CQNLObject*>& selection, float startValue,
                          bool refuseNonPositive,
                          const std::function<int(const std::vector<CObjPtCloud*>&, CObjPtCloud*, float)>& merge);
void QnlSampleCloudCommand(CQNLDoc* doc, const std::vector<CQNLObject*>& selection, float startFactor,
                           const std::function<int(CObjPtCloud*, CObjPtCloud*, float)>& sample);
void QnlSmoothCloudCommand(CQNLDoc* doc, const std::vector<CQNLObject*>& selection, CVeltSmoothingDlg& dlg,
                           const std::function<int(CObjPtCloud*, CObjPtCloud*, float, int, float)>& smooth);
