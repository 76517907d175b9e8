// The cloud tool commands of the Velt module: Clip Mesh (33169), Segment Scans (33153), Merge
// Scans (33150), Sample (33164), Filter (33165), Normals (33166), Prepare Fake Scans (33156) and
// Smooth Cloud (33151).

#include <algorithm>
#include <string>
#include <vector>

#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "commands/scanmodules/VeltCloudCommand.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/StrFormat.h"
#include "scanmodules/velt/CVeltTools.h"
#include "scanmodules/velt/VeltOptions.h"
#include "tools/parameters/CSingleParamInputDlg.h"
#include "tools/smoothing/CVeltSmoothingDlg.h"

void CVeltTools::ClipMesh(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const std::vector<CQNLObject*> objects = selection;
    CQNLToolboxCommand command(*m_pDoc, "Clip Mesh", "Clipping Mesh...");
    const int timer = m_pMonitor->StartTimer();
    const float point[3] = {0.0f, 0.0f, QnlVeltOptions().CylBottom}, normal[3] = {0.0f, 0.0f, 1.0f};
    CQNLMeshFunc meshFunc;
    for (CQNLObject* object : objects) {
        if (object->GetType() != CQNLObject::kTriMesh)
            continue;
        auto* mesh = static_cast<CObjTriMesh*>(object);
        // A mesh wholly above the table keeps every triangle: the clip would only copy it.
        const bool below = std::any_of(mesh->m_Points.begin(), mesh->m_Points.end(),
                                       [&](const CQNLPt& p) { return p.z < point[2]; });
        if (!below) {
            CQNLToolboxCommand::Refuse(StrFormat("Nothing to clip in %s: it lies wholly above the table plane z = %.3f mm",
                                                 object->GetName().c_str(), static_cast<double>(point[2])));
            continue;
        }
        auto* clipped = new CObjTriMesh;
        const int cut = meshFunc.CutMeshByPlane(mesh, point, normal, clipped);
        if (cut < 0 || clipped->GetNumTriangles() == 0) {
            std::string text = QnlVeltErrorText("Error clipping Object %s", object);
            if (cut >= 0)
                text += StrFormat(":\nno part of it lies above the table plane z = %.3f mm", static_cast<double>(point[2]));
            CQNLToolboxCommand::Fail(clipped, text);
            continue;
        }
        command.AddResult(object, clipped, 0, "Clipped", true);
    }
    m_pMonitor->LogElapsed(timer, "Clipping Mesh");
}

void CVeltTools::SegmentScans(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    const VeltOptions& o = QnlVeltOptions();
    QnlVeltForEachCloud(*m_pDoc,
                        {"Segment Scans", "Segmenting scans...", "Error segmenting Object %s", "Segmented",
                         "Segmenting Scans"},
                        selection, 0, [&](CObjPtCloud* cloud, CObjPtCloud* result) {
                            return SegmentCloud(cloud, result, o.CylBottom, o.CylRad);
                        });
}

void CVeltTools::MergeScans(const std::vector<CQNLObject*>& selection)
{
    QnlMergeScansCommand(m_pDoc, selection, QnlVeltOptions().MergeRadius, false,
                         [this](const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* merged, float radius) {
                             return MergeClouds(clouds, merged, radius);
                         });
}

void CVeltTools::SampleCloud(const std::vector<CQNLObject*>& selection)
{
    QnlSampleCloudCommand(m_pDoc, selection, 0.8f, [this](CObjPtCloud* cloud, CObjPtCloud* result, float radius) {
        return SampleByRadius(cloud, result, radius);
    });
}

void CVeltTools::FilterBorders(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Filter Border Of Cloud", "Size of Border:         ", "Points",
                                      static_cast<float>(QnlVeltOptions().Borderfilter),
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    const int n = static_cast<int>(dlg.m_fValue);
    QnlVeltForEachCloud(*m_pDoc,
                        {"Filters Border", "Filtering cloud...", "Error filtering Object %s", "Filtered",
                         "Filter Borders"},
                        selection, dlg.m_nKeepOldData,
                        [&](CObjPtCloud* cloud, CObjPtCloud* result) { return MarkBorderPoints(cloud, result, n); });
}

void CVeltTools::PrepareClouds(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    bool changed = false;
    QnlVeltForEachCloud(
        *m_pDoc, {"Prepare Clouds", "Preparing cloud...", "Error preparing Object %s", "Prepared", "Preparing cloud"},
        selection, 0, [&](CObjPtCloud* cloud, CObjPtCloud* result) { return CalcScanNormals(cloud, result); },
        [&](CObjPtCloud*, CObjPtCloud*) { changed = true; });
    // The replaced scans are deleted with the step: the command cannot be undone.
    if (changed)
        m_pDoc->m_Undo.Clear();
}

void CVeltTools::PrepareFakeScans(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    float view[3] = {0.0f, 0.0f, 1.0f};
    if (m_pView)
        m_pView->m_OpenGLFunc.GetViewDirection(view);
    QnlVeltForEachCloud(*m_pDoc,
                        {"Fake Scans", "Preparing cloud...", "Error preparing Object %s", "Prepared",
                         "Preparing Scans"},
                        selection, 0, [&](CObjPtCloud* cloud, CObjPtCloud* result) {
                            return CalcFakeScanData(cloud, result, 3.5f * cloud->GetAvgPointDistance(), view);
                        });
}

void CVeltTools::SmoothCloud(const std::vector<CQNLObject*>& selection)
{
    CVeltSmoothingDlg dlg;
    dlg.SetVeltValues(QnlVeltOptions().Smoothing);
    QnlSmoothCloudCommand(m_pDoc, selection, dlg,
                          [this](CObjPtCloud* cloud, CObjPtCloud* result, float r, int iterations, float limit) {
                              return SmoothScanCloud(cloud, result, r, iterations, limit);
                          });
}
