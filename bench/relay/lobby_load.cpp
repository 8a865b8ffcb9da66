// Load generator for the relay's lobby: real WebSocket clients over loopback.
//
//   lobby_load [--clients N] [--rooms R] [--rate C] [--seconds S] [--workers W] [--cpu K]
//       starts the relay in a child process (one thread, so on one core; kept to processor K
//       when given, the load then kept off it), creates R rooms with the app's eleven room
//       properties, puts N clients in the lobby (spread over W worker processes), then
//       changes C rooms a second (each change opens or closes one room, in turn) for S
//       seconds. Reports the delivery latency of the lobby's updates (from the change to its
//       arrival at every lobby client), how many arrived of those due, and the relay
//       process's CPU and memory over the measured window.
//
// A change is sent on a fixed schedule (change i at start + i / C seconds, to room i mod R),
// so a lobby client knows from its arrival time which change an update carries; the
// latency counts from the scheduled time, so any lateness of the sender counts against the
// relay (the sender's own lateness is reported too).
//
// Internal modes: --serve (the relay), --holder (the rooms' creators, who make the
// changes) and --lobby (a share of the lobby clients). Children say "ready" on their output
// and start on "go <start ns> <end ns>" from their input.
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include <QCborArray>
#include <QCborValue>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "relay/wire.h"
#include "relayBench.h"

namespace {

using namespace corvane::bench;
using corvane::relay::encodeFrame;

QString roomName(int r) { return QStringLiteral("lob-%1").arg(r, 5, 10, QLatin1Char('0')); }

// A room as the app creates it: the eleven custom properties.
QCborMap roomProps(int r) {
  QCborMap rules;
  rules.insert(QStringLiteral("Kick To Win"), r % 2 ? QStringLiteral("On") : QStringLiteral("Off"));
  rules.insert(QStringLiteral("Game Points"), 1 + r % 2);
  QCborMap p;
  p.insert(QStringLiteral("avatar"), 1 + r % 180);
  p.insert(QStringLiteral("creator"), QStringLiteral("Player%1").arg(r));
  p.insert(QStringLiteral("host"), QStringLiteral("Player%1").arg(r));
  p.insert(QStringLiteral("clan"), QStringLiteral("Clan%1").arg(r % 50));
  if (r % 7 == 0) p.insert(QStringLiteral("password"), QStringLiteral("owls"));
  p.insert(QStringLiteral("rules"), rules);
  p.insert(QStringLiteral("autoTimerOn"), 1 + r % 4);
  p.insert(QStringLiteral("minScore"), r % 5 ? 0 : 1000);
  p.insert(QStringLiteral("playerCount"), 2 + r % 3);
  p.insert(QStringLiteral("playerMax"), 2 + r % 3);
  p.insert(QStringLiteral("botCount"), 2 - r % 3);
  return p;
}

// Waits for "go <start> <end>" on standard input.
struct GoSignal {
  QSocketNotifier notifier{STDIN_FILENO, QSocketNotifier::Read};
  QByteArray buffer;
  std::function<void(qint64, qint64)> onGo;
  GoSignal() {
    QObject::connect(&notifier, &QSocketNotifier::activated, [this] {
      char chunk[256];
      const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n <= 0) {
        notifier.setEnabled(false);
        return;
      }
      buffer.append(chunk, int(n));
      const int nl = buffer.indexOf('\n');
      if (nl < 0) return;
      const QList<QByteArray> w = buffer.left(nl).split(' ');
      buffer.clear();
      if (w.value(0) == "go" && onGo) onGo(w.value(1).toLongLong(), w.value(2).toLongLong());
    });
  }
};

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// The creators of the rooms, one connection each; on "go" they make the changes.
int holder(quint16 roomPort, int rooms, int rate) {
  raiseFdLimit();
  std::vector<std::unique_ptr<TableActor>> creators;
  int joined = 0, next = 0;
  const QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(roomPort));
  QTimer ramp;
  QObject::connect(&ramp, &QTimer::timeout, [&] {
    for (int k = 0; k < 25 && next < rooms; ++k, ++next) {
      auto c = std::make_unique<TableActor>();
      c->props = roomProps(next);
      c->onEvent = [](const TableEvent&) {};
      c->onJoined = [&] {
        if (++joined == rooms) say("ready");
      };
      c->onRefused = [](const QString& msg) {
        if (!msg.isEmpty()) std::fprintf(stderr, "holder refused: %s\n", qPrintable(msg));
      };
      const QString user = QStringLiteral("host%1").arg(next);
      c->open(url, authFrame(user), roomName(next), user, 0);
      creators.push_back(std::move(c));
    }
    if (next == rooms) ramp.stop();
  });
  ramp.start(5);

  const qint64 interval = 1000000000LL / rate;
  std::vector<bool> open(std::size_t(rooms), true);
  std::vector<qint64> lateUs;
  qint64 start = 0, end = 0, i = 0, req = 1;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = monoNs();
    for (; start + i * interval <= std::min(now, end); ++i) {
      const int r = int(i % rooms);
      open[std::size_t(r)] = !open[std::size_t(r)];
      QCborMap b;
      b.insert(QStringLiteral("req"), ++req);
      b.insert(QStringLiteral("key"), QStringLiteral("open"));
      b.insert(QStringLiteral("value"), bool(open[std::size_t(r)]));
      creators[std::size_t(r)]->socket->sendBinaryMessage(encodeFrame(QStringLiteral("setProp"), b));
      lateUs.push_back((monoNs() - (start + i * interval)) / 1000);
    }
    if (now > end + 2000000000LL) {
      std::sort(lateUs.begin(), lateUs.end());
      const auto at = [&](double q) { return lateUs.empty() ? 0 : lateUs[std::size_t(q * double(lateUs.size() - 1))]; };
      std::printf("sent %zu late-p99-us %lld late-max-us %lld\n", lateUs.size(), (long long)at(0.99), (long long)at(1.0));
      std::fflush(stdout);
      QCoreApplication::quit();
    }
  });
  GoSignal go;
  go.onGo = [&](qint64 s, qint64 e) {
    start = s;
    end = e;
    tick.start(1);
  };
  return QCoreApplication::exec();
}

