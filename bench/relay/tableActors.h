#pragma once
// What the relay's load programs share: the monotonic clock that their processes agree
// on, the open-file limit, and the table actors that go straight to a room server, sit in
// one room and send table-sized events stamped with their send time.
#include <sys/resource.h>
#include <time.h>

#include <QCborMap>
#include <QCborValue>
#include <QUrl>
#include <QWebSocket>
#include <functional>
#include <memory>
#include <vector>

#include "relay/wire.h"

namespace corvane::bench {

inline qint64 monoNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline void raiseFdLimit() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) == 0) {
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
  }
}

// One actor on its own connection: it authenticates, then creates its room (seat 0,
// four seats) or joins it, and reports what comes back through its hooks.
struct TableActor {
  std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
  bool joined = false;
  QCborMap props;  // the room's custom properties, when it creates the room
  std::function<void(qint64 sentNs)> onEvent;
  std::function<void()> onJoined;
  std::function<void(const QString& message)> onRefused;

  void open(const QUrl& roomServer, const QCborMap& auth, const QString& room, const QString& actorName,
            bool creates) {
    using relay::encodeFrame;
    QObject::connect(socket.get(), &QWebSocket::connected,
                     [this, auth] { socket->sendBinaryMessage(encodeFrame(QStringLiteral("auth"), auth)); });
    QObject::connect(socket.get(), &QWebSocket::binaryMessageReceived,
                     [this, room, actorName, creates](const QByteArray& bytes) {
                       auto f = relay::decodeFrame(bytes);
                       if (!f) return;
                       if (f->kind == QLatin1String("ev")) {
                         onEvent(f->body.value(QStringLiteral("data")).toMap().value(QStringLiteral("ns")).toInteger());
                       } else if (f->kind == QLatin1String("authOk")) {
                         QCborMap b;
                         b.insert(QStringLiteral("req"), 1);
                         b.insert(QStringLiteral("name"), room);
                         b.insert(QStringLiteral("actorName"), actorName);
                         if (creates) b.insert(QStringLiteral("max"), 4);
                         if (creates && !props.isEmpty()) b.insert(QStringLiteral("props"), props);
                         socket->sendBinaryMessage(encodeFrame(creates ? QStringLiteral("create") : QStringLiteral("join"), b));
                       } else if (f->kind == QLatin1String("joined")) {
                         joined = true;
                         onJoined();
                       } else if (f->kind == QLatin1String("res") || f->kind == QLatin1String("err")) {
                         onRefused(f->body.value(QStringLiteral("msg")).toString());
                       }
                     });
    socket->open(roomServer);
  }

  // A played card as the table sends it, for the given player, stamped with the time.
  void sendEvent(int player) {
    QCborMap data;
    data.insert(QStringLiteral("ns"), monoNs());
    data.insert(QStringLiteral("card"), 23);
    data.insert(QStringLiteral("player"), player);
    QCborMap ev;
    ev.insert(QStringLiteral("code"), 106);
    ev.insert(QStringLiteral("data"), data);
    socket->sendBinaryMessage(relay::encodeFrame(QStringLiteral("ev"), ev));
  }
};

// Every seated actor whose turn has come sends its event; the next is due half a second on.
inline void sendDueEvents(const std::vector<std::unique_ptr<TableActor>>& actors, std::vector<qint64>& due,
                          qint64 now) {
  // Actors opened after the phases were dealt have no due time, and wait.
  for (size_t i = 0; i < actors.size() && i < due.size(); ++i) {
    if (!actors[i]->joined || now < due[i]) continue;
    due[i] += 500000000LL;
    actors[i]->sendEvent(int(i % 4) + 1);
  }
}

// The p-th fraction of sorted latencies in microseconds, in milliseconds.
inline double percentileMs(const std::vector<quint32>& sortedUs, double p) {
  return sortedUs.empty() ? 0.0 : sortedUs[size_t(p * double(sortedUs.size() - 1))] / 1000.0;
}

}  // namespace corvane::bench
