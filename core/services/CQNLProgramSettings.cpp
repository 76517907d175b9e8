/*
 * Keeps one process-wide settings source; each request calls it afresh and returns the result by
 * value.
 */
#include "core/services/CQNLProgramSettings.h"

#include "core/services/QnlInstalledSource.h"

namespace {
QnlInstalledSource<CQNLProgramSettings> g_Source;
}

CQNLProgramSettings QnlProgramSettings()
{
    return g_Source();
}

void SetQnlProgramSettingsSource(QnlProgramSettingsSource source)
{
    g_Source.Install(source);
}
