// The framework command "Stich Patches" (33552) and its dispatcher row: the mesh of stage 1
// with its border region replaced by the patch clouds of stage 2.

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/document/CQNLDoc.h"
#include "app/view/CQNLView.h"
#include "commands/geometry/CQNLToolboxCommand.h"
#include "core/services/CQNLProgress.h"
#include "meshops/stitch/CQNLStitchPatches2.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"
#include "tools/editing/CStitchPatchDlg.h"

// Builds a new mesh from one mesh and a set of patch clouds, then files it in the document or
// drops it with a message. The inputs are sorted by type first, then the dialog supplies the
// radii, and only after that does the command begin. The old objects are touched only after the
// stitching has succeeded. The row below starts the method once the clouds of the second stage are
// chosen.
void CQNLStitchPatches2::StitchPatchesCommand(CQNLObject* meshObject, const std::vector<CQNLObject*>& clouds)
{
    auto* mesh = dynamic_cast<CObjTriMesh*>(meshObject);
    std::vector<CObjPtCloud*> patches;
    // Objects that are not point clouds drop out here without a message.
    for (CQNLObject* o : clouds)
        if (auto* cloud = dynamic_cast<CObjPtCloud*>(o))
            patches.push_back(cloud);
    if (!m_pDoc || !mesh)
        return;
    CStitchPatchDlg dlg;
    // The suggestion follows the scale of the mesh: an average edge of 0.5 gives a radius of 1.5.
    dlg.m_fOverlapRadius = 3.0f * mesh->GetAverageEdgeLength();
    if (dlg.DoModal() != IDOK)
        return;
    CQNLToolboxCommand command(*m_pDoc, "Stich Patches", "Stiching patches...");
    // The view shows the wait cursor until the command ends, however it ends.
    struct CViewWaitCursor {
        CQNLView* view;
        explicit CViewWaitCursor(CQNLView* v) : view(v)
        {
            if (view)
                view->SetCursorKind(2);
        }
        ~CViewWaitCursor()
        {
            if (view)
                view->SetCursorKind(0);
        }
    } cursor(m_pView);
    // Allocated outside the try block so that the pointer is still known after an exception and
    // can go to Fail.
    auto* result = new CObjTriMesh;
    int r = 1;
    try {
        r = StitchPatches(mesh, patches, dlg.m_fOverlapRadius, dlg.m_fMeshingRadius, result);
    } catch (...) {
        // ESC (or any other failure inside) ends the command silently.
        r = 1;
    }
    QnlProgress().SetProgress(0);
    // Only -1 brings a text; each other non-zero code, including the 1 set after an exception,
    // passes an empty one.
    if (r != 0) {
        CQNLToolboxCommand::Fail(result, r == -1 ? "Stitching failed!" : "");
        return;
    }
    command.AddResult(mesh, result, 1, "Stitched", true);
    if (dlg.m_nKeepOldData != 1) {
        command.MoveToUndo(mesh);
        for (CObjPtCloud* patch : patches) {
            command.MoveToUndo(patch);
            // A patch is hidden as well as moved to the undo step.
            patch->SetVisible(0);
        }
    }
}

static void RegisterStitchPatchesRows(CQNLCommandRows& rows)
{
    rows.Register(33552,
                  QnlStagedRow({{"Select Cloud", {CQNLObject::kPtCloud}, 0, EQnlStageExclusion::kStage1}},
                               QnlRowCall("CQNLStitchPatches2::StitchPatchesCommand",
                                          {EQnlRowArg::kFirstOf1, EQnlRowArg::kStage2},
                                          &CQNLStitchPatches2::StitchPatchesCommand)));
}

static const CQNLCommandSource kStitchPatchesRows(RegisterStitchPatchesRows);
