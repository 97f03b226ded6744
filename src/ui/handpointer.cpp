/*
 * An event filter that changes a watched widget's cursor: an open hand when watched, a closed hand
 * on a mouse press, and an open hand again on release or when the pointer leaves. It never
 * consumes events.
 */
#include "ui/handpointer.h"

#include <QEvent>
#include <QWidget>

namespace tunetrawl {

void HandPointer::watch(QWidget *widget)
{
    widget->setCursor(Qt::OpenHandCursor);
    widget->installEventFilter(this);
}

bool HandPointer::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        widget->setCursor(Qt::ClosedHandCursor);
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::Leave:
        widget->setCursor(Qt::OpenHandCursor);
        break;
    default:
        break;
    }
    return false;
}

} // namespace tunetrawl