// A share of the lobby clients: each enters the lobby and times every update it gets.
int lobbyWorker(quint16 mmPort, int first, int count, int rooms, int rate, const QString& out) {
  raiseFdLimit();
  std::vector<std::unique_ptr<QWebSocket>> clients;
  std::vector<quint32> samples;
  int listed = 0, opened = 0, dropped = 0;
  qint64 start = 0, end = 0, measureFrom = 0;
  const qint64 interval = 1000000000LL / rate;
  qint64 lobbyBytes = 0;
  const QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(mmPort));
  auto arrived = [&](QWebSocket* s, const QByteArray& bytes) {
    const qint64 now = monoNs();
    const QCborMap f = QCborValue::fromCbor(bytes).toMap();
    const QString kind = f.value(QStringLiteral("t")).toString();
    if (kind == QLatin1String("authOk")) {
      s->sendBinaryMessage(encodeFrame(QStringLiteral("lobby"), {}));
    } else if (kind == QLatin1String("lobby")) {
      lobbyBytes = std::max<qint64>(lobbyBytes, bytes.size());
      if (++listed == count) say("ready");
    } else if (kind == QLatin1String("rooms") && start > 0 && now >= measureFrom && now <= end) {
      const qint64 n = (now - start) / interval;  // the last change due by now
      for (const QCborValue v : f.value(QStringLiteral("upd")).toArray()) {
        const int r = v.toMap().value(QStringLiteral("name")).toString().mid(4).toInt();
        if (n < r) continue;
        const qint64 i = n - ((n - r) % rooms);
        samples.push_back(quint32((now - (start + i * interval)) / 1000));
      }
    } else if (kind == QLatin1String("err")) {
      std::fprintf(stderr, "lobby client refused: %s\n", qPrintable(f.value(QStringLiteral("msg")).toString()));
    }
  };
  // Clients enter a few at a time: each lobby list is some 200 kB for the relay to build
  // and send, and a relay kept busy too long drops the clients it has not heard from.
  QTimer ramp;
  QObject::connect(&ramp, &QTimer::timeout, [&] {
    for (int k = 0; k < 10 && opened < count && opened - listed < 20; ++k, ++opened) {
      auto s = std::make_unique<QWebSocket>();
      QWebSocket* sp = s.get();
      const QString user = QStringLiteral("lobby%1").arg(first + opened);
      QObject::connect(sp, &QWebSocket::connected,
                       [sp, user] { sp->sendBinaryMessage(encodeFrame(QStringLiteral("auth"), authFrame(user))); });
      QObject::connect(sp, &QWebSocket::binaryMessageReceived, [sp, &arrived](const QByteArray& b) { arrived(sp, b); });
      QObject::connect(sp, &QWebSocket::disconnected, [&] {
        if (end == 0 || monoNs() < end) ++dropped;  // the relay's own end is not a drop
      });
      sp->open(url);
      clients.push_back(std::move(s));
    }
    if (opened == count) ramp.stop();
  });
  ramp.start(5);
  QTimer finish;
  QObject::connect(&finish, &QTimer::timeout, [&] {
    if (start == 0 || monoNs() < end + 1000000000LL) return;
    writeLatencies(out, samples);
    std::printf("lobby-bytes %lld\n", (long long)lobbyBytes);
    if (dropped) std::printf("dropped %d\n", dropped);
    std::fflush(stdout);
    QCoreApplication::quit();
  });
  finish.start(100);
  GoSignal go;
  go.onGo = [&](qint64 s, qint64 e) {
    start = s;
    end = e;
    measureFrom = s + 1000000000LL;
  };
  return QCoreApplication::exec();
}

