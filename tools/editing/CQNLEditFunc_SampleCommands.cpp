// The sampling commands of the editing toolbox: Polyline Sampling, Grid Sampling, Thin and
// Random Sampling. Each asks for its value, then makes one reduced copy per object it handles.
#include "geometry/editfunc/CQNLEditFunc.h"

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "objects/CObjPointCloud.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tools/parameters/CSingleParamInputDlg.h"
#include "tools/reduction/CThinObjDlg.h"

namespace {

// The number of points or vertices of a point set or mesh; 0 for other kinds.
float PointCount(const CQNLObject* o)
{
    // The count is returned as a float because it goes straight into a dialog's value field. Above
    // 16,777,216 a float cannot hold every whole number, so larger counts may be rounded.
    switch (o->GetType()) {
    case CQNLObject::kPtCloud:
        return static_cast<float>(static_cast<const CObjPtCloud*>(o)->GetNumPoints());
    case CQNLObject::kPointCloud:
        return static_cast<float>(static_cast<const CObjPointCloud*>(o)->GetNumPoints());
    case CQNLObject::kTriMesh:
        return static_cast<float>(static_cast<const CObjTriMesh*>(o)->GetNumPoints());
    default:
        return 0.0f;
    }
}

} // namespace

// Treats each kPtCloud as a line through its points and replaces them with the typed number of
// samples; other kinds are skipped.
void CQNLEditFunc::SamplePolyline(const std::vector<CQNLObject*>& selection)
{
    // A single object offers its own point count, so the preset matches its present density. With
    // several objects there is no common count, and 100 is offered.
    const float preset = selection.size() == 1 ? PointCount(selection[0]) : 100.0f;
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Sample Polyline", "Number of points:", "           ", preset,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    // The cast drops the fraction: 99.7 becomes 99.
    const int count = static_cast<int>(dlg.m_fValue);
    CQNLPtCloudFunc func;
    CQNLToolboxCommand command(*m_pDoc, "Sampling");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        if (o->GetType() != CQNLObject::kPtCloud)
            continue;
        auto* polyline = static_cast<CObjPtCloud*>(o);
        auto* sampled = new CObjPtCloud;
        // A closed line also has a stretch from the last point back to the first that must receive
        // samples. The flag therefore decides which resampler runs.
        if (polyline->m_DisplayFlags & CObjPtCloud::kFlagLineClosed)
            func.ResampleByCount(polyline, sampled, count);
        else
            func.ResampleOpenPolyline(polyline, sampled, count, 1);
        command.AddResult(o, sampled, dlg.m_nKeepOldData, "Sampled", true);
    }
}

// Thins clouds by a grid whose cell size is the typed factor times the cloud's average point
// distance. With the preset 3 and a distance of 0.1 the cells measure 0.3, so clouds of different
// density are reduced in proportion.
void CQNLEditFunc::GridSampling(const std::vector<CQNLObject*>& selection)
{
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Grid Sampling", "Gridbox size:", "* average Pointdistance", 3.0f,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    const float factor = dlg.m_fValue;
    CQNLPtCloudFunc func;
    CQNLToolboxCommand command(*m_pDoc, "Grid Sampling");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        CQNLObject* result = nullptr;
        if (o->GetType() == CQNLObject::kPointCloud) {
            auto* cloud = static_cast<CObjPointCloud*>(o);
            auto* sampled = new CObjPointCloud(0, true);
            // Below two points there is no average distance: the grid then sizes its cells itself.
            const float distance = cloud->GetAvgPointDistance();
            GridSamplePointCloud(cloud, sampled, distance > 0.0f ? distance * factor : 0.0f);
            // This acts on the source, not the copy: the grids held by the source are released
            // once sampling is done, so they do not go on taking up memory.
            cloud->DeleteGrids();
            result = sampled;
        } else if (o->GetType() == CQNLObject::kPtCloud) {
            auto* cloud = static_cast<CObjPtCloud*>(o);
            auto* sampled = new CObjPtCloud;
            // -1 signals failure. The unfinished copy then goes to Fail and the loop moves on to
            // the next object.
            if (func.ExtractFilteredPoints(cloud, cloud->GetAvgPointDistance() * factor, sampled) == -1) {
                CQNLToolboxCommand::Fail(sampled, "");
                continue;
            }
            sampled->m_bHasNormals = cloud->m_bHasNormals;
            result = sampled;
        } else {
            continue;
        }
        command.AddResult(o, result, dlg.m_nKeepOldData, "Grid Sampled", true);
    }
}

