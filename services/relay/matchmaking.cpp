#include "relay/matchmaking.h"

#include <QUuid>

#include "relay/reactor.h"
#include "relay/tokenBucket.h"

namespace corvane::relay {

namespace {
const QString kReq = QStringLiteral("req");
const QString kUpd = QStringLiteral("upd");
const QString kRem = QStringLiteral("rem");
// Room names the client gives, and presence lists, far above what the app sends.
constexpr int kMaxRoomNameChars = 128;
constexpr int kMaxPresenceIds = 256;
// Room lists go out in frames of at most this much, well within the client's limit.
constexpr qsizetype kListBudget = kMaxFrameBytes - 1024;
// A room list is written out no faster than the client takes it.
constexpr qsizetype kListAhead = 256 * 1024;

qsizetype encodedSize(const QCborValue& v) { return v.toCbor().size(); }

// Changes of the room list, packed into "rooms" frames that each stay within the limit.
struct ChangeFrames {
  QList<QCborMap> frames;
  QCborArray upd, rem;
  qsizetype used = 0;
  void add(bool update, const QCborValue& v, qsizetype bytes) {
    if (used + bytes > kListBudget && (!upd.isEmpty() || !rem.isEmpty())) close();
    (update ? upd : rem).append(v);
    used += bytes + 1;
  }
  void close() {
    if (upd.isEmpty() && rem.isEmpty()) return;
    QCborMap m;
    if (!upd.isEmpty()) m.insert(kUpd, upd);
    if (!rem.isEmpty()) m.insert(kRem, rem);
    frames.append(m);
    upd = QCborArray();
    rem = QCborArray();
    used = 0;
  }
};
}  // namespace

struct Matchmaking::Client {
  TokenBucket requests;
  bool inLobby = false;
  QStringList listing;  // rooms of the lobby list still to be sent
  qsizetype listed = 0;
};

Matchmaking::Matchmaking(const QString& appId, services::SessionAuthority* authority, QObject* parent)
    : WsRole(QStringLiteral("matchmaking"), authority, parent), appId_(appId) {
  // Every change of a turn goes to the lobby once, at its end.
  turnHook_ = reactor()->onTurnEnd([this] { publishChanges(); });
  publishLater_.setSingleShot(true);
  publishLater_.setTimerType(Qt::PreciseTimer);
  connect(&publishLater_, &QTimer::timeout, this, [this] { publishChanges(); });
}

Matchmaking::~Matchmaking() { reactor()->removeTurnEnd(turnHook_); }

void Matchmaking::onAuthenticated(Peer* peer, const QCborMap&) {
  peer->roleData = new Client;
  scopes_[peer->scope].connected[peer->userId]++;
  send(peer, QStringLiteral("authOk"));
}

void Matchmaking::onGone(Peer* peer) {
  delete static_cast<Client*>(peer->roleData);
  peer->roleData = nullptr;
  auto it = scopes_.find(peer->scope);
  if (it == scopes_.end()) return;
  it->lobby.remove(peer);
  if (--it->connected[peer->userId] <= 0) it->connected.remove(peer->userId);
  dropIfEmpty(peer->scope);
}

void Matchmaking::dropIfEmpty(const QString& scope) {
  auto it = scopes_.find(scope);
  if (it != scopes_.end() && it->empty()) scopes_.erase(it);
}

void Matchmaking::onFrame(Peer* peer, const Frame& frame) {
  auto* client = static_cast<Client*>(peer->roleData);
  if (!client->requests.take(now(), limits_.requestsPerSecond, limits_.requestBurst))
    return closeWithError(peer, code::TooManyRequests, QStringLiteral("too many requests"));
  if (frame.kind == QLatin1String("lobby")) return enterLobby(peer);
  if (frame.kind == QLatin1String("create")) return handOver(peer, frame.body, true);
  if (frame.kind == QLatin1String("join")) return handOver(peer, frame.body, false);
  if (frame.kind == QLatin1String("counts")) return counts(peer);
  if (frame.kind == QLatin1String("presence")) return presence(peer, frame.body);
  refuse(peer);
}

// The whole list goes out as one "lobby" frame and, when it does not fit in one, as
// many "rooms" frames of updates after it, each made from the rooms as they are when
// it is written: with the changes that reach the client meanwhile, it ends with the
// list as it is.
void Matchmaking::enterLobby(Peer* peer) {
  auto* client = static_cast<Client*>(peer->roleData);
  Scope& s = scopes_[peer->scope];
  client->inLobby = true;
  client->listing.clear();
  client->listed = 0;
  for (auto it = s.rooms.begin(); it != s.rooms.end(); ++it)
    if (it->entry.value(QStringLiteral("visible")).toBool()) client->listing.append(it.key());
  s.lobby.insert(peer);
  QCborArray first;
  qsizetype used = 0;
  while (client->listed < client->listing.size()) {
    auto room = s.rooms.constFind(client->listing[client->listed]);
    if (room != s.rooms.constEnd() && room->entry.value(QStringLiteral("visible")).toBool()) {
      if (used + room->bytes > kListBudget && !first.isEmpty()) break;
      first.append(room->entry);
      used += room->bytes + 1;
    }
    ++client->listed;
  }
  QCborMap body;
  body.insert(QStringLiteral("rooms"), first);
  send(peer, QStringLiteral("lobby"), body);
  sendListPart(peer);
}

void Matchmaking::sendListPart(Peer* peer) {
  auto* client = static_cast<Client*>(peer->roleData);
  if (!client || peer->closing) return;
  const Scope& s = scopes_[peer->scope];
  while (client->listed < client->listing.size()) {
    if (queuedBytes(peer) >= kListAhead) return whenDrained(peer);
    ChangeFrames part;
    while (client->listed < client->listing.size()) {
      auto room = s.rooms.constFind(client->listing[client->listed]);
      if (room != s.rooms.constEnd() && room->entry.value(QStringLiteral("visible")).toBool()) {
        if (part.used + room->bytes > kListBudget && !part.upd.isEmpty()) break;
        part.add(true, room->entry, room->bytes);
      }
      ++client->listed;
    }
    part.close();
    for (const QCborMap& m : std::as_const(part.frames)) send(peer, QStringLiteral("rooms"), m);
  }
  client->listing.clear();
  client->listed = 0;
}

void Matchmaking::onDrained(Peer* peer) { sendListPart(peer); }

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
  if (name.size() > kMaxRoomNameChars) return refuseWith(code::TooLarge, QStringLiteral("the room name is too long"));
  if (create) {
    if (name.isEmpty()) {
      do name = QUuid::createUuid().toString(QUuid::WithoutBraces);
      while (s.rooms.contains(name));
    } else if (s.rooms.contains(name)) {
      return refuseWith(code::RoomExists, QStringLiteral("a room of that name exists"));
    }
  } else {
    auto room = s.rooms.constFind(name);
    if (room == s.rooms.constEnd()) return refuseWith(code::RoomNotFound, QStringLiteral("no such room"));
    const QCborMap& e = room->entry;
    bool member = false;
    for (const QCborValue u : room->users)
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
  // The answer must fit in one frame.
  if (ids.size() > kMaxPresenceIds) c = code::TooLarge;
  for (const QCborValue id : ids) {
    if (c != code::Ok) break;
    if (!id.isString() || id.toString().size() > kMaxUserIdChars) {
      c = id.isString() ? code::TooLarge : code::BadUserId;
      break;
    }
    const QString u = id.toString();
    const QString room = s.inRoom.value(u);
    QCborMap e;
    e.insert(QStringLiteral("online"), s.connected.contains(u) || !room.isEmpty());
    e.insert(QStringLiteral("room"), room);
    users.insert(u, e);
  }
  if (c != code::Ok) users = QCborMap();
  QCborMap body;
  body.insert(kReq, req);
  body.insert(QStringLiteral("code"), c);
  body.insert(QStringLiteral("users"), users);
  send(peer, QStringLiteral("presence"), body);
}

void Matchmaking::fromRoomServer(const QCborMap& m) {
  const QString scope = m.value(QStringLiteral("scope")).toString();
  Scope& s = scopes_[scope];
  const bool gone = m.value(QStringLiteral("t")).toString() == QLatin1String("gone");
  const QCborMap entry = m.value(QStringLiteral("entry")).toMap();
  const QString name = gone ? m.value(QStringLiteral("name")).toString() : entry.value(QStringLiteral("name")).toString();
  // Presence: who is active in which room.
  if (auto before = s.rooms.constFind(name); before != s.rooms.constEnd())
    for (const QCborValue u : before->users) {
      const QString id = u.toMap().value(QStringLiteral("id")).toString();
      if (s.inRoom.value(id) == name) s.inRoom.remove(id);
    }
  if (gone) {
    s.rooms.remove(name);
  } else {
    Room& r = s.rooms[name];
    if (r.entry != entry) {
      r.entry = entry;
      r.bytes = encodedSize(entry);
      if (entry.value(QStringLiteral("visible")).toBool()) {
        r.lastListed = r.entry;
        r.lastListedBytes = r.bytes;
      }
    }
    r.users = m.value(QStringLiteral("users")).toArray();
    for (const QCborValue u : std::as_const(r.users)) {
      const QCborMap um = u.toMap();
      if (um.value(QStringLiteral("active")).toBool()) s.inRoom.insert(um.value(QStringLiteral("id")).toString(), name);
    }
  }
  s.changed.insert(name);
  dirtyScopes_.insert(scope);
  reactor()->needEndOfTurn();
}

// What changed in the lobby lists since they were last told, once per scope, to every lobby
// client; a large lobby's changes wait until its share of the time since the last publish is up.
void Matchmaking::publishChanges() {
  if (dirtyScopes_.isEmpty()) return;
  const QSet<QString> dirty = std::exchange(dirtyScopes_, {});
  const qint64 t = now();
  qint64 nextDue = -1;
  for (const QString& scope : dirty) {
    auto it = scopes_.find(scope);
    if (it == scopes_.end()) continue;
    Scope& s = *it;
    // Every publish costs a write per lobby client: a large lobby gets the changes of a
    // while in one frame, so that however many listen, the lobby leaves most of the
    // thread to the tables.
    const qint64 due = s.publishedAt + qint64(s.lobby.size()) * limits_.lobbyMicrosPerClient / 1000;
    if (due > t) {
      dirtyScopes_.insert(scope);
      nextDue = nextDue < 0 ? due : std::min(nextDue, due);
      continue;
    }
    s.publishedAt = t;
    // Updates go out before removals, and a room hidden during the turn shows its last
    // listed state first (a game that starts closes its room, then hides it: the lobby
    // sees it closed before it goes).
    ChangeFrames updates, removals;
    for (const QString& name : std::as_const(s.changed)) {
      auto room = s.rooms.constFind(name);
      const bool listed = room != s.rooms.constEnd() && room->entry.value(QStringLiteral("visible")).toBool();
      auto shown = s.shown.find(name);
      if (listed) {
        if (shown != s.shown.end() && *shown == room->entry) continue;  // only its users changed
        s.shown.insert(name, room->entry);
        updates.add(true, room->entry, room->bytes);
      } else if (shown != s.shown.end()) {
        if (room != s.rooms.constEnd() && !room->lastListed.isEmpty() && *shown != room->lastListed)
          updates.add(true, room->lastListed, room->lastListedBytes);
        s.shown.erase(shown);
        removals.add(false, name, name.size() + 4);
      }
    }
    s.changed.clear();
    updates.close();
    removals.close();
    for (const QList<QCborMap>& frames : {updates.frames, removals.frames})
      for (const QCborMap& m : frames) {
        const OutFrame frame = OutFrame::of(QStringLiteral("rooms"), m);
        for (Peer* p : std::as_const(s.lobby)) send(p, frame);
      }
    dropIfEmpty(scope);
  }
  if (nextDue >= 0 && (!publishLater_.isActive() || publishLater_.remainingTime() > int(nextDue - t)))
    publishLater_.start(int(nextDue - t));
}

}  // namespace corvane::relay
