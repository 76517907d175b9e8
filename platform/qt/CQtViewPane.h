#pragma once
// A view pane of the Qt back end: a QOpenGLWidget with a compatibility-profile 2.1 context (the
// program sets the default surface format and shares the objects of all contexts) that hosts a
// framework view through CQNLViewHost. Mouse, wheel, key and timer events become the view's
// events with Windows key codes and flags; a click or the focus makes the pane the frame's
// active view.

#include <QOpenGLWidget>

#include "platform/CQNLViewHost.h"
#include "platform/qt/CQtTimers.h"

class CQNLFrameEvents;

class CQtViewPane : public QOpenGLWidget, public CQNLViewHost {
    Q_OBJECT
public:
    // events (may be null) hears of the pane's activation as pane number paneIndex.
    CQtViewPane(CQNLViewClient* client, int paneIndex, CQNLFrameEvents* events, QWidget* parent = nullptr);
    ~CQtViewPane() override;

    // CQNLViewHost
    void MakeCurrent() override;
    unsigned GetDefaultFramebuffer() const override;
    void Redraw() override;
    void Invalidate() override;
    int GetWidth() const override;
    int GetHeight() const override;
    bool IsVisible() const override;
    void GetScreenRect(int& left, int& top, int& right, int& bottom) const override;
    void SetCursorKind(int kind) override;
    void SetCapture() override { m_bCaptured = true; }
    void ReleaseCapture() override { m_bCaptured = false; }
    void SetFocus() override;
    void SetCursorPos(int x, int y) override;
    bool IsKeyDown(unsigned key) const override;
    void StartTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;
    bool CreateFonts() override;
    bool PutImageOnClipboard(const CQNLViewImage& image) override;
    bool PrintImage(const CQNLViewImage& image, CQNLPrintMode mode) override;
    void PlayWaveResource(int resourceId) override;

    CQNLViewClient* Client() const { return m_pClient; }
    void SetEvents(CQNLFrameEvents* events) { m_pEvents = events; }

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void SendMouse(QMouseEvent* event, CQNLMouseEvent::Kind kind);
    void SendKey(QKeyEvent* event, bool down);
    void ReleaseContext();
    int ToDevice(double logical) const;

    CQNLViewClient* m_pClient;
    int m_nPaneIndex;
    CQNLFrameEvents* m_pEvents;
    bool m_bInitialised = false;
    bool m_bCaptured = false;
    CQtTimers m_Timers;
};

// The Windows virtual-key code of a Qt key (0 when it has none).
unsigned QnlVirtualKeyOfQt(int qtKey, Qt::KeyboardModifiers modifiers);
// The keys held down now, as far as the application has seen them.
bool QnlQtIsKeyDown(unsigned key);
// The pane that last got a click or the focus (null when none is left).
CQtViewPane* QnlQtActivePane();
// The mouse-message key flags (MK_...) of the held buttons and keys.
unsigned QnlMouseFlagsOfQt(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
