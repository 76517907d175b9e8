/*
 * Resolves the marker service at each call, so callers never have to test for null.
 */
#include "core/services/CQNLViewMarkers.h"

namespace {
CQNLViewMarkers g_Silent;
CQNLViewMarkers* g_pMarkers = nullptr;
} // namespace

CQNLViewMarkers& QnlViewMarkers()
{
    return g_pMarkers ? *g_pMarkers : g_Silent;
}

void SetQnlViewMarkers(CQNLViewMarkers* markers)
{
    g_pMarkers = markers;
}
