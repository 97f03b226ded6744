#pragma once

#include <QList>
#include <QObject>
#include <QCoroTask>
#include <QTimer>

#include <chrono>
#include <coroutine>

namespace tunetrawl {

// One shared "something happened" signal: every component notification, every
// timer tick and Stop pulse it, and waiting coroutines resume on it.
class Pulse final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Pulse)
public:
    explicit Pulse(QObject *parent = nullptr) : QObject(parent) {}
    void pulse() { Q_EMIT pulsed(); }

Q_SIGNALS:
    void pulsed();
};

// Suspends until the event loop has gone round once, so that pending
// notifications and clicks are handled in between.
QCoro::Task<> yieldOnce();

// Suspends until the pulse fires; never spins. Several pulses before the coroutine
// runs again resume it once.
QCoro::Task<> waitFor(Pulse &pulse);

// Suspends a coroutine until the first of the signals connected with on() is emitted or
// the time limit passes:
//     Wakeup wake;
//     wake.on(&process, &QProcess::finished);
//     wake.setTimeLimit(5s);
//     co_await wake;   // then wake.timedOut()
// The coroutine is resumed from the event loop, never inside the emitter. Emissions after
// the first, also those already queued, are dropped; when the Wakeup is destroyed (with
// the coroutine frame) none can reach it any more. (qCoro(obj, &signal) of QCoro 0.8 resumes
// through a dangling pointer when the signal comes twice before the coroutine runs.)
// One-shot: use a new Wakeup for every wait.
class Wakeup final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Wakeup)
public:
    Wakeup();
    ~Wakeup() override;

    template<typename Sender, typename Signal>
    void on(const Sender *sender, Signal signal)
    {
        m_connections.append(connect(sender, signal, this, &Wakeup::fire, Qt::QueuedConnection));
    }
    void setTimeLimit(std::chrono::milliseconds limit);

    bool fired() const { return m_fired; }
    bool timedOut() const { return m_timedOut; }

    struct Awaiter
    {
        Wakeup *wakeup;
        bool await_ready() const noexcept { return wakeup->m_fired; }
        void await_suspend(std::coroutine_handle<> awaiting) noexcept { wakeup->m_awaiting = awaiting; }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() noexcept { return Awaiter{this}; }

private:
    void fire();
    void expire();

    QTimer m_limit;
    QList<QMetaObject::Connection> m_connections;
    std::coroutine_handle<> m_awaiting;
    bool m_fired = false;
    bool m_timedOut = false;
};

} // namespace tunetrawl
