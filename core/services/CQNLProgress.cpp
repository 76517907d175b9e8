/*
 * Bar moves and ESC polls share one event pump, which answers for that call alone but latches ESC
 * in the service. The step helpers scale counts to per mille and look up the installed service on
 * each call. Neither path reaches the windows from a parallel region.
 */
#include "core/services/CQNLProgress.h"

#include <algorithm>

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
    return PumpAndNoteEsc();
}

bool CQNLProgress::CheckEsc()
{
    if (!m_bShowProgress || omp_get_level() > 0)
        return false;
    return PumpAndNoteEsc();
}

bool CQNLProgress::PumpAndNoteEsc()
{
    const bool esc = QnlUI().PumpEventsCheckCancel();
    m_bEscSeen = m_bEscSeen || esc;
    return esc;
}

void CQNLProgress::Empty()
{
    if (omp_get_level() > 0)
        return;
    m_nLastProgress = 0;
    QnlUI().ShowProgress(0);
}

void CQNLProgress::SetStatusText(const std::string& text, int pane)
{
    QnlUI().SetStatusText(text, pane);
}

bool CQNLProgressSteps::Show(int64_t done, int64_t total)
{
    if (!m_bShown)
        return false;
    // Integer division: 1 of 3 gives 333, while 1 of 5000 gives 0 and is raised to 1.
    const int64_t share = total > 0 ? done * 1000 / total : 0;
    return QnlProgress().SetProgress(static_cast<int>(std::clamp<int64_t>(share, 1, 1000)));
}

bool CQNLProgressSteps::Stopped(int64_t done, int64_t total)
{
    if (!m_bShown)
        return false;
    CQNLProgress& progress = QnlProgress();
    const int shown = progress.m_nLastProgress;
    if (Show(done, total))
        return true;
    // A moved bar has already pumped events, so CheckEsc runs just when the value stayed.
    return progress.m_nLastProgress == shown && progress.CheckEsc();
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
