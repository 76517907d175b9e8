// The dispatcher rows of the Plenk module's matching pipeline (33213), simultaneous matching
// (33234) and artefact filter (33236).
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "scanmodules/CPlenk_Main.h"
#include "scanmodules/plenk/CPlenk_FilterArtefacts.h"
#include "scanmodules/plenk/CPlenk_Matching.h"

static void RegisterPlenkCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33234, QnlOfferedOn({CQNLObject::kPtCloud},
                                      QnlDirectRow(QnlRowCall("CPlenk_Matching::Matching", {EQnlRowArg::kStage1},
                                                              &CPlenk_Matching::Matching))));
    rows.Register(33213, QnlSelectionRow({CQNLObject::kPtCloud}, "CPlenk_Main::Matching", &CPlenk_Main::Matching));
    rows.Register(33236, QnlSelectionRow({CQNLObject::kPtCloud}, "CPlenk_FilterArtefacts::FilterArtefacts",
                                         &CPlenk_FilterArtefacts::FilterArtefacts));
}

static const CQNLCommandSource kPlenkCommandRows(RegisterPlenkCommandRows);
