// Dispatcher rows of the toolbox commands and tool dialogs whose operation or dialog this
// program does not have yet. Each row is complete (shape, arguments, ending, the objects it is
// offered on), so it is checked with the others; run, it says "<command> is not available in
// this version." and changes nothing. The subsystem that builds one of these moves its row into
// its own command folder and gives it the call.

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "core/model/CQNLObject.h"

static void RegisterNotBuiltToolboxRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    const std::vector<int> anyObject = {-1};
    // Tool dialog on the stage-1 selection: scan simulation.
    rows.Register(33565, QnlOfferedOn(anyObject, QnlToolRow({"CQNLScanSimDlg", {kStage1}})));
}

static const CQNLCommandSource kNotBuiltToolboxRows(RegisterNotBuiltToolboxRows);
