#include "scanmodules/plenk/PlenkOptions.h"

namespace {
const PlenkOptions g_StartValues;
const PlenkOptions* g_pOptions = nullptr;
} // namespace

const PlenkOptions& QnlPlenkOptions()
{
    return g_pOptions ? *g_pOptions : g_StartValues;
}

void SetQnlPlenkOptions(const PlenkOptions* options)
{
    g_pOptions = options;
}
