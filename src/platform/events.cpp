#include "platform/events.h"

#include <QCoroSignal>
#include <QTimer>

QCoro::Task<> yieldOnce()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await qCoro(&timer, &QTimer::timeout);
}

QCoro::Task<> waitFor(Pulse &pulse)
{
    co_await qCoro(&pulse, &Pulse::pulsed);
}
