#include "platform/qt/CQtStatusBarFeed.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

CQtStatusBarFeed::CQtStatusBarFeed(QLabel* message, QLabel* hint, QProgressBar* progress, QObject* parent)
    : QObject(parent), m_pPanes{message, hint}, m_pProgress(progress), m_pDelay(new QTimer(this))
{
    m_pDelay->setSingleShot(true);
    connect(m_pDelay, &QTimer::timeout, this, [this] { Show(false); });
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
    if (!m_LastShown.isValid() || m_LastShown.elapsed() >= kIntervalMs)
        Show(true);
    else if (!m_pDelay->isActive())
        m_pDelay->start(kIntervalMs - static_cast<int>(m_LastShown.elapsed()));
}

void CQtStatusBarFeed::Show(bool repaintNow)
{
    m_pDelay->stop();
    m_LastShown.start();
    for (int pane = 0; pane < 2; ++pane) {
        if (!m_TextWaits[pane])
            continue;
        m_TextWaits[pane] = false;
        m_pPanes[pane]->setText(m_Texts[pane]);
        if (repaintNow)
            m_pPanes[pane]->repaint();
    }
    if (m_bProgressWaits) {
        m_bProgressWaits = false;
        m_pProgress->setValue(m_nProgress);
    }
}
