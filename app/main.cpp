#include <QCommandLineParser>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "config.h"
#include "platform/notifications/localNotifications.h"
#include "src/com/saveTable.h"
#include "src/appState.h"
#include "src/popup/kit/spriteImages.h"
#include "src/qmlRegistry.h"
#include "startup.h"

namespace {

#if defined(Q_OS_ANDROID)
// The Android back key's release is consumed; every other key event goes on.
class BackKeyFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Back)
      return true;
    return QObject::eventFilter(watched, event);
  }
};
#endif

long long monotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

long peakRssKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Qt Quick reads "--device=NAME" from the arguments as its scene graph backend, so the
  // "=" form of our option is split in two before Qt sees it.
  std::vector<std::string> split;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (i > 0 && a.rfind("--device=", 0) == 0) {
      split.push_back("--device");
      split.push_back(a.substr(9));
    } else {
      split.push_back(a);
    }
  }
  std::vector<char*> args;
  for (std::string& a : split) args.push_back(a.data());
  args.push_back(nullptr);
  int argCount = int(split.size());
  QGuiApplication app(argCount, args.data());
  QGuiApplication::setApplicationName(QString::fromLatin1(config::kBuild.appName));
  QGuiApplication::setApplicationVersion(QString::fromLatin1(config::kBuild.version));
  QGuiApplication::setOrganizationDomain(QStringLiteral("tavisk.com"));
  QGuiApplication::setOrganizationName(QStringLiteral("tavisk"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Corvane"));
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption deviceOption(
      QStringList{QStringLiteral("device")},
      QStringLiteral("Screen size in pixels of the device to try, e.g. 1080x1920, 1536x2048, "
                     "1284x2778 (also the CORVANE_DEVICE setting)."),
      QStringLiteral("WxH"));
  parser.addOption(deviceOption);
  parser.process(app);

  // The device's pixel size: the option, the setting, the phone's own screen, or on a
  // desktop the base size.
  QString deviceText = parser.value(deviceOption);
  if (deviceText.isEmpty()) deviceText = qEnvironmentVariable("CORVANE_DEVICE");
  QSize device;
  if (!deviceText.isEmpty()) {
    if (auto parsed = config::parseDeviceSize(deviceText)) {
      device = config::portrait(*parsed);
    } else {
      std::fprintf(stderr, "Corvane: \"%s\" is no device size (use WxH, e.g. 1080x1920); using %dx%d\n",
                   qPrintable(deviceText), int(config::kBaseWidth), int(config::kBaseHeight));
    }
  }
  QScreen* screen = QGuiApplication::primaryScreen();
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
  if (device.isEmpty() && screen)
    device = config::portrait((QSizeF(screen->size()) * screen->devicePixelRatio()).toSize());
#endif
  if (device.isEmpty()) device = QSize(int(config::kBaseWidth), int(config::kBaseHeight));

  const config::ContentArea area = config::contentArea(device.width(), device.height());
  corvane::Startup::fillAppState(area);
  corvane::registerQmlTypes();

  const bool probe = qEnvironmentVariableIsSet("CORVANE_STARTUP_PROBE");
  corvane::Startup& startup = corvane::Startup::instance();
  startup.begin();

  // The reminders' schedule, so that one falling due while the app runs is posted.
  corvane::platform::notifications::instance(saveTable::folder());

  QQmlApplicationEngine engine;
  popupKit::installSpriteImages(&engine);
  QSize windowSize = device;
  if (screen) windowSize = config::desktopWindowSize(device, screen->availableSize());
  engine.setInitialProperties({{QStringLiteral("width"), windowSize.width()},
                               {QStringLiteral("height"), windowSize.height()}});
  // The big sheets decode on a worker while the logo shows, not when a table first needs them.
  popupKit::preloadSheets({QStringLiteral("avatars"), QStringLiteral("cardSheet")});
  engine.load(QUrl(QStringLiteral("qrc:/Main.qml")));
  if (engine.rootObjects().isEmpty()) {
    std::fprintf(stderr, "Corvane: the main view qrc:/Main.qml did not load\n");
    return 1;
  }
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());

#if defined(Q_OS_ANDROID)
  app.installEventFilter(new BackKeyFilter(&app));
  if (window) window->showFullScreen();
#elif defined(Q_OS_IOS)
  // The status bar is hidden in the 1.5 to 2 aspect band.
  if (window && corvane::AppState::instance().isShort()) window->showFullScreen();
#endif

  if (probe && window) {
    std::printf("corvane-startup content %gx%g window %dx%d\n", area.width, area.height,
                windowSize.width(), windowSize.height());
    // For the start-up benchmark: when the first frame is on screen and when the
    // launcher is entered (steady clock, as the benchmark reads it), then quit.
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] {
      static bool once = false;
      if (once) return;
      once = true;
      std::printf("corvane-startup first-frame %lld\n", monotonicNs());
      std::fflush(stdout);
    });
    QObject::connect(&startup, &corvane::Startup::launcherEntered, &app, [window] {
      std::printf("corvane-startup launcher %lld\n", monotonicNs());
      std::fflush(stdout);
      QObject::connect(window, &QQuickWindow::frameSwapped, qApp, [] {
        std::printf("corvane-startup peak-rss-kb %ld\n", peakRssKb());
        std::fflush(stdout);
        QCoreApplication::quit();
      });
      window->update();
    });
  }
  return app.exec();
}
