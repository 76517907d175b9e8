#include "platform/qt/CQtStatusBarFeed.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "platform/qt/QtRepaintNow.h"

CQtStatusBarFeed::CQtStatusBarFeed(QLabel* message, QLabel* hint, QProgressBar* progress, QObject* parent)
    : QObject(parent), m_pPanes{message, hint}, m_pProgress(progress), m_pDelay(new QTimer(this))
{
    m_pDelay->setSingleShot(true);
    connect(m_pDelay, &QTimer::timeout, this, [this] { Show(true); });
    for (int pane = 0; pane < 2; ++pane)
        m_Texts[pane] = m_pPanes[pane]->text();
    m_nProgress = m_pProgress->value();
}

void CQtStatusBarFeed::SetText(int pane, const QString& text)
{
    m_Texts[pane] = text;
    m_TextWaits[pane] = true;
    ShowSoon();
}

QString CQtStatusBarFeed::Text(int pane) const
{
    return m_Texts[pane];
}

void CQtStatusBarFeed::SetProgress(int perMille)
{
    if (perMille == m_nProgress)
        return;
    m_nProgress = perMille;
    m_bProgressWaits = true;
    // The first step of an operation shows at once (the user sees it start), as do the ends.
    const int shown = m_pProgress->value();
    if (shown == m_pProgress->minimum() || perMille == m_pProgress->minimum() || perMille == m_pProgress->maximum())
        Show(false);
    else
        ShowSoon();
}

int CQtStatusBarFeed::Progress() const
{
    return m_nProgress;
}

void CQtStatusBarFeed::ShowSoon()
{
    const int wait = m_Pacer.WaitMs(CQNLPaintPacer::Clock::now());
    if (wait == 0)
        Show(true);
    else if (!m_pDelay->isActive())
        m_pDelay->start(wait);
}

void CQtStatusBarFeed::Show(bool repaintNow)
{
    m_pDelay->stop();
    const CQNLPaintPacer::Clock::time_point start = CQNLPaintPacer::Clock::now();
    m_Pacer.Started(start);
    QWidget* changed = nullptr;
    for (int pane = 0; pane < 2; ++pane) {
        if (!m_TextWaits[pane])
            continue;
        m_TextWaits[pane] = false;
        m_pPanes[pane]->setText(m_Texts[pane]);
        changed = m_pPanes[pane];
    }
    if (m_bProgressWaits) {
        m_bProgressWaits = false;
        // The bar repaints itself on a new value; held back here, it is painted with the panes.
        m_pProgress->setUpdatesEnabled(false);
        m_pProgress->setValue(m_nProgress);
        m_pProgress->setUpdatesEnabled(true);
        changed = m_pProgress;
    }
    // One repaint paints everything of the window that waits to be painted, so the panes and
    // the bar changed together cost the window one composition instead of one each.
    if (repaintNow && changed) {
        const CQNLPaintPacer::Clock::time_point painting = CQNLPaintPacer::Clock::now();
        QnlQtRepaintNow(changed);
        m_Pacer.Cost(CQNLPaintPacer::Clock::now() - painting);
    }
}
