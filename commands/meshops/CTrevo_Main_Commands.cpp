// The framework commands "Clip Mesh" (33529: the mesh chosen first is cut along the polyline
// chosen second into "Inner" (red) and "Outer" (green)) and "Offset Mesh" (33530: the inner mesh
// chosen first thickened towards the outer one into "Offset").

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/document/CQNLDoc.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "meshops/trevo/CTrevo_Main.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tools/filters/CTrevoOffsetDlg.h"

// Two commands that each take two chosen objects, compute new meshes and file them in the
// document. Both check their inputs, ask the user, and only then open the command and allocate
// results. The inputs go to the undo step only after success and only if the user does not keep
// them. The rows at the end decide which chosen object becomes which argument.
void CTrevo_Main::ClipMeshCommand(CObjPtCloud* curve, CObjTriMesh* mesh)
{
    if (!m_pDoc || !curve || !mesh)
        return;
    // Negative means cancelled, zero moves the inputs to the undo step, and other values keep
    // them.
    const int keep = CQNLToolboxCommand::AskKeepOldData("Clip Mesh");
    if (keep < 0)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Clip Mesh", "Clipping...");
    auto* inner = new CObjTriMesh;
    auto* outer = new CObjTriMesh;
    if (ClipMesh(curve, mesh, inner, outer) != 0) {
        // Fail takes a single mesh, so the second one has to be deleted here.
        delete outer;
        CQNLToolboxCommand::Fail(inner, "Clipping mesh failed!");
        return;
    }
    command.AddResult(mesh, inner, 1, "Inner", true);
    // Red sits in the lowest byte of a colour and green in the next, hence 0xFF here and 0xFF00
    // for the outer part.
    inner->SetColor(0xFF);
    command.AddResult(mesh, outer, 1, "Outer", true);
    outer->SetColor(0xFF00);
    if (!keep) {
        command.MoveToUndo(mesh);
        command.MoveToUndo(curve);
    }
}

// Hands both meshes and the dialog's values to OffsetMesh and files the shell with the outer mesh
// as its source.
void CTrevo_Main::OffsetMeshCommand(CObjTriMesh* inner, CObjTriMesh* outer)
{
    if (!m_pDoc || !inner || !outer)
        return;
    CTrevoOffsetDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Offset Mesh", "Offsetting...");
    auto* shell = new CObjTriMesh;
    // The dialog's percentage becomes a fraction: 50 is passed as 0.5.
    const int result = OffsetMesh(inner, outer, dlg.m_fOffsetPercentage * 0.01f, dlg.m_fTransition,
                                  dlg.m_fWallThickness, dlg.m_nSmoothing, shell);
    if (result != 0) {
        // Code -2 has its own text because the user can act on it by repairing the inner mesh.
        CQNLToolboxCommand::Fail(shell, result == -2 ? "Self-intersection in inner mesh!" : "Offset failed!");
        return;
    }
    command.AddResult(outer, shell, 1, "Offset", true);
    if (!dlg.m_nKeepOldData) {
        command.MoveToUndo(inner);
        command.MoveToUndo(outer);
    }
}

static void RegisterTrevoCommandRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    // The clipping polyline comes second.
    rows.Register(33529, QnlStagedRow({{"Select Polyline", {CQNLObject::kPtCloud}, 1, EQnlStageExclusion::kNone}},
                                      QnlRowCall("CTrevo_Main::ClipMeshCommand", {kFirstOf2, kFirstOf1},
                                                 &CTrevo_Main::ClipMeshCommand)));
    // The inner mesh first, then the one outer mesh.
    rows.Register(33530, QnlOfferedOn({CQNLObject::kTriMesh},
                                      QnlStagedRow({{"Select Outer Mesh", {CQNLObject::kTriMesh}, 1,
                                                     EQnlStageExclusion::kStage1}},
                                                   QnlRowCall("CTrevo_Main::OffsetMeshCommand", {kFirstOf1, kFirstOf2},
                                                              &CTrevo_Main::OffsetMeshCommand))));
}

static const CQNLCommandSource kTrevoCommandRows(RegisterTrevoCommandRows);
