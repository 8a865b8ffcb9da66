// Plays an offline table at its real speed in an offscreen window and reports the time
// each frame takes from its animation step to the swap (animations, polish, sync, render),
// split into frames during a deal and during trick play, the largest gap between two
// swapped frames (a stall of the GUI thread, such as decoding an image, shows there even
// when the frames around it are quick) and the process's peak resident memory. The window
// redraws continuously, so every gap is one frame's interval.
#include <sys/resource.h>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "config.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/kit/spriteImages.h"
#include "src/qmlRegistry.h"
#include "src/scenes/game.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/sfx.h"
#include "startup.h"

namespace {
struct Series {
  std::vector<double> ms;
  void report(const char* name) const {
    if (ms.empty()) {
      std::printf("%-6s no frames\n", name);
      return;
    }
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    auto at = [&](double q) { return s[std::min(s.size() - 1, std::size_t(q * double(s.size())))]; };
    std::printf("%-6s frames %5zu  p50 %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", name, s.size(), at(0.5), at(0.99),
                s.back());
  }
};
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  corvane::registerQmlTypes();
  QCommandLineParser args;
  args.addOption({"seconds", "how long to play", "N", "60"});
  args.addOption({"device", "device size", "WxH", "1080x1920"});
  args.process(app);
  const QStringList wh = args.value("device").split('x');
  const QSize device(wh.value(0).toInt(), wh.value(1).toInt());

  QTemporaryDir data;
  saveTable::setFolder(data.path());
  sfx::setVolume(0);
  corvane::Startup::fillAppState(config::contentArea(device.width(), device.height()));

  QQuickWindow window;
  window.resize(device.width() / 2, device.height() / 2);
  window.show();
  QQmlEngine engine;
  popupKit::installSpriteImages(&engine);
  QQmlComponent stage(&engine, QUrl("qrc:/StageView.qml"));
  auto* stageItem = qobject_cast<QQuickItem*>(stage.create());
  if (!stageItem) {
    std::fprintf(stderr, "%s\n", qPrintable(stage.errorString()));
    return 1;
  }
  stageItem->setParentItem(window.contentItem());
  corvane::TableScene::setExit([&](const QVariant&) { app.quit(); });
  if (!corvane::SceneManager::instance().enter("src/scenes/game", QVariantMap{{"offline", true}})) return 1;
  auto* table = qobject_cast<corvane::TableScene*>(
      corvane::SceneManager::instance().currentScene()->property("controller").value<QObject*>());

  // Which animation a frame belongs to: a deal runs 500 ms after its cards are dealt, a
  // card flight and a sweep some 300 ms after the trick changed.
  QElapsedTimer clock;
  clock.start();
  qint64 lastDeal = -10000, lastTrick = -10000;
  QObject::connect(table, &corvane::TableScene::cardsDealt, [&] { lastDeal = clock.elapsed(); });
  QVariantList trick;
  QObject::connect(table, &corvane::TableScene::changed, [&] {
    if (table->trick() != trick || table->sweepPos()) lastTrick = clock.elapsed();
    trick = table->trick();
  });

  Series deal, play, all, gaps;
  qint64 lastSwap = -1, largestAt = 0;
  double largest = 0;
  QElapsedTimer frame;
  QObject::connect(&window, &QQuickWindow::afterAnimating, &window, [&] { frame.start(); }, Qt::DirectConnection);
  QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
    if (!frame.isValid()) return;
    const double ms = double(frame.nsecsElapsed()) / 1e6;
    const qint64 now = clock.elapsed();
    all.ms.push_back(ms);
    if (lastSwap >= 0) {
      gaps.ms.push_back(double(now - lastSwap));
      if (double(now - lastSwap) > largest) {
        largest = double(now - lastSwap);
        largestAt = now;
      }
    }
    lastSwap = now;
    if (now - lastDeal < 500) deal.ms.push_back(ms);
    else if (now - lastTrick < 300) play.ms.push_back(ms);
    window.update();
  }, Qt::DirectConnection);

  // The local player: stays, allows begs, plays its first legal card, picks the first sign.
  QTimer player;
  player.setInterval(200);
  QObject::connect(&player, &QTimer::timeout, [&] {
    if (table->over()) {
      app.quit();
      return;
    }
    if (table->dialog() == 1) table->answerBeg(false);
    else if (table->dialog() == 2) table->answerDealer(false);
    else if (table->pickerOpen()) {
      const QVariantList l = table->signList();
      for (int id = 1; id <= 23; ++id)
        if (id != 12 && l[id].toInt() > 0) {
          table->pickSign(id);
          break;
        }
    } else if (table->handActive() && !table->playable().empty()) {
      table->tapCard(*table->playable().begin());
    }
  });
  player.start();
  QTimer::singleShot(args.value("seconds").toInt() * 1000, &app, &QGuiApplication::quit);
  app.exec();

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("table bench, device %dx%d, %lld s, rounds %d\n", device.width(), device.height(),
              clock.elapsed() / 1000, table->rounds());
  deal.report("deal");
  play.report("trick");
  all.report("all");
  gaps.report("gap");
  std::vector<double> sorted = all.ms;
  std::sort(sorted.begin(), sorted.end());
  const double p99 = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, std::size_t(0.99 * double(sorted.size())))];
  std::printf("largest gap between frames %.1f ms at %.1f s (target < 50), frame p99 %.2f ms (target < 16.7)\n",
              largest, double(largestAt) / 1000.0, p99);
  std::printf("peak resident memory %.1f MB (target < 150)\n", double(usage.ru_maxrss) / 1024.0);
  alertMessage::remove();
  corvane::SceneManager::instance().reset();
  return 0;
}
