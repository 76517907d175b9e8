// The dispatcher rows of the Plenk module's matching pipeline (33213, out of core 33351),
// simultaneous matching (33234), artefact filter (33236), the alignment of stump scans into the
// jaw (33391 merged into one cloud, 33392 as aligned scans; both ask for the stump scans in
// stage 2) and wax-up commands (33341, 33344, 33444).
#include "app/dispatch/CQNLCommandRows.h"
#include "app/dispatch/CQNLRowCall.h"
#include "app/dispatch/CQNLSelectionRow.h"
#include "scanmodules/CPlenk_Main.h"
#include "scanmodules/plenk/CPlenk_FilterArtefacts.h"
#include "scanmodules/plenk/CPlenk_JawAlign.h"
#include "scanmodules/plenk/CPlenk_MainOOC.h"
#include "scanmodules/plenk/CPlenk_Matching.h"
#include "scanmodules/plenk/CPlenk_WaxUpDiff.h"

static void RegisterPlenkCommandRows(CQNLCommandRows& rows)
{
    rows.Register(33234, QnlOfferedOn({CQNLObject::kPtCloud},
                                      QnlDirectRow(QnlRowCall("CPlenk_Matching::Matching", {EQnlRowArg::kStage1},
                                                              &CPlenk_Matching::Matching))));
    rows.Register(33213, QnlSelectionRow({CQNLObject::kPtCloud}, "CPlenk_Main::Matching", &CPlenk_Main::Matching));
    rows.Register(33351, QnlSelectionRow({CQNLObject::kPtCloud}, "CPlenk_MainOOC::Matching", &CPlenk_MainOOC::Matching));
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

    const std::vector<CQNLStageRequest> stumps = {
        {"Select Stump Scans", {CQNLObject::kPtCloud}, 0, EQnlStageExclusion::kStage1}};
    rows.Register(33391, QnlOfferedOn({CQNLObject::kPtCloud},
                                      QnlStagedRow(stumps, QnlRowCall("CPlenk_Main::JawAlignment", {kStage1, kStage2},
                                                                      &CPlenk_Main::JawAlignment))));
    rows.Register(33392, QnlOfferedOn({CQNLObject::kPtCloud},
                                      QnlStagedRow(stumps, QnlRowCall("CPlenk_JawAlign::JawAlignScans", {kStage1, kStage2},
                                                                      &CPlenk_JawAlign::JawAlignScans))));
}

static const CQNLCommandSource kPlenkCommandRows(RegisterPlenkCommandRows);
