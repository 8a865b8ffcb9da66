#include "relay/roomServer.h"

#include <QCborValue>

namespace corvane::relay {

namespace {
const QString kReq = QStringLiteral("req");
QString key(const QString& scope, const QString& name) { return scope + QChar(0x1e) + name; }
bool hasPassword(const QCborMap& props) {
  const QCborValue v = props.value(QStringLiteral("password"));
  return v.isString() ? !v.toString().isEmpty() : v.isTrue();
}
}  // namespace

RoomServer::RoomServer(const QString& appId, services::SessionAuthority* authority, QObject* parent)
    : WsRole(QStringLiteral("room server"), authority, parent), appId_(appId) {
  expiry_.setInterval(200);
  connect(&expiry_, &QTimer::timeout, this, &RoomServer::expire);
  expiry_.start();
}

RoomServer::~RoomServer() { qDeleteAll(rooms_); }

RoomServer::Room* RoomServer::roomOf(const QString& scope, const QString& name) const {
  return rooms_.value(key(scope, name));
}

void RoomServer::onAuthenticated(Peer* peer, const QCborMap&) { send(peer, QStringLiteral("authOk")); }

void RoomServer::onFrame(Peer* peer, const Frame& frame) {
  auto* s = static_cast<Seat*>(peer->roleData);
  if (frame.kind == QLatin1String("ev") && s) return raiseEvent(peer, frame.body);
  if (frame.kind == QLatin1String("setProp") && s) return setProperty(peer, frame.body);
  if (frame.kind == QLatin1String("create") && !s) return create(peer, frame.body);
  if (frame.kind == QLatin1String("join") && !s) return join(peer, frame.body);
  refuse(peer);
}

void RoomServer::result(Peer* peer, qint64 req, int c, const QString& message, const QString& request) {
  QCborMap body;
  body.insert(kReq, req);
  body.insert(QStringLiteral("code"), c);
  body.insert(QStringLiteral("msg"), message);
  body.insert(QStringLiteral("op"), request);
  send(peer, QStringLiteral("res"), body);
}

void RoomServer::create(Peer* peer, const QCborMap& b) {
  const qint64 req = b.value(kReq).toInteger();
  const QString name = b.value(QStringLiteral("name")).toString();
  const qint64 max = b.value(QStringLiteral("max")).toInteger();
  const qint64 ttl = b.value(QStringLiteral("ttl")).toInteger();
  const qint64 emptyTtl = b.value(QStringLiteral("emptyTtl")).toInteger();
  if (name.isEmpty() || name.size() > 128 || max < 0 || max > 255 || ttl < 0 || emptyTtl < 0)
    return result(peer, req, code::BadRequest, QStringLiteral("invalid room settings"), QStringLiteral("create"));
  if (roomOf(peer->scope, name))
    return result(peer, req, code::RoomExists, QStringLiteral("a room of that name exists"), QStringLiteral("create"));
  auto* room = new Room;
  room->scope = peer->scope;
  room->name = name;
  room->maxPlayers = int(max);
  room->props = b.value(QStringLiteral("props")).toMap();
  room->playerTtl = ttl;
  room->emptyTtl = emptyTtl;
  rooms_.insert(key(room->scope, name), room);
  Actor& a = room->actors[room->nextNr];
  a.nr = room->nextNr++;
  a.userId = peer->userId;
  a.name = b.value(QStringLiteral("actorName")).toString();
  a.props = b.value(QStringLiteral("actorProps")).toMap();
  room->creatorNr = a.nr;
  room->master = a.nr;
  seat(peer, room, a, req);
}

void RoomServer::join(Peer* peer, const QCborMap& b) {
  const qint64 req = b.value(kReq).toInteger();
  const QString op = QStringLiteral("join");
  Room* room = roomOf(peer->scope, b.value(QStringLiteral("name")).toString());
  if (!room) return result(peer, req, code::RoomNotFound, QStringLiteral("no such room"), op);
  Actor* mine = nullptr;
  for (auto& [nr, a] : room->actors)
    if (a.userId == peer->userId) mine = &a;
  if (b.value(QStringLiteral("rejoin")).isTrue()) {
    if (!mine) return result(peer, req, code::RejoinRefused, QStringLiteral("not an actor of this room"), op);
    if (Peer* stale = mine->peer) {
      // The same user came back over a new connection: it takes the seat over.
      delete static_cast<Seat*>(stale->roleData);
      stale->roleData = nullptr;
      mine->peer = nullptr;
      closeWithError(stale, code::TakenOver, QStringLiteral("the seat was taken over by a new connection"));
    }
    return seat(peer, room, *mine, req);
  }
  if (mine) return result(peer, req, code::AlreadyInRoom, QStringLiteral("already in this room"), op);
  if (!room->open) return result(peer, req, code::RoomClosed, QStringLiteral("the room is closed"), op);
  if (room->maxPlayers > 0 && int(room->actors.size()) >= room->maxPlayers)
    return result(peer, req, code::RoomFull, QStringLiteral("the room is full"), op);
  if (hasPassword(room->props) &&
      b.value(QStringLiteral("password")).toString() != room->props.value(QStringLiteral("password")).toString())
    return result(peer, req, code::WrongPassword, QStringLiteral("wrong password"), op);
  Actor& a = room->actors[room->nextNr];
  a.nr = room->nextNr++;
  a.userId = peer->userId;
  a.name = b.value(QStringLiteral("actorName")).toString();
  a.props = b.value(QStringLiteral("actorProps")).toMap();
  seat(peer, room, a, req);
}

void RoomServer::seat(Peer* peer, Room* room, Actor& actor, qint64 req) {
  actor.peer = peer;
  actor.inactiveUntil = 0;
  room->emptySince = -1;
  peer->roleData = new Seat{room, actor.nr};
  updateMaster(room);
  QCborArray actors;
  for (const auto& [nr, a] : room->actors) actors.append(actorRecord(a));
  QCborMap info;
  info.insert(QStringLiteral("name"), room->name);
  info.insert(QStringLiteral("max"), room->maxPlayers);
  info.insert(QStringLiteral("props"), actor.nr == room->creatorNr ? room->props : publicProps(room));
  info.insert(QStringLiteral("open"), room->open);
  info.insert(QStringLiteral("visible"), room->visible);
  info.insert(QStringLiteral("ttl"), room->playerTtl);
  QCborMap body;
  body.insert(kReq, req);
  body.insert(QStringLiteral("room"), info);
  body.insert(QStringLiteral("actors"), actors);
  body.insert(QStringLiteral("me"), actor.nr);
  body.insert(QStringLiteral("master"), room->master);
  // The newcomer is in the room before anyone hears of it.
  send(peer, QStringLiteral("joined"), body);
  QCborMap enter;
  enter.insert(QStringLiteral("actor"), actorRecord(actor));
  enter.insert(QStringLiteral("master"), room->master);
  broadcast(room, OutFrame::of(QStringLiteral("enter"), enter), actor.nr);
  roomChanged(room);
}

QCborMap RoomServer::actorRecord(const Actor& a) const {
  QCborMap m;
  m.insert(QStringLiteral("nr"), a.nr);
  m.insert(QStringLiteral("user"), a.userId);
  m.insert(QStringLiteral("name"), a.name);
  m.insert(QStringLiteral("props"), a.props);
  m.insert(QStringLiteral("active"), a.peer != nullptr);
  return m;
}

QCborMap RoomServer::publicProps(const Room* room) const {
  QCborMap props = room->props;
  // The password stays with the creator; everyone else learns only that there is one.
  if (props.contains(QStringLiteral("password")))
    props.insert(QStringLiteral("password"), hasPassword(room->props));
  return props;
}

void RoomServer::broadcast(Room* room, const OutFrame& frame, int exceptNr) {
  for (auto& [nr, a] : room->actors)
    if (a.peer && nr != exceptNr) send(a.peer, frame);
}

void RoomServer::raiseEvent(Peer* peer, const QCborMap& b) {
  auto* s = static_cast<Seat*>(peer->roleData);
  const QCborValue c = b.value(QStringLiteral("code"));
  const QCborValue data = b.value(QStringLiteral("data"));
  if (!c.isInteger() || c.toInteger() < 0 || c.toInteger() > 255 || !(data.isMap() || data.isUndefined()))
    return refuse(peer);
  QCborMap out;
  out.insert(QStringLiteral("t"), QStringLiteral("ev"));
  out.insert(QStringLiteral("code"), c);
  out.insert(QStringLiteral("data"), data.isMap() ? data : QCborValue(QCborMap{}));
  out.insert(QStringLiteral("from"), s->nr);  // stamped here, never taken from the sender
  broadcast(s->room, OutFrame::ofCbor(out.toCborValue().toCbor()));
}

void RoomServer::setProperty(Peer* peer, const QCborMap& b) {
  auto* s = static_cast<Seat*>(peer->roleData);
  Room* room = s->room;
  const qint64 req = b.value(kReq).toInteger();
  const QString k = b.value(QStringLiteral("key")).toString();
  const QCborValue v = b.value(QStringLiteral("value"));
  const QString op = QStringLiteral("setProp");
  if (k == QLatin1String("open") && v.isBool()) {
    room->open = v.toBool();
  } else if (k == QLatin1String("visible") && v.isBool()) {
    room->visible = v.toBool();
  } else if (k == QLatin1String("ttl") && v.isInteger() && v.toInteger() >= 0) {
    room->playerTtl = v.toInteger();
  } else {
    return result(peer, req, code::BadRequest, QStringLiteral("unknown room property"), op);
  }
  result(peer, req, code::Ok, QString(), op);
  roomChanged(room);
}

void RoomServer::onGone(Peer* peer) {
  auto* s = static_cast<Seat*>(peer->roleData);
  if (!s) return;
  peer->roleData = nullptr;
  Room* room = s->room;
  const int nr = s->nr;
  delete s;
  auto it = room->actors.find(nr);
  if (it == room->actors.end()) return;
  if (room->playerTtl > 0) {
    it->second.peer = nullptr;
    it->second.inactiveUntil = now() + room->playerTtl;
    QCborMap m;
    m.insert(QStringLiteral("nr"), nr);
    broadcast(room, OutFrame::of(QStringLiteral("inactive"), m));
    updateMaster(room);
    roomChanged(room);
  } else {
    removeActor(room, nr);
  }
}

void RoomServer::removeActor(Room* room, int nr) {
  room->actors.erase(nr);
  updateMaster(room);
  QCborMap m;
  m.insert(QStringLiteral("nr"), nr);
  m.insert(QStringLiteral("master"), room->master);
  broadcast(room, OutFrame::of(QStringLiteral("exit"), m));
  roomChanged(room);
  endRoomIfEmpty(room);
}

void RoomServer::updateMaster(Room* room) {
  int master = 0;
  if (room->actors.count(room->creatorNr)) {
    master = room->creatorNr;
  } else {
    for (const auto& [nr, a] : room->actors)
      if (a.peer) { master = nr; break; }
  }
  if (master == room->master || master == 0) return;
  room->master = master;
  QCborMap m;
  m.insert(QStringLiteral("nr"), master);
  broadcast(room, OutFrame::of(QStringLiteral("master"), m));
}

void RoomServer::endRoomIfEmpty(Room* room) {
  if (!room->actors.empty()) return;
  if (room->emptyTtl > 0 && room->emptySince < 0) {
    room->emptySince = now();
    return;
  }
  if (room->emptyTtl > 0 && now() - room->emptySince < room->emptyTtl) return;
  QCborMap m;
  m.insert(QStringLiteral("t"), QStringLiteral("gone"));
  m.insert(QStringLiteral("scope"), room->scope);
  m.insert(QStringLiteral("name"), room->name);
  rooms_.remove(key(room->scope, room->name));
  delete room;
  emit toMatchmaking(m);
}

void RoomServer::expire() {
  const qint64 t = now();
  const QList<Room*> rooms = rooms_.values();
  for (Room* room : rooms) {
    QList<int> due;
    for (const auto& [nr, a] : room->actors)
      if (!a.peer && a.inactiveUntil <= t) due.append(nr);
    if (due.isEmpty()) {
      if (room->actors.empty()) endRoomIfEmpty(room);
      continue;
    }
    // removeActor may end the room, so it goes last.
    for (int i = 0; i < due.size() - 1; ++i) {
      room->actors.erase(due[i]);
      QCborMap m;
      m.insert(QStringLiteral("nr"), due[i]);
      updateMaster(room);
      m.insert(QStringLiteral("master"), room->master);
      broadcast(room, OutFrame::of(QStringLiteral("exit"), m));
    }
    removeActor(room, due.last());
  }
}

void RoomServer::roomChanged(Room* room) {
  QCborArray users;
  for (const auto& [nr, a] : room->actors) {
    QCborMap u;
    u.insert(QStringLiteral("id"), a.userId);
    u.insert(QStringLiteral("active"), a.peer != nullptr);
    users.append(u);
  }
  QCborMap entry;
  entry.insert(QStringLiteral("name"), room->name);
  entry.insert(QStringLiteral("open"), room->open);
  entry.insert(QStringLiteral("visible"), room->visible);
  entry.insert(QStringLiteral("count"), qint64(room->actors.size()));
  entry.insert(QStringLiteral("max"), room->maxPlayers);
  entry.insert(QStringLiteral("props"), publicProps(room));
  entry.insert(QStringLiteral("users"), users);
  QCborMap m;
  m.insert(QStringLiteral("t"), QStringLiteral("room"));
  m.insert(QStringLiteral("scope"), room->scope);
  m.insert(QStringLiteral("entry"), entry);
  emit toMatchmaking(m);
}

}  // namespace corvane::relay
