// The dispatcher rows of the Velt module's commands built here: pre-registration by transform
// files (33145 "From File", 33162 "Pre-Registrate") and the simultaneous matching (33154).
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "scanmodules/velt/CVeltMatching.h"
#include "scanmodules/velt/CVeltTools.h"

static void RegisterVeltCommandRows(CQNLCommandRows& rows)
{
    for (int id : {33145, 33162})
        rows.Register(id, QnlSelectionRow({CQNLObject::kPtCloud, CQNLObject::kTriMesh}, "CVeltTools::PreRegistrate",
                                          &CVeltTools::PreRegistrate));
    rows.Register(33154, QnlOfferedOn({CQNLObject::kPtCloud},
                                      QnlDirectRow(QnlRowCall("CVeltMatching::Matching", {EQnlRowArg::kStage1},
                                                              &CVeltMatching::Matching))));
}

static const CQNLCommandSource kVeltCommandRows(RegisterVeltCommandRows);
