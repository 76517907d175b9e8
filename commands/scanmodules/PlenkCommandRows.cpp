// The dispatcher rows of the Plenk module's matching pipeline (33213), simultaneous matching
// (33234), artefact filter (33236) and wax-up commands (33341, 33344, 33444).
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "scanmodules/CPlenk_Main.h"
#include "scanmodules/plenk/CPlenk_FilterArtefacts.h"
#include "scanmodules/plenk/CPlenk_Matching.h"
#include "scanmodules/plenk/CPlenk_WaxUpDiff.h"

static void RegisterPlenkCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33234, QnlOfferedOn({CQNLObject::kPtCloud},
                                      QnlDirectRow(QnlRowCall("CPlenk_Matching::Matching", {EQnlRowArg::kStage1},
                                                              &CPlenk_Matching::Matching))));
    rows.Register(33213, QnlSelectionRow({CQNLObject::kPtCloud}, "CPlenk_Main::Matching", &CPlenk_Main::Matching));
    rows.Register(33236, QnlSelectionRow({CQNLObject::kPtCloud}, "CPlenk_FilterArtefacts::FilterArtefacts",
                                         &CPlenk_FilterArtefacts::FilterArtefacts));

    // The wax-up commands take a mesh in stage 1 and ask for one other mesh in stage 2.
    using enum EQnlRowArg;
    constexpr int kMesh = CQNLObject::kTriMesh;
    const auto twoMeshes = [&rows](int id, const char* prompt, CQNLRowOperation operation) {
        rows.Register(id, QnlOfferedOn({kMesh}, QnlStagedRow({{prompt, {kMesh}, 1, EQnlStageExclusion::kStage1}},
                                                             std::move(operation))));
    };
    twoMeshes(33344, "Select Stump",
              QnlRowCall("CPlenk_WaxUpDiff::AlignWaxUp", {kStage1, kStage2}, &CPlenk_WaxUpDiff::AlignWaxUp));
    twoMeshes(33341, "Select Stump",
              QnlRowCall("CPlenk_WaxUpDiff::WaxUpDifference", {kStage1, kStage2}, &CPlenk_WaxUpDiff::WaxUpDifference));
    twoMeshes(33444, "Select Subtrahend",
              QnlRowCall("CPlenk_WaxUpDiff::MeshSubtraction", {kFirstOf1, kFirstOf2},
                         &CPlenk_WaxUpDiff::MeshSubtraction));
}

static const CQNLCommandSource kPlenkCommandRows(RegisterPlenkCommandRows);
