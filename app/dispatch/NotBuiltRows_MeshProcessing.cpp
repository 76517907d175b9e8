// Dispatcher rows of the mesh-processing commands whose operation this program does not have
// yet: the noise reduction of point lists. Each row is complete (shape, arguments, ending), so it is
// checked with the others; run, it says "<command> is not available in this version." and
// changes nothing. The subsystem that builds one of these moves its row into its own command
// folder and gives it the call.

#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "core/model/CQNLObject.h"

static void RegisterNotBuiltMeshProcessingRows(CQNLCommandRows& rows)
{
    using enum EQnlRowArg;
    const std::vector<int> pointLists = {CQNLObject::kPtCloud};
    const struct {
        int id;
        const char* name;
        const std::vector<int>& types;
    } onStage1[] = {
        {33450, "CQNLSmoother::ReduceNoiseCommand", pointLists},
    };
    for (const auto& c : onStage1)
        rows.Register(c.id, QnlOfferedOn(c.types, QnlDirectRow({c.name, {kStage1}})));
}

static const CQNLCommandSource kNotBuiltMeshProcessingRows(RegisterNotBuiltMeshProcessingRows);
