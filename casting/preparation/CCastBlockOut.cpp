#include "casting/preparation/CCastBlockOut.h"

#include <string>

#include "app/program/CQNLApp.h"
#include "app/document/CQNLDoc.h"
#include "casting/commands/common/CastFailureMessage.h"
#include "casting/finishing/CCastMeshHealing.h"
#include "casting/preparation/CCastImproveModel.h"
#include "casting/preparation/QnlVertexStateTransfer.h"
#include "core/services/CQNLMonitor.h"
#include "core/services/CQNLMonitorSilence.h"
#include "core/services/CQNLProgress.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "platform/StrFormat.h"
#include "meshops/decimation/CQNLMeshDecimation.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"

namespace {

// The application's crown settings given to the crown geometry.
void UseCrownSettings(CCastImproveModel& geometry)
{
    if (CQNLApp* app = QnlGetApp()) {
        geometry.m_fCrownDiameter = app->m_fDefCrownDiameter;
        geometry.m_fCrownAngle = app->m_fDefCrownAngle;
    }
}

// The blocked model made ready to build on: decimated and despiked when it was modelled
// volumetrically (scan id 1), healed. False when a step fails.
bool RepairBlockedModel(CObjTriMesh* model)
{
    const bool modelled = model->m_nScanId == 1;
    if (modelled) {
        CQNLMeshDecimation decimation;
        CQNLMonitorSilence silence;
        if (decimation.Decimate(model, 0.005f, 0, 3, -1.0f, 20, model) != 0)
            return false;
    }
    CCastMeshHealing().HealMesh(model, modelled ? 1 : 0, 1, -1);
    return model->GetNumTriangles() > 0;
}

} // namespace

void CCastBlockOut::AddCrownPositions(CObjTriMesh* model)
{
    auto* crowns = dynamic_cast<CObjPtCloud*>(m_pDoc->m_Objects.FindByName("SegInfoCld"));
    if (!crowns)
        return;
    std::vector<int> states;
    for (const CQNLPt& p : model->m_Points)
        states.push_back(p.state);
    CCastImproveModel geometry;
    UseCrownSettings(geometry);
    for (size_t i = 0; i < crowns->m_Points.size(); ++i) {
        auto* crown = new CObjTriMesh;
        if (geometry.CutCrownPosition(model, crowns->m_Points[i], crown) < 0) {
            delete crown;
            continue;
        }
        m_pDoc->AddObject(model, crown, 1);
        crown->SetName(StrFormat("CrownPos%d", static_cast<int>(i) + 1));
        crown->SetGroupName("ConeSegmented");
        crown->SetVisible(0);
    }
    for (size_t i = 0; i < states.size() && i < model->m_Points.size(); ++i)
        model->m_Points[i].state = states[i];
}

void CCastBlockOut::MergeGingiva(CObjTriMesh* model)
{
    auto* mask = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("GingivaMask"));
    if (!mask)
        return;
    auto* gingiva = new CObjTriMesh;
    CCastImproveModel geometry;
    UseCrownSettings(geometry);
    std::string why;
    if (geometry.MergeGingivaMask(model, mask, gingiva, &why) < 0) {
        delete gingiva;
        CastShowFailure("Unable to merge gingiva to model!", why);
        return;
    }
    m_pDoc->AddObject(model, gingiva, 1);
    gingiva->SetName("GingivaModel");
    gingiva->SetGroupName("Merged");
    gingiva->SetVisible(0);
}

void CCastBlockOut::FinalizeModel()
{
    auto* model = dynamic_cast<CObjTriMesh*>(m_pDoc->m_Objects.FindByName("BlockedModel"));
    if (!model)
        return;
    QnlUI().BeginWaitCursor();
    CQNLToolboxCommand::ShowStatus("Finalizing...");
    // The repair runs on a copy: the blocked model stays as it is when it fails or the user
    // stops it with ESC.
    CObjTriMesh repaired(*model);
    CQNLEscWatch esc;
    const bool ok = RepairBlockedModel(&repaired);
    // The bar's reset looks at the keys once more: an ESC pressed after the repair's last
    // progress step still stops the step before the model changes.
    QnlProgress().SetProgress(0);
    if (!ok || esc.Pressed()) {
        QnlUI().EndWaitCursor();
        CQNLToolboxCommand::ShowStatus("Ready");
        if (!esc.Pressed())
            AfxMessageBox("Finalizing failed!");
        return;
    }
    m_pDoc->GetUndoStep().Clear();
    TransferVertexStates(model, &repaired, -1.0f, -1, false);
    *model = repaired;
    model->m_DisplayFlags = 2;
    model->SetName("FixedModel");
    AddCrownPositions(model);
    MergeGingiva(model);
    // Finalizing cannot be undone: the companions added above are not an undo step either.
    m_pDoc->GetUndoStep().Clear();
    for (const char* name : {"WorkModel", "InsertionDir", "SegInfoCld"})
        if (CQNLObject* o = m_pDoc->m_Objects.FindByName(name))
            m_pDoc->m_Objects.DeleteById(o->GetId());
    m_pDoc->m_bOrderModified = true;
    // The state first: the autosave then records the order as it now is.
    m_pDoc->m_Order.m_nState = 2;
    m_pDoc->AutoSave();
    QnlUI().EndWaitCursor();
    CQNLToolboxCommand::ShowStatus("Ready");
    model->CompileDisplayList(model->GetDisplayMode());
    m_pDoc->UpdateAllViews(1);
}
