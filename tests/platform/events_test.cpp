#include "platform/events.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tunetrawl;

using namespace std::chrono_literals;

TEST(Events, YieldOnceLetsEventsQueuedBeforeItRunFirst)
{
    bool timerRan = false;
    bool invocationRan = false;
    bool resumed = false;
    bool sawBoth = false;
    QObject context;
    // The closure must outlive the coroutine, which refers to its captures.
    auto body = [&]() -> QCoro::Task<> {
        QTimer::singleShot(0, &context, [&] { timerRan = true; });
        QMetaObject::invokeMethod(&context, [&] { invocationRan = true; }, Qt::QueuedConnection);
        co_await yieldOnce();
        sawBoth = timerRan && invocationRan;
        resumed = true;
    };
    auto task = body();
    EXPECT_FALSE(resumed) << "yieldOnce must suspend, not run straight through";
    QCoro::waitFor(task);
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(sawBoth);
}

TEST(Events, YieldOnceInALoopLetsTimersRun)
{
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    auto body = [&]() -> QCoro::Task<> {
        QElapsedTimer clock;
        clock.start();
        while (ticks < 3 && clock.elapsed() < 5000)
            co_await yieldOnce();
    };
    auto task = body();
    QCoro::waitFor(task);
    EXPECT_GE(ticks, 3);
}

TEST(Events, WaitForResumesOncePerPulseAndNeverSpins)
{
    Pulse pulse;
    int resumes = 0;
    bool stop = false;
    auto body = [&]() -> QCoro::Task<> {
        while (!stop) {
            co_await waitFor(pulse);
            ++resumes;
        }
    };
    auto task = body();

    QTest::qWait(60);
    EXPECT_EQ(resumes, 0) << "resumed without a pulse";

    int pulses = 0;
    QTimer pulser;
    pulser.setInterval(20);
    QObject::connect(&pulser, &QTimer::timeout, [&] {
        pulse.pulse();
        if (++pulses == 5)
            pulser.stop();
    });
    pulser.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulses == 5; }, 10000));
    QTest::qWait(60);
    EXPECT_EQ(resumes, 5);

    stop = true;
    pulse.pulse();
    QCoro::waitFor(task);
    EXPECT_EQ(resumes, 6);
}

// Several pulses before the waiting coroutine gets to run wake it once; the extra queued
// ones must neither resume it again nor reach the finished wait.
TEST(Events, PulsesInABurstWakeTheWaiterOnce)
{
    Pulse pulse;
    int resumes = 0;
    auto body = [&]() -> QCoro::Task<> {
        for (int round = 0; round < 2; ++round) {
            co_await waitFor(pulse);
            ++resumes;
        }
    };
    auto task = body();
    pulse.pulse();
    pulse.pulse();
    pulse.pulse();
    QTest::qWait(50);
    EXPECT_EQ(resumes, 1);
    EXPECT_FALSE(task.isReady());

    pulse.pulse();
    QCoro::waitFor(task);
    EXPECT_EQ(resumes, 2);
}

TEST(Events, WakeupTakesTheFirstOfItsSignalsOrTheTimeLimit)
{
    struct Case
    {
        const char *name;
        int firstAfterMs;  // -1: never
        int secondAfterMs; // -1: never
        int limitMs;
        bool timedOut;
    };
    const Case cases[] = {
        {"first signal", 10, -1, 2000, false},
        {"second signal", -1, 10, 2000, false},
        {"both, in a burst", 5, 5, 2000, false},
        {"neither: time limit", -1, -1, 30, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Pulse first;
        QTimer second;
        second.setSingleShot(true);
        int resumes = 0;
        bool timedOut = false;
        auto body = [&]() -> QCoro::Task<> {
            Wakeup wake;
            wake.on(&first, &Pulse::pulsed);
            wake.on(&second, &QTimer::timeout);
            wake.setTimeLimit(std::chrono::milliseconds(c.limitMs));
            co_await wake;
            ++resumes;
            timedOut = wake.timedOut();
        };
        auto task = body();
        if (c.firstAfterMs >= 0)
            QTimer::singleShot(c.firstAfterMs, &first, &Pulse::pulse);
        if (c.secondAfterMs >= 0)
            second.start(c.secondAfterMs);
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(task);
        QTest::qWait(30); // late emissions must go nowhere
        EXPECT_EQ(resumes, 1);
        EXPECT_EQ(timedOut, c.timedOut);
        EXPECT_LT(clock.elapsed(), 1500);
    }
}
