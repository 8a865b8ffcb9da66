// Load generator for the relay: real WebSocket clients over loopback.
//
//   relay_load rooms N [--seconds S] [--workers W]
//       starts the relay in a child process, fills N rooms of four actors each (spread over
//       W worker processes), lets every actor send 2 events per second, and reports the
//       p50 / p99 delivery latency (send to arrival at every actor, the sender included)
//       and the relay process's CPU over the measured window.
//   relay_load idle N [--seconds S]
//       opens N authenticated connections to the matchmaking server, holds them idle
//       through several ping rounds, and reports how many the relay still holds and its memory.
//
// Internal modes: --serve (the relay process) and --worker (a share of the clients).
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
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

// One worker: rooms [first, first + count), four actors each.
int worker(quint16 roomPort, int first, int count, qint64 startNs, int seconds, const QString& out) {
  raiseFdLimit();
  std::vector<std::unique_ptr<TableActor>> clients;
  std::vector<quint32> samples;
  samples.reserve(size_t(count) * 4 * 4 * 2 * seconds);
  const qint64 measureFrom = startNs + 1000000000LL;
  const qint64 endNs = startNs + qint64(seconds) * 1000000000LL;
  int joined = 0;
  const QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(roomPort));
  auto open = [&](int room, int seat) {
    auto c = std::make_unique<TableActor>();
    c->onEvent = [&](qint64 sent) {
      const qint64 now = monoNs();
      if (sent >= measureFrom && now <= endNs) samples.push_back(quint32((now - sent) / 1000));
    };
    c->onJoined = [&] { ++joined; };
    c->onRefused = [](const QString& msg) { fprintf(stderr, "refused: %s\n", qPrintable(msg)); };
    const QString user = QStringLiteral("r%1s%2").arg(room).arg(seat);
    c->open(url, authFrame(user), QStringLiteral("bench-%1").arg(room), user, seat == 0);
    clients.push_back(std::move(c));
  };
  // Creators first, then the others once their room exists; a few at a time.
  int nextRoom = 0;
  QTimer ramp;
  QObject::connect(&ramp, &QTimer::timeout, [&] {
    for (int k = 0; k < 25 && nextRoom < count; ++k, ++nextRoom) open(first + nextRoom, 0);
    if (nextRoom == count && joined >= count) {
      ramp.stop();
      for (int r = 0; r < count; ++r)
        for (int s = 1; s < 4; ++s) open(first + r, s);
    }
  });
  ramp.start(5);
  // Every actor sends 2 events per second, each at its own phase.
  QTimer tick;
  std::vector<qint64> due;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = monoNs();
    if (now < startNs) return;
    if (due.empty()) {
      due.resize(clients.size());
      for (size_t i = 0; i < due.size(); ++i) due[i] = startNs + QRandomGenerator::global()->bounded(500) * 1000000LL;
    }
    if (now > endNs + 500000000LL) {
      writeSamples(out, samples);
      printf("worker %d joined %d samples %zu\n", first, joined, samples.size());
      fflush(stdout);
      QCoreApplication::quit();
      return;
    }
    if (now > endNs) return;
    sendDueEvents(clients, due, now);
  });
  tick.start(1);
  return QCoreApplication::exec();
}

int rooms(const QString& self, int n, int seconds, int workers) {
  Relay relay;
  if (!relay.start(self)) return 1;
  QTemporaryDir dir;
  const qint64 rampNs = qint64(3 + n / 400) * 1000000000LL;
  const qint64 startNs = monoNs() + rampNs;
  std::vector<std::unique_ptr<QProcess>> procs;
  const int per = (n + workers - 1) / workers;
  for (int w = 0, first = 0; first < n; ++w, first += per) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(self, {QStringLiteral("--worker"), QString::number(relay.rooms), QString::number(first),
                    QString::number(std::min(per, n - first)), QString::number(startNs), QString::number(seconds),
                    dir.filePath(QStringLiteral("w%1").arg(w))});
    procs.push_back(std::move(p));
  }
  spin(startNs + 1000000000LL);
  const qint64 cpu0 = cpuTicks(relay.proc.processId());
  const qint64 t0 = monoNs();
  spin(startNs + qint64(seconds) * 1000000000LL);
  const qint64 cpu1 = cpuTicks(relay.proc.processId());
  const double window = double(monoNs() - t0) / 1e9;
  const int held = relay.held;
  for (auto& p : procs) p->waitForFinished(-1);
  const std::vector<quint32> all = readSortedSamples(dir.path(), procs.size());
  const double cpu = double(cpu1 - cpu0) / double(sysconf(_SC_CLK_TCK)) / window * 100.0;
  printf("rooms %d clients %d connections-held %d deliveries %zu p50 %.3f ms p99 %.3f ms max %.3f ms relay-cpu %.1f %% rss %lld kB\n",
         n, n * 4, held, all.size(), percentileMs(all, 0.5), percentileMs(all, 0.99), percentileMs(all, 1.0), cpu,
         rssKb(relay.proc.processId()));
  relay.proc.kill();
  relay.proc.waitForFinished();
  return 0;
}

