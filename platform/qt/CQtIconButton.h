#pragma once
// Qt widgets of the dialog layer's owner-drawn controls: a push button whose look comes from
// the program's drawing (CQNLOwnerDrawControl::DrawItem) and that passes the pointer's moves on,
// and the tip box a dialog draws over its client area.

#include <QPushButton>
#include <QWidget>

#include <memory>

#include "platform/qt/CQtDialogPeer.h"

class CQtIconButton : public QPushButton {
public:
    CQtIconButton(std::shared_ptr<CQtDialogLink> link, int id, const QString& text, QWidget* parent);

protected:
    // The program's drawing when a control is attached, else a plain button.
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    CQNLOwnerDrawControl* Control() const;

    std::shared_ptr<CQtDialogLink> m_pLink;
    int m_nId;
};

// The box of a dialog's tip (CQNLDialog::GetTipBox): frame, fill and centred text; it lies
// above the controls, so the pixels beneath come back when it goes.
class CQtTipBox : public QWidget {
public:
    CQtTipBox(std::shared_ptr<CQtDialogLink> link, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<CQtDialogLink> m_pLink;
};
