// Busy rooms on a running corvane-services: the background load of the online benchmark.
//
//   corvane-busy-rooms NAME_SERVER APP VERSION REGION ACCOUNTS FIRST COUNT
//
// Looks up the room server through the region lookup and matchmaking like the app does,
// then fills rooms [FIRST, FIRST + COUNT) with four actors each, signed in with the accounts
// of the file ACCOUNTS (lines "userId ticket"; one account may sit in several rooms, never
// twice in one). Prints "ready" once every actor is in its room; from then on every actor
// sends a table-sized event 2 times a second, each at its own phase, until stdin closes.
// Then it prints the delivery latency inside its own rooms (send to arrival at every actor,
// the sender included) and exits.
#include <unistd.h>

#include <QCborMap>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "relay/wire.h"
#include "tableActors.h"

namespace {

using namespace corvane::bench;
using corvane::relay::decodeFrame;
using corvane::relay::encodeFrame;

struct Account {
  QString user, ticket;
};

struct Setup {
  QUrl nameServer;
  QString app, version, region;
  std::vector<Account> accounts;
};

QCborMap authFrame(const Setup& s, const Account& a) {
  QCborMap m;
  m.insert(QStringLiteral("app"), s.app);
  m.insert(QStringLiteral("ver"), s.version);
  m.insert(QStringLiteral("user"), a.user);
  m.insert(QStringLiteral("ticket"), a.ticket);
  m.insert(QStringLiteral("region"), s.region);
  return m;
}

void fail(const QString& what) {
  fprintf(stderr, "busy rooms: %s\n", qPrintable(what));
  QCoreApplication::exit(1);
}

// Region lookup, then matchmaking, for the room server's address; calls done(url).
void findRoomServer(const Setup& s, const QString& probeRoom, std::function<void(QUrl)> done) {
  auto* lookup = new QWebSocket;
  auto* mm = new QWebSocket;
  const Account a = s.accounts.front();
  QObject::connect(lookup, &QWebSocket::connected, [=, &s] {
    lookup->sendBinaryMessage(encodeFrame(QStringLiteral("auth"), authFrame(s, a)));
  });
  QObject::connect(lookup, &QWebSocket::binaryMessageReceived, [=, &s](const QByteArray& bytes) {
    auto f = decodeFrame(bytes);
    if (!f || f->kind != QLatin1String("authOk")) return fail(QStringLiteral("region lookup refused"));
    lookup->close();
    lookup->deleteLater();
    QObject::connect(mm, &QWebSocket::connected, [=, &s] {
      mm->sendBinaryMessage(encodeFrame(QStringLiteral("auth"), authFrame(s, a)));
    });
    QObject::connect(mm, &QWebSocket::binaryMessageReceived, [=](const QByteArray& b) {
      auto g = decodeFrame(b);
      if (!g) return;
      if (g->kind == QLatin1String("authOk")) {
        QCborMap c;
        c.insert(QStringLiteral("req"), 1);
        c.insert(QStringLiteral("name"), probeRoom);
        mm->sendBinaryMessage(encodeFrame(QStringLiteral("create"), c));
      } else if (g->kind == QLatin1String("go")) {
        mm->close();
        mm->deleteLater();
        done(QUrl(g->body.value(QStringLiteral("addr")).toString()));
      } else if (g->kind == QLatin1String("res") || g->kind == QLatin1String("err")) {
        fail(QStringLiteral("matchmaking refused: ") + g->body.value(QStringLiteral("msg")).toString());
      }
    });
    mm->open(QUrl(f->body.value(QStringLiteral("addr")).toString()));
  });
  lookup->open(s.nameServer);
}

struct Load {
  const Setup& setup;
  int first, count;
  QUrl roomServer;
  std::vector<std::unique_ptr<TableActor>> clients;
  std::vector<qint64> due;
  std::vector<quint32> samples;  // microseconds
  int joined = 0;
  bool running = false, stopped = false;
  qint64 measureFrom = 0;

