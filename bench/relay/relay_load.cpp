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
#include "rawClients.h"
#include "tableActors.h"

namespace {

using namespace corvane::bench;
using corvane::relay::encodeFrame;

const QString kApp = QStringLiteral("8c1d7e52-0b7a-4c6f-9a35-2f6b4e1d9c01");
const QString kChat = QStringLiteral("8c1d7e52-0b7a-4c6f-9a35-2f6b4e1d9c02");

// The bench's own check: the ticket of a user is "bench-" + its id.
class BenchAuthority : public corvane::services::SessionAuthority {
 public:
  std::optional<corvane::services::VerifiedUser> verify(const QString& u, const QString& t) override {
    if (t != QStringLiteral("bench-") + u) return std::nullopt;
    return corvane::services::VerifiedUser{u, u};
  }
};

// Runs the event loop until `ns` on the monotonic clock, sleeping in between.
void waitUntil(qint64 ns) {
  const qint64 left = ns - monoNs();
  if (left <= 0) return;
  QEventLoop loop;
  QTimer::singleShot(int(left / 1000000) + 1, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until `done` holds (checked 20 times a second) or `limitMs` passes.
bool waitFor(const std::function<bool()>& done, int limitMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(50);
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

int serve(int core) {
  if (core >= 0 && !pinTo({core})) fprintf(stderr, "relay: could not pin to core %d\n", core);
  raiseFdLimit();
  BenchAuthority authority;
  corvane::services::RelayConfig config;
  config.nameServerPort = 0;
  config.relayAppId = kApp;
  config.chatAppId = kChat;
  corvane::relay::RelayServer server;
  QString error;
  if (!server.start(config, &authority, nullptr, &error)) {
    fprintf(stderr, "relay: %s\n", qPrintable(error));
    return 1;
  }
  printf("ports %d %d\n", server.matchmakingPort(), server.roomServerPort());
  fflush(stdout);
  QTimer report;
  int last = -1;
  QObject::connect(&report, &QTimer::timeout, [&] {
    const int held = server.connectionCount();
    if (held == last) return;
    last = held;
    printf("held %d\n", held);
    fflush(stdout);
  });
  report.start(100);
  return QCoreApplication::exec();
}

QCborMap authFrame(const QString& user) {
  QCborMap a;
  a.insert(QStringLiteral("app"), kApp);
  a.insert(QStringLiteral("ver"), QStringLiteral("1.2"));
  a.insert(QStringLiteral("user"), user);
  a.insert(QStringLiteral("ticket"), QStringLiteral("bench-") + user);
  return a;
}

// One worker: rooms [first, first + count), four actors each. Sends from startNs for
// `seconds`, measures from the second second on, then waits for late deliveries.
int worker(quint16 roomPort, int first, int count, qint64 startNs, int seconds, const QString& out) {
  raiseFdLimit();
  RawLoop loop(quint32(first) * 2654435761u + 1);
  struct Actor {
    RawConn* conn = nullptr;
    int seat = 0;
    bool joined = false;
    qint64 nextSeq = 0, due = 0;
  };
  std::vector<Actor> actors;
  actors.reserve(size_t(count) * 4);
  DeliveryTally tally;
  tally.measureFrom = startNs + 1000000000LL;
  tally.measureTo = startNs + qint64(seconds) * 1000000000LL;
  tally.samplesUs.reserve(size_t(count) * 4 * 4 * 2 * size_t(seconds));
  const qint64 drainUntil = tally.measureTo + 5000000000LL;
  int joined = 0, closed = 0;
  auto open = [&](int room, int seat) {
    actors.push_back(Actor{});
    const size_t index = actors.size() - 1;
    Actor& a = actors.back();
    a.seat = seat;
    a.conn = loop.connect(roomPort, monoNs);
    const QString user = QStringLiteral("r%1s%2").arg(room).arg(seat);
    const QString name = QStringLiteral("bench-%1").arg(room);
    a.conn->onOpen = [&loop, user](RawConn& c) { loop.send(&c, QStringLiteral("auth"), authFrame(user)); };
    a.conn->onFrame = [&, index, user, name](RawConn& c, const corvane::relay::Frame& f) {
      Actor& me = actors[index];
      if (f.kind == QLatin1String("ev")) {
        const QCborMap d = f.body.value(QStringLiteral("data")).toMap();
        tally.heard(index,
                    TableEvent{d.value(QStringLiteral("ns")).toInteger(),
                               int(d.value(QStringLiteral("player")).toInteger()) - 1,
                               d.value(QStringLiteral("seq")).toInteger()},
                    monoNs());
      } else if (f.kind == QLatin1String("authOk")) {
        QCborMap b;
        b.insert(QStringLiteral("req"), 1);
        b.insert(QStringLiteral("name"), name);
        b.insert(QStringLiteral("actorName"), user);
        if (me.seat == 0) b.insert(QStringLiteral("max"), 4);
        loop.send(&c, me.seat == 0 ? QStringLiteral("create") : QStringLiteral("join"), b);
      } else if (f.kind == QLatin1String("joined")) {
        me.joined = true;
        ++joined;
      } else if (f.kind == QLatin1String("res") || f.kind == QLatin1String("err")) {
        fprintf(stderr, "refused: %s\n", qPrintable(f.body.value(QStringLiteral("msg")).toString()));
      }
    };
    a.conn->onClosed = [&, index](RawConn&) {
      if (actors[index].joined) ++closed;
    };
  };
  auto sendEvent = [&](Actor& a) {
    const qint64 ns = monoNs();
    QCborMap data;
    data.insert(QStringLiteral("ns"), ns);
    data.insert(QStringLiteral("seq"), a.nextSeq++);
    data.insert(QStringLiteral("card"), 23);
    data.insert(QStringLiteral("player"), a.seat + 1);
    QCborMap ev;
    ev.insert(QStringLiteral("code"), 106);
    ev.insert(QStringLiteral("data"), data);
    loop.send(a.conn, QStringLiteral("ev"), ev);
    if (tally.measured(ns)) ++tally.sent;
  };
  // Creators first, then the others once every room exists; a bounded number of
  // connections under way at a time.
  int nextRoom = 0;
  bool othersOpened = false;
  double cpu0 = 0, cpu1 = 0;
  bool phased = false, cpuStarted = false, cpuDone = false;
  for (;;) {
    loop.poll(1);
    const qint64 now = monoNs();
    if (nextRoom < count) {
      for (int k = 0; k < 50 && nextRoom < count && nextRoom - joined < 400; ++k) open(first + nextRoom++, 0);
    } else if (!othersOpened && joined >= count) {
      othersOpened = true;
      for (int r = 0; r < count; ++r)
        for (int s = 1; s < 4; ++s) open(first + r, s);
    }
    if (now < startNs) continue;
    if (!phased) {
      phased = true;
      for (Actor& a : actors) a.due = startNs + QRandomGenerator::global()->bounded(500) * 1000000LL;
    }
    if (!cpuStarted && now >= tally.measureFrom) {
      cpuStarted = true;
      cpu0 = cpuSeconds();
    }
    if (now <= tally.measureTo) {
      // Every actor sends 2 events per second, each at its own phase.
      for (Actor& a : actors) {
        if (!a.joined || now < a.due) continue;
        a.due += 500000000LL;
        sendEvent(a);
      }
      continue;
    }
    if (!cpuDone) {
      cpuDone = true;
      cpu1 = cpuSeconds();
    }
    if (tally.arrived < 4 * tally.sent && now < drainUntil) continue;
    break;
  }
  QFile lat(out + QStringLiteral(".lat"));
  if (lat.open(QIODevice::WriteOnly))
    lat.write(reinterpret_cast<const char*>(tally.samplesUs.data()), qint64(tally.samplesUs.size() * sizeof(quint32)));
  QFile txt(out + QStringLiteral(".txt"));
  const double window = double(tally.measureTo - tally.measureFrom) / 1e9;
  if (txt.open(QIODevice::WriteOnly))
    txt.write(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                  .arg(joined)
                  .arg(tally.sent)
                  .arg(tally.arrived)
                  .arg(tally.late)
                  .arg(tally.duplicated)
                  .arg(tally.outOfOrder)
                  .arg(closed)
                  .arg((cpu1 - cpu0) / window * 100.0, 0, 'f', 1)
                  .arg(actors.size())
                  .toLatin1());
  return 0;
}

struct Relay {
  QProcess proc;
  quint16 mm = 0, rooms = 0;
  int held = 0;
  bool start(const QString& bin, int core) {
    QObject::connect(&proc, &QProcess::readyReadStandardOutput, [this] {
      while (proc.canReadLine()) {
        const QList<QByteArray> w = proc.readLine().trimmed().split(' ');
        if (w.value(0) == "ports") {
          mm = quint16(w.value(1).toInt());
          rooms = quint16(w.value(2).toInt());
        } else if (w.value(0) == "held") {
          held = w.value(1).toInt();
        }
      }
    });
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc.start(bin, {QStringLiteral("--serve"), QString::number(core)});
    waitFor([&] { return rooms != 0 || proc.state() == QProcess::NotRunning; }, 20000);
    return rooms != 0;
  }
  ~Relay() {
    proc.kill();
    proc.waitForFinished();
  }
};

// The processes of the load: every CPU but the relay's.
std::unique_ptr<QProcess> startLoad(const QString& self, const QStringList& args) {
  auto p = std::make_unique<QProcess>();
  p->setProcessChannelMode(QProcess::ForwardedChannels);
  p->start(self, args);
  return p;
}

int defaultCore() {
  const std::vector<int> cpus = allowedCpus();
  return cpus.empty() ? 0 : cpus.back();
}

int rooms(const QString& self, const QString& relayBin, int n, int seconds, int workers, int core) {
  Relay relay;
  if (!relay.start(relayBin, core)) return 1;
  QTemporaryDir dir;
  const qint64 rampNs = qint64(3 + n / 400) * 1000000000LL;
  const qint64 startNs = monoNs() + rampNs;
  std::vector<std::unique_ptr<QProcess>> procs;
  const int per = (n + workers - 1) / workers;
  for (int w = 0, first = 0; first < n; ++w, first += per)
    procs.push_back(startLoad(self, {QStringLiteral("--worker"), QString::number(relay.rooms), QString::number(first),
                                     QString::number(std::min(per, n - first)), QString::number(startNs),
                                     QString::number(seconds), dir.filePath(QStringLiteral("w%1").arg(w))}));
  waitUntil(startNs + 1000000000LL);
  const double cpu0 = cpuSeconds(relay.proc.processId());
  const qint64 t0 = monoNs();
  waitUntil(startNs + qint64(seconds) * 1000000000LL);
  const double cpu1 = cpuSeconds(relay.proc.processId());
  const double window = double(monoNs() - t0) / 1e9;
  const int held = relay.held;
  const qint64 rss = rssKb(relay.proc.processId());
  waitFor([&] { return std::all_of(procs.begin(), procs.end(), [](auto& p) { return p->state() == QProcess::NotRunning; }); },
          120000);
  std::vector<quint32> all;
  qint64 joined = 0, sent = 0, arrived = 0, late = 0, dup = 0, ooo = 0, closed = 0, actors = 0;
  double workerCpuMax = 0;
  for (size_t w = 0; w < procs.size(); ++w) {
    QFile f(dir.filePath(QStringLiteral("w%1.lat").arg(w)));
    if (f.open(QIODevice::ReadOnly)) {
      const QByteArray b = f.readAll();
      const auto* v = reinterpret_cast<const quint32*>(b.constData());
      all.insert(all.end(), v, v + b.size() / qsizetype(sizeof(quint32)));
    }
    QFile t(dir.filePath(QStringLiteral("w%1.txt").arg(w)));
    if (!t.open(QIODevice::ReadOnly)) {
      fprintf(stderr, "worker %zu left no figures\n", w);
      continue;
    }
    const QList<QByteArray> x = t.readAll().trimmed().split(' ');
    joined += x.value(0).toLongLong();
    sent += x.value(1).toLongLong();
    arrived += x.value(2).toLongLong();
    late += x.value(3).toLongLong();
    dup += x.value(4).toLongLong();
    ooo += x.value(5).toLongLong();
    closed += x.value(6).toLongLong();
    workerCpuMax = std::max(workerCpuMax, x.value(7).toDouble());
    actors += x.value(8).toLongLong();
  }
  std::sort(all.begin(), all.end());
  const double cpu = (cpu1 - cpu0) / window * 100.0;
  const qint64 expected = 4 * sent;
  printf("rooms %d clients %lld joined %lld held %d workers %zu\n", n, actors, joined, held, procs.size());
  printf("  events sent %lld deliveries expected %lld arrived %lld (late %lld) lost %lld duplicated %lld "
         "out-of-order %lld connections-closed %lld\n",
         sent, expected, arrived, late, expected - arrived, dup, ooo, closed);
  printf("  latency p50 %.3f ms p99 %.3f ms max %.3f ms\n", percentileMs(all, 0.5), percentileMs(all, 0.99),
         percentileMs(all, 1.0));
  printf("  relay cpu %.1f %% of core %d, %.2f us per delivered frame, rss %lld kB; busiest worker %.0f %% of a core%s\n",
         cpu, core, arrived ? (cpu1 - cpu0) * 1e6 / double(arrived) : 0.0, rss,
         workerCpuMax, workerCpuMax > 85 ? " (GENERATOR SATURATED: add --workers)" : "");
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
  if (!relay.start(relayBin, core)) return 1;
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
    procs.push_back(startLoad(self, {QStringLiteral("--idle-worker"), QString::number(relay.mm),
                                     QString::number(first), QString::number(std::min(per, n - deadGroup - first))}));
  auto dead = startLoad(self, {QStringLiteral("--idle-worker"), QString::number(relay.mm),
                               QString::number(n - deadGroup), QString::number(deadGroup)});
  const bool all = waitFor([&] { return relay.held >= n; }, 180000);
  const double rampS = double(monoNs() - rampStart) / 1e9;
  const qint64 overflows = listenOverflows() - overflows0;
  // Several rounds of the clients' pings before and while measuring.
  waitUntil(monoNs() + 5000000000LL);
  const int heldBefore = relay.held;
  const double cpu0 = cpuSeconds(relay.proc.processId());
  const qint64 t0 = monoNs();
  waitUntil(t0 + qint64(seconds) * 1000000000LL);
  const double cpu = (cpuSeconds(relay.proc.processId()) - cpu0) / (double(monoNs() - t0) / 1e9) * 100.0;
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
      c->onOpen = [&loop, user](RawConn& conn) { loop.send(&conn, QStringLiteral("auth"), authFrame(user)); };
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
  if (argc > 1 && qstrcmp(argv[1], "--serve") == 0 && !qEnvironmentVariableIsSet("CORVANE_RELAY_STOCK_LOOP"))
    corvane::relay::installEpollDispatcher();
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments();
  const QString self = app.applicationFilePath();
  auto opt = [&](const QString& name, int fallback) {
    const int i = int(a.indexOf(name));
    return i >= 0 && i + 1 < a.size() ? a[i + 1].toInt() : fallback;
  };
  if (a.value(1) == QLatin1String("--serve")) return serve(a.value(2).toInt());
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
  if (a.value(1) == QLatin1String("rooms") || a.value(1) == QLatin1String("idle")) pinTo(allBut(core));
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
          "usage: relay_load rooms N [--seconds S] [--workers W] [--core K] | relay_load idle N [--seconds S] [--core K]\n");
  return 2;
}