struct Child {
  std::unique_ptr<QProcess> proc = std::make_unique<QProcess>();
  bool ready = false;
  QList<QByteArray> lines;
};

std::unique_ptr<Child> startChild(const QString& self, const QStringList& args) {
  auto c = std::make_unique<Child>();
  Child* raw = c.get();
  c->proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QObject::connect(c->proc.get(), &QProcess::readyReadStandardOutput, [raw] {
    while (raw->proc->canReadLine()) {
      const QByteArray line = raw->proc->readLine().trimmed();
      if (line == "ready") raw->ready = true;
      else raw->lines << line;
    }
  });
  c->proc->start(self, args);
  return c;
}

int run(const QString& self, int clients, int rooms, int rate, int seconds, int workers, int cpu) {
  Relay relay;
  if (!relay.start(self, {QStringLiteral("--cpu"), QString::number(cpu)})) return 1;
  QTemporaryDir dir;
  auto holderProc = startChild(self, {QStringLiteral("--holder"), QString::number(relay.rooms), QString::number(rooms),
                                      QString::number(rate)});
  const qint64 rampUntil = monoNs() + 120000000000LL;
  while (!holderProc->ready && monoNs() < rampUntil && holderProc->proc->state() != QProcess::NotRunning) waitEvents(20);
  if (!holderProc->ready) {
    std::fprintf(stderr, "the rooms were not all created\n");
    return 1;
  }
  std::vector<std::unique_ptr<Child>> lobbies;
  const int per = (clients + workers - 1) / workers;
  for (int w = 0, first = 0; first < clients; ++w, first += per)
    lobbies.push_back(startChild(self, {QStringLiteral("--lobby"), QString::number(relay.mm), QString::number(first),
                                        QString::number(std::min(per, clients - first)), QString::number(rooms),
                                        QString::number(rate), dir.filePath(QStringLiteral("w%1").arg(w))}));
  auto allReady = [&] {
    return std::all_of(lobbies.begin(), lobbies.end(), [](const auto& c) { return c->ready; });
  };
  while (!allReady() && monoNs() < rampUntil) waitEvents(20);
  if (!allReady()) {
    std::fprintf(stderr, "the lobby clients did not all enter the lobby\n");
    return 1;
  }
  const qint64 start = monoNs() + 2000000000LL;
  const qint64 end = start + qint64(seconds) * 1000000000LL;
  const QByteArray go = "go " + QByteArray::number(start) + ' ' + QByteArray::number(end) + '\n';
  holderProc->proc->write(go);
  for (auto& c : lobbies) c->proc->write(go);
  waitUntil(start + 1000000000LL);
  const double cpu0 = cpuSeconds(relay.proc.processId());
  const qint64 t0 = monoNs();
  waitUntil(end);
  const double cpu1 = cpuSeconds(relay.proc.processId());
  const double window = double(monoNs() - t0) / 1e9;
  const qint64 rss = rssKb(relay.proc.processId());
  const int held = relay.held;
  // What is still queued when the window ends is not measured; the relay goes first, so
  // that it does not write to clients that are leaving.
  waitUntil(end + 500000000LL);
  relay.proc.kill();
  relay.proc.waitForFinished();
  holderProc->proc->waitForFinished(-1);
  for (auto& c : lobbies) c->proc->waitForFinished(-1);
  QCoreApplication::processEvents();
  std::vector<quint32> all;
  for (size_t w = 0; w < lobbies.size(); ++w) readLatencies(dir.filePath(QStringLiteral("w%1").arg(w)), &all);
  std::sort(all.begin(), all.end());
  QByteArray sent, lobbyBytes;
  for (const QByteArray& l : holderProc->lines)
    if (l.startsWith("sent")) sent = l;
  for (const QByteArray& l : lobbies.front()->lines)
    if (l.startsWith("lobby-bytes")) lobbyBytes = l.mid(12);
  int dropped = 0;
  for (const auto& c : lobbies)
    for (const QByteArray& l : c->lines)
      if (l.startsWith("dropped ")) dropped += l.mid(8).toInt();
  const double due = double(rate) * double(seconds - 1) * double(clients);
  const double cpuPct = (cpu1 - cpu0) / window * 100.0;
  std::printf("lobby clients %d, rooms %d, %d changes/s for %d s, relay %s\n", clients, rooms, rate, seconds,
              cpu >= 0 ? qPrintable(QStringLiteral("kept to cpu %1").arg(cpu)) : "on any one core");
  std::printf("connections held at the end %d, lobby clients dropped by the relay %d, lobby list %s bytes per client\n",
              held, dropped, lobbyBytes.constData());
  std::printf("deliveries %zu of about %.0f due (%.1f %%)\n", all.size(), due, due > 0 ? 100.0 * double(all.size()) / due : 0.0);
  std::printf("update delivery p50 %.2f ms  p99 %.2f ms  max %.2f ms   target p99 < 100 ms: %s\n", percentileMs(all, 0.5),
              percentileMs(all, 0.99), percentileMs(all, 1.0),
              !all.empty() && percentileMs(all, 0.99) < 100 ? "met" : "MISSED");
  std::printf("relay cpu %.1f %% of one core, rss %lld kB\n", cpuPct, (long long)rss);
  std::printf("changes: %s\n", sent.constData());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The children go with the program, also when it is stopped.
  if (argc > 1 && (qstrcmp(argv[1], "--serve") == 0 || qstrcmp(argv[1], "--holder") == 0 || qstrcmp(argv[1], "--lobby") == 0))
    prctl(PR_SET_PDEATHSIG, SIGTERM);
  prepareServe(argc, argv);
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments();
  const QString self = app.applicationFilePath();
  auto opt = [&](const QString& name, int fallback) { return intOption(a, name, fallback); };
  if (a.value(1) == QLatin1String("--serve")) return serveRelay(opt(QStringLiteral("--cpu"), -1));
  if (a.value(1) == QLatin1String("--holder"))
    return holder(quint16(a.value(2).toInt()), a.value(3).toInt(), a.value(4).toInt());
  if (a.value(1) == QLatin1String("--lobby"))
    return lobbyWorker(quint16(a.value(2).toInt()), a.value(3).toInt(), a.value(4).toInt(), a.value(5).toInt(),
                       a.value(6).toInt(), a.value(7));
  if (a.size() > 1 && !a.value(1).startsWith(QLatin1String("--"))) {
    std::fprintf(stderr,
                 "usage: lobby_load [--clients N] [--rooms R] [--rate C] [--seconds S] [--workers W] [--cpu K] "
                 "[--rx-cores K1,K2]\n");
    return 2;
  }
  // With the relay kept to one processor, the load (this process and its children) keeps off it.
  const int cpu = opt(QStringLiteral("--cpu"), -1);
  if (cpu >= 0) pinTo(allBut(cpu));
  ReceiveSteering steering;
  if (!steerReceive(steering, a, {cpu})) return 2;
  return run(self, opt(QStringLiteral("--clients"), 5000), opt(QStringLiteral("--rooms"), 1000),
             opt(QStringLiteral("--rate"), 50), opt(QStringLiteral("--seconds"), 20), opt(QStringLiteral("--workers"), 8), cpu);
}
