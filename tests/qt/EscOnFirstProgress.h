#pragma once
// ESC pressed by the user as soon as the progress bar of the main window first moves, for the
// program tests that stop a long stage and check that it left the document as it was.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QWidget>

#include <vector>

// The key press is posted when the bar shows its first step above zero, so that the long
// operation's next look at the event queue finds it, however fast or slow the machine is.
class CEscOnFirstProgress {
public:
    explicit CEscOnFirstProgress(QWidget& window)
    {
        QProgressBar* bar = window.findChild<QProgressBar*>();
        if (!bar)
            return;
        m_Connection = QObject::connect(bar, &QProgressBar::valueChanged, [this, &window](int value) {
            if (m_bPressed)
                m_ShownAfter.push_back(value);
            if (value <= 0 || m_bPressed)
                return;
            m_bPressed = true;
            QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
    }
    ~CEscOnFirstProgress() { QObject::disconnect(m_Connection); }
    CEscOnFirstProgress(const CEscOnFirstProgress&) = delete;
    CEscOnFirstProgress& operator=(const CEscOnFirstProgress&) = delete;

    // Whether the progress bar moved (and ESC was pressed).
    bool Pressed() const { return m_bPressed; }
    // The values the bar showed after the one at which ESC was pressed.
    const std::vector<int>& ShownAfter() const { return m_ShownAfter; }

private:
    QMetaObject::Connection m_Connection;
    bool m_bPressed = false;
    std::vector<int> m_ShownAfter;
};
