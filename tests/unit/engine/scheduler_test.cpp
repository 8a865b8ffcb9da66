/*
 * Checks the timer layer that drives a match: a scheduler with a virtual clock that tests move by
 * hand, a timer object bound to its owner's lifetime, and a scheduler on the Qt event loop.
 * Callbacks append letters or numbers, so the final value shows both what ran and in which order.
 */
#include "src/scripts/match/Scheduler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

using namespace corvane;

TEST(VirtualScheduler, RunsByDueTimeThenStartOrder)
{
    VirtualScheduler s;
    std::string order;
    s.start(100, [&] { order += 'c'; });
    s.start(50, [&] { order += 'a'; });
    s.start(100, [&] { order += 'd'; });
    s.start(50, [&] { order += 'b'; });
    const auto gone = s.start(75, [&] { order += 'x'; });
    s.cancel(gone);
    s.cancel(gone); // twice is harmless
    EXPECT_EQ(s.pending(), 4u);
    s.advance(60);
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(s.now(), 60);
    // A timer started from a callback at the same due time runs after those already due.
    s.start(30, [&] {
        order += 'e';
        s.start(0, [&] { order += 'g'; });
    });
    s.start(30, [&] { order += 'f'; });
    s.runUntilIdle();
    EXPECT_EQ(order, "abefgcd");
    EXPECT_EQ(s.now(), 100);
    EXPECT_EQ(s.pending(), 0u);
}

TEST(MatchTimer, RestartCancelsAndDestructionCancels)
{
    VirtualScheduler s;
    int fired = 0;
    {
        MatchTimer t(&s);
        t.start(10, [&] { fired += 1; });
        // Restarting replaces the pending callback, so the total is 10 and not 11.
        t.start(20, [&] { fired += 10; });
        EXPECT_EQ(s.pending(), 1u);
        s.runUntilIdle();
        EXPECT_EQ(fired, 10);
        EXPECT_FALSE(t.active());
        t.start(5, [&] { fired += 100; });
    }
    EXPECT_EQ(s.pending(), 0u) << "a timer ends with its owner";
    s.runUntilIdle();
    EXPECT_EQ(fired, 10);
}

TEST(QtScheduler, FiresOnTheEventLoopAndCancels)
{
    int argc = 0;
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, nullptr);
    (void)app;
    QtScheduler s;
    std::string order;
    QEventLoop loop;
    const auto x = s.start(0, [&] { order += 'x'; });
    s.start(0, [&] { order += 'a'; });
    // Ending the loop from the later timer gives a and a wrongly surviving x time to show up.
    s.start(1, [&] {
        order += 'b';
        loop.quit();
    });
    s.cancel(x);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit); // a guard, not a measurement
    loop.exec();
    EXPECT_EQ(order, "ab");
}
