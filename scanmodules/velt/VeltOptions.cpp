/*
 * Serves the module's options through one borrowed pointer, whose block must stay alive while
 * installed.
 */
#include "scanmodules/velt/VeltOptions.h"

namespace {
const VeltOptions g_StartValues;
const VeltOptions* g_pOptions = nullptr;
} // namespace

const VeltOptions& QnlVeltOptions()
{
    return g_pOptions ? *g_pOptions : g_StartValues;
}

void SetQnlVeltOptions(const VeltOptions* options)
{
    g_pOptions = options;
}
