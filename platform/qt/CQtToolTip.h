#pragma once
// Qt side of a control's tool tip (CQNLDialog::CQNLToolTip): a frameless tip window that shows
// the text by the pointer once the pointer has rested over the control for the initial delay,
// with the tip's margins around the text, and goes after the display time, when the pointer
// leaves the control or when a mouse button goes down or up over it. Qt's own tool tip of the
// control is held back, so that only this one shows.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "platform/CQNLDialog.h"

class CQtToolTip : public QObject {
public:
    // Watches the control (the tip goes with it).
    explicit CQtToolTip(QWidget* control);
    ~CQtToolTip() override;

    void Set(const CQNLDialog::CQNLToolTip& tip);
    // The tip window while it is shown, else null.
    QLabel* ShownWindow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();
    void Hide();

    QPointer<QWidget> m_pControl;
    QPointer<QLabel> m_pWindow;
    CQNLDialog::CQNLToolTip m_Tip;
    QTimer m_Delay;
    QTimer m_Display;
};
