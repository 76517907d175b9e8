// The casting finishing's entries in the command table: the tool entry points of Merge
// Elements, Separate Elements, Remove Penetration, Insert Cut and Partial Reduction.
#include "app/dispatch/CQNLCommandRows.h"

void RegisterCastFinalizeTools();
void RegisterCastFinCutTools();

namespace {

void RegisterCastFinishing(CQNLCommandRows& /*rows*/)
{
    RegisterCastFinalizeTools();
    RegisterCastFinCutTools();
}

const CQNLCommandSource kCastFinishing(RegisterCastFinishing);

} // namespace