int idle(const QString& self, int n, int seconds) {
  Relay relay;
  if (!relay.start(self)) return 1;
  raiseFdLimit();
  const qint64 rss0 = rssKb(relay.proc.processId());
  // Connections come from several processes: one process cannot hold both ends.
  const int per = 4000;
  std::vector<std::unique_ptr<QProcess>> procs;
  for (int first = 0; first < n; first += per) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(self, {QStringLiteral("--idle-worker"), QString::number(relay.mm), QString::number(first),
                    QString::number(std::min(per, n - first)), QString::number(seconds + 10)});
    procs.push_back(std::move(p));
  }
  int peak = 0;
  const qint64 end = monoNs() + qint64(seconds) * 1000000000LL;
  while (monoNs() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    peak = std::max(peak, relay.held);
  }
  printf("idle asked %d peak-held %d held-at-end %d relay-rss %lld kB (before %lld kB)\n", n, peak, relay.held,
         rssKb(relay.proc.processId()), rss0);
  for (auto& p : procs) p->kill();
  for (auto& p : procs) p->waitForFinished();
  relay.proc.kill();
  relay.proc.waitForFinished();
  return 0;
}

int idleWorker(quint16 port, int first, int count, int seconds) {
  raiseFdLimit();
  std::vector<std::unique_ptr<QWebSocket>> sockets;
  int opened = 0;
  QTimer ramp;
  const QUrl url(QStringLiteral("ws://127.0.0.1:%1").arg(port));
  QObject::connect(&ramp, &QTimer::timeout, [&] {
    for (int k = 0; k < 50 && opened < count; ++k, ++opened) {
      auto s = std::make_unique<QWebSocket>();
      QWebSocket* sp = s.get();
      const QString user = QStringLiteral("idle%1").arg(first + opened);
      QObject::connect(sp, &QWebSocket::connected, [sp, user] {
        sp->sendBinaryMessage(encodeFrame(QStringLiteral("auth"), authFrame(user)));
      });
      sp->open(url);
      sockets.push_back(std::move(s));
    }
    if (opened == count) ramp.stop();
  });
  ramp.start(10);
  QTimer::singleShot(seconds * 1000, [] { QCoreApplication::quit(); });
  return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  prepareServe(argc, argv);
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments();
  const QString self = app.applicationFilePath();
  auto opt = [&](const QString& name, int fallback) { return intOption(a, name, fallback); };
  if (a.value(1) == QLatin1String("--serve")) return serveRelay();
  if (a.value(1) == QLatin1String("--worker"))
    return worker(quint16(a.value(2).toInt()), a.value(3).toInt(), a.value(4).toInt(), a.value(5).toLongLong(),
                  a.value(6).toInt(), a.value(7));
  if (a.value(1) == QLatin1String("--idle-worker"))
    return idleWorker(quint16(a.value(2).toInt()), a.value(3).toInt(), a.value(4).toInt(), a.value(5).toInt());
  if (a.value(1) == QLatin1String("rooms"))
    return rooms(self, a.value(2).toInt(), opt(QStringLiteral("--seconds"), 10), opt(QStringLiteral("--workers"), 4));
  if (a.value(1) == QLatin1String("idle")) return idle(self, a.value(2).toInt(), opt(QStringLiteral("--seconds"), 20));
  fprintf(stderr, "usage: relay_load rooms N [--seconds S] [--workers W] | relay_load idle N [--seconds S]\n");
  return 2;
}
