#pragma once
// Qt back end of the dialog layer: builds a QDialog with real widgets from a dialog's template
// (positions and sizes from dialog units through the dialog font's base units), keeps them equal
// to the dialog's control states and feeds the user's input into the dialog's User...
// operations. Enter and Esc go to the dialog's key handling (so a tool dialog's Enter presses
// nothing and its Esc goes to the tool); the close box to its close handling.

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

#include <map>
#include <memory>

#include "platform/CQNLDialog.h"
#include "platform/qt/CQtTimers.h"

class CQtToolTip;

// What the widgets' signal handlers share with the peer: the dialog, until the peer goes.
struct CQtDialogLink {
    CQNLDialog* dialog = nullptr;
};

class CQtDialogWindow : public QDialog {
    Q_OBJECT
public:
    CQtDialogWindow(std::shared_ptr<CQtDialogLink> link, QWidget* parent, Qt::WindowFlags flags);

    // Lets done() through (the program ended the dialog).
    void Finish(int result);

protected:
    // Key presses on the dialog's controls go to the dialog's PreTranslateKey first.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The wheel over the window (not taken by a control) is the dialog's wheel message.
    void wheelEvent(QWheelEvent* event) override;
    // The dialog hears of every new size (its OnSize), after the widgets were laid out.
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void accept() override {}

private:
    // Whether the press is the one last shown to the dialog's PreTranslateKey.
    bool IsPreviewed(const QKeyEvent* event) const;

    std::shared_ptr<CQtDialogLink> m_pLink;
    // The key press last shown to the dialog (compared, never dereferenced).
    struct {
        const QKeyEvent* event = nullptr;
        quint64 timestamp = 0;
        int key = 0;
    } m_Previewed;
};

class CQtDialogPeer : public CQNLDialogPeer {
public:
    explicit CQtDialogPeer(CQNLDialog& dialog);
    ~CQtDialogPeer() override;

    bool Create(bool modal) override;
    int RunModal() override;
    void EndModal(int result) override;
    void Show(bool show) override;
    bool IsShown() const override;
    void Destroy() override;
    void ControlChanged(int id, unsigned what) override;
    void CaptionChanged() override;
    void SetFocusTo(int id) override;
    void StartTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;
    void GetWindowRect(int& left, int& top, int& right, int& bottom) const override;
    void MoveWindow(int left, int top, int cx, int cy) override;
    // Resizable windows: client size, minimum size and size grip, the screen's work area.
    bool GetClientSize(int& cx, int& cy) const override;
    void SetResizing(int minCx, int minCy, bool grip) override;
    bool GetWorkArea(CQNLRect& area) const override;
    // Owner-drawn controls: widget geometry, the window's font, the mouse grab and the tip box.
    bool GetControlRect(int id, CQNLRect& rect) const override;
    bool GetClientOrigin(CQNLScreenPoint& origin) const override;
    bool MeasureText(const std::string& text, int& cx, int& cy) const override;
    void SetCapture(int id) override;
    void TipBoxChanged() override;
    // Tool tips of controls: the control's tip window follows the pointer over it.
    void ToolTipChanged(int id) override;

    // The widget of a control (tests look at what the user sees), null when none.
    QWidget* Widget(int id) const;
    QDialog* Window() const { return m_pWindow; }
    // The tip box's widget while the dialog keeps one, else null.
    QWidget* TipBox() const { return m_pTipBox; }
    // The window of the control's tool tip while it is shown, else null.
    QLabel* ToolTipWindow(int id) const;

private:
    QWidget* MakeWidget(const CQNLControlState& control);
    void Connect(QWidget* widget, const CQNLControlState& control);
    // Shows the control's state in its widget (signals blocked).
    void Apply(const CQNLControlState& control, unsigned what);
    void ApplyReportList(QTreeWidget& tree, const CQNLControlState& control, unsigned what);
    QRect ToPixels(int x, int y, int cx, int cy) const;
    // A control's rectangle in client pixels from its template (a combo box one line high).
    QRect ControlRect(const CQNLControlTemplate& c, const QWidget& widget) const;

    CQNLDialog& m_Dialog;
    std::shared_ptr<CQtDialogLink> m_pLink;
    // Null once gone, also when the main window took it with it.
    QPointer<CQtDialogWindow> m_pWindow;
    std::map<int, QWidget*> m_Widgets;
    QWidget* m_pTipBox = nullptr;
    std::map<int, CQtToolTip*> m_ToolTips; // owned by their controls' widgets
    int m_nCaptureId = 0;
    CQtTimers m_Timers;
    double m_fBaseX = 6;
    double m_fBaseY = 13;
};

// The Qt dialog back end of a dialog created while it is installed (for tests), or null.
CQtDialogPeer* QnlQtDialogPeer(const CQNLDialog& dialog);
// The dialog shown in a window (a modal dialog found as the active modal widget), or null.
CQNLDialog* QnlQtDialogOfWindow(const QWidget* window);
