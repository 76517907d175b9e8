/*
 * Joins an OpenGL widget to a view client: Qt's paint, resize, mouse, wheel, key and timer events
 * are translated into Windows-style codes and device pixels and passed to the client, which in
 * turn uses the pane as its host for redrawing, cursor, fonts, clipboard and printing. The client
 * is told of each context's start and end through OnInitGL and OnDestroyGL. Shared by all panes
 * are the pane last activated and a record of the keys held down, kept by an application-wide
 * filter.
 */
#include "platform/qt/CQtViewPane.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPointer>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWheelEvent>

#include <set>

#include "platform/CQNLEventGuard.h"
#include "platform/CQNLFrameHost.h"
#include "platform/qt/CQtBitmapFonts.h"
#include "platform/qt/QtRepaintNow.h"

namespace {
// Set by a mouse press or by gaining focus and kept when the focus leaves; it turns null by itself
// when the pane is destroyed.
QPointer<CQtViewPane> g_pActivePane;

// The whole keyboard as the program has seen it: an application-wide filter notes every key
// press and release, whichever window had the focus.
class CKeyboardState : public QObject {
public:
    // Made on the first call, which must come after the application object exists, since the
    // filter is installed on it. It has no parent and stays for the whole run.
    static CKeyboardState& Get()
    {
        static CKeyboardState* state = [] {
            auto* s = new CKeyboardState;
            qApp->installEventFilter(s);
            return s;
        }();
        return *state;
    }
    bool IsDown(unsigned key) const { return m_Down.count(key) != 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Some platforms report a held key as a series of releases and presses; counting those
            // would make the key look released for moments while it is still down.
            if (!key->isAutoRepeat()) {
                const unsigned vk = QnlVirtualKeyOfQt(key->key(), key->modifiers());
                if (vk != 0) {
                    // The filter can see one press several times, as an unhandled key travels from
                    // a widget to its parents; in a set the repeats change nothing.
                    if (event->type() == QEvent::KeyPress)
                        m_Down.insert(vk);
                    else
                        m_Down.erase(vk);
                }
            }
        } else if (event->type() == QEvent::ApplicationDeactivate) {
            m_Down.clear(); // releases outside the program are not seen
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::set<unsigned> m_Down;
};

unsigned ButtonFlag(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return MK_LBUTTON;
    case Qt::RightButton: return MK_RBUTTON;
    case Qt::MiddleButton: return MK_MBUTTON;
    default: return 0;
    }
}

// The image as a QImage (top row first, RGB).
QImage ToQImage(const CQNLViewImage& image)
{
    // The source has its bottom row first and its bytes in the order blue, green, red, so both
    // rows and colours are turned round: with height 4, output row 0 is read from source row 3.
    // scanLine is needed because QImage pads its rows to 4 bytes, so 5 pixels take 16 bytes, not
    // 15.
    QImage out(image.width, image.height, QImage::Format_RGB888);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* src = image.pixels.data() + static_cast<size_t>(image.height - 1 - y) * image.rowBytes;
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < image.width; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return out;
}

bool ImageIsValid(const CQNLViewImage& image)
{
    // ToQImage indexes the pixels without checks of its own, so this has to hold first: a width of
    // 5 needs rowBytes of at least 15, and the buffer must hold every row in full, padding of the
    // last one included.
    return image.width > 0 && image.height > 0 && image.rowBytes >= 3 * image.width &&
           image.pixels.size() >= static_cast<size_t>(image.rowBytes) * image.height;
}

void PaintOnPage(QPrinter* printer, const QImage& image)
{
    // The painter finishes the print job when it goes out of scope at the end of this function.
    QPainter painter(printer);
    const QRect page = painter.viewport();
    int x = 0, y = 0, w = 0, h = 0;
    QnlFitImageToPage(page.width(), page.height(), image.width(), image.height(), x, y, w, h);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(x, y, w, h), image);
}
} // namespace

