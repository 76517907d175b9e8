/*
 * Runs a control's tip with two single-shot timers: mouse events seen by the event filter start
 * the delay timer, its end shows a label, and the display timer or a leave, click or hide takes
 * the label down. The label is made on the first showing and reused, refilled from the stored tip
 * each time.
 */
#include "platform/qt/CQtToolTip.h"

#include <QCursor>
#include <QEvent>
#include <QScreen>
#include <QToolTip>

#include <algorithm>

CQtToolTip::CQtToolTip(QWidget* control) : QObject(control), m_pControl(control)
{
    m_Delay.setSingleShot(true);
    m_Display.setSingleShot(true);
    connect(&m_Delay, &QTimer::timeout, this, [this] { Show(); });
    connect(&m_Display, &QTimer::timeout, this, [this] { Hide(); });
    control->installEventFilter(this);
}

CQtToolTip::~CQtToolTip()
{
    // The label is a child of the control's top-level window, not of this object, so it must be
    // deleted here; if that window went first, the pointer is already null.
    delete m_pWindow.data();
}

void CQtToolTip::Set(const CQNLDialog::CQNLToolTip& tip)
{
    m_Tip = tip;
    if (m_pWindow && m_pWindow->isVisible())
        Show();
}

QLabel* CQtToolTip::ShownWindow() const
{
    return m_pWindow && m_pWindow->isVisible() ? m_pWindow.data() : nullptr;
}

bool CQtToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pControl)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        // The pointer rests over the control: the tip follows after the delay.
        if (!ShownWindow()) {
            // Each move restarts the delay, so it counts from the last movement.
            if (m_Tip.initialDelay <= 0)
                Show();
            else
                m_Delay.start(m_Tip.initialDelay);
        }
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Hide:
        m_Delay.stop();
        Hide();
        break;
    case QEvent::ToolTip:
        return true; // Qt's own tip of the control does not show
    default:
        break;
    }
    return false;
}

void CQtToolTip::Show()
{
    if (!m_pControl)
        return;
    if (!m_pWindow) {
        m_pWindow = new QLabel(m_pControl->window(), Qt::ToolTip | Qt::FramelessWindowHint);
        m_pWindow->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_pWindow->setPalette(QToolTip::palette());
        m_pWindow->setAutoFillBackground(true);
        m_pWindow->setFont(QToolTip::font());
    }
    m_pWindow->setText(QString::fromStdString(m_Tip.text));
    m_pWindow->setContentsMargins(m_Tip.margins.left, m_Tip.margins.top, m_Tip.margins.right, m_Tip.margins.bottom);
    m_pWindow->adjustSize();
    // Below the pointer, as a tool tip stands; kept on the control's screen.
    QPoint at = QCursor::pos() + QPoint(2, 20);
    if (const QScreen* screen = m_pControl->screen()) {
        const QRect area = screen->availableGeometry();
        // With a screen from 0 to 1919 and a tip 200 wide, x 1902 becomes 1719. The inner max
        // keeps the upper bound from falling below the lower one when the tip is wider than the
        // screen, as std::clamp requires.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_pWindow->width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - m_pWindow->height())));
    }
    m_pWindow->move(at);
    m_pWindow->show();
    m_pWindow->raise();
    if (m_Tip.displayTime > 0)
        m_Display.start(m_Tip.displayTime);
}

void CQtToolTip::Hide()
{
    m_Display.stop();
    if (m_pWindow)
        m_pWindow->hide();
}
