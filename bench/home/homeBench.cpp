// The time from the end of the connect gate (the launcher on show, both clients counted
// connected) to the home scene's first frame, and the peak resident memory of the app by
// then, offscreen at a device size. Each run is a fresh process, as a player's first
// visit after the app's start is.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/kit/spriteImages.h"
#include "src/qmlRegistry.h"
#include "src/scenes/sceneManager.h"
#include "startup.h"

namespace {

// The process's peak resident set in KiB.
long peakRssKb() {
  rusage usage{};
  return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : -1;
}

// One visit: the app as main() builds it, the launcher on show, then the gate's way into
// home; prints the time to home's first frame and the peak RSS once home has settled.
int child(int argc, char** argv, QSize device) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Corvane"));
  QTemporaryDir data;
  saveTable::setFolder(data.path());
  // A signed-in player, as the gate leaves it.
  saveTable::saveTable(QStringLiteral("Ana"), QStringLiteral("username.json"));
  saveTable::saveTable(42, QStringLiteral("avatar.json"));
  saveTable::saveTable(QStringLiteral("B1"), QStringLiteral("bkId.json"));
  corvane::Startup::fillAppState(config::contentArea(device.width(), device.height()));
  auto& state = corvane::AppState::instance();
  state.setBackendId(QStringLiteral("B1"));
  state.setUsername(QStringLiteral("Ana"));
  state.setClan({{QStringLiteral("Name"), QStringLiteral("Owls")}, {QStringLiteral("Sprite"), 4}});
  state.setHighScore(12000);
  corvane::registerQmlTypes();

  QQmlApplicationEngine engine;
  popupKit::installSpriteImages(&engine);
  engine.setInitialProperties({{QStringLiteral("width"), device.width()}, {QStringLiteral("height"), device.height()}});
  popupKit::preloadSheets({QStringLiteral("avatars"), QStringLiteral("cardSheet")});
  engine.load(QUrl(QStringLiteral("qrc:/Main.qml")));
  if (engine.rootObjects().isEmpty()) return 3;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
  if (!window) return 3;
  auto& scenes = corvane::SceneManager::instance();
  scenes.createBackground(1);
  scenes.enter(QStringLiteral("src/scenes/launcher"));

  enum class Phase { Launcher, Home, Settle } phase = Phase::Launcher;
  int frames = 0;
  QElapsedTimer clock;
  QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
    if (phase == Phase::Launcher) {
      // A few launcher frames first, so that the window and the scene graph are warm.
      if (++frames < 3) {
        window->update();
        return;
      }
      phase = Phase::Home;
      QTimer::singleShot(0, &app, [&] {
        clock.start();
        scenes.enter(QStringLiteral("src/scenes/home"));
        window->update();
      });
    } else if (phase == Phase::Home && clock.isValid()) {
      std::printf("home-first-frame-us %lld\n", clock.nsecsElapsed() / 1000);
      std::fflush(stdout);
      phase = Phase::Settle;
      // The pictures of the strip, the feed and the side buttons arrive off the GUI thread.
      QTimer::singleShot(1500, &app, [] {
        std::printf("peak-rss-kb %ld\n", peakRssKb());
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
  });
  window->update();
  return app.exec();
}

struct Run {
  double firstFrameMs = -1, peakRssMb = -1;
};

Run runOnce(const QString& self, const QString& device) {
  Run r;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // Nothing answers here: the top-players request fails at once and reaches no one's services.
  env.insert(QStringLiteral("CORVANE_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(self, {QStringLiteral("--child"), device});
  if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return r;
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    long long us = 0;
    long kb = 0;
    if (std::sscanf(line.constData(), "home-first-frame-us %lld", &us) == 1) r.firstFrameMs = us / 1000.0;
    else if (std::sscanf(line.constData(), "peak-rss-kb %ld", &kb) == 1) r.peakRssMb = kb / 1024.0;
  }
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--child") {
    const auto size = config::parseDeviceSize(QString::fromLatin1(argv[2]));
    if (!size) return 2;
    return child(argc, argv, config::portrait(*size));
  }
  QCoreApplication app(argc, argv);
  QString device = QStringLiteral("1080x1920");
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--device" && i + 1 < argc) device = QString::fromLatin1(argv[++i]);
    else {
      std::fprintf(stderr, "usage: %s [--runs N] [--device WxH]\n", argv[0]);
      return 2;
    }
  }
  const QString self = QCoreApplication::applicationFilePath();
  std::vector<double> ff, rss;
  runOnce(self, device);  // warms the file cache; not counted
  for (int i = 0; i < runs; ++i) {
    const Run r = runOnce(self, device);
    if (r.firstFrameMs < 0) {
      std::fprintf(stderr, "run %d: home did not report its first frame\n", i + 1);
      continue;
    }
    std::printf("run %2d: home's first frame %7.1f ms  peak RSS %6.1f MB\n", i + 1, r.firstFrameMs, r.peakRssMb);
    ff.push_back(r.firstFrameMs);
    rss.push_back(r.peakRssMb);
  }
  if (ff.empty()) return 1;
  const double med = median(ff), rssMax = *std::max_element(rss.begin(), rss.end());
  std::printf("\n%zu runs (offscreen, device %s)\n", ff.size(), qPrintable(device));
  std::printf("gate's end to home's first frame: median %.1f ms, min %.1f, max %.1f   target < 150 ms: %s\n", med,
              *std::min_element(ff.begin(), ff.end()), *std::max_element(ff.begin(), ff.end()),
              med < 150 ? "met" : "MISSED");
  std::printf("peak RSS: max %.1f MB   target < 150 MB: %s\n", rssMax, rssMax < 150 ? "met" : "MISSED");
  return 0;
}
