// Commands 33175 to 33180: one artefact filter on every selected cloud.

#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/scanmodules/VeltCloudCommand.h"
#include "core/services/CQNLMonitor.h"
#include "objects/CObjPtCloud.h"
#include "scanmodules/velt/CVeltFilterArtefacts.h"
#include "tools/scanmodules/CVeltQuadFilterDlg.h"

namespace {

constexpr const char* kFilteredLine = "Filtered cloud contains %d points\n\n";
constexpr const char* kQuadricLine = "Quadric filtered cloud contains %d points\n\n";

// One filter command: the filter per cloud, the log line with the result's size after each.
void RunFilter(CQNLDoc* doc, const CVeltCommandTexts& texts, const std::vector<CQNLObject*>& selection, int keep,
               const char* line, const std::function<int(CObjPtCloud*, CObjPtCloud*)>& filter,
               bool refuseUnchanged = false)
{
    if (!doc)
        return;
    QnlVeltForEachCloud(
        *doc, texts, selection, keep, filter,
        [line](CObjPtCloud*, CObjPtCloud* result) { CQNLMonitor::GetInstance()->LogFormat(line, result->GetNumPoints()); },
        refuseUnchanged);
}

// Dialog 363 with 6 and 3 and the keep-old-data setting; false after Cancel.
bool AskQuadric(CVeltQuadFilterDlg& dlg)
{
    dlg.m_fSearchRadius = 6.0f;
    dlg.m_fMaxDistance = 3.0f;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    return dlg.DoModal() == IDOK;
}

} // namespace

void CVeltFilterArtefacts::FilterArtefacts(const std::vector<CQNLObject*>& selection)
{
    RunFilter(m_pDoc,
              {"Filter Artefacts", "Filtering artefacts...", "Error filtering Object %s", "Filtered",
               "Filtering Artefacts"},
              selection, 0, kFilteredLine,
              [this](CObjPtCloud* in, CObjPtCloud* out) { return FilterArtefactsOfCloud(in, out); });
}

void CVeltFilterArtefacts::SmoothNormals(const std::vector<CQNLObject*>& selection)
{
    RunFilter(m_pDoc,
              {"Smooth normals", "Smoothing normals...", "Error smoothing normals of Object %s", "Smoothed Normals",
               "Smoothing normals"},
              selection, 0, kFilteredLine, [this](CObjPtCloud* in, CObjPtCloud* out) {
                  return SmoothNormalsOfCloud(in, out, 6.0f * in->GetAvgPointDistance(), 6);
              });
}

void CVeltFilterArtefacts::ShowQuadricFilter(const std::vector<CQNLObject*>& selection)
{
    CVeltQuadFilterDlg dlg;
    if (!AskQuadric(dlg))
        return;
    const float factor = dlg.m_fSearchRadius;
    RunFilter(m_pDoc,
              {"Quadric Filter", "Quadric filtering...", "Error filtering Object %s", "Quadric filtered",
               "Quadric filtering"},
              selection, dlg.m_nKeepOldData, kQuadricLine, [this, factor](CObjPtCloud* in, CObjPtCloud* out) {
                  return QuadricFilterCloud(in, out, factor * in->GetAvgPointDistance(), 6, -1.0f);
              });
}

void CVeltFilterArtefacts::QuadricFilter(const std::vector<CQNLObject*>& selection)
{
    CVeltQuadFilterDlg dlg;
    if (!AskQuadric(dlg))
        return;
    const float factor = dlg.m_fSearchRadius, distance = dlg.m_fMaxDistance;
    RunFilter(m_pDoc,
              {"Quadric Filter", "Quadric filtering...", "Error filtering Object %s", "Quadric filtered",
               "Quadric filtering"},
              selection, dlg.m_nKeepOldData, kQuadricLine,
              [this, factor, distance](CObjPtCloud* in, CObjPtCloud* out) {
                  const float avg = in->GetAvgPointDistance();
                  return QuadricFilterCloud(in, out, factor * avg, 6, distance * avg);
              });
}

void CVeltFilterArtefacts::RemoveOutliers(const std::vector<CQNLObject*>& selection)
{
    RunFilter(m_pDoc,
              {"Remove Outliers", "Removing outliers...", "Error removing outliers in %s", "Outliers removed",
               "Removing outliers"},
              selection, 0, kFilteredLine,
              [this](CObjPtCloud* in, CObjPtCloud* out) {
                  return RemoveOutliersOfCloud(in, out, 2.0f * in->GetAvgPointDistance());
              },
              true);
}

void CVeltFilterArtefacts::SmoothBorderpoints(const std::vector<CQNLObject*>& selection)
{
    RunFilter(m_pDoc,
              {"Smooth Borderpoints", "Smoothing borderpoints...", "Error smoothing border of Object %s",
               "Border smoothed", "Smoothing borderpoints"},
              selection, 0, kFilteredLine, [this](CObjPtCloud* in, CObjPtCloud* out) {
                  return SmoothBorderOfCloud(in, out, 4.0f * in->GetAvgPointDistance(), 3, 1.0f);
              });
}
