#pragma once
// The table load of the relay benchmarks, for one worker process: rooms of four actors on
// light clients, every actor sending a table-sized event 2 times a second at its own
// phase, and the tally of what was sent and what arrived, written to files for the
// coordinating process to add up.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "rawClients.h"
#include "tableActors.h"

namespace corvane::bench {

struct Account {
  QString user, ticket;
};

// Lines "userId ticket".
inline std::vector<Account> readAccounts(const QString& path) {
  std::vector<Account> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> w = line.trimmed().split(' ');
    if (w.size() == 2) out.push_back({QString::fromUtf8(w[0]), QString::fromUtf8(w[1])});
  }
  return out;
}

inline QCborMap authFrame(const QString& appId, const Account& a) {
  QCborMap m;
  m.insert(QStringLiteral("app"), appId);
  m.insert(QStringLiteral("ver"), QStringLiteral("1.2"));
  m.insert(QStringLiteral("user"), a.user);
  m.insert(QStringLiteral("ticket"), a.ticket);
  m.insert(QStringLiteral("region"), QStringLiteral("US"));
  return m;
}

// Latencies in microseconds, as the workers leave them for the coordinator.
inline void writeLatencies(const QString& path, const std::vector<quint32>& us) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(reinterpret_cast<const char*>(us.data()), qint64(us.size() * sizeof(quint32)));
}
inline void readLatencies(const QString& path, std::vector<quint32>* us) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  const QByteArray b = f.readAll();
  const auto* v = reinterpret_cast<const quint32*>(b.constData());
  us->insert(us->end(), v, v + b.size() / qsizetype(sizeof(quint32)));
}

// A worker's figures: its latencies (`out`.lat) added to `us`, and the text of its counts
// (`out`.txt), empty when it left none.
inline QByteArray readWorkerFigures(const QString& out, std::vector<quint32>* us) {
  readLatencies(out + QStringLiteral(".lat"), us);
  QFile t(out + QStringLiteral(".txt"));
  if (!t.open(QIODevice::ReadOnly)) {
    fprintf(stderr, "a worker left no figures at %s\n", qPrintable(out));
    return {};
  }
  return t.readAll();
}

struct RoomWork {
  quint16 port = 0;     // the room server's
  int first = 0, count = 0;  // rooms
  qint64 startNs = 0, measureFrom = 0, measureTo = 0;
  QString appId;
  std::function<Account(int room, int seat)> account;
  QString out;  // path prefix of the figures
};

// What one worker's rooms saw; the coordinator adds them up.
struct RoomFigures {
  qint64 joined = 0, sent = 0, expected = 0, arrived = 0, late = 0, duplicated = 0, outOfOrder = 0, closed = 0,
         actors = 0;
  double busiestWorkerCpu = 0;
  std::vector<quint32> latencyUs;
  qint64 lost() const { return expected - arrived; }
  void add(const QString& out) {
    const QList<QByteArray> x = readWorkerFigures(out, &latencyUs).trimmed().split(' ');
    if (x.size() < 10) return;
    joined += x.value(0).toLongLong();
    sent += x.value(1).toLongLong();
    arrived += x.value(2).toLongLong();
    late += x.value(3).toLongLong();
    duplicated += x.value(4).toLongLong();
    outOfOrder += x.value(5).toLongLong();
    closed += x.value(6).toLongLong();
    busiestWorkerCpu = std::max(busiestWorkerCpu, x.value(7).toDouble());
    actors += x.value(8).toLongLong();
    expected += x.value(9).toLongLong();
  }
  void print(const char* what) {
    std::sort(latencyUs.begin(), latencyUs.end());
    printf("  %s: events sent %lld, deliveries expected %lld arrived %lld (late %lld) lost %lld duplicated %lld "
           "out-of-order %lld; connections closed %lld of %lld\n",
           what, sent, expected, arrived, late, lost(), duplicated, outOfOrder, closed, actors);
    printf("  %s: latency p50 %.3f ms p99 %.3f ms max %.3f ms; busiest worker %.0f %% of a core%s\n", what,
           percentileMs(latencyUs, 0.5), percentileMs(latencyUs, 0.99), percentileMs(latencyUs, 1.0), busiestWorkerCpu,
           busiestWorkerCpu > 85 ? " (GENERATOR SATURATED: add workers)" : "");
  }
};

