#pragma once

#include <QObject>

class QWidget;

namespace tunetrawl {


// Open hand over a clickable picture or label, closed hand while the button is down.
class HandPointer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HandPointer)
public:
    explicit HandPointer(QObject *parent = nullptr) : QObject(parent) {}
    void watch(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tunetrawl
