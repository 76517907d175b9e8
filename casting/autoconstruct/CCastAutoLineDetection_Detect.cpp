// A whole run of the automated construction: the curves of every switched-on marking kind are
// traced on the colour cloud of the model (one thread, the marks are shared state), then every
// curve is built into its element on four threads. Each thread keeps its own result list; the
// order keys in the scan ids sort the joined lists into the work-list order, so the result does
// not depend on the schedule.
#include <omp.h>

#include <algorithm>
#include <memory>
#include <string>

#include "casting/autoconstruct/CCastAutoLineDetection.h"
#include "casting/autoconstruct/QnlModelGrid.h"
#include "casting/construction/CCastRetentionArea.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "core/services/CQNLProgress.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"

namespace {

constexpr float kEarly = 2.0943952f; // 120 degrees
constexpr float kLater = 2.792527f;  // 160 degrees
constexpr int kThreads = 4;

// The curve kinds of the work list, in their order.
enum ECurveKind { kRetentionArea, kUpperBase, kLowerBase, kClasp, kOcclusalRest, kFinishLine };

// The element of each curve kind and the marking it comes from, as the messages name them.
const char* const kElementNames[6] = {"Retention Area", "Upper Base", "Lower Base",
                                      "Clasp",          "Occlusal Rest", "Finish Line"};
const char* const kMarkingNames[6] = {"retention area", "base", "base", "clasp", "occlusal rest", "finish line"};

} // namespace

struct CCastAutoLineDetection::CRunState {
    std::vector<CObjPtCloud*> work;
    std::vector<CObjPtCloud*> lowerJawCurves;
    unsigned char upperJaw = 1;
    int error = 0;
    std::vector<CObjTriMesh*> perThread[kThreads];
    // Why the element of each work item was not built (empty: built, or not tried).
    std::vector<std::string> notBuilt;
    // The work item whose builder threw, or -1.
    int threw = -1;
};

