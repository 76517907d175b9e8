/*
 * Readers resolve one global pointer at each call, so a reference fetched before an install keeps
 * naming the earlier block.
 */
#include "scanmodules/plenk/PlenkOptions.h"

namespace {
const PlenkOptions g_StartValues;
const PlenkOptions* g_pOptions = nullptr;
} // namespace

const PlenkOptions& QnlPlenkOptions()
{
    return g_pOptions ? *g_pOptions : g_StartValues;
}

const PlenkOptions* SetQnlPlenkOptions(const PlenkOptions* options)
{
    const PlenkOptions* previous = g_pOptions;
    g_pOptions = options;
    return previous;
}
