#pragma once
// The status bar's texts and progress bar, fed by long operations. An operation may report a
// new text or value for every element it handles, thousands a second; painting each one made
// the window compose itself anew every time (with a software OpenGL that cost most of the
// operation's time). The feed shows a change at once when the last one shown is at least an
// interval old and otherwise keeps it until that interval has passed; an operation's first
// step and empty and full progress show at once. The texts and value read back are always the
// latest ones. The interval is a frame interval, or longer where painting is slow: five times
// what the last painting took (at most two frame intervals; CQNLPaintPacer), so that painting the status takes
// at most a fifth of a long operation's time. Texts and value changed together are painted in
// one pass (one composition of the window).

#include <QObject>
#include <QString>

#include "platform/CQNLPaintPacer.h"

class QLabel;
class QProgressBar;
class QTimer;

class CQtStatusBarFeed : public QObject {
public:
    CQtStatusBarFeed(QLabel* message, QLabel* hint, QProgressBar* progress, QObject* parent);

    void SetText(int pane, const QString& text);
    QString Text(int pane) const;
    void SetProgress(int perMille);
    int Progress() const;

    static constexpr int kIntervalMs = CQNLPaintPacer::kShortestMs;
    static constexpr int kLongestIntervalMs = 2 * kIntervalMs;

private:
    // Shows what waits; painted at once when repaintNow (the caller may be in a long loop).
    void Show(bool repaintNow);
    void ShowSoon();

    QLabel* m_pPanes[2];
    QProgressBar* m_pProgress;
    QTimer* m_pDelay;
    CQNLPaintPacer m_Pacer{kLongestIntervalMs};
    QString m_Texts[2];
    bool m_TextWaits[2] = {false, false};
    int m_nProgress = 0;
    bool m_bProgressWaits = false;
};
