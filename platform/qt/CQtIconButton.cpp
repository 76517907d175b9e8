/*
 * Connects Qt's paint and pointer events to the owner-drawn control that the dialog holds under
 * the button's id, and paints the dialog's tip box. Handlers fetch the control or dialog through
 * the shared link at each event instead of keeping a pointer, so a button with nothing attached
 * behaves as a plain QPushButton. Drawing goes through a CQtDrawContext on a painter that lives
 * only for that one paint call.
 */
#include "platform/qt/CQtIconButton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/CQtDrawContext.h"

CQtIconButton::CQtIconButton(std::shared_ptr<CQtDialogLink> link, int id, const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_pLink(std::move(link)), m_nId(id)
{
    // Moves over the button reach it without a pressed button (the hover box needs them).
    setMouseTracking(true);
}

CQNLOwnerDrawControl* CQtIconButton::Control() const
{
    // The link itself must not be null; only its dialog may be.
    return m_pLink->dialog ? m_pLink->dialog->GetOwnerDraw(m_nId) : nullptr;
}

void CQtIconButton::paintEvent(QPaintEvent* event)
{
    CQNLOwnerDrawControl* control = Control();
    if (!control) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    CQtDrawContext dc(painter, font());
    CQNLDrawItem item;
    item.dc = &dc;
    item.rect = {0, 0, width(), height()};
    // The flags combine: a pressed, enabled button with the focus gives ODS_SELECTED | ODS_FOCUS.
    item.state = (isDown() ? ODS_SELECTED : 0u) | (isEnabled() ? 0u : ODS_DISABLED) | (hasFocus() ? ODS_FOCUS : 0u);
    item.ctlId = m_nId;
    control->DrawItem(item);
}

void CQtIconButton::enterEvent(QEnterEvent* event)
{
    if (CQNLOwnerDrawControl* control = Control()) {
        const QPoint global = event->globalPosition().toPoint();
        // Hit tests take screen coordinates, while OnMouseMove below takes coordinates inside the
        // button.
        control->OnNcHitTest({global.x(), global.y()});
    }
    QPushButton::enterEvent(event);
}

void CQtIconButton::mouseMoveEvent(QMouseEvent* event)
{
    if (CQNLOwnerDrawControl* control = Control()) {
        // Hit tests reach a control only while it does not hold the capture.
        if (m_pLink->dialog->GetCapture() != m_nId) {
            const QPoint global = event->globalPosition().toPoint();
            control->OnNcHitTest({global.x(), global.y()});
        }
        // Looked up again because the hit test has just run the control's own code; if the lookup
        // now finds nothing, the move is not passed on.
        if (Control()) {
            const QPoint local = event->position().toPoint();
            control->OnMouseMove({local.x(), local.y()});
        }
    }
    QPushButton::mouseMoveEvent(event);
}

CQtTipBox::CQtTipBox(std::shared_ptr<CQtDialogLink> link, QWidget* parent) : QWidget(parent), m_pLink(std::move(link))
{
    // The box lies above the controls, so clicks and moves must pass through it to them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CQtTipBox::paintEvent(QPaintEvent*)
{
    const CQNLDialog* dialog = m_pLink->dialog;
    if (!dialog || !dialog->GetTipBox().drawn)
        return;
    const CQNLDialog::CQNLTipBox& box = dialog->GetTipBox();
    QPainter painter(this);
    painter.setPen(QnlQtColor(box.pen));
    painter.setBrush(QnlQtColor(box.fill));
    // A one-pixel outline reaches one pixel beyond the given size: at width 100, passing 99 puts
    // the right edge on column 99, the last one visible.
    painter.drawRect(0, 0, width() - 1, height() - 1);
    CQtDrawContext dc(painter, font());
    dc.DrawCentredText({0, 0, width(), height()}, box.text, box.pen);
}
