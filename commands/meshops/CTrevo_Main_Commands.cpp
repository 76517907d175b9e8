// The framework command "Clip Mesh" (33529): the mesh chosen first is cut along the polyline
// chosen second into "Inner" (red) and "Outer" (green).

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/trevo/CTrevo_Main.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

void CTrevo_Main::ClipMeshCommand(CObjPtCloud* curve, CObjTriMesh* mesh)
{
    if (!m_pDoc || !curve || !mesh)
        return;
    const int keep = CQNLToolboxCommand::AskKeepOldData("Clip Mesh");
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Clip Mesh", "Clipping...");
    auto* inner = new CObjTriMesh;
    auto* outer = new CObjTriMesh;
    if (ClipMesh(curve, mesh, inner, outer) != 0) {
        delete outer;
        CQNLToolboxCommand::Fail(inner, "Clipping mesh failed!");
        return;
    }
    command.AddResult(mesh, inner, 1, "Inner", true);
    inner->SetColor(0xFF);
    command.AddResult(mesh, outer, 1, "Outer", true);
    outer->SetColor(0xFF00);
    if (!keep) {
        command.MoveToUndo(mesh);
        command.MoveToUndo(curve);
    }
}

static void RegisterTrevoCommandRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    // The clipping polyline comes second.
    rows.Register(33529, QnlStagedRow({{"Select Polyline", {CQNLObject::kPtCloud}, 1, EQnlStageExclusion::kNone}},
                                      QnlRowCall("CTrevo_Main::ClipMeshCommand", {kFirstOf2, kFirstOf1},
                                                 &CTrevo_Main::ClipMeshCommand)));
}

static const CQNLCommandSource kTrevoCommandRows(RegisterTrevoCommandRows);
