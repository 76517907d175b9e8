// The casting finishing's registrations with the dispatcher: the tool entry points of Merge
// Elements, Separate Elements, Remove Penetration, Insert Cut and Partial Reduction.
#include "app/CQNLCommandRows.h"

void RegisterCastFinalizeTools();
void RegisterCastFinCutTools();

void RegisterCastFinishingRows(CQNLCommandRows& /*rows*/)
{
    RegisterCastFinalizeTools();
    RegisterCastFinCutTools();
}
