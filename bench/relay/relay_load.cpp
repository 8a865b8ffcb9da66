// Load generator for the relay: real WebSocket clients over loopback.
//
//   relay_load rooms N [--seconds S] [--workers W] [--core K]
//       starts the relay in a child process pinned to core K, fills N rooms of four actors
//       each (spread over W worker processes that never run on core K), lets every actor
//       send 2 events per second, and reports what was sent and what arrived (lost,
//       duplicated, out of order), the delivery latency (send to arrival at every actor, the
//       sender included, late arrivals after the window included), and the relay's CPU over
//       the measured window, also per delivered frame.
//   relay_load idle N [--seconds S] [--core K]
//       opens N connections to the matchmaking server that behave as the app's do in the
//       lobby (they ask for the room list and ping when the server has been quiet for 2 s),
//       and reports the relay's memory per connection and its CPU while they idle, the
//       listen-queue overflows while they connected, and how long the relay takes to notice
//       a group of them that goes dead.
//
// Both take --rx-cores K1,K2: the loopback's receive work goes to those cores for the run
// (see ReceiveSteering), the load keeps off them.
//
// Internal modes: --serve (the relay process), --worker and --idle-worker (shares of the clients).
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "relay/epollDispatcher.h"
#include "relay/relayServer.h"
#include "relay/wire.h"
#include "relayBench.h"

