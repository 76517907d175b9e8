/*
 * Answers display-switch queries through an installable source, or with default-constructed
 * switches while none is set.
 */
#include "core/CQNLDisplaySwitches.h"

namespace {
QnlDisplaySwitchSource g_Source = nullptr;
}

CQNLDisplaySwitches QnlDisplaySwitches()
{
    return g_Source ? g_Source() : CQNLDisplaySwitches();
}

void SetQnlDisplaySwitchSource(QnlDisplaySwitchSource source)
{
    g_Source = source;
}
