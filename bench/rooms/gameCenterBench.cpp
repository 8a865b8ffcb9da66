// Opens the Game Center in an offscreen window of a phone's size on a lobby of many rooms,
// then scrolls its list from end to end and back at a brisk flick speed while the lobby
// keeps changing. Reports the time from the call to the first frame that shows the list,
// the time each frame takes from its animation step to the swap while scrolling, and the
// process's peak resident memory.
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
#include "src/popup/gameModes.h"
#include "src/popup/kit/spriteImages.h"
#include "src/qmlRegistry.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/sfx.h"
#include "startup.h"

namespace {

// Samples stay in the order they arrived. Each call to at() sorts its own copy, so recording a
// frame costs only a push_back and all the sorting waits until the run is over.
struct Series {
  std::vector<double> ms;
  double at(double q) const {
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    // q is a fraction from 0 to 1 and its index is cut to a whole number: 250 samples at 0.99 give
    // 247.5, so s[247]. The clamp keeps q = 1 on the last sample, and an empty series gives 0.
    return s.empty() ? 0 : s[std::min(s.size() - 1, std::size_t(q * double(s.size())))];
  }
  void report(const char* name) const {
    // max_element on an empty range returns end(), which must not be dereferenced, so an empty
    // series leaves here.
    if (ms.empty()) {
      std::printf("%-8s no frames\n", name);
      return;
    }
    std::printf("%-8s frames %5zu  p50 %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", name, ms.size(), at(0.5), at(0.99),
                *std::max_element(ms.begin(), ms.end()));
  }
};

// A lobby as strangers fill it: every host name, avatar, score tier, rule set and lock.
gameModes::RoomMap lobby(int rooms) {
  gameModes::RoomMap map;
  const qint64 scores[] = {0, 1000, 10000, 100000, 1000000};
  for (int i = 0; i < rooms; ++i) {
    gameModes::RoomListEntry e;
    // Five digits with leading zeros, so i = 37 gives "room-00037". The lobbyChanges timer builds
    // the same form to find a room again, so the two patterns must stay equal.
    e.name = QStringLiteral("room-%1").arg(i, 5, 10, QLatin1Char('0'));
    e.isOpen = i % 11 != 0;
    e.isVisible = true;
    // Seats cycle through 2, 3 and 4, and the players present stay between 1 and that number. For
    // i = 5 that is 2 + 2 = 4 seats and 1 + 5 % 4 = 2 players.
    e.maxPlayers = 2 + i % 3;
    e.playerCount = 1 + i % e.maxPlayers;
    QVariantMap p{{QStringLiteral("host"), QStringLiteral("Player%1").arg(i)},
                  {QStringLiteral("creator"), QStringLiteral("Player%1").arg(i)},
                  {QStringLiteral("avatar"), 1 + i % 180},
                  {QStringLiteral("minScore"), scores[i % 5]},
                  {QStringLiteral("playerCount"), e.maxPlayers},
                  {QStringLiteral("playerMax"), e.maxPlayers},
                  {QStringLiteral("botCount"), 4 - e.maxPlayers},
                  {QStringLiteral("autoTimerOn"), 1 + i % 4},
                  {QStringLiteral("rules"), QVariantMap{{QStringLiteral("Kick To Win"), i % 2 ? "On" : "Off"},
                                                        {QStringLiteral("Game Points"), 1 + i % 2}}}};
    // Rooms 0, 7, 14 and so on carry the key; the others lack it altogether rather than holding
    // false.
    if (i % 7 == 0) p.insert(QStringLiteral("password"), true);
    e.customProperties = p;
    map.insert(e.name, e);
  }
  return map;
}

}  // namespace

