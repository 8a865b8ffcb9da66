// Time from a card tap on one device to the confirmed card on the other three, through the
// relay of a running corvane-services on loopback; prints p50 and p99 over a whole game, and
// the services' CPU over that game.
//
//   corvane-online-bench [--busy-rooms N]
//
// With N > 0 the same services first carry N other rooms of four signed-in actors, each
// sending 2 events a second (corvane-busy-rooms, in worker processes), and keep carrying
// them while the game is measured.
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "realtime-app-info.h"
#include "servicesProcess.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/gameover.h"
#include "src/scenes/game.h"
#include "src/scripts/client.h"

using corvane::RoomClient;
using corvane::TableScene;

namespace e2e {
namespace {

// Plays one four-seat game inside a single process, with four RoomClients each behind its own
// TableScene and a polling loop that moves for whichever scene has to act. A tap stores its time
// under the card's number, and when another scene's changed signal shows that card in its trick,
// the difference becomes a sample. The services' CPU ticks are read from /proc before and after
// the same game. Worker processes, if asked for, must be ready before the four clients connect and
// are stopped after they disconnect.
class OnlineBench : public BackendClientTest {};

int busyRoomsAsked() {
  // A missing option, a missing value, text that is not a number and a negative number all give 0,
  // which means no extra load.
  const QStringList a = QCoreApplication::arguments();
  const int i = int(a.indexOf(QStringLiteral("--busy-rooms")));
  return i >= 0 && i + 1 < a.size() ? std::max(0, a[i + 1].toInt()) : 0;
}

// The corvane-services child of this process (the fixture keeps its handle to itself).
qint64 servicesPid() {
  // Both paths are made canonical, so a symlink on the way to the binary does not spoil the
  // comparison with the exe link.
  const QString bin = QFileInfo(QStringLiteral(CORVANE_SERVICES_BIN)).canonicalFilePath();
  for (const QString& d : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool num = false;
    const qint64 pid = d.toLongLong(&num);
    if (!num) continue;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray st = f.readAll();
    // The command name stands in parentheses and may itself hold spaces or brackets, so the split
    // starts after the last ')'. Part 0 is then the state and part 1 the parent's pid.
    const QList<QByteArray> parts = st.mid(st.lastIndexOf(')') + 2).split(' ');
    if (parts.value(1).toLongLong() != qint64(getpid())) continue;
    if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == bin) return pid;
  }
  return -1;
}

// utime + stime in clock ticks.
qint64 cpuTicks(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray s = f.readAll();
  const QList<QByteArray> parts = s.mid(s.lastIndexOf(')') + 2).split(' ');
  // Counted from the state, which is field 3 of the stat line, indexes 11 and 12 are fields 14 and
  // 15.
  return parts.value(11).toLongLong() + parts.value(12).toLongLong();
}

// Worker processes that hold the busy rooms; stopping them closes their stdin.
struct BusyLoad {
  // Held by pointer, so the QProcess addresses captured in the signal handlers stay valid when the
  // vector grows.
  std::vector<std::unique_ptr<QProcess>> workers;
  int ready = 0;
  QString failed;

