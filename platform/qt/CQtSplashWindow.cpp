/*
 * Shows the start-up picture in a frameless top-level window and filters key and mouse presses for
 * the whole application. Show copies the pixels into an image, so the caller's buffer is not
 * needed afterwards, and only one picture can be up at a time. The input filter translates Qt
 * events into Windows message numbers, asks the program's function about each, and stops those it
 * claims.
 */
#include "platform/qt/CQtSplashWindow.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstring>

#include "platform/CQNLFrameHost.h"

CQtSplashWindow::~CQtSplashWindow()
{
    Close();
}

bool CQtSplashWindow::Show(int width, int height, int bitsPerPixel, int rowBytes, const std::vector<uint8_t>& pixels,
                           int timeout, std::function<void()> onTimeout)
{
    const int bytes = bitsPerPixel / 8;
    // Refuses a second picture while one is up, and a buffer too small for the stated rows; the
    // copy below relies on these checks.
    if (m_pWindow || width <= 0 || height <= 0 || (bytes != 3 && bytes != 4) || rowBytes < width * bytes ||
        pixels.size() < static_cast<size_t>(rowBytes) * static_cast<size_t>(height))
        return false;
    // Device-independent rows run bottom up; BGR(A) bytes are Qt's BGR888 and, on little-endian
    // machines, ARGB32.
    QImage image(width, height, bytes == 3 ? QImage::Format_BGR888 : QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels.data() + static_cast<size_t>(height - 1 - y) * rowBytes,
                    static_cast<size_t>(width) * bytes);

    auto* window = new QLabel(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Closing deletes the window, and with it the timer below.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setPixmap(QPixmap::fromImage(image));
    window->setFixedSize(width, height);
    window->setCursor(Qt::ArrowCursor);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(width / 2, height / 2));
    }
    m_pWindow = window;
    if (timeout > 0 && onTimeout) {
        // The timer belongs to the window: closed early, it never fires.
        auto* timer = new QTimer(window);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, window, std::move(onTimeout));
        timer->start(timeout);
    }
    window->show();
    // Painted at once, because the caller may go on with long work before the event loop runs.
    // Pumping events here means other handlers can run before Show returns.
    window->repaint();
    QCoreApplication::processEvents();
    return true;
}

void CQtSplashWindow::Close()
{
    if (m_pWindow) {
        QLabel* window = m_pWindow;
        // Cleared before close(), so a nested call to Close finds nothing left to do.
        m_pWindow = nullptr;
        window->close();
    }
}

void CQtSplashWindow::Raise()
{
    if (m_pWindow)
        m_pWindow->raise();
}

void CQtInputFilter::SetFilter(std::function<bool(unsigned message)> filter)
{
    m_Filter = std::move(filter);
    // A key press still waiting to be swallowed for the old filter must not cost the new one a
    // key.
    m_bSwallowKey = false;
    if (m_Filter && !m_bInstalled && qApp) {
        // Installed on the application object, the filter sees events before the widgets they are
        // meant for.
        qApp->installEventFilter(this);
        m_bInstalled = true;
    } else if (!m_Filter && m_bInstalled && qApp) {
        qApp->removeEventFilter(this);
        m_bInstalled = false;
    }
}

bool CQtInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_Filter)
        return QObject::eventFilter(watched, event);
    unsigned message = 0;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        const bool press = event->type() == QEvent::KeyPress;
        // Qt sends ShortcutOverride before KeyPress. If the filter claims a key at the first, the
        // flag drops the second here without asking the filter about the same key twice.
        if (press && m_bSwallowKey) {
            m_bSwallowKey = false;
            return true;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // As on Windows, F10 and keys pressed with Alt count as system keys.
        message = key->modifiers() & Qt::AltModifier || key->key() == Qt::Key_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
        if (!m_Filter(message))
            return false;
        if (!press) {
            // Taken before any shortcut runs: the key press that follows goes nowhere either.
            event->accept();
            m_bSwallowKey = true;
        }
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress: {
        const bool client = event->type() == QEvent::MouseButtonPress;
        switch (static_cast<QMouseEvent*>(event)->button()) {
        case Qt::LeftButton: message = client ? WM_LBUTTONDOWN : WM_NCLBUTTONDOWN; break;
        case Qt::RightButton: message = client ? WM_RBUTTONDOWN : WM_NCRBUTTONDOWN; break;
        case Qt::MiddleButton: message = client ? WM_MBUTTONDOWN : WM_NCMBUTTONDOWN; break;
        default: return false;
        }
        // True ends the event here, so the widget under the pointer never gets the click.
        return m_Filter(message);
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