int CCastAutoLineDetection::DetectAndBuildElements(CObjTriMesh* model, std::vector<CObjTriMesh*>& result)
{
    std::fill(m_LastCounts, m_LastCounts + 7, 0);
    m_NotBuilt.clear();
    m_RunFailure.clear();
    std::fill(m_Found, m_Found + kMarkingKinds, CMarkingFound{});
    m_fOwnColourShare = 0;
    if (!model || model->GetNumTriangles() == 0) {
        m_RunFailure = "There is no model to build on.";
        return -1;
    }
    m_pModel = model;
    CObjTriMesh* coloured = m_pColourModel ? m_pColourModel : model;
    const int timer = m_pMonitor->StartTimer();
    CObjPtCloud cloud;
    if (PrepareColorCloud(coloured, &cloud) < 0) {
        m_RunFailure = "The colours of the model could not be read.";
        return -1;
    }
    QnlPrepareModelGrid(model);
    QnlPrepareModelGrid(coloured);
    CountMarkingVertices(*coloured);

    // The seven lists: retention-area borders, upper-base borders, lower-base lines, clasp
    // lines, occlusal-rest borders, finish lines, lower-jaw retention curves.
    std::vector<CObjPtCloud*> lists[7];
    std::vector<CObjPtCloud*>&ra = lists[0], &base = lists[1], &lowerBase = lists[2], &clasps = lists[3],
                              &rests = lists[4], &finish = lists[5], &lowerJaw = lists[6];
    const CCastAutoConstructSettings& s = m_Settings;
    auto extract = [&](const CCastMarkingKind& kind, unsigned char keep, unsigned char open, int minLength,
                       float markRadius, float searchRadius, float later, std::vector<CObjPtCloud*>& out) {
        ExtractMarkedCurves(coloured, &cloud, kind.colour, kind.tolerance, markRadius, searchRadius, kEarly, later,
                            open, minLength, out, keep);
    };
    if (s.retentionArea.On())
        extract(s.retentionArea, 0, 0, 15, 2.0f, 5.0f, kLater, ra);
    // The model inside every retention-area border: clasp markings there are lower-jaw retentions.
    CObjTriMesh patches;
    {
        CCastRetentionArea area;
        for (CObjPtCloud* border : ra) {
            CObjTriMesh patch;
            if (area.CutPatch(model, border, &patch, nullptr) == 0)
                patches.Append(&patch);
        }
        patches.CalcBoundingBox();
    }
    if (s.clasp.On()) {
        MaskBySurface(&cloud, &patches, 0);
        extract(s.clasp, 1, 1, 8, 2.0f, 5.0f, kEarly, clasps);
        MaskBySurface(&cloud, &patches, 1);
        extract(s.clasp, 1, 1, 8, 2.0f, 5.0f, kEarly, lowerJaw);
    }
    const unsigned char upperJaw = lowerJaw.empty() ? 1 : 0;
    if (s.base.On()) {
        if (!upperJaw) {
            extract(s.base, 0, 1, 10, 2.0f, 5.0f, kEarly, lowerBase);
        } else {
            extract(s.base, 0, 0, 20, 2.0f, 5.0f, kLater, base);
            if (base.empty())
                extract(s.base, 0, 1, 10, 2.0f, 5.0f, kEarly, lowerBase);
        }
    }
    if (s.occlusalRest.On())
        extract(s.occlusalRest, 0, 0, 8, 1.0f, 2.0f, kEarly, rests);
    if (s.finishLine.On())
        extract(s.finishLine, 0, 1, 5, 2.0f, 5.0f, kEarly, finish);

    m_pMonitor->LogElapsed(timer, "Detecting curves");
    const char* const names[7] = {"vRACurves", "vBaseCurves", "vUKBaseCurves", "vClaspCurves",
                                  "vORCurves", "vFLCurves",   "vUKRetCurves"};
    for (int k = 0; k < 7; ++k) {
        m_LastCounts[k] = static_cast<int>(lists[k].size());
        m_pMonitor->LogFormat("%s: %d\n", names[k], m_LastCounts[k]);
    }

    CRunState run;
    run.upperJaw = upperJaw;
    run.lowerJawCurves = lowerJaw;
    const int kinds[6] = {kRetentionArea, kUpperBase, kLowerBase, kClasp, kOcclusalRest, kFinishLine};
    std::vector<std::string> labels;
    for (int k = 0; k < 6; ++k)
        for (size_t j = 0; j < lists[k].size(); ++j) {
            lists[k][j]->m_nScanId = kinds[k];
            run.work.push_back(lists[k][j]);
            labels.push_back(StrFormat("%s (%s marking %d of %d)", kElementNames[k], kMarkingNames[k],
                                       static_cast<int>(j) + 1, static_cast<int>(lists[k].size())));
        }
    run.notBuilt.resize(run.work.size());
    BuildElementsLoop(run);
    // The marking kind of each curve kind, and of the lower-jaw retention curves (clasp).
    const int markingOf[7] = {0, 1, 1, 2, 3, 4, 2};
    for (int k = 0; k < 7; ++k)
        m_Found[markingOf[k]].curves += static_cast<int>(lists[k].size());
    for (size_t i = 0; i < run.work.size(); ++i) {
        if (!run.notBuilt[i].empty())
            m_NotBuilt.push_back(labels[i] + ": " + run.notBuilt[i]);
        else if (run.error == 0)
            ++m_Found[markingOf[run.work[i]->m_nScanId]].built;
    }
    if (run.work.empty())
        m_RunFailure = s.AnyOn() ? "No marking of the configured colours was found on the model (the colours are set "
                                   "with Construction > Marking Colors)."
                                 : "Every marking kind is switched off (Construction > Marking Colors).";
    else if (run.threw >= 0)
        m_RunFailure = "Building " + labels[static_cast<size_t>(run.threw)] + " stopped with an error.";

    auto deleteCurves = [&] {
        for (auto& list : lists)
            for (CObjPtCloud* curve : list)
                delete curve;
    };
    std::vector<CObjTriMesh*> built;
    for (auto& list : run.perThread)
        built.insert(built.end(), list.begin(), list.end());
    deleteCurves();
    if (run.error != 0 || built.empty()) {
        for (CObjTriMesh* mesh : built)
            delete mesh;
        return -1;
    }
    std::sort(built.begin(), built.end(),
              [](const CObjTriMesh* a, const CObjTriMesh* b) { return a->m_nScanId < b->m_nScanId; });
    result.insert(result.end(), built.begin(), built.end());
    return 0;
}

