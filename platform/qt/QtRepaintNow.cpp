#include "platform/qt/QtRepaintNow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

void QnlQtRepaintNow(QWidget* widget)
{
    // A hidden widget or one without updates does not repaint: the request then stays.
    if (widget->isVisible() && widget->updatesEnabled())
        QCoreApplication::removePostedEvents(widget->window(), QEvent::UpdateRequest);
    widget->repaint();
}
