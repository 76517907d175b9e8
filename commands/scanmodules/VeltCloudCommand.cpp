/*
 * Runs cloud commands in two layers. Sampling and smoothing ask for their values and hand a work
 * function and a logging function to a shared loop over the clouds; merging has its own flow,
 * since it makes one cloud out of many. The caller's function fills a new cloud, and its return
 * code together with the point count decides whether that cloud is used. Dialogs are answered
 * before a command object is made, so cancelling one changes nothing in the document.
 */
#include "commands/scanmodules/VeltCloudCommand.h"

#include <cstdio>

#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/model/CQNLObject.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "platform/StrFormat.h"
#include "tools/parameters/CSingleParamInputDlg.h"
#include "tools/smoothing/CVeltSmoothingDlg.h"

// The format goes straight to snprintf, so it may hold one %s and no other conversion. "Error
// sampling Object %s" with a cloud named A gives "Error sampling Object A". A null object counts
// as an empty name, and text beyond 511 characters is cut off.
std::string QnlVeltErrorText(const char* format, const CQNLObject* object)
{
    char text[512];
    const std::string name = object ? object->GetName() : std::string();
    std::snprintf(text, sizeof text, format, name.c_str());
    return text;
}

void QnlVeltForEachCloud(CQNLDoc& doc, const CVeltCommandTexts& texts, const std::vector<CQNLObject*>& selection,
                         int keepSource, const std::function<int(CObjPtCloud*, CObjPtCloud*)>& work,
                         const std::function<void(CObjPtCloud*, CObjPtCloud*)>& done, bool refuseUnchanged)
{
    CQNLMonitor* monitor = CQNLMonitor::GetInstance();
    // A copy: results replacing their sources change the document's selection.
    const std::vector<CQNLObject*> objects = selection;
    CQNLToolboxCommand command(doc, texts.step, texts.status);
    const int timer = monitor->StartTimer();
    for (CQNLObject* object : objects) {
        if (object->GetType() != CQNLObject::kPtCloud)
            continue;
        auto* cloud = static_cast<CObjPtCloud*>(object);
        auto* result = new CObjPtCloud;
        // Tested ahead of the failure check, so that a stop cannot end in the error message.
        const int worked = work(cloud, result);
        // ESC: what was made is dropped without a message, and the clouds after it are left.
        if (worked == kQnlStopped) {
            delete result;
            // Results of earlier clouds stay, as they were added one by one; the elapsed time is
            // still logged.
            break;
        }
        // A positive code counts as success, provided the new cloud has points.
        if (worked < 0 || result->GetNumPoints() == 0) {
            CQNLToolboxCommand::Fail(result, QnlVeltErrorText(texts.error, cloud));
            continue;
        }
        // A filter that moved and dropped no point made nothing new (whatever normals it estimated
        // on the way): the cloud stays, the user is told, and no undo step holds a copy of it.
        if (!refuseUnchanged)
            command.AddResult(cloud, result, keepSource, texts.group, true);
        else if (!command.AddChangedResult(cloud, result, keepSource, texts.group, true, "", false))
            continue;
        // Reached only for a result that was added. The callbacks below still read the source
        // here, even when it has been replaced.
        if (done)
            done(cloud, result);
    }
    monitor->LogElapsed(timer, texts.timer);
}

