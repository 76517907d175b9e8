/*
 * Keeps only a pointer to the installed options, so that block must outlive its use; without one,
 * default values apply.
 */
#include "scanmodules/dravin/DravinOptions.h"

namespace {
const DravinOptions g_StartValues;
const DravinOptions* g_pOptions = nullptr;
} // namespace

const DravinOptions& QnlDravinOptions()
{
    return g_pOptions ? *g_pOptions : g_StartValues;
}

void SetQnlDravinOptions(const DravinOptions* options)
{
    g_pOptions = options;
}