// Gives the Windows virtual key code, or 0 for a key without one here, which the callers take as
// nothing to report. Letters do not depend on Shift: Key_C is 'A' + 2, thus 'C'. Digits do depend
// on the keypad: Key_5 gives '5' on the main block and VK_NUMPAD0 + 5 on the keypad.
unsigned QnlVirtualKeyOfQt(int key, Qt::KeyboardModifiers modifiers)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<unsigned>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier) ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    // Qt uses the same key value for these characters on both blocks; only the keypad modifier
    // tells them apart.
    case Qt::Key_Asterisk: return (modifiers & Qt::KeypadModifier) ? static_cast<unsigned>(VK_MULTIPLY) : 0u;
    case Qt::Key_Plus: return (modifiers & Qt::KeypadModifier) ? static_cast<unsigned>(VK_ADD) : 0xBBu;
    case Qt::Key_Minus: return (modifiers & Qt::KeypadModifier) ? static_cast<unsigned>(VK_SUBTRACT) : 0xBDu;
    case Qt::Key_Slash: return (modifiers & Qt::KeypadModifier) ? static_cast<unsigned>(VK_DIVIDE) : 0xBFu;
    case Qt::Key_Period: return (modifiers & Qt::KeypadModifier) ? static_cast<unsigned>(VK_DECIMAL) : 0xBEu;
    case Qt::Key_Comma: return 0xBC;
    default: return 0;
    }
}

CQtViewPane* QnlQtActivePane()
{
    return g_pActivePane.data();
}

unsigned QnlMouseFlagsOfQt(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

bool QnlQtIsKeyDown(unsigned key)
{
    // The first call also installs the filter, so keys already held at that time are unknown.
    return CKeyboardState::Get().IsDown(key);
}

CQtViewPane::CQtViewPane(CQNLViewClient* client, int paneIndex, CQNLFrameEvents* events, QWidget* parent)
    : QOpenGLWidget(parent), m_pClient(client), m_nPaneIndex(paneIndex), m_pEvents(events)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking Qt reports moves only while a button is held.
    setMouseTracking(true);
    setMinimumSize(0, 0);
    // Starts the key record with the first pane, not with the first question about a key, so
    // presses before that question are known.
    CKeyboardState::Get();
    if (m_pClient)
        m_pClient->AttachHost(this);
}

CQtViewPane::~CQtViewPane()
{
    // The order matters: timers stop first so that no tick reaches a client being torn down, then
    // the client frees its OpenGL objects while the context still exists, and it loses its host
    // last, after its final callback.
    m_Timers.Clear();
    ReleaseContext();
    // The context goes with the base class: no call back into this part of the object.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
    if (m_pClient)
        m_pClient->AttachHost(nullptr);
}

void CQtViewPane::ReleaseContext()
{
    if (!m_bInitialised)
        return;
    // Cleared before the callback: both the destructor and the context's aboutToBeDestroyed signal
    // lead here, and the client must get one OnDestroyGL for each initialisation.
    m_bInitialised = false;
    // Deleting OpenGL objects acts on the current context, which outside Qt's paint calls may be
    // another pane's or none.
    makeCurrent();
    if (m_pClient)
        m_pClient->OnDestroyGL();
    doneCurrent();
}

int CQtViewPane::ToDevice(double logical) const
{
    // Adding a half rounds to the nearest pixel: 101 at a ratio of 1.5 is 151.5 and gives 152.
    return static_cast<int>(logical * devicePixelRatioF() + 0.5);
}

// ---- OpenGL -------------------------------------------------------------------------------

void CQtViewPane::initializeGL()
{
    // A new context (first show, or the widget moved to another window): fonts first.
    if (m_bInitialised && m_pClient)
        m_pClient->OnDestroyGL();
    // Lets the client release its objects if the context goes before the pane does. The unique
    // connection keeps a repeated initialisation from connecting the same context twice.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &CQtViewPane::ReleaseContext,
            Qt::UniqueConnection);
    QtBitmapFonts::Build();
    m_bInitialised = true;
    if (m_pClient)
        m_pClient->OnInitGL();
}

void CQtViewPane::resizeGL(int width, int height)
{
    // Qt passes the size in logical units, but the client works in device pixels, as GetWidth and
    // GetHeight report them.
    if (m_pClient)
        m_pClient->OnResize(ToDevice(width), ToDevice(height));
}