namespace {

using namespace corvane::bench;
using corvane::relay::encodeFrame;

// One worker: rooms [first, first + count). Sends from startNs for `seconds`, measures from
// the second second on, then waits for late deliveries.
int worker(quint16 roomPort, int first, int count, qint64 startNs, int seconds, const QString& out) {
  RoomWork w;
  w.port = roomPort;
  w.first = first;
  w.count = count;
  w.startNs = startNs;
  w.measureFrom = startNs + 1000000000LL;
  w.measureTo = startNs + qint64(seconds) * 1000000000LL;
  w.appId = kBenchApp;
  w.account = [](int room, int seat) { return benchAccount(QStringLiteral("r%1s%2").arg(room).arg(seat)); };
  w.out = out;
  return runRooms(w);
}

int defaultCore() {
  const std::vector<int> cpus = allowedCpus();
  return cpus.empty() ? 0 : cpus.back();
}

int rooms(const QString& self, const QString& relayBin, int n, int seconds, int workers, int core) {
  Relay relay;
  if (!relay.start(relayBin, {QStringLiteral("--cpu"), QString::number(core)})) return 1;
  QTemporaryDir dir;
  const qint64 rampNs = qint64(3 + n / 400) * 1000000000LL;
  const qint64 startNs = monoNs() + rampNs;
  std::vector<std::unique_ptr<QProcess>> procs;
  const int per = (n + workers - 1) / workers;
  for (int w = 0, first = 0; first < n; ++w, first += per)
    procs.push_back(startProcess(self, {QStringLiteral("--worker"), QString::number(relay.rooms), QString::number(first),
                                     QString::number(std::min(per, n - first)), QString::number(startNs),
                                     QString::number(seconds), dir.filePath(QStringLiteral("w%1").arg(w))}));
  waitUntil(startNs + 1000000000LL);
  StealMeter steal({core});
  steal.start();
  const double cpu0 = cpuSeconds(relay.proc.processId());
  const qint64 t0 = monoNs();
  waitUntil(startNs + qint64(seconds) * 1000000000LL);
  const double cpu1 = cpuSeconds(relay.proc.processId());
  const double window = double(monoNs() - t0) / 1e9;
  const int held = relay.held;
  const qint64 rss = rssKb(relay.proc.processId());
  waitFor([&] { return allFinished(procs); }, 120000);
  RoomFigures figures;
  for (size_t w = 0; w < procs.size(); ++w) figures.add(dir.filePath(QStringLiteral("w%1").arg(w)));
  printf("rooms %d clients %lld joined %lld held %d workers %zu\n", n, figures.actors, figures.joined, held, procs.size());
  figures.print("rooms");
  printf("  relay cpu %.1f %% of core %d, %.2f us per delivered frame, rss %lld kB\n", (cpu1 - cpu0) / window * 100.0,
         core, figures.arrived ? (cpu1 - cpu0) * 1e6 / double(figures.arrived) : 0.0, rss);
  steal.print();
  return 0;
}

qint64 listenOverflows() {
  QFile f(QStringLiteral("/proc/net/netstat"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> lines = f.readAll().split('\n');
  for (int i = 0; i + 1 < lines.size(); ++i) {
    if (!lines[i].startsWith("TcpExt:") || !lines[i + 1].startsWith("TcpExt:")) continue;
    const QList<QByteArray> names = lines[i].split(' '), values = lines[i + 1].split(' ');
    for (int k = 0; k < names.size(); ++k)
      if (names[k] == "ListenOverflows") return values.value(k).toLongLong();
  }
  return -1;
}

int idle(const QString& self, const QString& relayBin, int n, int seconds, int core) {
  Relay relay;
  if (!relay.start(relayBin, {QStringLiteral("--cpu"), QString::number(core)})) return 1;
  raiseFdLimit();
  waitUntil(monoNs() + 500000000LL);
  const qint64 rss0 = rssKb(relay.proc.processId());
  const qint64 overflows0 = listenOverflows();
  // A small group of its own goes dead at the end; the rest come in shares of 4,000
  // (one process cannot hold both ends of them all).
  const int deadGroup = std::min(200, n / 10);
  const int per = 4000;
  std::vector<std::unique_ptr<QProcess>> procs;
  const qint64 rampStart = monoNs();
  for (int first = 0; first < n - deadGroup; first += per)
    procs.push_back(startProcess(self, {QStringLiteral("--idle-worker"), QString::number(relay.mm),
                                     QString::number(first), QString::number(std::min(per, n - deadGroup - first))}));
  auto dead = startProcess(self, {QStringLiteral("--idle-worker"), QString::number(relay.mm),
                               QString::number(n - deadGroup), QString::number(deadGroup)});
  const bool all = waitFor([&] { return relay.held >= n; }, 180000);
  const double rampS = double(monoNs() - rampStart) / 1e9;
  const qint64 overflows = listenOverflows() - overflows0;
  // Several rounds of the clients' pings before and while measuring.
  waitUntil(monoNs() + 5000000000LL);
  const int heldBefore = relay.held;
  StealMeter steal({core});
  steal.start();
  const double cpu0 = cpuSeconds(relay.proc.processId());
  const qint64 t0 = monoNs();
  waitUntil(t0 + qint64(seconds) * 1000000000LL);
  const double cpu = (cpuSeconds(relay.proc.processId()) - cpu0) / (double(monoNs() - t0) / 1e9) * 100.0;
  steal.stop();
  const qint64 rss = rssKb(relay.proc.processId());
  const int heldAfter = relay.held;
  // The dead group: stopped, its sockets stay open and silent.
  const int target = relay.held - deadGroup;
  kill(pid_t(dead->processId()), SIGSTOP);
  const qint64 stopped = monoNs();
  const bool noticed = waitFor([&] { return relay.held <= target; }, 20000);
  const double noticedS = double(monoNs() - stopped) / 1e9;
  const int heldAtEnd = relay.held;
  printf("idle asked %d%s, connected in %.1f s, listen-queue overflows %lld\n", n, all ? "" : " (NOT ALL HELD)", rampS,
         overflows);
  printf("  held %d before and %d after %d s idle; relay cpu %.1f %% of core %d; rss %lld kB (%lld kB before), "
         "%.2f kB per connection\n",
         heldBefore, heldAfter, seconds, cpu, core, rss, rss0,
         heldAfter > 0 ? double(rss - rss0) / double(heldAfter) : 0.0);
  printf("  %d connections gone silent: %s after %.2f s (held %d)\n", deadGroup,
         noticed ? "all dropped" : "NOT all dropped", noticedS, heldAtEnd);
  steal.print();
  kill(pid_t(dead->processId()), SIGKILL);
  for (auto& p : procs) p->kill();
  for (auto& p : procs) p->waitForFinished();
  dead->waitForFinished();
  return 0;
}

// Connections that behave as the app's room client in the lobby: authenticate, ask for
// the room list, and ping whenever the server has said nothing for 2 s.
int idleWorker(quint16 port, int first, int count) {
  raiseFdLimit();
  RawLoop loop(quint32(first) + 7);
  int opened = 0, answered = 0;
  qint64 lastCheck = 0;
  for (;;) {
    loop.poll(opened < count ? 1 : 50);
    const qint64 now = monoNs();
    for (int k = 0; k < 50 && opened < count && opened - answered < 500; ++k, ++opened) {
      RawConn* c = loop.connect(port, monoNs);
      const QString user = QStringLiteral("idle%1").arg(first + opened);
      c->onOpen = [&loop, user](RawConn& conn) {
        loop.send(&conn, QStringLiteral("auth"), authFrame(kBenchApp, benchAccount(user)));
      };
      c->onFrame = [&loop, &answered](RawConn& conn, const corvane::relay::Frame& f) {
        if (f.kind == QLatin1String("authOk")) loop.send(&conn, QStringLiteral("lobby"));
        if (f.kind == QLatin1String("lobby")) ++answered;
      };
    }
    if (now - lastCheck < 250000000LL) continue;
    lastCheck = now;
    for (const auto& c : loop.conns())
      if (c->stage == RawConn::Stage::Open && now - c->heard >= 2000000000LL && now - c->pinged >= 2000000000LL) {
        c->pinged = now;
        loop.ping(c.get());
      }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The relay process waits with epoll unless told otherwise (to compare with the stock loop).
  prepareServe(argc, argv);
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments();
  const QString self = app.applicationFilePath();
  auto opt = [&](const QString& name, int fallback) { return intOption(a, name, fallback); };
  if (a.value(1) == QLatin1String("--serve")) return serveRelay(opt(QStringLiteral("--cpu"), -1));
  if (a.value(1) == QLatin1String("--worker"))
    return worker(quint16(a.value(2).toInt()), a.value(3).toInt(), a.value(4).toInt(), a.value(5).toLongLong(),
                  a.value(6).toInt(), a.value(7));
  if (a.value(1) == QLatin1String("--idle-worker"))
    return idleWorker(quint16(a.value(2).toInt()), a.value(3).toInt(), a.value(4).toInt());
  const int core = opt(QStringLiteral("--core"), defaultCore());
  // Another build's relay_load may serve, to compare relays under the same load.
  const int binAt = int(a.indexOf(QStringLiteral("--relay-bin")));
  const QString relayBin = binAt > 0 && binAt + 1 < a.size() ? a[binAt + 1] : self;
  // The load never runs on the relay's core, nor does this coordinating process.
  if (a.value(1) == QLatin1String("rooms") || a.value(1) == QLatin1String("idle")) {
    pinTo(allBut(core));
    if (!raisePriority()) fprintf(stderr, "relay_load: running at normal priority beside the machine's other work\n");
  }
  ReceiveSteering steering;
  if ((a.value(1) == QLatin1String("rooms") || a.value(1) == QLatin1String("idle")) &&
      !steerReceive(steering, a, {core}))
    return 2;
  if (a.value(1) == QLatin1String("rooms")) {
    const int n = a.value(2).toInt();
    // About 250 rooms (1,000 clients) per worker keeps every worker below a fifth of a core.
    const int fallbackWorkers = std::clamp((n + 249) / 250, 1, std::max(1, int(allBut(core).size()) - 1));
    return rooms(self, relayBin, n, opt(QStringLiteral("--seconds"), 10), opt(QStringLiteral("--workers"), fallbackWorkers),
                 core);
  }
  if (a.value(1) == QLatin1String("idle"))
    return idle(self, relayBin, a.value(2).toInt(), opt(QStringLiteral("--seconds"), 20), core);
  fprintf(stderr,
          "usage: relay_load rooms N [--seconds S] [--workers W] [--core K] [--rx-cores K1,K2] | relay_load idle N "
          "[--seconds S] [--core K] [--rx-cores K1,K2]\n");
  return 2;
}
