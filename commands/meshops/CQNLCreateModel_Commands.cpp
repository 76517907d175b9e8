// The framework commands "Create Model" (33371: roots below stump lines drawn on the jaw, the
// stump regions cut out of it) and "Unify Z-Level" (33400: stumps brought to one bottom level
// below their preparation lines). Both take two selections: the row asks for the second one
// after the first and runs the command in the second stage.

#include <algorithm>
#include <memory>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/modelling/CQNLCreateModel.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "platform/CQNLUserInterface.h"
#include "platform/StrFormat.h"
#include "tools/modelling/CCreateModelDlg.h"
#include "tools/modelling/CUnifyZLevelDlg.h"

namespace {
constexpr int kFlat = 6;
constexpr int kRootColour = 0xFFE8E8;
} // namespace

void CQNLCreateModel::CreateModelWithStumps(const std::vector<CQNLObject*>& lines, CObjTriMesh* jaw)
{
    if (!m_pDoc || !jaw)
        return;
    CCreateModelDlg dlg;
    dlg.m_fRootAngle = 5.0f;
    dlg.m_fRootLength = 10.0f;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault() == 1 ? 1 : 0;
    if (dlg.DoModal() != IDOK)
        return;
    // The undo step begins with the first result: a failure keeps the previous step.
    CQNLToolboxCommand command(*m_pDoc, "Create Model", "Creating model...");
    std::vector<CObjTriMesh*> roots;
    auto model = std::make_unique<CObjTriMesh>();
    if (CreateModel(lines, jaw, dlg.m_fRootLength, dlg.m_fRootAngle, roots, model.get()) < 0) {
        for (CObjTriMesh* root : roots)
            delete root;
        QnlUI().MessageBox(m_Failure.Named("Error creating model"), 0);
        return;
    }
    for (size_t i = 0; i < roots.size(); ++i) {
        command.AddResult(lines[i], roots[i], dlg.m_nKeepOldData, "Modelroot", false);
        roots[i]->SetDisplayMode(kFlat);
        roots[i]->SetColor(kRootColour);
    }
    command.AddResult(jaw, model.release(), dlg.m_nKeepOldData, "Modeljaw", true);
}

void CQNLCreateModel::UnifyZLevel(const std::vector<CQNLObject*>& stumps, const std::vector<CQNLObject*>& lines)
{
    if (!m_pDoc || lines.empty())
        return;
    float level = 0.0f;
    for (size_t i = 0; i < lines.size(); ++i) {
        float x0, x1, y0, y1, z0, z1;
        lines[i]->GetBoundingBox(x0, x1, y0, y1, z0, z1);
        level = i == 0 ? z0 : std::min(level, z0);
    }
    CUnifyZLevelDlg dlg;
    dlg.m_fDistance = 10.0f;
    dlg.m_nJustClipping = 0;
    dlg.m_nKeepOldData = CQNLToolboxCommand::KeepOldDataDefault() == 1 ? 1 : 0;
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Unify Z-Level", "Unifying stumps...");
    for (CObjTriMesh* stump : CQNLToolboxCommand::SelectedMeshes(stumps)) {
        auto result = std::make_unique<CObjTriMesh>();
        const int rc = UnifyStump(stump, level - dlg.m_fDistance, dlg.m_nJustClipping, result.get());
        if (rc == -2)
            QnlUI().MessageBox(StrFormat("Error in %s Object %s", "Unify Z-Level", stump->GetName().c_str()), 0);
        if (rc < 0)
            continue;
        command.AddResult(stump, result.release(), dlg.m_nKeepOldData, "Z-Unified", true);
    }
}

static void RegisterCreateModelRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    // The stump lines first, then the jaw (the lines' stage is offered again).
    rows.Register(33371,
                  QnlOfferedOn({CQNLObject::kPtCloud},
                               QnlStagedRow({{"Select Jaw", {CQNLObject::kTriMesh}, 1, EQnlStageExclusion::kNone}},
                                            QnlRowCall("CQNLCreateModel::CreateModelWithStumps", {kStage1, kFirstOf2},
                                                       &CQNLCreateModel::CreateModelWithStumps))));
    // The stumps first, then their preparation lines.
    rows.Register(33400,
                  QnlOfferedOn({CQNLObject::kTriMesh},
                               QnlStagedRow({{"Select PL", {CQNLObject::kPtCloud}, 0, EQnlStageExclusion::kNone}},
                                            QnlRowCall("CQNLCreateModel::UnifyZLevel", {kStage1, kStage2},
                                                       &CQNLCreateModel::UnifyZLevel))));
}

static const CQNLCommandSource kCreateModelRows(RegisterCreateModelRows);
