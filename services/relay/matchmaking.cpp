#include "relay/matchmaking.h"

#include <QUuid>

namespace corvane::relay {

namespace {
const QString kReq = QStringLiteral("req");
}

Matchmaking::Matchmaking(const QString& appId, services::SessionAuthority* authority, QObject* parent)
    : WsRole(QStringLiteral("matchmaking"), authority, parent), appId_(appId) {}

QCborMap Matchmaking::listed(const QCborMap& entry) {
  QCborMap m = entry;
  m.remove(QStringLiteral("users"));
  return m;
}

void Matchmaking::onAuthenticated(Peer* peer, const QCborMap&) {
  scopes_[peer->scope].connected[peer->userId]++;
  send(peer, QStringLiteral("authOk"));
}

void Matchmaking::onGone(Peer* peer) {
  Scope& s = scopes_[peer->scope];
  s.lobby.remove(peer);
  if (--s.connected[peer->userId] <= 0) s.connected.remove(peer->userId);
}

void Matchmaking::onFrame(Peer* peer, const Frame& frame) {
  Scope& s = scopes_[peer->scope];
  if (frame.kind == QLatin1String("lobby")) {
    s.lobby.insert(peer);
    QCborArray rooms;
    for (const QCborMap& e : std::as_const(s.rooms))
      if (e.value(QStringLiteral("visible")).toBool()) rooms.append(listed(e));
    QCborMap body;
    body.insert(QStringLiteral("rooms"), rooms);
    return send(peer, QStringLiteral("lobby"), body);
  }
  if (frame.kind == QLatin1String("create")) return handOver(peer, frame.body, true);
  if (frame.kind == QLatin1String("join")) return handOver(peer, frame.body, false);
  if (frame.kind == QLatin1String("counts")) return counts(peer);
  if (frame.kind == QLatin1String("presence")) return presence(peer, frame.body);
  refuse(peer);
}

void Matchmaking::handOver(Peer* peer, const QCborMap& b, bool create) {
  Scope& s = scopes_[peer->scope];
  const qint64 req = b.value(kReq).toInteger();
  QString name = b.value(QStringLiteral("name")).toString();
  auto refuseWith = [&](int c, const QString& msg) {
    QCborMap body;
    body.insert(kReq, req);
    body.insert(QStringLiteral("code"), c);
    body.insert(QStringLiteral("msg"), msg);
    body.insert(QStringLiteral("op"), create ? QStringLiteral("create") : QStringLiteral("join"));
    send(peer, QStringLiteral("res"), body);
  };
  if (create) {
    if (name.isEmpty()) {
      do name = QUuid::createUuid().toString(QUuid::WithoutBraces);
      while (s.rooms.contains(name));
    } else if (s.rooms.contains(name)) {
      return refuseWith(code::RoomExists, QStringLiteral("a room of that name exists"));
    }
  } else {
    if (!s.rooms.contains(name)) return refuseWith(code::RoomNotFound, QStringLiteral("no such room"));
    const QCborMap& e = s.rooms[name];
    bool member = false;
    for (const QCborValue u : e.value(QStringLiteral("users")).toArray())
      if (u.toMap().value(QStringLiteral("id")).toString() == peer->userId) member = true;
    if (b.value(QStringLiteral("rejoin")).isTrue()) {
      if (!member) return refuseWith(code::RejoinRefused, QStringLiteral("not an actor of this room"));
    } else {
      if (member) return refuseWith(code::AlreadyInRoom, QStringLiteral("already in this room"));
      if (!e.value(QStringLiteral("open")).toBool())
        return refuseWith(code::RoomClosed, QStringLiteral("the room is closed"));
      const qint64 max = e.value(QStringLiteral("max")).toInteger();
      if (max > 0 && e.value(QStringLiteral("count")).toInteger() >= max)
        return refuseWith(code::RoomFull, QStringLiteral("the room is full"));
    }
  }
  QCborMap body;
  body.insert(kReq, req);
  body.insert(QStringLiteral("name"), name);
  body.insert(QStringLiteral("addr"), urlFor(peer, roomServerPort_));
  send(peer, QStringLiteral("go"), body);
}

void Matchmaking::counts(Peer* peer) {
  const Scope& s = scopes_[peer->scope];
  QSet<QString> users;
  for (auto it = s.connected.begin(); it != s.connected.end(); ++it) users.insert(it.key());
  for (auto it = s.inRoom.begin(); it != s.inRoom.end(); ++it) users.insert(it.key());
  QCborMap lobby;
  lobby.insert(QStringLiteral("lobbyName"), QStringLiteral("default"));
  lobby.insert(QStringLiteral("lobbyType"), 0);
  lobby.insert(QStringLiteral("peerCount"), qint64(users.size()));
  lobby.insert(QStringLiteral("gameCount"), qint64(s.rooms.size()));
  QCborMap body;
  body.insert(QStringLiteral("lobbies"), QCborArray{lobby});
  send(peer, QStringLiteral("counts"), body);
}

void Matchmaking::presence(Peer* peer, const QCborMap& b) {
  const Scope& s = scopes_[peer->scope];
  const qint64 req = b.value(kReq).toInteger();
  const QCborArray ids = b.value(QStringLiteral("users")).toArray();
  QCborMap users;
  int c = code::Ok;
  for (const QCborValue id : ids) {
    if (!id.isString()) {
      c = code::BadUserId;
      users = QCborMap();
      break;
    }
    const QString u = id.toString();
    const QString room = s.inRoom.value(u);
    QCborMap e;
    e.insert(QStringLiteral("online"), s.connected.contains(u) || !room.isEmpty());
    e.insert(QStringLiteral("room"), room);
    users.insert(u, e);
  }
  QCborMap body;
  body.insert(kReq, req);
  body.insert(QStringLiteral("code"), c);
  body.insert(QStringLiteral("users"), users);
  send(peer, QStringLiteral("presence"), body);
}

void Matchmaking::fromRoomServer(const QCborMap& m) {
  Scope& s = scopes_[m.value(QStringLiteral("scope")).toString()];
  const bool gone = m.value(QStringLiteral("t")).toString() == QLatin1String("gone");
  const QCborMap entry = m.value(QStringLiteral("entry")).toMap();
  const QString name = gone ? m.value(QStringLiteral("name")).toString()
                            : entry.value(QStringLiteral("name")).toString();
  const QCborMap before = s.rooms.value(name);
  const bool wasListed = before.value(QStringLiteral("visible")).toBool();
  // Presence: who is active in which room.
  for (const QCborValue u : before.value(QStringLiteral("users")).toArray()) {
    const QString id = u.toMap().value(QStringLiteral("id")).toString();
    if (s.inRoom.value(id) == name) s.inRoom.remove(id);
  }
  if (gone) {
    s.rooms.remove(name);
  } else {
    s.rooms.insert(name, entry);
    for (const QCborValue u : entry.value(QStringLiteral("users")).toArray()) {
      const QCborMap um = u.toMap();
      if (um.value(QStringLiteral("active")).toBool())
        s.inRoom.insert(um.value(QStringLiteral("id")).toString(), name);
    }
  }
  const bool listedNow = !gone && entry.value(QStringLiteral("visible")).toBool();
  QCborMap delta;
  if (listedNow) {
    if (listed(before) == listed(entry)) return;  // only the users changed
    delta.insert(QStringLiteral("upd"), QCborArray{listed(entry)});
  } else if (wasListed) {
    delta.insert(QStringLiteral("rem"), QCborArray{name});
  } else {
    return;
  }
  const OutFrame frame = OutFrame::of(QStringLiteral("rooms"), delta);
  for (Peer* p : std::as_const(s.lobby)) send(p, frame);
}

}  // namespace corvane::relay
