#pragma once
// A D-Bus session of the test's own on which nothing can be started: above all no Secret
// Service, as on a device without a protected credential store. It must be running
// before anything in the process first talks to the session bus.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class BusWithoutServices {
 public:
  // Starts the bus and points DBUS_SESSION_BUS_ADDRESS at it; false with the reason.
  bool start(QString* why) {
    if (!dir_.isValid()) return fail(why, QStringLiteral("no temporary folder"));
    const QString config = QDir(dir_.path()).filePath(QStringLiteral("session.conf"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) return fail(why, QStringLiteral("cannot write the bus settings"));
    // The session defaults without <standard_session_servicedirs/>: no service can start.
    f.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(dir_.path()).toUtf8());
    f.close();
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
    if (!daemon_.waitForStarted(5000)) return fail(why, QStringLiteral("dbus-daemon did not start"));
    QByteArray address;
    while (!address.contains('\n') && daemon_.waitForReadyRead(5000)) address += daemon_.readAllStandardOutput();
    address = address.trimmed();
    if (address.isEmpty()) return fail(why, QStringLiteral("dbus-daemon gave no address"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return true;
  }
  ~BusWithoutServices() {
    daemon_.terminate();
    daemon_.waitForFinished(3000);
  }

 private:
  static bool fail(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
  }
  QTemporaryDir dir_;
  QProcess daemon_;
};

// The whole test program on such a bus; a program adds it once, as a global environment.
class BusWithoutServicesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    QString why;
    ASSERT_TRUE(bus_.start(&why)) << qPrintable(why);
  }

 private:
  BusWithoutServices bus_;
};