void QnlMergeScansCommand(CQNLDoc* doc, const std::vector<CQNLObject*>& selection, float startValue,
                          bool refuseNonPositive,
                          const std::function<int(const std::vector<CObjPtCloud*>&, CObjPtCloud*, float)>& merge)
{
    std::vector<CObjPtCloud*> clouds;
    for (CQNLObject* object : selection)
        if (object->GetType() == CQNLObject::kPtCloud)
            clouds.push_back(static_cast<CObjPtCloud*>(object));
    // The first cloud serves as the source of the merged one, so an empty list must not get past
    // this point.
    if (!doc || clouds.empty())
        return;
    // The options are 0 until confirmed; the dialog then starts from their default radius, so
    // that it never opens with a value it refuses.
    constexpr float kDefaultMergeRadius = 0.24f;
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Merge Scans", "Sample Radius:", "mm",
                                      startValue > 0.0f ? startValue : kDefaultMergeRadius,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    // A radius of 0 (the options never confirmed) would give a merge grid no size.
    if (refuseNonPositive && !(dlg.m_fValue > 0.0f)) {
        // The negated comparison also catches a NaN, which a test for values up to 0 would let
        // through.
        CQNLToolboxCommand::Refuse("The merge radius must be greater than 0.");
        return;
    }
    CQNLMonitor* monitor = CQNLMonitor::GetInstance();
    // An entry of 0.24 gives a merge radius of about 0.218, and this smaller value is the one
    // logged.
    const float radius = dlg.m_fValue / 1.1f;
    CQNLToolboxCommand command(*doc, "Merge Scans", "Merging scans...");
    const int timer = monitor->StartTimer();
    auto* merged = new CObjPtCloud;
    if (merge(clouds, merged, radius) < 0 || merged->GetNumPoints() == 0) {
        CQNLToolboxCommand::Fail(merged, "Error merging objects");
        return;
    }
    // Set for any successful merge, so the merge function has to fill in the normals itself.
    merged->m_bHasNormals = true;
    // Added with the source kept, whatever the dialog says: the loop below moves all the clouds,
    // the first included, when the old data is not wanted.
    command.AddResult(clouds.front(), merged, 1, "Merged", true);
    if (!dlg.m_nKeepOldData)
        for (CObjPtCloud* cloud : clouds)
            command.MoveToUndo(cloud);
    monitor->LogFormat("Merge radius: %f\n", radius);
    monitor->LogFormat("Merged cloud contains %d points\n\n", merged->GetNumPoints());
    monitor->LogElapsed(timer, "Merging Scans");
}

void QnlSampleCloudCommand(CQNLDoc* doc, const std::vector<CQNLObject*>& selection, float startFactor,
                           const std::function<int(CObjPtCloud*, CObjPtCloud*, float)>& sample)
{
    if (!doc)
        return;
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Sample Cloud", "Sample Radius:", "* avg. ptdistance", startFactor,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    const float factor = dlg.m_fValue;
    CQNLMonitor* monitor = CQNLMonitor::GetInstance();
    QnlVeltForEachCloud(
        *doc, {"Sample Cloud", "Sampling cloud...", "Error sampling Object %s", "Sampled", "Sampling Cloud"},
        selection, dlg.m_nKeepOldData,
        [&](CObjPtCloud* cloud, CObjPtCloud* result) {
            // The radius is worked out per cloud: a factor of 1.5 gives 0.3 at an average distance
            // of 0.2, and 0.6 at 0.4.
            return sample(cloud, result, factor * cloud->GetAvgPointDistance());
        },
        [&](CObjPtCloud* cloud, CObjPtCloud* result) {
            // Measured on the source and not on the sampled result, to log the radius the work was
            // given.
            const float d = cloud->GetAvgPointDistance();
            monitor->LogFormat("Sample radius: %.1f * %f = %f\n", factor, d, factor * d);
            monitor->LogFormat("Sampled cloud contains %d points\n\n", result->GetNumPoints());
        },
        true);
}

void QnlSmoothCloudCommand(CQNLDoc* doc, const std::vector<CQNLObject*>& selection, CVeltSmoothingDlg& dlg,
                           const std::function<int(CObjPtCloud*, CObjPtCloud*, float, int, float)>& smooth)
{
    // Without a document the dialog is not even opened, because the left side is tested first.
    if (!doc || dlg.DoModal() != IDOK)
        return;
    const float factor = dlg.m_fSearchRadius, limit = dlg.m_fLimit;
    const int iterations = dlg.m_nIterations;
    CQNLMonitor* monitor = CQNLMonitor::GetInstance();
    QnlVeltForEachCloud(
        *doc, {"Smooth Cloud", "Smoothing cloud...", "Error smoothing Object %s", "Smoothed", "Smoothing Cloud"},
        selection, dlg.m_nKeepOldData,
        [&](CObjPtCloud* cloud, CObjPtCloud* result) {
            // Only the radius scales with the cloud's point distance; the limit is passed on as
            // entered.
            return smooth(cloud, result, factor * cloud->GetAvgPointDistance(), iterations, limit);
        },
        [&](CObjPtCloud* cloud, CObjPtCloud*) {
            const float d = cloud->GetAvgPointDistance();
            monitor->LogFormat("Smoothing radius: %f * %f = %f\n", factor, d, factor * d);
            monitor->LogFormat("Smoothing limited to %f in maximum %d iterations\n\n", limit, iterations);
        },
        true);
}