// Handles kPointCloud alone. The integer factor from the dialog goes unchanged to ThinPointCloud
// for each of them.
void CQNLEditFunc::Thin(const std::vector<CQNLObject*>& selection)
{
    CThinObjDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Thin");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        if (o->GetType() != CQNLObject::kPointCloud)
            continue;
        auto* thinned = new CObjPointCloud(0, true);
        ThinPointCloud(static_cast<CObjPointCloud*>(o), thinned, dlg.m_nThinFactor);
        command.AddResult(o, thinned, dlg.m_nKeepOldData, "Thinned", true);
    }
}

// Draws a random subset of the typed size from each point set, cloud or mesh. The count applies
// per object, so three clouds with 10000 give three samples, not one shared between them.
void CQNLEditFunc::RandomSampling(const std::vector<CQNLObject*>& selection)
{
    // The size is tested first so that selection[0] is not read from an empty list. A single mesh
    // does not count here, so it gets the preset 10000 instead of its vertex count.
    const bool one = selection.size() == 1 && (selection[0]->GetType() == CQNLObject::kPtCloud ||
                                              selection[0]->GetType() == CQNLObject::kPointCloud);
    CSingleParamInputDlg dlg;
    if (!CQNLToolboxCommand::AskValue(dlg, "Random Sampling", "Size of Sample:", "Points",
                                      one ? PointCount(selection[0]) : 10000.0f,
                                      CQNLToolboxCommand::KeepOldDataDefault()))
        return;
    const int count = static_cast<int>(dlg.m_fValue);
    CQNLToolboxCommand command(*m_pDoc, "Random Sampling");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* o : objects) {
        CQNLObject* result = nullptr;
        if (o->GetType() == CQNLObject::kPtCloud) {
            auto* sample = new CObjPtCloud;
            RandomSample(static_cast<CObjPtCloud*>(o), sample, count);
            result = sample;
        } else if (o->GetType() == CQNLObject::kTriMesh) {
            // A random choice of vertices has no triangles left to join them, so the sample of a
            // mesh is a point set.
            auto* sample = new CObjPtCloud;
            RandomSamplePoints(static_cast<CObjTriMesh*>(o)->m_Points, sample, count);
            result = sample;
        } else if (o->GetType() == CQNLObject::kPointCloud) {
            auto* sample = new CObjPointCloud(0, true);
            RandomSamplePointCloud(static_cast<CObjPointCloud*>(o), sample, count, false);
            result = sample;
        } else {
            continue;
        }
        command.AddResult(o, result, dlg.m_nKeepOldData, "Random Sampled", false);
    }
}

// Every row passes the first-stage objects as the single argument, so a method added here needs
// the same signature as these four.
static void RegisterEditFuncSampleRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    rows.Register(33431, QnlDirectRow(QnlRowCall("CQNLEditFunc::SamplePolyline", {kStage1}, &CQNLEditFunc::SamplePolyline)));
    rows.Register(33123, QnlDirectRow(QnlRowCall("CQNLEditFunc::GridSampling", {kStage1}, &CQNLEditFunc::GridSampling)));
    rows.Register(32823, QnlDirectRow(QnlRowCall("CQNLEditFunc::Thin", {kStage1}, &CQNLEditFunc::Thin)));
    rows.Register(32988, QnlDirectRow(QnlRowCall("CQNLEditFunc::RandomSampling", {kStage1}, &CQNLEditFunc::RandomSampling)));
}

// Its constructor receives the registration function at program start, before main runs any
// command.
static const CQNLCommandSource kEditFuncSampleRows(RegisterEditFuncSampleRows);