  void open(int room, int seat) {
    const int rooms = std::max<int>(1, int(setup.accounts.size()) / 4);
    const Account& a = setup.accounts[size_t((room % rooms) * 4 + seat)];
    auto c = std::make_unique<TableActor>();
    TableActor* cp = c.get();
    QObject::connect(cp->socket.get(), &QWebSocket::disconnected, [this, cp] {
      if (cp->joined && !stopped) fail(QStringLiteral("a busy-room connection closed"));
    });
    cp->onEvent = [this](const TableEvent& e) {
      if (running && e.sentNs >= measureFrom) samples.push_back(quint32((monoNs() - e.sentNs) / 1000));
    };
    cp->onJoined = [this] { ++joined; };
    cp->onRefused = [](const QString& msg) { fail(QStringLiteral("refused: ") + msg); };
    cp->open(roomServer, authFrame(setup, a), QStringLiteral("busy-%1").arg(room), QStringLiteral("Busy%1").arg(seat + 1),
             seat);
    clients.push_back(std::move(c));
  }

  void tick() {
    if (!running || stopped) return;
    sendDueEvents(clients, due, monoNs());
  }

  void report() {
    std::sort(samples.begin(), samples.end());
    printf("busy rooms %d..%d joined %d deliveries %zu p50 %.3f ms p99 %.3f ms max %.3f ms\n", first,
           first + count - 1, joined, samples.size(), percentileMs(samples, 0.5), percentileMs(samples, 0.99),
           percentileMs(samples, 1.0));
    fflush(stdout);
  }
};

bool readAccounts(const QString& path, std::vector<Account>* out) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> w = line.trimmed().split(' ');
    if (w.size() == 2) out->push_back({QString::fromUtf8(w[0]), QString::fromUtf8(w[1])});
  }
  return out->size() >= 4 && out->size() % 4 == 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments();
  if (a.size() != 8) {
    fprintf(stderr, "usage: corvane-busy-rooms NAME_SERVER APP VERSION REGION ACCOUNTS FIRST COUNT\n");
    return 2;
  }
  raiseFdLimit();
  Setup setup{QUrl(a[1]), a[2], a[3], a[4], {}};
  if (!readAccounts(a[5], &setup.accounts)) {
    fprintf(stderr, "busy rooms: no usable accounts in %s (lines \"userId ticket\", a multiple of 4)\n", qPrintable(a[5]));
    return 2;
  }
  Load load{setup, a[6].toInt(), a[7].toInt(), {}, {}, {}, {}, 0, false, false, 0};
  if (load.count <= 0) return 2;

  QTimer ramp, tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { load.tick(); });
  int nextRoom = 0;
  bool othersOpened = false;
  // Creators first, a few at a time; the others once every room exists.
  QObject::connect(&ramp, &QTimer::timeout, [&] {
    for (int k = 0; k < 25 && nextRoom < load.count; ++k, ++nextRoom) load.open(load.first + nextRoom, 0);
    if (!othersOpened && nextRoom == load.count && load.joined >= load.count) {
      othersOpened = true;
      for (int r = 0; r < load.count; ++r)
        for (int s = 1; s < 4; ++s) load.open(load.first + r, s);
    }
    if (othersOpened && load.joined == load.count * 4) {
      ramp.stop();
      const qint64 now = monoNs();
      load.due.resize(load.clients.size());
      for (auto& d : load.due) d = now + QRandomGenerator::global()->bounded(500) * 1000000LL;
      load.measureFrom = now + 1000000000LL;  // the first second is not measured
      load.running = true;
      tick.start(1);
      printf("ready\n");
      fflush(stdout);
    }
  });
  findRoomServer(setup, QStringLiteral("busy-probe-%1").arg(load.first), [&](const QUrl& url) {
    load.roomServer = url;
    ramp.start(5);
  });

  // The benchmark closes our stdin when it is done (or when it dies).
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[256];
    if (read(STDIN_FILENO, buf, sizeof buf) > 0) return;
    input.setEnabled(false);
    load.stopped = true;
    tick.stop();
    load.report();
    QCoreApplication::quit();
  });
  return QCoreApplication::exec();
}
