// The framework command "Create Model" (33461) of the models with insertable stumps: the stumps
// become closed caps with cone roots at once, the jaw model with its sockets goes on to the
// model base tool, which closes it at the base the user places. Two selection stages: the
// stumps, then the jaw.

#include <algorithm>
#include <memory>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/modelling/CQNLCreateModelNew.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "tools/modelling/CCreateModelClipDlg.h"
#include "tools/modelling/CCreateModelNewDlg.h"

namespace {
// Builds the caps and the open jaw model in one call, files the caps in the document at once, and
// passes the model to a tool that lives on after the command. The caps are still needed at that
// point, because their lowest point sets the height range of the tool.
constexpr int kGouraud = 12;
constexpr int kCapColour = 0xFFE8E8;
} // namespace

void CQNLCreateModelNew::CreateModelCommand(const std::vector<CQNLObject*>& stumps, CObjTriMesh* jaw)
{
    if (!m_pDoc || !jaw || stumps.empty())
        return;
    CCreateModelNewDlg dlg;
    dlg.m_nConeAxis = 0;
    dlg.m_fRootLength = 10.0f;
    dlg.m_fRootAngle = 5.0f;
    dlg.m_fDistance = 2.0f;
    dlg.m_fEnlargement = 0.5f;
    dlg.m_nManufacturingType = 1;
    dlg.m_fThickness = 0.5f;
    dlg.m_fHoleRadius = 2.0f;
    // Only a default of exactly 1 ticks the box; any other value leaves it clear.
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault() == 1 ? 1 : 0;
    if (dlg.DoModal() != IDOK)
        return;
    CQNLWaitCursor wait;
    QnlUI().SetStatusText("Creating model...", 0);
    std::vector<CObjTriMesh*> caps;
    // Owned here until the tool takes it, so the failure path frees it without a delete, while the
    // caps are plain pointers and must be deleted by hand.
    auto model = std::make_unique<CObjTriMesh>();
    const int rc = BuildStumpModels(stumps, jaw, dlg.m_fRootLength, dlg.m_fRootAngle, dlg.m_fDistance,
                                    dlg.m_fEnlargement, dlg.m_nConeAxis, dlg.m_nManufacturingType, dlg.m_fThickness,
                                    dlg.m_fHoleRadius, caps, model.get());
    // Only a negative code is a failure; zero and positive ones go on.
    if (rc < 0) {
        for (CObjTriMesh* cap : caps)
            delete cap;
        QnlUI().MessageBox(m_Failure.Named("Error creating model"), 0);
        QnlUI().SetStatusText("Ready", 0);
        return;
    }
    // The undo step begins with the first result, so a failure leaves the previous step.
    m_pDoc->m_Undo.Begin("Create Model");
    // Cap i is filed under stump i, so the caps must come in the order of the stumps and must not
    // outnumber them.
    for (size_t i = 0; i < caps.size(); ++i) {
        m_pDoc->AddObject(stumps[i], caps[i], dlg.m_nKeepOldData);
        caps[i]->SetDisplayMode(kGouraud);
        caps[i]->SetColor(kCapColour);
        caps[i]->SetGroupName("ModelCap");
    }
    OpenUnifyZLevelTool(caps, jaw, model.release(), dlg.m_nManufacturingType, dlg.m_fThickness, dlg.m_nKeepOldData);
}

void CQNLCreateModelNew::OpenUnifyZLevelTool(const std::vector<CObjTriMesh*>& caps, CObjTriMesh* jaw,
                                             CObjTriMesh* model, int manufacturingType, float thickness,
                                             int keepOldData)
{
    float lowestCap = 0.0f;
    for (size_t i = 0; i < caps.size(); ++i) {
        float x0, x1, y0, y1, z0, z1;
        caps[i]->CalcBoundingBox();
        caps[i]->GetBoundingBox(x0, x1, y0, y1, z0, z1);
        // The first cap sets the value instead of being compared with the initial 0, or caps that
        // all lie above 0 would give 0.
        lowestCap = i == 0 ? z0 : std::min(lowestCap, z0);
    }
    // Keeps the base at least 1 below the lowest cap. With caps reaching down to -4 and -6, this
    // is -7.
    const float upper = lowestCap - 1.0f;
    float x0, x1, y0, y1, z0, z1;
    model->CalcBoundingBox();
    model->GetBoundingBox(x0, x1, y0, y1, z0, z1);
    // A model bottom at -5 is above that -7, so the start is -7 and the lower limit -17; a bottom
    // at -12 gives -12 and -22. The start thus never lies above the upper limit.
    const float start = std::min(z0, upper);
    auto* tool = new CCreateModelClipDlg;
    tool->m_pSource = jaw;
    tool->m_pModel = model;
    tool->m_fLowerLimit = start - 10.0f;
    tool->m_fUpperLimit = upper;
    tool->m_fStartHeight = start;
    tool->m_nManufacturingType = manufacturingType;
    tool->m_fThickness = thickness;
    tool->m_nKeepOldData = keepOldData;
    // The tool is on the heap because it outlives this function once created; if creation fails,
    // it is deleted here.
    if (!tool->Create(CCreateModelClipDlg::kTemplateHidden))
        delete tool;
}

static void RegisterCreateModelNewRow(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    rows.Register(33461, QnlStagedRow({{"Select Jaw", {CQNLObject::kTriMesh}, 1, EQnlStageExclusion::kStage1}},
                                      QnlRowCall("CQNLCreateModelNew::CreateModelCommand", {kStage1, kFirstOf2},
                                                 &CQNLCreateModelNew::CreateModelCommand)));
}

static const CQNLCommandSource kCreateModelNewRow(RegisterCreateModelNewRow);
