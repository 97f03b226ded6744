/*
 * Turns a left-button press followed by a left-button release inside the label into one clicked();
 * m_pressed links the two events, and a release outside cancels.
 */
#include "ui/clickablelabel.h"

#include <QMouseEvent>

namespace tunetrawl {

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Q_EMIT clicked();
}

} // namespace tunetrawl
