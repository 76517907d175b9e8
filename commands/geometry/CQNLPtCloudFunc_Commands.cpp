// The framework commands of the point-cloud toolbox: "Reverse Order", "Space Sampling" and
// "Remove Outliers".

#include "app/program/CQNLApp.h"
#include "app/dispatch/CQNLCommandRows.h"
#include "app/document/CQNLDoc.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "core/services/CQNLMonitor.h"
#include "geometry/cloudfunc/CQNLPtCloudFunc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "geometry/meshfunc/CQNLMeshFunc.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/filters/CEditRemoveOutliersDlg.h"
#include "tools/reduction/CEditSpaceSamplingDlg.h"
#include "tools/parameters/CKODDlg.h"

// Does without a CQNLToolboxCommand: RunPolylineCommand begins the undo step and holds the wait
// cursor, and the lambda hands each result to the document itself.
void CQNLPtCloudFunc::ReverseOrderCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CKODDlg dlg;
    dlg.m_Caption = "Reverse Order";
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    // The lambda captures the dialog by reference, which holds because RunPolylineCommand makes
    // all its calls before it returns and stores the callback nowhere.
    RunPolylineCommand(m_pDoc, "Reverse Order", selection, [&](CObjPtCloud* polyline) {
        // The copy is reversed, not the source, so the source can stay in the document or go into
        // the undo step with its own order.
        auto* reversed = new CObjPtCloud(*polyline);
        reversed->ReverseOrder();
        m_pDoc->AddObject(polyline, reversed, dlg.m_nKeepOldData);
        reversed->SetGroupName("Reversed");
    });
}

// The dialog's value is a factor, not a length: each cloud's spacing is the factor times its own
// average point distance, so one entry suits clouds of different density. A factor of 2 gives 1 mm
// for a cloud with points 0.5 mm apart and 0.2 mm for one with points 0.1 mm apart.
void CQNLPtCloudFunc::SpaceSamplingCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CEditSpaceSamplingDlg dlg;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    const float factor = dlg.m_fSampleRadius;
    // Built only after OK, so Cancel shows neither wait cursor nor status text; its destructor
    // ends both on leaving the method.
    CQNLToolboxCommand command(*m_pDoc, "Space Sampling", "Space Sampling...");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        auto* source = dynamic_cast<CObjPtCloud*>(object);
        if (!source)
            continue;
        auto* sampled = new CObjPtCloud;
        const int timer = m_pMonitor->StartTimer();
        const float spacing = source->GetAvgPointDistance() * factor;
        const int result = SpaceSampleParallel(source, sampled, spacing, dlg.m_nSmoothing, -1.0f, 1);
        // Reset before the result is tested, so a failed cloud does not leave its progress
        // showing.
        QnlUI().ShowProgress(0);
        if (result != 0) {
            // The empty message makes this failure silent: the result is deleted and the next
            // cloud follows.
            CQNLToolboxCommand::Fail(sampled, "");
            continue;
        }
        m_pMonitor->LogElapsed(timer, "Space sampling");
        // The counts are read before AddResult, which may move the source into the undo step.
        const int from = source->GetNumPoints(), to = sampled->GetNumPoints();
        // The casts keep the fraction: 10000 points down to 4000 give 2.5, where integer division
        // would give 2. An empty result gives 0 instead of a division by zero.
        const float quot = to > 0 ? static_cast<float>(from) / static_cast<float>(to) : 0.0f;
        m_pMonitor->Log(StrFormat("Sample factor = %f, sampling %d -> %d pts, quot = %f\n", factor, from, to, quot));
        command.AddResult(source, sampled, dlg.m_nKeepOldData, "Space sampled", true);
    }
}

// Clouds and meshes take different paths to one shared AddResult. A single timer covers the whole
// selection, unlike Space Sampling, which times each cloud.
void CQNLPtCloudFunc::RemoveOutliersCommand(const std::vector<CQNLObject*>& selection)
{
    if (!m_pDoc)
        return;
    CEditRemoveOutliersDlg dlg;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault();
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Remove Outliers", "Removing outliers...");
    const int timer = m_pMonitor->StartTimer();
    m_pMonitor->Log("\n*** Removing outliers\n");
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects) {
        CQNLObject* result = nullptr;
        if (auto* cloud = dynamic_cast<CObjPtCloud*>(object)) {
            auto* cleaned = new CObjPtCloud;
            // The grow radius scales with the cloud: a factor of 3 at an average distance of 0.2
            // mm searches within 0.6 mm. The mesh branch uses the minimum size alone.
            RemoveOutliers(cloud, cleaned, cloud->GetAvgPointDistance() * dlg.m_fGrowRadius, dlg.m_nMinSize);
            result = cleaned;
        } else if (auto* mesh = dynamic_cast<CObjTriMesh*>(object)) {
            auto* cleaned = new CObjTriMesh;
            CQNLMeshFunc().RemoveSmallParts(mesh, cleaned, dlg.m_nMinSize);
            // Edges and normals are made for the new mesh before it is handed over.
            cleaned->BuildEdges();
            cleaned->CalcNormals();
            result = cleaned;
        } else {
            // Leaves before anything is allocated, so the null result does not reach AddResult.
            continue;
        }
        command.AddResult(object, result, dlg.m_nKeepOldData, "Outliers removed", true);
    }
    m_pMonitor->LogElapsed(timer, "Remove outliers");
}

// Begins the undo step at once, not at the first change as CQNLToolboxCommand does, so the work
// may change the document straight away and needs no step of its own.
void CQNLPtCloudFunc::RunPolylineCommand(CQNLDoc* doc, std::string stepName,
                                         const std::vector<CQNLObject*>& selection,
                                         const std::function<void(CObjPtCloud*)>& work)
{
    doc->m_Undo.Begin(std::move(stepName));
    QnlUI().BeginWaitCursor();
    // The work may move a source into the undo step, which takes it out of the document's
    // selection lists; the caller's list can be one of them, so the loop runs on a copy.
    const std::vector<CQNLObject*> objects = selection;
    for (CQNLObject* object : objects)
        if (auto* polyline = dynamic_cast<CObjPtCloud*>(object))
            work(polyline);
    QnlUI().EndWaitCursor();
}

static void RegisterPtCloudFuncCommandRows(CQNLCommandRows& rows)
{
    // The kinds in a row match what the command's loop accepts; a kind added only here would be
    // selectable but skipped by the loop.
    rows.Register(33322, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLPtCloudFunc::ReverseOrderCommand",
                                         &CQNLPtCloudFunc::ReverseOrderCommand));
    rows.Register(33124, QnlSelectionRow({CQNLObject::kPtCloud}, "CQNLPtCloudFunc::SpaceSamplingCommand",
                                         &CQNLPtCloudFunc::SpaceSamplingCommand));
    rows.Register(33097,
                  QnlSelectionRow({CQNLObject::kPtCloud, CQNLObject::kTriMesh},
                                  "CQNLPtCloudFunc::RemoveOutliersCommand", &CQNLPtCloudFunc::RemoveOutliersCommand));
}

// Constructed during static initialisation, which hands over the register function; no code here
// calls that function by name.
static const CQNLCommandSource kPtCloudFuncCommandRows(RegisterPtCloudFuncCommandRows);