void CQtViewPane::paintGL()
{
    if (m_pClient)
        m_pClient->OnPaint();
}

void CQtViewPane::MakeCurrent()
{
    makeCurrent();
}

unsigned CQtViewPane::GetDefaultFramebuffer() const
{
    // QOpenGLWidget draws into a framebuffer of its own, so drawing code that has bound another
    // one must return to this id, not to 0.
    return defaultFramebufferObject();
}

void CQtViewPane::Redraw()
{
    // A visible pane is painted before this returns, so a long loop can show its progress.
    // Invalidate only asks for a paint, and Qt merges several such requests into one.
    if (QWidget::isVisible())
        QnlQtRepaintNow(this);
    else
        update();
}

void CQtViewPane::Invalidate()
{
    update();
}

int CQtViewPane::GetWidth() const
{
    return ToDevice(width());
}

int CQtViewPane::GetHeight() const
{
    return ToDevice(height());
}

bool CQtViewPane::IsVisible() const
{
    return QWidget::isVisible();
}

void CQtViewPane::GetScreenRect(int& left, int& top, int& right, int& bottom) const
{
    // Unlike GetWidth and GetHeight, these are logical units, not device pixels. Right and bottom
    // lie just outside the pane: a left edge at 100 and a width of 50 give 150.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    left = origin.x();
    top = origin.y();
    right = left + width();
    bottom = top + height();
}

void CQtViewPane::SetCursorKind(int kind)
{
    if (kind == 1)
        setCursor(Qt::CrossCursor);
    else if (kind == 2)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void CQtViewPane::SetFocus()
{
    setFocus(Qt::OtherFocusReason);
}

void CQtViewPane::SetCursorPos(int x, int y)
{
    // x and y are device pixels within the pane, while Qt places the cursor in logical units: at a
    // ratio of 2, x 300 becomes 150 before the mapping to the screen.
    const qreal ratio = devicePixelRatioF();
    QCursor::setPos(mapToGlobal(QPoint(static_cast<int>(x / ratio), static_cast<int>(y / ratio))));
}

bool CQtViewPane::IsKeyDown(unsigned key) const
{
    return QnlQtIsKeyDown(key);
}

void CQtViewPane::StartTimer(int id, int milliseconds)
{
    // Capturing the pane is sound because its destructor clears m_Timers before anything else.
    m_Timers.Start(id, milliseconds, [this](int tick) {
        if (m_pClient)
            m_pClient->OnTimer(tick);
    });
}

void CQtViewPane::KillTimer(int id)
{
    m_Timers.Kill(id);
}

bool CQtViewPane::CreateFonts()
{
    // This can be called outside a paint, when no context or another pane's is current.
    makeCurrent();
    return QtBitmapFonts::Build();
}

bool CQtViewPane::PutImageOnClipboard(const CQNLViewImage& image)
{
    if (!ImageIsValid(image))
        return false;
    QApplication::clipboard()->setImage(ToQImage(image));
    return true;
}

bool CQtViewPane::PrintImage(const CQNLViewImage& image, CQNLPrintMode mode)
{
    if (!ImageIsValid(image))
        return false;
    const QImage picture = ToQImage(image);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    if (mode == CQNLPrintMode::kDirect) {
        // The default printer without a dialog; nothing when the system has no printer.
        if (!printer.isValid() || printer.printerName().isEmpty())
            return false;
        PaintOnPage(&printer, picture);
        return true;
    }
    if (mode == CQNLPrintMode::kPreview) {
        QPrintPreviewDialog dialog(&printer, window());
        // The preview asks for the page again whenever its layout changes. The picture may be
        // captured by reference because it outlives exec, which blocks here.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                [&picture](QPrinter* p) { PaintOnPage(p, picture); });
        return dialog.exec() == QDialog::Accepted;
    }
    QPrintDialog dialog(&printer, window());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    PaintOnPage(&printer, picture);
    return true;
}

void CQtViewPane::PlayWaveResource(int)
{
    // No sound output in this build: skipped silently.
}

// ---- Input --------------------------------------------------------------------------------

void CQtViewPane::SendMouse(QMouseEvent* event, CQNLMouseEvent::Kind kind)
{
    if (!m_pClient)
        return;
    CQNLMouseEvent e;
    e.kind = kind;
    // Buttons other than left, right and middle give 0 as well, so for a press or release 0 means
    // some other button.
    e.button = kind == CQNLMouseEvent::kMove ? 0 : ButtonFlag(event->button());
    // These are the buttons still held after the event: on release of the left button, button
    // names it but flags no longer contain it.
    e.flags = QnlMouseFlagsOfQt(event->buttons(), event->modifiers());
    e.x = ToDevice(event->position().x());
    e.y = ToDevice(event->position().y());
    const QPointF global = event->globalPosition();
    // The screen position stays in logical units, like that of GetScreenRect, while x and y above
    // are device pixels.
    e.screenX = static_cast<int>(global.x());
    e.screenY = static_cast<int>(global.y());
    QnlRunGuarded([this, &e] { m_pClient->OnMouse(e); });
}

void CQtViewPane::mousePressEvent(QMouseEvent* event)
{
    // The pane becomes the active one before the client sees the click, so whatever the click
    // starts already finds it active.
    g_pActivePane = this;
    if (m_pEvents)
        m_pEvents->OnPaneActivated(m_nPaneIndex);
    SendMouse(event, CQNLMouseEvent::kButtonDown);
}

void CQtViewPane::mouseReleaseEvent(QMouseEvent* event)
{
    SendMouse(event, CQNLMouseEvent::kButtonUp);
}

void CQtViewPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, so the client sees down, up, double click, up.
    SendMouse(event, CQNLMouseEvent::kDoubleClick);
}

