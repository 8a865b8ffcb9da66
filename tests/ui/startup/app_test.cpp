/*
 * Runs the built app as a separate process and judges it by its exit code and the lines it prints.
 * A helper starts it with a temporary data folder and a controlled environment, and collects both
 * output streams; the tests then compare the reported content area for devices given by option, by
 * environment setting, or not at all.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// The app itself, started offscreen: the device option sets the content area and the
// window, and start-up reaches the launcher. Bad input is a message, not a failure.
namespace {
struct Started {
  QString out, err;
  int exitCode = -1;
};

Started startApp(const QStringList& args, const QString& deviceSetting = {}) {
  QTemporaryDir data;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("CORVANE_STARTUP_PROBE"), QStringLiteral("1"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
  // A device set in the developer's own shell would change the results, so it is dropped before
  // the test's own value goes in.
  env.remove(QStringLiteral("CORVANE_DEVICE"));
  if (!deviceSetting.isEmpty()) env.insert(QStringLiteral("CORVANE_DEVICE"), deviceSetting);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(CORVANE_APP), args);
  Started s;
  // After a kill the second wait lets the process end, so that its output and exit status are
  // final. A killed or crashed run reports -1.
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
  }
  s.out = QString::fromUtf8(p.readAllStandardOutput());
  s.err = QString::fromUtf8(p.readAllStandardError());
  s.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return s;
}

// Gives the area as printed, such as "768x1024", fractions included. It is empty when the line is
// missing or the window size is not in whole numbers.
QString contentLine(const Started& s) {
  const auto m = QRegularExpression(QStringLiteral("corvane-startup content (\\S+) window (\\d+)x(\\d+)")).match(s.out);
  return m.hasMatch() ? m.captured(1) : QString();
}
}  // namespace

TEST(App, DeviceOptionPicksTheContentAreaAndReachesTheLauncher) {
  // 1536x2048 is halved to 768x1024; 2778x1284 is turned to 1284x2778 and halved to 642x1389.
  const std::pair<QStringList, QString> cases[] = {
      {{QStringLiteral("--device"), QStringLiteral("1536x2048")}, QStringLiteral("768x1024")},
      {{QStringLiteral("--device=2778x1284")}, QStringLiteral("642x1389")},  // landscape given: portrait used
      {{}, QStringLiteral("640x960")},
  };
  for (const auto& [args, content] : cases) {
    const Started s = startApp(args);
    EXPECT_EQ(s.exitCode, 0) << s.err.toStdString();
    EXPECT_EQ(contentLine(s), content) << args.join(' ').toStdString();
    EXPECT_TRUE(s.out.contains(QStringLiteral("corvane-startup first-frame")));
    EXPECT_TRUE(s.out.contains(QStringLiteral("corvane-startup launcher")));
  }
}

TEST(App, DeviceSettingAndABadSizeMessage) {
  const Started fromSetting = startApp({}, QStringLiteral("1080x1920"));
  // 640 * 1920 / 1080 is 1137.77 and on, so the first nine characters are compared and the printed
  // precision does not matter.
  EXPECT_EQ(contentLine(fromSetting).left(9), QStringLiteral("640x1137."));

  const Started bad = startApp({QStringLiteral("--device"), QStringLiteral("huge")});
  EXPECT_EQ(bad.exitCode, 0);
  EXPECT_TRUE(bad.err.contains(QStringLiteral("\"huge\" is no device size"))) << bad.err.toStdString();
  EXPECT_EQ(contentLine(bad), QStringLiteral("640x960"));
}
