/*
 * Keeps rooms and their actors, passes events between them and ends seats and rooms whose time is
 * up. A connection gets its Client at authentication; create and join both finish in seat, which
 * ties Client, Actor and Room together. onGone undoes that tie and either holds the seat for a
 * while or removes it. Rooms with an absent actor, or with none left, wait in waiting_, which a
 * timer works through in expire. The matchmaking gets a whole snapshot from roomChanged after a
 * change and a "gone" message when a room ends.
 */
#include "relay/roomServer.h"

#include <QCborValue>
#include <cmath>

#include "relay/tokenBucket.h"

namespace corvane::relay {

namespace {
const QString kReq = QStringLiteral("req");
const QString kPassword = QStringLiteral("password");
// What one room may hold, far above what the app puts in and far below what would make
// the room's frames (its "joined", its lobby entry) too large for a client.
constexpr int kMaxRoomNameChars = 128;
constexpr int kMaxPlayers = 16;
// Both property limits are measured on the CBOR encoding, not on the number of entries.
constexpr qsizetype kMaxRoomPropsBytes = 8 * 1024;
constexpr qsizetype kMaxActorPropsBytes = 2 * 1024;

// The separator keeps scope "ab" with room "c" apart from scope "a" with room "bc", so the same
// name can be used in different scopes.
QString key(const QString& scope, const QString& name) { return scope + QChar(0x1e) + name; }

// A whole number, as the score a room asks for; nothing for anything else.
std::optional<qint64> wholeNumber(const QCborValue& v) {
  // Clients may encode a number as a double: 1200.0 gives 1200, while 1200.5, infinity and NaN
  // give nothing. Below 9.0e15 a double still holds each whole number exactly, so the cast loses
  // nothing.
  if (v.isInteger()) return v.toInteger();
  if (v.isDouble()) {
    const double d = v.toDouble();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return qint64(d);
  }
  return std::nullopt;
}
}  // namespace

// What the room server keeps about one connection.
struct RoomServer::Client {
  // Null while the connection has no seat; onFrame decides by it which frames are accepted. nr
  // means something only while this is set.
  Room* room = nullptr;  // the room it is an actor of
  int nr = 0;
  TokenBucket rate;
  int wrongPasswords = 0;
  qint64 lastRefusal = -1000000;
};

RoomServer::RoomServer(const QString& appId, services::SessionAuthority* authority, QObject* parent)
    : WsRole(QStringLiteral("room server"), authority, parent), appId_(appId) {
  // Times are checked by polling, so a seat or an empty room can outlast its time by about one
  // interval: a ttl of 1000 ms ends some 1000 to 1200 ms after the actor left.
  expiry_.setInterval(200);
  connect(&expiry_, &QTimer::timeout, this, &RoomServer::expire);
  expiry_.start();
}

RoomServer::~RoomServer() { qDeleteAll(rooms_); }

RoomServer::Room* RoomServer::roomOf(const QString& scope, const QString& name) const {
  return rooms_.value(key(scope, name));
}

void RoomServer::onAuthenticated(Peer* peer, const QCborMap&) {
  peer->roleData = new Client;
  send(peer, QStringLiteral("authOk"));
}

// A connection holds at most one seat, so create and join are refused once it has one, and ev and
// setProp before that. No frame gives up a seat; it ends with the connection or when another
// connection takes it over.
void RoomServer::onFrame(Peer* peer, const Frame& frame) {
  const bool seated = static_cast<Client*>(peer->roleData)->room != nullptr;
  if (frame.kind == QLatin1String("ev") && seated) return raiseEvent(peer, frame.body);
  if (frame.kind == QLatin1String("setProp") && seated) return setProperty(peer, frame.body);
  if (frame.kind == QLatin1String("create") && !seated) return create(peer, frame.body);
  if (frame.kind == QLatin1String("join") && !seated) return join(peer, frame.body);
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

// Fills `out` and returns code::Ok or the reason for refusal. Callers test the result as a
// condition, which relies on code::Ok being zero. An id is overwritten when the client sent one
// but not added when it did not.
int RoomServer::actorProps(const Peer* peer, const QCborMap& b, QCborMap* out) const {
  *out = b.value(QStringLiteral("actorProps")).toMap();
  if (out->toCborValue().toCbor().size() > kMaxActorPropsBytes) return code::TooLarge;
  // The id others match a seat by is the one the relay authenticated.
  if (out->contains(QStringLiteral("id"))) out->insert(QStringLiteral("id"), peer->userId);
  return code::Ok;
}

void RoomServer::create(Peer* peer, const QCborMap& b) {
  const qint64 req = b.value(kReq).toInteger();
  const QString op = QStringLiteral("create");
  const QString name = b.value(QStringLiteral("name")).toString();
  const qint64 max = b.value(QStringLiteral("max")).toInteger();
  const qint64 ttl = b.value(QStringLiteral("ttl")).toInteger();
  const qint64 emptyTtl = b.value(QStringLiteral("emptyTtl")).toInteger();
  QCborMap props = b.value(QStringLiteral("props")).toMap();
  const QCborValue minScore = props.value(QStringLiteral("minScore"));
  // Absent numbers read as 0 and pass. A minScore that is present must be a whole number, since
  // otherwise the room would silently have no minimum. The checks down to the creator's room limit
  // come before anything is stored, so a refused create leaves nothing behind.
  if (name.isEmpty() || max < 0 || ttl < 0 || emptyTtl < 0 || (!minScore.isUndefined() && !wholeNumber(minScore)))
    return result(peer, req, code::BadRequest, QStringLiteral("invalid room settings"), op);
  if (name.size() > kMaxRoomNameChars) return result(peer, req, code::TooLarge, QStringLiteral("the room name is too long"), op);
  if (max > kMaxPlayers) return result(peer, req, code::TooLarge, QStringLiteral("too many players"), op);
  if (ttl > limits_.maxPlayerTtlMs || emptyTtl > limits_.maxEmptyRoomMs)
    return result(peer, req, code::TooLarge, QStringLiteral("the time is too long"), op);
  if (props.toCborValue().toCbor().size() > kMaxRoomPropsBytes)
    return result(peer, req, code::TooLarge, QStringLiteral("the room properties are too large"), op);
  QCborMap mine;
  if (const int refused = actorProps(peer, b, &mine))
    return result(peer, req, refused, QStringLiteral("the actor properties are too large"), op);
  if (roomOf(peer->scope, name)) return result(peer, req, code::RoomExists, QStringLiteral("a room of that name exists"), op);
  if (liveRooms_.value(peer->userId) >= limits_.liveRoomsPerCreator)
    return result(peer, req, code::TooManyRooms, QStringLiteral("too many rooms of this user"), op);
  // The host others see is the name the relay authenticated, never one the creator wrote.
  for (const QString& k : {QStringLiteral("host"), QStringLiteral("creator")}) {
    if (!props.contains(k)) continue;
    if (peer->displayName.isEmpty()) props.remove(k);
    else props.insert(k, peer->displayName);
  }
  auto* room = new Room;
  room->scope = peer->scope;
  room->name = name;
  // A max of 0, or none given, means the largest room allowed.
  room->maxPlayers = max > 0 ? int(max) : kMaxPlayers;
  room->props = props;
  room->publicProps = props;
  const QCborValue pw = props.value(kPassword);
  // A password that is not a string leaves room->password empty, so the room has none and
  // publicProps shows false. With "abc" publicProps shows true, and the text itself stays in
  // room->props.
  if (pw.isString()) room->password = pw.toString();
  // The password stays with the creator; everyone else learns only that there is one.
  if (props.contains(kPassword)) room->publicProps.insert(kPassword, !room->password.isEmpty());
  room->minScore = wholeNumber(minScore).value_or(0);
  room->playerTtl = ttl;
  room->emptyTtl = emptyTtl;
  room->creator = peer->userId;
  rooms_.insert(key(room->scope, name), room);
  // Charged to the creator until endRoomIfEmpty ends the room, even if the creator has left it
  // long before.
  liveRooms_[peer->userId]++;
  // Numbers count up and are not reused within a room, so an "exit" or "inactive" for an old
  // number cannot be mistaken for a later actor.
  Actor& a = room->actors[room->nextNr];
  a.nr = room->nextNr++;
  a.userId = peer->userId;
  a.name = peer->displayName;
  a.props = mine;
  room->creatorNr = a.nr;
  // Set before seat runs, so updateMaster finds nothing changed and sends no "master" message for
  // a new room.
  room->master = a.nr;
  seat(peer, room, a, req);
}

void RoomServer::join(Peer* peer, const QCborMap& b) {
  auto* client = static_cast<Client*>(peer->roleData);
  const qint64 req = b.value(kReq).toInteger();
  const QString op = QStringLiteral("join");
  Room* room = roomOf(peer->scope, b.value(QStringLiteral("name")).toString());
  if (!room) return result(peer, req, code::RoomNotFound, QStringLiteral("no such room"), op);
  // A user has at most one actor in a room, because a plain join is refused when one is found. An
  // absent user's held seat is found here too.
  Actor* mine = nullptr;
  for (auto& [nr, a] : room->actors)
    if (a.userId == peer->userId) mine = &a;
  // A rejoin takes back a seat that was already granted, so the checks below for a closed or full
  // room, score and password do not apply to it. The actor keeps its number and its old
  // properties.
  if (b.value(QStringLiteral("rejoin")).isTrue()) {
    if (!mine) return result(peer, req, code::RejoinRefused, QStringLiteral("not an actor of this room"), op);
    if (Peer* stale = mine->peer) {
      // The same user came back over a new connection: it takes the seat over.
      static_cast<Client*>(stale->roleData)->room = nullptr;
      // Seat and old connection are cut loose from each other before the close. When onGone runs
      // for the old connection it finds no room, and so does not mark the seat inactive or remove
      // it under its new holder.
      mine->peer = nullptr;
      closeWithError(stale, code::TakenOver, QStringLiteral("the seat was taken over by a new connection"));
    }
    return seat(peer, room, *mine, req);
  }
  if (mine) return result(peer, req, code::AlreadyInRoom, QStringLiteral("already in this room"), op);
  if (!room->open) return result(peer, req, code::RoomClosed, QStringLiteral("the room is closed"), op);
  // Held seats count as taken: with maxPlayers 4, three connected actors and one absent make the
  // room full.
  if (int(room->actors.size()) >= room->maxPlayers) return result(peer, req, code::RoomFull, QStringLiteral("the room is full"), op);
  if (room->minScore > 0) {
    // Without player records the score is 0, so a room with a positive minimum takes no newcomers.
    const qint64 score = records_ ? records_->highScore(peer->userId) : 0;
    if (score < room->minScore)
      return result(peer, req, code::ScoreTooLow, QStringLiteral("the high score is below the room's minimum"), op);
  }
  // The app lower-cases the password it sets and compares without regard to case.
  if (!room->password.isEmpty() &&
      b.value(kPassword).toString().compare(room->password, Qt::CaseInsensitive) != 0) {
    // Counted per connection across rooms and not reset by a successful join. With a limit of 3,
    // the first two wrong passwords are answered and the third closes the connection.
    if (++client->wrongPasswords >= limits_.wrongPasswords)
      return closeWithError(peer, code::TooManyWrongPasswords, QStringLiteral("too many wrong passwords"));
    return result(peer, req, code::WrongPassword, QStringLiteral("wrong password"), op);
  }
  QCborMap props;
  if (const int refused = actorProps(peer, b, &props))
    return result(peer, req, refused, QStringLiteral("the actor properties are too large"), op);
  Actor& a = room->actors[room->nextNr];
  a.nr = room->nextNr++;
  a.userId = peer->userId;
  a.name = peer->displayName;
  a.props = props;
  seat(peer, room, a, req);
}

// The last step of create, join and rejoin alike. It clears the absence of the actor and the
// emptiness of the room, so that expire no longer counts either against them.
void RoomServer::seat(Peer* peer, Room* room, Actor& actor, qint64 req) {
  auto* client = static_cast<Client*>(peer->roleData);
  actor.peer = peer;
  actor.inactiveUntil = 0;
  room->emptySince = -1;
  client->room = room;
  client->nr = actor.nr;
  updateMaster(room);
  QCborArray actors;
  for (const auto& [nr, a] : room->actors) actors.append(actorRecord(a));
  QCborMap info;
  info.insert(QStringLiteral("name"), room->name);
  info.insert(QStringLiteral("max"), room->maxPlayers);
  // Only the creator's seat gets the properties with the password text; others get publicProps.
  info.insert(QStringLiteral("props"), actor.nr == room->creatorNr ? room->props : room->publicProps);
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
  bool waits = false;
  // The room leaves waiting_ only if no other actor is still absent; otherwise expire would never
  // end that actor's seat.
  for (const auto& [nr, a] : room->actors) waits = waits || !a.peer;
  if (!waits) waiting_.remove(room);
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

void RoomServer::broadcast(Room* room, const OutFrame& frame, int exceptNr) {
  for (auto& [nr, a] : room->actors)
    if (a.peer && nr != exceptNr) send(a.peer, frame);
}

// Events and property changes share one rate per connection. The excess is dropped, and
// the sender hears of it at most once a second.
bool RoomServer::withinRate(Peer* peer, const QString& op, qint64 req) {
  auto* client = static_cast<Client*>(peer->roleData);
  const qint64 t = now();
  if (client->rate.take(t, limits_.eventsPerSecond, limits_.eventBurst)) return true;
  // Refusals at 5000, 5400 and 6000 ms give answers to the first and third. lastRefusal starts far
  // in the past, so the first refusal is reported even when the role clock is near 0.
  if (t - client->lastRefusal >= 1000) {
    client->lastRefusal = t;
    result(peer, req, code::TooManyEvents, QStringLiteral("too many events"), op);
  }
  return false;
}

void RoomServer::raiseEvent(Peer* peer, const QCborMap& b) {
  auto* client = static_cast<Client*>(peer->roleData);
  const QCborValue c = b.value(QStringLiteral("code"));
  const QCborValue data = b.value(QStringLiteral("data"));
  if (!c.isInteger() || c.toInteger() < 0 || c.toInteger() > 255 || !(data.isMap() || data.isUndefined()))
    return refuse(peer);
  if (!withinRate(peer, QStringLiteral("ev"), 0)) return;
  QCborMap out;
  out.insert(QStringLiteral("t"), QStringLiteral("ev"));
  out.insert(QStringLiteral("code"), c);
  out.insert(QStringLiteral("data"), data.isMap() ? data : QCborValue(QCborMap{}));
  out.insert(QStringLiteral("from"), client->nr);  // stamped here, never taken from the sender
  // Encoded once here, and the same bytes go to each recipient.
  const QByteArray bytes = out.toCborValue().toCbor();
  // The sender's own frame fits; with the stamp it might not.
  if (bytes.size() > kMaxFrameBytes) return result(peer, 0, code::TooLarge, QStringLiteral("the event is too large"), QStringLiteral("ev"));
  broadcast(client->room, OutFrame::ofCbor(bytes));
}

void RoomServer::setProperty(Peer* peer, const QCborMap& b) {
  auto* client = static_cast<Client*>(peer->roleData);
  Room* room = client->room;
  const qint64 req = b.value(kReq).toInteger();
  const QString k = b.value(QStringLiteral("key")).toString();
  const QCborValue v = b.value(QStringLiteral("value"));
  const QString op = QStringLiteral("setProp");
  // The rate is charged before the master check, so refused attempts use it up as well.
  if (!withinRate(peer, op, req)) return;
  // Only the master opens, hides or changes the time others keep their seats.
  if (client->nr != room->master) return result(peer, req, code::NotMaster, QStringLiteral("only the master client may do this"), op);
  if (k == QLatin1String("open") && v.isBool()) {
    room->open = v.toBool();
  } else if (k == QLatin1String("visible") && v.isBool()) {
    room->visible = v.toBool();
  } else if (k == QLatin1String("ttl") && v.isInteger() && v.toInteger() >= 0) {
    if (v.toInteger() > limits_.maxPlayerTtlMs) return result(peer, req, code::TooLarge, QStringLiteral("the time is too long"), op);
    // Applies to actors who leave from now on. Those already absent keep the end time set when
    // they left.
    room->playerTtl = v.toInteger();
  } else {
    return result(peer, req, code::BadRequest, QStringLiteral("unknown room property"), op);
  }
  result(peer, req, code::Ok, QString(), op);
  roomChanged(room);
}

void RoomServer::onGone(Peer* peer) {
  // roleData is null for a connection that never authenticated. Room and number are copied out
  // first, because the Client is deleted before the room is dealt with.
  auto* client = static_cast<Client*>(peer->roleData);
  peer->roleData = nullptr;
  Room* room = client ? client->room : nullptr;
  const int nr = client ? client->nr : 0;
  delete client;
  if (!room) return;
  auto it = room->actors.find(nr);
  if (it == room->actors.end()) return;
  if (room->playerTtl > 0) {
    // The peer pointer is cleared before the broadcast, which would otherwise send to the
    // connection that just ended.
    it->second.peer = nullptr;
    it->second.inactiveUntil = now() + room->playerTtl;
    waiting_.insert(room);
    QCborMap m;
    m.insert(QStringLiteral("nr"), nr);
    broadcast(room, OutFrame::of(QStringLiteral("inactive"), m));
    updateMaster(room);
    roomChanged(room);
  } else {
    removeActor(room, nr);
  }
}

// The order matters: the actor is erased first so that updateMaster cannot choose it and "exit"
// names the new master. endRoomIfEmpty comes last because it may delete the room, which must not
// be touched after this returns.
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
  // The creator is master whenever it has a seat, even while absent, and gets the role back on
  // rejoining after someone else had it. Otherwise it is the first connected actor in the map's
  // order.
  if (room->actors.count(room->creatorNr)) {
    master = room->creatorNr;
  } else {
    for (const auto& [nr, a] : room->actors)
      if (a.peer) {
        master = nr;
        break;
      }
  }
  // With nobody connected the old number stays, so room->master may name an actor who has left
  // until someone is seated again.
  if (master == room->master || master == 0) return;
  room->master = master;
  QCborMap m;
  m.insert(QStringLiteral("nr"), master);
  broadcast(room, OutFrame::of(QStringLiteral("master"), m));
}

void RoomServer::endRoomIfEmpty(Room* room) {
  if (!room->actors.empty()) return;
  // The first call for an empty room starts its clock and leaves the rest to expire. With emptyTtl
  // 5000 and the room empty since 100000, a call at 104800 returns below and one at 105000 ends
  // the room. An emptyTtl of 0 ends it at once.
  if (room->emptyTtl > 0 && room->emptySince < 0) {
    room->emptySince = now();
    waiting_.insert(room);
    return;
  }
  if (room->emptyTtl > 0 && now() - room->emptySince < room->emptyTtl) return;
  QCborMap m;
  m.insert(QStringLiteral("t"), QStringLiteral("gone"));
  m.insert(QStringLiteral("scope"), room->scope);
  m.insert(QStringLiteral("name"), room->name);
  rooms_.remove(key(room->scope, room->name));
  waiting_.remove(room);
  // Entries that reach 0 are dropped, so the table does not grow with each user who ever made a
  // room.
  if (--liveRooms_[room->creator] <= 0) liveRooms_.remove(room->creator);
  delete room;
  emit toMatchmaking(m);
}

void RoomServer::expire() {
  const qint64 t = now();
  // A copy, because the loop takes rooms out of waiting_ and may put them back.
  const QList<Room*> rooms = waiting_.values();
  for (Room* room : rooms) {
    QList<int> due;
    bool waits = false;
    for (const auto& [nr, a] : room->actors)
      if (!a.peer) {
        // At t = 10000 a seat held until 9900 is due and one held until 10100 still waits, which
        // keeps the room in waiting_ for a later pass.
        if (a.inactiveUntil <= t) due.append(nr);
        else waits = true;
      }
    if (due.isEmpty()) {
      if (room->actors.empty()) endRoomIfEmpty(room);
      else if (!waits) waiting_.remove(room);
      continue;
    }
    // Done before removeActor, which may put the room back to wait out its emptyTtl or delete it.
    if (!waits) waiting_.remove(room);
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

// Sends the full state, not the difference. Hidden rooms are reported too, with visible false, and
// count includes held seats. The entry carries publicProps, so the password text does not leave
// the room server this way.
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
  entry.insert(QStringLiteral("props"), room->publicProps);
  QCborMap m;
  m.insert(QStringLiteral("t"), QStringLiteral("room"));
  m.insert(QStringLiteral("scope"), room->scope);
  m.insert(QStringLiteral("entry"), entry);
  m.insert(QStringLiteral("users"), users);
  emit toMatchmaking(m);
}

}  // namespace corvane::relay