void CCastAutoLineDetection::BuildElementsLoop(CRunState& run)
{
    const int n = static_cast<int>(run.work.size());
    if (n == 0)
        return;
    // The builders share the model: what they would build on it on demand is built now, before
    // the threads start.
    QnlPrepareSharedModel(m_pModel);
    const int nestedWas = omp_get_max_active_levels();
    omp_set_max_active_levels(2);
    const int timer = m_pMonitor->StartTimer();
    CQNLMonitorSilence silence(m_pMonitor);
    CQNLProgress& progress = QnlProgress();
    const bool progressWas = progress.m_bShowProgress;
    progress.m_bShowProgress = false;
#pragma omp parallel for num_threads(kThreads) schedule(dynamic, 1)
    for (int i = 0; i < n; ++i) {
        int error;
#pragma omp atomic read
        error = run.error;
        if (error != 0)
            continue;
        std::unique_ptr<CObjTriMesh> element, offsetBody;
        try {
            CObjPtCloud* curve = run.work[static_cast<size_t>(i)];
            const int kind = curve->m_nScanId;
            element = std::make_unique<CObjTriMesh>();
            if (kind == kRetentionArea)
                offsetBody = std::make_unique<CObjTriMesh>();
            int built = -1;
            std::string& why = run.notBuilt[static_cast<size_t>(i)];
            switch (kind) {
            case kRetentionArea:
                if (run.upperJaw) {
                    built = BuildRetentionArea(curve, element.get(), offsetBody.get(), &why);
                } else {
                    built = BuildLowerJawRetentionArea(curve, run.lowerJawCurves, element.get(), offsetBody.get(), &why);
                    if (built == -2) {
                        // No lower-jaw retention curve lies on this area: the grid of the upper jaw.
                        offsetBody->Clear();
                        why.clear();
                        built = BuildRetentionArea(curve, element.get(), offsetBody.get(), &why);
                    }
                }
                break;
            case kUpperBase: built = BuildUpperBase(curve, element.get(), &why); break;
            case kLowerBase: built = BuildLowerBase(curve, element.get(), &why); break;
            case kClasp: built = BuildClasp(curve, element.get(), &why); break;
            case kOcclusalRest: built = BuildOcclusalRest(curve, element.get(), &why); break;
            case kFinishLine: built = BuildFinishLine(curve, element.get(), &why); break;
            default: break;
            }
            if (built != 0 && run.notBuilt[static_cast<size_t>(i)].empty())
                run.notBuilt[static_cast<size_t>(i)] = "it could not be built";
            if (built == 0) {
                std::vector<CObjTriMesh*>& mine = run.perThread[omp_get_thread_num()];
                element->m_nScanId = 2 * i;
                mine.push_back(element.release());
                if (offsetBody) {
                    offsetBody->m_nScanId = 2 * i + 1;
                    mine.push_back(offsetBody.release());
                }
            }
        } catch (...) {
            // What this index made goes with the unique pointers; the run is lost.
#pragma omp critical(CastAutoConstructionThrew)
            if (run.threw < 0 || i < run.threw)
                run.threw = i;
#pragma omp atomic write
            run.error = -1;
        }
    }
    silence.End();
    progress.m_bShowProgress = progressWas;
    omp_set_max_active_levels(nestedWas);
    m_pMonitor->LogElapsed(timer, "Construction");
}
