#include "core/services/CQNLProgress.h"

#include <omp.h>

#include "platform/CQNLUserInterface.h"

namespace {
CQNLProgress* g_pInstalled = nullptr;
}

bool CQNLProgress::ShowProgressChange(int value)
{
    if (omp_get_level() > 0)
        return false;
    m_nLastProgress = value;
    QnlUI().ShowProgress(value);
    const bool esc = QnlUI().PumpEventsCheckCancel();
    m_bEscSeen = m_bEscSeen || esc;
    return esc;
}

void CQNLProgress::SetStatusText(const std::string& text, int pane)
{
    QnlUI().SetStatusText(text, pane);
}

CQNLProgress& QnlProgress()
{
    static CQNLProgress fallback;
    return g_pInstalled ? *g_pInstalled : fallback;
}

void SetQnlProgress(CQNLProgress* progress)
{
    g_pInstalled = progress;
}
