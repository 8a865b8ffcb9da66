/*
 * Checks a reminder layer on two levels. Most tests give it a hand-set clock and a recording
 * poster, so schedules days long are checked without waiting. Layers opened on the same temporary
 * directory share one schedule file, and opening another stands for the next run of the app. The
 * last test uses the layer's own clock and poster on a real D-Bus session bus, where an object of
 * the test answers as the notification service.
 */
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/notifications/desktopNotifications.h"
#include "src/scenes/home.h"

using corvane::platform::notifications::DesktopNotifications;
using corvane::platform::notifications::Notification;

namespace {

const Notification kReminder{QString::fromLatin1(corvane::kReminderText), 1, QStringLiteral("sfx/cuckoo.wav")};

// The clock and poster lambdas hold this object's address, so it has to outlive the layers it
// opens and must not be moved. The tests declare it before the layers, which makes it the last to
// be destroyed.
struct Clocked {
  QTemporaryDir dir;
  qint64 now = 1000;
  QList<Notification> posted;
  std::unique_ptr<DesktopNotifications> open() {
    auto layer = std::make_unique<DesktopNotifications>(dir.path(), [this] { return now; });
    layer->setPoster([this](const Notification& n) {
      posted << n;
      return true;
    });
    return layer;
  }
};

// Due times are absolute seconds on the layer's clock, listed in the order pending() gives them.
QList<qint64> dues(const DesktopNotifications& layer) {
  QList<qint64> out;
  for (const auto& e : layer.pending()) out << e.due;
  return out;
}

// The desktop's notification service as the test's own object on the session bus.
class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Call {
    QString app, summary, body;
    QVariantMap hints;
  };
  QList<Call> calls;

 public slots:
  // QtDBus derives the D-Bus signature from these parameter types, so the unused ones must stay
  // for a caller's message to find the slot.
  uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
              const QStringList&, const QVariantMap& hints, int) {
    calls << Call{app, summary, body, hints};
    // The count after appending serves as the id, so the first call gets 1 and zero is not
    // returned.
    return uint(calls.size());
  }
  QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("sound")}; }
};

// The session bus of the run (tools/run-tests starts one); a private one when none is there.
QDBusConnection sessionBus(QProcess& daemon) {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
    // With --nofork the daemon stays the direct child of this QProcess, so killing the process
    // object later ends the bus itself.
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1")});
    if (daemon.waitForStarted(5000) && daemon.waitForReadyRead(5000))
      qputenv("DBUS_SESSION_BUS_ADDRESS", daemon.readLine().trimmed());
  }
  // Qt connects on the first call for the session bus, so the address has to be in the environment
  // before this line.
  return QDBusConnection::sessionBus();
}

}  // namespace

TEST(DesktopReminders, TheScheduleIsKeptInTheStorageAcrossRunsAndCancelEmptiesIt) {
  Clocked c;
  auto layer = c.open();
  layer->cancelAll();
  for (qint64 s : corvane::kReminderDelays) layer->schedule(s, kReminder);
  // The delays are 1, 2, 4 and 7 days in seconds, each added to the clock's 1000; the first is due
  // at 87400.
  const QList<qint64> expected{1000 + 86400, 1000 + 172800, 1000 + 345600, 1000 + 604800};
  EXPECT_EQ(dues(*layer), expected);
  EXPECT_TRUE(QFile::exists(DesktopNotifications::scheduleFile(c.dir.path())));
  // The next run reads the same schedule, each reminder with its text, badge and sound.
  auto next = c.open();
  EXPECT_EQ(dues(*next), expected);
  for (const auto& e : next->pending()) EXPECT_EQ(e.notification, kReminder);
  // The timer looks again within the hour (a coarse timer may add a little), not after a day.
  EXPECT_GT(next->nextCheckMs(), 3000 * 1000);
  EXPECT_LE(next->nextCheckMs(), 3800 * 1000);
  // A new visit: every pending one goes, the four are counted from now.
  c.now = 5000;
  next->cancelAll();
  EXPECT_TRUE(next->pending().isEmpty());
  // An empty schedule has no next check, which -1 expresses.
  EXPECT_EQ(next->nextCheckMs(), -1);
  EXPECT_TRUE(c.open()->pending().isEmpty());
  EXPECT_TRUE(c.posted.isEmpty());
}

