// The relay's epoll event dispatcher, on a thread of its own: timers that repeat, fire
// once, stop or restart themselves from their own handler, and posted events.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "relay/epollDispatcher.h"
#include "relayKit.h"

namespace {

TEST(EpollDispatcher, TimersAndPostedEventsBehaveAsOnTheStockLoop) {
  corvane::testkit::ensureApp();
  QThread thread;
  thread.setEventDispatcher(new corvane::relay::EpollDispatcher);
  std::atomic<int> repeats{0}, once{0}, selfStopped{0}, restarted{0}, posted{0};
  std::atomic<bool> done{false};
  QObject* context = new QObject;
  context->moveToThread(&thread);
  QObject::connect(&thread, &QThread::started, context, [&] {
    auto* repeat = new QTimer(context);
    repeat->setInterval(5);
    QObject::connect(repeat, &QTimer::timeout, context, [&, repeat] {
      if (++repeats == 10) repeat->stop();
    });
    repeat->start();
    QTimer::singleShot(20, context, [&] { ++once; });
    auto* stopper = new QTimer(context);
    QObject::connect(stopper, &QTimer::timeout, context, [&, stopper] {
      ++selfStopped;
      stopper->stop();
    });
    stopper->start(3);
    auto* again = new QTimer(context);
    again->setSingleShot(true);
    QObject::connect(again, &QTimer::timeout, context, [&, again] {
      if (++restarted < 3) again->start(2);
    });
    again->start(2);
    QMetaObject::invokeMethod(context, [&] { ++posted; }, Qt::QueuedConnection);
    // Once everything has happened, a little longer, so that a timer that should have
    // stopped would show itself by firing again.
    auto* watch = new QTimer(context);
    QObject::connect(watch, &QTimer::timeout, context, [&, watch] {
      if (repeats < 10 || once < 1 || restarted < 3 || posted < 1 || selfStopped < 1) return;
      watch->stop();
      QTimer::singleShot(30, context, [&] {
        done = true;
        QThread::currentThread()->quit();
      });
    });
    watch->start(1);
  });
  thread.start();
  ASSERT_TRUE(corvane::testkit::spinUntil([&] { return done.load(); }));
  thread.wait();
  delete context;
  EXPECT_EQ(repeats.load(), 10);
  EXPECT_EQ(once.load(), 1);
  EXPECT_EQ(selfStopped.load(), 1);
  EXPECT_EQ(restarted.load(), 3);
  EXPECT_EQ(posted.load(), 1);
}

}  // namespace
