// Dispatcher rows of the framework commands that take a second or third input (nominal models,
// cutting curves, planes, meshes to project on) whose operation or tool this program does not
// have yet. Each row is complete (its requests, arguments and endings), so it is checked with the
// others; run, it says "<command> is not available in this version." in stage 1, before it asks
// for anything, and changes nothing. The subsystem that builds one of these operations moves its
// row into its own command folder and gives it the call.

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "core/model/CQNLObject.h"

static void RegisterNotBuiltStagedRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    constexpr int kLine = CQNLObject::kPtCloud;
    constexpr auto kStage1Out = EQnlStageExclusion::kStage1;
    struct Row {
        int id;
        std::vector<CQNLStageRequest> requests;
        CQNLRowOperation operation;
        EQnlRowEnding ending = EQnlRowEnding::kUpdateViews;
    };
    const Row table[] = {
        {33391, {{"Select Stump Scans", {kLine}, 0, kStage1Out}}, {"CPlenk_Main::JawAlignment", {kStage1, kStage2}}},
        {33392, {{"Select Stump Scans", {kLine}, 0, kStage1Out}}, {"CPlenk_JawAlign::JawAlignScans", {kStage1, kStage2}}},
    };
    for (const Row& row : table)
        rows.Register(row.id, QnlStagedRow(row.requests, row.operation, row.ending));
}

static const CQNLCommandSource kNotBuiltStagedRows(RegisterNotBuiltStagedRows);