TEST(DesktopReminders, ADueReminderIsPostedOnceAndTheLaterOnesWait) {
  Clocked c;
  auto layer = c.open();
  // The later reminder goes in first, so the expected 1010, 1020 shows that pending() sorts by due
  // time.
  layer->schedule(20, Notification{"second", 1, {}});
  layer->schedule(10, Notification{"first", 1, {}});
  EXPECT_EQ(dues(*layer), (QList<qint64>{1010, 1020}));
  // 1009 is one second before the first due time, and 1015 lies between the two, so exactly one
  // post is expected.
  c.now = 1009;
  layer->postDue();
  EXPECT_TRUE(c.posted.isEmpty());
  c.now = 1015;
  layer->postDue();
  ASSERT_EQ(c.posted.size(), 1);
  EXPECT_EQ(c.posted[0].alert, "first");
  EXPECT_EQ(dues(*layer), QList<qint64>{1020});
  EXPECT_EQ(dues(*c.open()), QList<qint64>{1020});
  layer->postDue();
  EXPECT_EQ(c.posted.size(), 1);
}

TEST(DesktopReminders, RemindersThatFellDueWhileTheAppWasClosedAreDropped) {
  Clocked c;
  // Each layer here lives for one statement, so the second has to read the first one's entry, due
  // at 1010, and keep it beside its own at 6000.
  c.open()->schedule(10, kReminder);
  c.open()->schedule(5000, kReminder);
  c.now = 2000;
  auto later = c.open();
  // At 2000 the entry for 1010 is already gone after opening, before postDue() runs.
  EXPECT_EQ(dues(*later), QList<qint64>{6000});
  later->postDue();
  EXPECT_TRUE(c.posted.isEmpty());
  // A schedule file that is no schedule reads as none.
  QFile f(DesktopNotifications::scheduleFile(c.dir.path()));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("{\"reminders\": [{\"due\": \"soon\"}, 7, null]}");
  f.close();
  EXPECT_TRUE(c.open()->pending().isEmpty());
}

TEST(DesktopReminders, ADueReminderReachesTheDesktopNotificationServiceOnTheSessionBus) {
  QProcess daemon;
  QDBusConnection bus = sessionBus(daemon);
  ASSERT_TRUE(bus.isConnected()) << qPrintable(bus.lastError().message());
  NotificationServer server;
  ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                 QDBusConnection::ExportAllSlots));
  const QString name = QStringLiteral("org.freedesktop.Notifications");
  bus.interface()->registerService(name, QDBusConnectionInterface::QueueService,
                                   QDBusConnectionInterface::DontAllowReplacement);
  // The name request may be queued behind another owner, so the test goes on only once this
  // connection's unique name owns it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bus.interface()->serviceOwner(name).value() == bus.baseService(); }, 10000));

  QTemporaryDir dir;
  DesktopNotifications layer(dir.path());
  layer.schedule(0, kReminder);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server.calls.isEmpty(); }, 5000));
  ASSERT_EQ(server.calls.size(), 1);
  const auto& call = server.calls[0];
  // Compared with a literal rather than kReminderText, so a change of the constant shows up here.
  EXPECT_EQ(call.body, "Ready to play some Corvane!");
  EXPECT_EQ(call.app, QCoreApplication::applicationName());
  // The cuckoo goes as a file the service can play, copied out of the resources.
  const QString sound = call.hints.value("sound-file").toString();
  EXPECT_TRUE(sound.startsWith(dir.path())) << qPrintable(sound);
  QFile played(sound), shipped(":/sfx/cuckoo.wav");
  ASSERT_TRUE(played.open(QIODevice::ReadOnly));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  EXPECT_EQ(played.readAll(), shipped.readAll());
  EXPECT_TRUE(layer.pending().isEmpty());
  bus.unregisterService(name);
  bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
  // The process runs only if sessionBus() had to start a bus of its own.
  if (daemon.state() != QProcess::NotRunning) {
    daemon.kill();
    daemon.waitForFinished();
  }
}

#include "reminders_test.moc"
