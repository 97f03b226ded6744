#include "platform/events.h"

#include <utility>

namespace tunetrawl {

Wakeup::Wakeup()
{
    m_limit.setSingleShot(true);
    // Queued like the signals, so the timer is never deleted inside its own emission.
    connect(&m_limit, &QTimer::timeout, this, &Wakeup::expire, Qt::QueuedConnection);
}

Wakeup::~Wakeup() = default;

void Wakeup::setTimeLimit(std::chrono::milliseconds limit)
{
    if (!m_fired)
        m_limit.start(limit);
}

void Wakeup::expire()
{
    if (m_fired)
        return;
    m_timedOut = true;
    fire();
}

void Wakeup::fire()
{
    if (m_fired)
        return;
    m_fired = true;
    m_limit.stop();
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    // Resuming may destroy this object (it usually lives in the coroutine frame):
    // nothing may touch a member afterwards.
    if (auto awaiting = std::exchange(m_awaiting, {}))
        awaiting.resume();
}

QCoro::Task<> yieldOnce()
{
    // A zero timer fires on the next round of the event loop; the queued resumption then
    // also lets every event posted before it run first.
    Wakeup wake;
    QTimer timer;
    timer.setSingleShot(true);
    wake.on(&timer, &QTimer::timeout);
    timer.start(0);
    co_await wake;
}

QCoro::Task<> waitFor(Pulse &pulse)
{
    Wakeup wake;
    wake.on(&pulse, &Pulse::pulsed);
    co_await wake;
}

} // namespace tunetrawl