void CQtViewPane::mouseMoveEvent(QMouseEvent* event)
{
    SendMouse(event, CQNLMouseEvent::kMove);
}

void CQtViewPane::wheelEvent(QWheelEvent* event)
{
    if (!m_pClient)
        return;
    CQNLMouseEvent e;
    e.kind = CQNLMouseEvent::kWheel;
    e.flags = QnlMouseFlagsOfQt(event->buttons(), event->modifiers());
    e.x = ToDevice(event->position().x());
    e.y = ToDevice(event->position().y());
    e.screenX = static_cast<int>(event->globalPosition().x());
    e.screenY = static_cast<int>(event->globalPosition().y());
    // Qt counts 120 for one notch of a usual wheel, the same unit as on Windows, so no scaling is
    // needed. A purely horizontal scroll gives 0 and is not sent.
    e.wheelDelta = event->angleDelta().y();
    if (e.wheelDelta == 0)
        return;
    QnlRunGuarded([this, &e] { m_pClient->OnMouse(e); });
    event->accept();
}

void CQtViewPane::SendKey(QKeyEvent* event, bool down)
{
    if (!m_pClient)
        return;
    const unsigned key = QnlVirtualKeyOfQt(event->key(), event->modifiers());
    if (key == 0) {
        // An ignored key goes on to the parent widget, so keys without a code can still be handled
        // there.
        event->ignore();
        return;
    }
    CQNLKeyEvent e;
    e.down = down;
    e.key = key;
    e.repeat = std::max(event->count(), 1);
    // Marks the repeats of a held key; the first press carries 0.
    e.flags = event->isAutoRepeat() ? 0x4000u : 0u;
    QnlRunGuarded([this, &e] { m_pClient->OnKey(e); });
}

void CQtViewPane::keyPressEvent(QKeyEvent* event)
{
    SendKey(event, true);
}

void CQtViewPane::keyReleaseEvent(QKeyEvent* event)
{
    SendKey(event, false);
}

void CQtViewPane::focusInEvent(QFocusEvent* event)
{
    // Focus can also arrive without a click, for instance by Tab. A click on a pane without focus
    // reports the activation twice, here and in mousePressEvent, so OnPaneActivated has to bear
    // repeats.
    g_pActivePane = this;
    if (m_pEvents)
        m_pEvents->OnPaneActivated(m_nPaneIndex);
    QOpenGLWidget::focusInEvent(event);
}
