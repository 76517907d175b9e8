/*
 * Holds one process-wide source and returns the switches by value, so a kept copy does not follow
 * later changes.
 */
#include "core/services/CQNLDisplaySwitches.h"

#include "core/services/QnlInstalledSource.h"

namespace {
QnlInstalledSource<CQNLDisplaySwitches> g_Source;
}

CQNLDisplaySwitches QnlDisplaySwitches()
{
    return g_Source();
}

void SetQnlDisplaySwitchSource(QnlDisplaySwitchSource source)
{
    g_Source.Install(source);
}
