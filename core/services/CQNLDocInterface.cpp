/*
 * Converts document pointers through one process-wide cast, which stays null until one is
 * installed.
 */
#include "core/services/CQNLDocInterface.h"

namespace {
QnlDocCallsCast g_Cast = nullptr;
}

CQNLDocInterface* QnlDocCalls(CQNLDoc* doc)
{
    return doc && g_Cast ? g_Cast(doc) : nullptr;
}

void SetQnlDocCallsCast(QnlDocCallsCast cast)
{
    g_Cast = cast;
}