int main(int argc, char** argv) {
  // QGuiApplication picks its platform plugin while it is constructed, so this has to come first.
  // A platform already named in the environment wins over offscreen.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  corvane::registerQmlTypes();
  QCommandLineParser args;
  args.addOption({"rooms", "rooms listed in the lobby", "N", "1000"});
  args.addOption({"device", "device size in pixels", "WxH", "1080x1920"});
  args.addOption({"seconds", "how long to scroll", "N", "10"});
  args.addOption({"speed", "scroll speed, content units a second", "N", "4000"});
  args.addOption({"shot", "save the window as it opened to this PNG", "FILE"});
  args.process(app);
  const QStringList wh = args.value("device").split('x');
  // "1080x1920" becomes 1080 by 1920. value() gives an empty string for a missing part, which
  // toInt() turns into 0.
  const QSize device(wh.value(0).toInt(), wh.value(1).toInt());
  const int roomCount = args.value("rooms").toInt();

  QTemporaryDir data;
  // The folder lives as long as data does and is deleted when main returns, so a run leaves no
  // saves behind in it.
  saveTable::setFolder(data.path());
  sfx::setVolume(0);
  corvane::Startup::fillAppState(config::contentArea(device.width(), device.height()));
  popupKit::preloadSheets({QStringLiteral("sprites/avatars")});

  QQuickWindow window;
  window.resize(device);
  window.show();
  QQmlEngine engine;
  popupKit::installSpriteImages(&engine);
  QQmlComponent stage(&engine, QUrl(QStringLiteral("qrc:/StageView.qml")));
  auto* stageItem = qobject_cast<QQuickItem*>(stage.create());
  // Null when the QML failed to load or when its root is not a QQuickItem.
  if (!stageItem) {
    std::fprintf(stderr, "%s\n", qPrintable(stage.errorString()));
    return 1;
  }
  // create() sets no visual parent, and an item is drawn only once it hangs under a window's
  // content item.
  stageItem->setParentItem(window.contentItem());

  gameModes::RoomMap rooms = lobby(roomCount);
  // The second link captures rooms by reference and returns a copy, so each call sees the map as
  // lobbyChanges last left it.
  gameModes::setLinks({[] { return true; }, [&] { return rooms; }});

  // Frame timing, as the table bench takes it: from the animation step to the swap.
  Series opening, scrolling, gaps;
  bool scrollPhase = false;
  QElapsedTimer frame, clock;
  // -1 means no swap has been seen in the scroll phase yet; the first one only sets the mark and
  // adds no gap.
  qint64 lastSwap = -1;
  double openMs = -1;
  QElapsedTimer openClock;
  // Slots run in the order they were connected, so this stopwatch starts before the later
  // afterAnimating slot moves the list, and the cost of that move counts toward the frame. The
  // direct connection keeps a queued call's delay out of the time.
  QObject::connect(&window, &QQuickWindow::afterAnimating, &window, [&] { frame.start(); }, Qt::DirectConnection);
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &window,
      [&] {
        // Set once, by the first swap that finds the list shown. Until openClock starts it is
        // invalid, so frames drawn while the stage settles cannot set it.
        if (openMs < 0 && openClock.isValid() && gameModes::isShown()) openMs = double(openClock.nsecsElapsed()) / 1e6;
        if (frame.isValid()) {
          const double ms = double(frame.nsecsElapsed()) / 1e6;
          (scrollPhase ? scrolling : opening).ms.push_back(ms);
          if (scrollPhase) {
            // elapsed() counts whole milliseconds, so the gaps are coarser than the frame times
            // taken from nsecsElapsed().
            const qint64 now = clock.elapsed();
            if (lastSwap >= 0) gaps.ms.push_back(double(now - lastSwap));
            lastSwap = now;
          }
        }
        // Each swap asks for the next frame; otherwise the window would draw only when something
        // in the scene changed.
        window.update();
      },
      Qt::DirectConnection);

  // Let the stage settle, then open.
  QTimer::singleShot(300, [&] {
    // Started before show(), so the work done inside that call is part of the opening time.
    openClock.start();
    gameModes::show(nullptr, [](const gameModes::Result&) {});
  });

  QQuickItem* list = nullptr;
  double direction = -1;  // the list opens scrolled to its end: up first
  qint64 lastStep = 0;
  QTimer lobbyChanges;  // the lobby keeps changing while the player scrolls
  lobbyChanges.setInterval(20);
  int changeNo = 0;
  QObject::connect(&lobbyChanges, &QTimer::timeout, [&] {
    // Steps of 37 spread the changes over the lobby. With 1000 rooms they go 0, 37, 74 up to 999
    // and then 36; as 37 and 1000 share no factor, every room changes once before one repeats.
    const QString name = QStringLiteral("room-%1").arg((changeNo * 37) % roomCount, 5, 10, QLatin1Char('0'));
    gameModes::RoomListEntry e = rooms.value(name);
    // Counts up and wraps within the seats: in a room for 4, 3 becomes 4 and 4 becomes 1.
    e.playerCount = 1 + (e.playerCount % e.maxPlayers);
    // The map is changed before the update is sent, so a read through the rooms link agrees with
    // what updateRoom() announces.
    rooms.insert(name, e);
    gameModes::updateRoom(name, e);
    ++changeNo;
  });
  QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window, [] {}, Qt::DirectConnection);
  QObject::connect(&window, &QQuickWindow::afterAnimating, &window, [&] {
    if (!scrollPhase || !list) return;
    const qint64 now = clock.elapsed();
    // Moving by elapsed time keeps the speed the same at any frame rate: at 4000 units a second, a
    // 16 ms step moves 64 units.
    const double dt = double(now - lastStep) / 1000.0;
    lastStep = now;
    // Both ends are read again on every frame, because a list view may shift its origin and its
    // estimated content height as rows are created.
    const double top = list->property("originY").toReal();
    const double end = top + list->property("contentHeight").toReal() - list->height();
    double y = list->property("contentY").toReal() + direction * args.value("speed").toDouble() * dt;
    // Past either end the position is clamped to it and the direction turns, so the list sweeps
    // back and forth until the quit timer fires.
    if (y <= top) {
      y = top;
      direction = 1;
    } else if (y >= end) {
      y = end;
      direction = -1;
    }
    list->setProperty("contentY", y);
  });

  // After the entrance (500 ms) and the scroll to the end (300 ms): scroll for a while.
  QTimer::singleShot(300 + 1200, [&] {
    list = gameModes::group() ? gameModes::group()->findChild<QQuickItem*>(QStringLiteral("list")) : nullptr;
    if (!list) {
      std::fprintf(stderr, "the Game Center did not open\n");
      app.exit(1);
      return;
    }
    // Taken before the clock starts, so grabbing and writing the image adds nothing to the first
    // scroll step or the gaps.
    if (args.isSet("shot")) window.grabWindow().save(args.value("shot"));
    scrollPhase = true;
    clock.start();
    // Matches the clock started just above; the first dt then covers only the time since scrolling
    // began.
    lastStep = 0;
    lobbyChanges.start();
  });
  // Counted from the same moment as the timers above: by default 300 + 1200 + 10000 = 11500 ms,
  // which leaves about ten seconds of scrolling.
  QTimer::singleShot(300 + 1200 + args.value("seconds").toInt() * 1000, &app, &QGuiApplication::quit);
  const int rc = app.exec();

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const int rows = gameModes::group() ? gameModes::group()->findChild<QQuickItem*>(QStringLiteral("list"))->property("count").toInt() : 0;
  // Linux reports ru_maxrss in kilobytes. It is the peak over the whole life of the process,
  // startup included.
  const double rssMb = double(usage.ru_maxrss) / 1024.0;
  std::printf("game center bench, device %dx%d, %d rooms listed (%d rows), %d lobby changes while scrolling\n",
              device.width(), device.height(), roomCount, rows, changeNo);
  // openMs is still -1 if no frame ever showed the list, and that has to count as missed although
  // it is below 300.
  std::printf("open to first frame %.1f ms   target < 300 ms: %s\n", openMs, openMs >= 0 && openMs < 300 ? "met" : "MISSED");
  opening.report("opening");
  scrolling.report("scroll");
  gaps.report("gap");
  // An empty series gives a p99 of 0, which would pass the target, so having frames is checked as
  // well.
  std::printf("scroll frame p99 %.2f ms   target < 16.7 ms: %s\n", scrolling.at(0.99),
              !scrolling.ms.empty() && scrolling.at(0.99) < 16.7 ? "met" : "MISSED");
  std::printf("peak resident memory %.1f MB   target < 150 MB: %s\n", rssMb, rssMb < 150 ? "met" : "MISSED");
  // Done while the window, the engine and the stage still exist, since those locals are destroyed
  // when main returns.
  gameModes::remove();
  corvane::SceneManager::instance().reset();
  return rc;
}
