// Command 33392 "Jaw Align Scans": the jaw scans and the stumps cut out of the stump scans, all
// aligned into the jaw's frame, put into the document; and command 33391 "Jaw Alignment" of
// CPlenk_Main, which merges them into one cloud instead.

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/scanmodules/MatchingPipelineCommand.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "platform/CQNLUserInterface.h"
#include "scanmodules/CPlenk_Main.h"
#include "scanmodules/plenk/CPlenk_JawAlign.h"
#include "scanmodules/plenk/PlenkOptions.h"

namespace {

// Both commands read the alignment entries first, copy the jaw and stump scans, and let
// AlignStumps work on the copies, so the selected scans are not moved themselves. JawAlignScans
// hands the resulting clouds to the document one by one, while JawAlignment merges them into the
// single result of the matching pipeline and deletes them afterwards.
constexpr const char* kFailed = "Jaw Alignment failed";

void DeleteAll(const std::vector<CObjPtCloud*>& clouds)
{
    for (CObjPtCloud* cloud : clouds)
        delete cloud;
}

} // namespace

void CPlenk_JawAlign::JawAlignScans(const std::vector<CQNLObject*>& jawScans,
                                    const std::vector<CQNLObject*>& stumpScans)
{
    if (!m_pDoc)
        return;
    std::vector<float> entries;
    // Reading comes before copying, so this early return has no clouds to free.
    if (ReadAlignmentInfo(entries) != 0)
        return;
    CQNLWaitCursor wait;
    int jawCount = 0;
    std::vector<CObjPtCloud*> clouds = CopyScans(jawScans, stumpScans, jawCount);
    // Until this succeeds the copies belong to this method and must be deleted on failure;
    // afterwards the document takes them over.
    if (AlignStumps(clouds, entries, jawCount, kStumpRadius) != 0) {
        DeleteAll(clouds);
        AfxMessageBox(kFailed, MB_OK | MB_ICONWARNING);
        return;
    }
    // The jaw copies kept their index among the cloud copies, which is the jaw scan's index
    // among the selected clouds.
    const std::vector<CObjPtCloud*> jaws = QnlSelectedClouds(jawScans);
    CQNLToolboxCommand command(*m_pDoc, "Jaw Alignment");
    // The step is opened explicitly because a stump's id is recorded straight in m_Undo, without
    // going through command.
    command.BeginStep();
    int stump = 0;
    for (CObjPtCloud* cloud : clouds) {
        // A negative scan id marks a cut-out stump. It has no single source object to replace, so
        // it is added on its own and numbered from 1 in list order.
        if (cloud->m_nScanId < 0) {
            cloud->CalcBoundingBox();
            m_pDoc->AddObject(nullptr, cloud, 0);
            m_pDoc->m_Undo.RecordCreatedId(static_cast<unsigned int>(cloud->GetId()));
            cloud->SetName("Stump " + std::to_string(++stump));
            cloud->SetGroupName("Jaw Aligned");
        } else {
            command.AddResult(jaws[static_cast<size_t>(cloud->m_nScanId)], cloud, 0, "Jaw Aligned", true);
        }
    }
    // The whole stump scans leave the document in the same step, as their cut-outs now stand in
    // for them.
    for (CObjPtCloud* stumpScan : QnlSelectedClouds(stumpScans))
        command.MoveToUndo(stumpScan);
}

void CPlenk_Main::JawAlignment(const std::vector<CQNLObject*>& jawScans, const std::vector<CQNLObject*>& stumpScans)
{
    if (!m_pDoc)
        return;
    CPlenk_JawAlign align;
    std::vector<float> entries;
    if (align.ReadAlignmentInfo(entries) != 0)
        return;
    const PlenkOptions& o = QnlPlenkOptions();
    // A setting of 0.11 gives a working radius of 0.1.
    const float mergeRadius = o.MergeRadius / 1.1f;
    const int smoothing = o.Smoothing;
    std::vector<CQNLObject*> selection = jawScans;
    selection.insert(selection.end(), stumpScans.begin(), stumpScans.end());
    CQNLPipelineTexts texts;
    texts.step = "Jaw Alignment";
    texts.status = "Matching scans...";
    texts.group = "Jaw Aligned";
    texts.failure = kFailed;
    texts.elapsed.clear();
    // The pipeline's own scan list is ignored: AlignStumps needs to know where the jaw scans end,
    // and only CopyScans on the two separate lists gives that count. The locals are captured by
    // reference, so the callback must not outlive this call.
    QnlRunMatchingPipeline(*m_pDoc, *m_pMonitor, selection, [&](const std::vector<CObjPtCloud*>&, CObjPtCloud* result) {
        int jawCount = 0;
        std::vector<CObjPtCloud*> clouds = CPlenk_JawAlign::CopyScans(jawScans, stumpScans, jawCount);
        m_pMonitor->Log("*** ExecuteJawAlignment ***\n");
        m_pMonitor->LogFormat("Real MergeRadius: %.5f\niSmoothing: %d\n", mergeRadius, smoothing);
        QnlProgress().SetStatusText("Matching scans...", 0);
        int status = align.AlignStumps(clouds, entries, jawCount, CPlenk_JawAlign::kStumpRadius);
        // Merging runs only on aligned clouds; a failed alignment keeps its status and skips it.
        if (status == 0)
            status = ProcessMergedCloud(clouds, result, mergeRadius, smoothing);
        // The merged points are in result by now, so the copies go on success and failure alike.
        DeleteAll(clouds);
        return status;
    }, texts);
}
