#pragma once

#include <QObject>
#include <QCoroTask>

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

// Suspends until the pulse fires; never spins.
QCoro::Task<> waitFor(Pulse &pulse);