  void start(const QString& nameServer, const QString& accounts, int rooms, int processes) {
    // Rounded up, so that no room is left over: 10 rooms in 4 processes give 3 each, starting at
    // 0, 3, 6 and 9, the last with 1. It can also yield fewer workers than asked, as 5 rooms in 4
    // processes make 3.
    const int per = (rooms + processes - 1) / processes;
    for (int first = 0; first < rooms; first += per) {
      auto p = std::make_unique<QProcess>();
      QProcess* pp = p.get();
      p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
      // Only whole lines are taken; a partial one stays buffered until its end arrives. The
      // handler writes to this object, so the object must stay in place while workers run.
      QObject::connect(pp, &QProcess::readyReadStandardOutput, pp, [this, pp] {
        while (pp->canReadLine()) {
          const QByteArray line = pp->readLine().trimmed();
          if (line == "ready") ++ready;
          else std::printf("%s\n", line.constData());
        }
      });
      // Only the first failure is kept; the test polls it to end its wait early.
      QObject::connect(pp, &QProcess::finished, pp, [this, pp](int code, QProcess::ExitStatus) {
        if (code != 0 && failed.isEmpty()) failed = QStringLiteral("a busy-room worker exited with %1").arg(code);
        while (pp->canReadLine()) std::printf("%s\n", pp->readLine().trimmed().constData());
      });
      p->start(QStringLiteral(CORVANE_BUSY_ROOMS_BIN),
               {nameServer, QString::fromUtf8(keys::RELAY_APP_ID), QString::fromUtf8(corvane::multiplayerVersion),
                QString::fromUtf8(corvane::relayRegion), accounts, QString::number(first),
                QString::number(std::min(per, rooms - first))});
      workers.push_back(std::move(p));
    }
  }
  // Compares with the workers really started, which may be fewer than the processes asked for.
  bool allReady() const { return ready == int(workers.size()); }
  // All channels are closed before the first wait, so the workers wind down side by side; one that
  // takes over 10 s is killed.
  void stop() {
    for (auto& w : workers) w->closeWriteChannel();
    for (auto& w : workers)
      if (!w->waitForFinished(10000)) w->kill();
    std::fflush(stdout);
  }
  // A failed ASSERT leaves the test before stop(), and this ends the workers then. Waiting here
  // lets the finished handler run while the members it writes to still exist.
  ~BusyLoad() {
    for (auto& w : workers)
      if (w->state() != QProcess::NotRunning) {
        w->kill();
        w->waitForFinished();
      }
  }
};

TEST_F(OnlineBench, TapToConfirmedCard) {
  QTemporaryDir data;
  saveTable::setFolder(data.path());
  // Animations and pauses nearly vanish: what is left is the path through the relay.
  TableScene::setTimeScale(1000);
  TableScene::setSeed(99);
  TableScene::setExit([](const QVariant&) {});

  const int busyRooms = busyRoomsAsked();
  const qint64 svcPid = servicesPid();
  ASSERT_GT(svcPid, 0) << "corvane-services process not found";
  BusyLoad busy;
  if (busyRooms > 0) {
    // One account may sit in several rooms (never twice in one), up to the relay's share of
    // one user (8 live rooms it created, 16 connections): registering 2,000 would cost ~40 s
    // of password hashing.
    const int accounts = 4 * std::max(std::min(busyRooms, 10), (busyRooms + 7) / 8);
    QFile list(data.filePath(QStringLiteral("busy-accounts")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    for (int i = 0; i < accounts; ++i) {
      auto c = newClient();
      const QJsonObject reg = registerPlayer(*c, QStringLiteral("Busy%1").arg(i + 1));
      list.write((reg.value("BackendId").toString() + ' ' + reg.value("SessionTicket").toString() + '\n').toUtf8());
    }
    // Closed before the workers start, so that the whole list is written out when they read it.
    list.close();
    QElapsedTimer fill;
    fill.start();
    busy.start(services->nameServer(), list.fileName(), busyRooms, std::min(4, busyRooms));
    // A failure ends the wait too, so a dead worker does not cost the full two minutes; the next
    // check reports it.
    ASSERT_TRUE(runUntil([&] { return busy.allReady() || !busy.failed.isEmpty(); }, 120000)) << "busy rooms not ready";
    ASSERT_TRUE(busy.failed.isEmpty()) << busy.failed.toStdString();
    std::printf("busy rooms %d (%d clients) in their rooms after %.1f s\n", busyRooms, busyRooms * 4,
                double(fill.elapsed()) / 1000.0);
    // Let the load settle before the measured table connects.
    const qint64 settle = fill.elapsed() + 2000;
    runUntil([&] { return fill.elapsed() >= settle; }, 5000);
  }

  // Declared before the scenes, so on an early return the scenes, which were given raw pointers to
  // these clients, are destroyed first.
  std::vector<std::unique_ptr<RoomClient>> clients;
  std::vector<std::unique_ptr<TableScene>> scenes;
  for (int i = 0; i < 4; ++i) {
    auto c = newClient();
    const QJsonObject reg = registerPlayer(*c, QStringLiteral("Bench%1").arg(i + 1));
    auto rc = std::make_unique<RoomClient>(corvane::RealtimeAppInfo{
        services->nameServer(), QString::fromUtf8(keys::RELAY_APP_ID), QString::fromUtf8(corvane::multiplayerVersion)});
    rc->setUserId(reg.value("BackendId").toString());
    rc->setSessionTicket(reg.value("SessionTicket").toString());
    rc->setLocalActorName(QStringLiteral("Bench%1").arg(i + 1));
    rc->connectToRegion(QString::fromUtf8(corvane::relayRegion));
    ASSERT_TRUE(runUntil([&] { return rc->isInLobby(); }, 15000));
    auto sc = std::make_unique<TableScene>();
    sc->setClient(rc.get());
    clients.push_back(std::move(rc));
    scenes.push_back(std::move(sc));
  }
  ASSERT_TRUE(scenes[0]->start(QVariantMap{
      {"createGame", true}, {"maxPlayers", 4},
      {"customGameProperties", QVariantMap{{"playerCount", 4}, {"minScore", 0}, {"autoTimerOn", 4}}}}));
  // The other three find the table by its room name, so it has to be known before they search.
  ASSERT_TRUE(runUntil([&] { return !scenes[0]->roomName().isEmpty(); }, 15000));
  for (int i = 1; i < 4; ++i) {
    ASSERT_TRUE(scenes[std::size_t(i)]->start(QVariantMap{{"searchGame", true}, {"name", scenes[0]->roomName()}}));
    // Players join one at a time: after the second scene starts, the first must list 2 seats
    // before the third begins.
    ASSERT_TRUE(runUntil([&] { return scenes[0]->seatList().size() == std::size_t(i) + 1; }, 15000));
  }
  ASSERT_TRUE(runUntil([&] { return scenes[0]->startVisible(); }, 15000));
  scenes[0]->startGameTapped();

  QElapsedTimer clock;
  clock.start();
  const qint64 cpu0 = cpuTicks(svcPid);
  // card -> (tap time, the seat that tapped); per confirmed arrival one sample.
  std::map<int, std::pair<qint64, int>> tapped;
  std::map<int, int> tapNr;  // card -> the number of its latest tap
  int taps = 0;
  // A card stays in the trick over several changed signals. A key such as "7@2", tap 7 seen at
  // seat 2, lets each tap count once per seat, so at most three samples.
  std::set<std::string> seen;
  std::vector<double> samples;
  for (auto& s : scenes) {
    TableScene* sc = s.get();
    QObject::connect(sc, &TableScene::changed, sc, [&, sc] {
      if (!sc->game()) return;
      for (const QVariant& v : sc->trick()) {
        const int card = v.toInt();
        auto it = tapped.find(card);
        // Skips cards without a recorded tap and the tapping seat's own view, which is not an
        // arrival at another device.
        if (card <= 0 || it == tapped.end() || it->second.second == sc->game()->localNum()) continue;
        const std::string key = std::to_string(tapNr[card]) + "@" + std::to_string(sc->game()->localNum());
        if (!seen.insert(key).second) continue;
        samples.push_back(double(clock.nsecsElapsed() - it->second.first) / 1e6);
      }
    });
  }
  // The condition also plays the game: each time it is polled it answers dialogs or taps a card
  // for every scene that is not over, and it holds once all four are over.
  ASSERT_TRUE(runUntil([&] {
    bool all = true;
    for (auto& s : scenes) {
      TableScene& t = *s;
      if (!t.over() && t.game()) {
        if (t.dialog() == 1) t.answerBeg(false);
        else if (t.dialog() == 2) t.answerDealer(false);
        else if (t.pickerOpen()) t.pickSign(11);
        else if (t.handActive() && !t.playable().empty()) {
          const int card = *t.playable().begin();
          // Time and number are stored before tapCard, so a changed signal raised during the call
          // already finds them. Tapping the same card again replaces both, and its arrivals count
          // anew.
          tapped[card] = {clock.nsecsElapsed(), t.game()->localNum()};
          tapNr[card] = ++taps;
          t.tapCard(card);
        }
      }
      all = all && t.over();
    }
    return all;
  }, 600000));
  const double window = double(clock.nsecsElapsed()) / 1e9;
  // Ticks over ticks per second give CPU seconds: 300 ticks at 100 a second over a 10 s game are
  // 30 %. Work on several cores can exceed 100 %.
  const double cpu = double(cpuTicks(svcPid) - cpu0) / double(sysconf(_SC_CLK_TCK)) / window * 100.0;
  // A worker lost during the game would mean figures for a lighter load than the one printed.
  ASSERT_TRUE(busy.failed.isEmpty()) << busy.failed.toStdString();
  gameover::remove();
  ASSERT_FALSE(samples.empty());
  std::sort(samples.begin(), samples.end());
  // With 200 samples p99 is index 198; the min keeps p = 1 on the last element.
  auto pct = [&](double p) { return samples[std::min(samples.size() - 1, std::size_t(p * double(samples.size())))]; };
  std::printf(
      "online tap-to-confirm: other busy rooms %d samples %zu p50 %.2f ms p99 %.2f ms max %.2f ms "
      "services-cpu %.1f %% over %.1f s\n",
      busyRooms, samples.size(), pct(0.5), pct(0.99), samples.back(), cpu, window);
  std::fflush(stdout);
  RecordProperty("busy_rooms", std::to_string(busyRooms));
  RecordProperty("p50_ms", std::to_string(pct(0.5)));
  RecordProperty("p99_ms", std::to_string(pct(0.99)));
  RecordProperty("services_cpu_percent", std::to_string(cpu));
  // The callbacks are dropped before the scenes are destroyed, so that events during the
  // disconnects below do not reach a scene that is gone.
  for (auto& c : clients) {
    c->resetListners();
    c->onActorInactive = {};
  }
  scenes.clear();
  for (auto& c : clients) c->disconnect();
  busy.stop();
}

}  // namespace
}  // namespace e2e
