/*
 * Keeps one process-wide context pointer, null until a caller installs one.
 */
#include "platform/CQNLAppContext.h"

namespace {
CQNLAppContext* g_pContext = nullptr;
}

CQNLAppContext* QnlAppContext()
{
    return g_pContext;
}

void SetQnlAppContext(CQNLAppContext* context)
{
    g_pContext = context;
}
