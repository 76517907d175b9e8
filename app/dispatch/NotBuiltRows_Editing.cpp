// Dispatcher rows of the framework's editing, sampling, conversion and measuring commands whose
// operation or tool this program does not have yet. Each row is complete (shape, arguments,
// ending), so it is checked with the others; run, it says "<command> is not available in this
// version." and changes nothing. The subsystem that builds one of these operations moves its row
// into its own command folder and gives it the call.

#include <utility>

#include "app/dispatch/CQNLCommandRows.h"
#include "core/model/CQNLObject.h"

namespace {

using enum EQnlRowArg;

} // namespace

static void RegisterNotBuiltEditingRows(CQNLCommandRows& rows)
{
    const std::pair<int, const char*> onStage1[] = {
        {33404, "CQNLInEarTools::SplitPolylines"},
        {33405, "CQNLInEarTools::FilterPolylines"},
        {33406, "CQNLInEarTools::MeshPolylines"},
    };
    for (const auto& [id, name] : onStage1)
        rows.Register(id, QnlDirectRow({name, {kStage1}}));
}

static const CQNLCommandSource kNotBuiltEditingRows(RegisterNotBuiltEditingRows);