// Runs the rooms of one worker to the end of the window and a little past it for late
// arrivals; writes `out`.lat (latencies) and `out`.txt (counts).
inline int runRooms(const RoomWork& w) {
  raiseFdLimit();
  RawLoop loop(quint32(w.first) * 2654435761u + 1);
  struct Actor {
    RawConn* conn = nullptr;
    int room = 0, seat = 0;
    bool joined = false;
    qint64 nextSeq = 0, due = 0, retryAt = 0;
  };
  std::vector<Actor> actors;
  actors.reserve(size_t(w.count) * 4);
  std::vector<int> inRoom(size_t(w.count), 0);  // actors of each room now seated
  DeliveryTally tally;
  tally.measureFrom = w.measureFrom;
  tally.measureTo = w.measureTo;
  const qint64 drainUntil = w.measureTo + 5000000000LL;
  int joined = 0, closed = 0;
  // (Re)opens the connection of actor `index`; one that fails before it is seated is tried again.
  std::function<void(size_t)> connect = [&](size_t index) {
    Actor& a = actors[index];
    a.conn = loop.connect(w.port, monoNs);
    a.retryAt = 0;
    const Account account = w.account(w.first + a.room, a.seat);
    const QString name = QStringLiteral("bench-%1").arg(w.first + a.room);
    a.conn->onOpen = [&loop, &w, account](RawConn& c) { loop.send(&c, QStringLiteral("auth"), authFrame(w.appId, account)); };
    a.conn->onFrame = [&, index, name, account](RawConn& c, const relay::Frame& f) {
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
        b.insert(QStringLiteral("actorName"), account.user);
        if (me.seat == 0) b.insert(QStringLiteral("max"), 4);
        loop.send(&c, me.seat == 0 ? QStringLiteral("create") : QStringLiteral("join"), b);
      } else if (f.kind == QLatin1String("joined")) {
        me.joined = true;
        ++inRoom[size_t(me.room)];
        ++joined;
      } else if (f.kind == QLatin1String("res") || f.kind == QLatin1String("err")) {
        fprintf(stderr, "refused: %s\n", qPrintable(f.body.value(QStringLiteral("msg")).toString()));
      }
    };
    a.conn->onClosed = [&, index](RawConn&) {
      Actor& me = actors[index];
      if (!me.joined) {
        me.retryAt = monoNs() + 200000000LL;
        return;
      }
      me.joined = false;
      --inRoom[size_t(me.room)];
      ++closed;
    };
  };
  auto open = [&](int room, int seat) {
    Actor a;
    a.room = room;
    a.seat = seat;
    actors.push_back(a);
    connect(actors.size() - 1);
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
    if (!tally.measured(ns)) return;
    ++tally.sent;
    tally.expected += inRoom[size_t(a.room)];  // everyone seated, the sender included
  };
  // Creators first, then the others once every room exists; a bounded number of
  // connections under way at a time.
  int nextRoom = 0;
  bool othersOpened = false, phased = false, cpuStarted = false, cpuDone = false;
  double cpu0 = 0, cpu1 = 0;
  auto phase = [] { return QRandomGenerator::global()->bounded(500) * 1000000LL; };
  for (;;) {
    loop.poll(1);
    const qint64 now = monoNs();
    if (nextRoom < w.count) {
      for (int k = 0; k < 50 && nextRoom < w.count && nextRoom - joined < 400; ++k) open(nextRoom++, 0);
    } else if (!othersOpened && joined >= w.count) {
      othersOpened = true;
      for (int r = 0; r < w.count; ++r)
        for (int s = 1; s < 4; ++s) open(r, s);
    }
    for (size_t i = 0; i < actors.size(); ++i)
      if (actors[i].retryAt && now >= actors[i].retryAt) connect(i);
    if (now < w.startNs) continue;
    if (!phased) {
      phased = true;
      for (Actor& a : actors) a.due = w.startNs + phase();
    }
    if (!cpuStarted && now >= tally.measureFrom) {
      cpuStarted = true;
      cpu0 = cpuSeconds();
    }
    if (now <= tally.measureTo) {
      for (Actor& a : actors) {
        if (!a.joined || now < a.due) continue;
        // One seated late starts at its own phase instead of catching up in a burst.
        a.due = now - a.due > 500000000LL ? now + phase() : a.due + 500000000LL;
        sendEvent(a);
      }
      continue;
    }
    if (!cpuDone) {
      cpuDone = true;
      cpu1 = cpuSeconds();
    }
    if (tally.arrived < tally.expected && now < drainUntil) continue;
    break;
  }
  writeLatencies(w.out + QStringLiteral(".lat"), tally.samplesUs);
  QFile txt(w.out + QStringLiteral(".txt"));
  const double window = double(tally.measureTo - tally.measureFrom) / 1e9;
  if (txt.open(QIODevice::WriteOnly))
    txt.write(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
                  .arg(joined)
                  .arg(tally.sent)
                  .arg(tally.arrived)
                  .arg(tally.late)
                  .arg(tally.duplicated)
                  .arg(tally.outOfOrder)
                  .arg(closed)
                  .arg((cpu1 - cpu0) / window * 100.0, 0, 'f', 1)
                  .arg(actors.size())
                  .arg(tally.expected)
                  .toLatin1());
  return 0;
}

// Runs the event loop until `ns` on the monotonic clock, sleeping in between.
inline void waitUntil(qint64 ns) {
  const qint64 left = ns - monoNs();
  if (left <= 0) return;
  QEventLoop loop;
  QTimer::singleShot(int(left / 1000000) + 1, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until `done` holds (checked 20 times a second) or `limitMs` passes.
inline bool waitFor(const std::function<bool()>& done, int limitMs) {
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

inline std::unique_ptr<QProcess> startProcess(const QString& program, const QStringList& args) {
  auto p = std::make_unique<QProcess>();
  p->setProcessChannelMode(QProcess::ForwardedChannels);
  p->start(program, args);
  return p;
}

inline bool allFinished(const std::vector<std::unique_ptr<QProcess>>& procs) {
  return std::all_of(procs.begin(), procs.end(), [](const auto& p) { return p->state() == QProcess::NotRunning; });
}

}  // namespace corvane::bench
