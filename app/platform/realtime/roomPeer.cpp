#include "platform/realtime/roomPeer.h"

#include <QCborArray>
#include <QCborValue>

namespace corvane::platform::realtime {

namespace {
// A handler may replace its own slot while it runs: call a copy.
template <class F, class... A>
void call(const F& slot, const A&... args) {
  if (!slot) return;
  F copy = slot;
  copy(args...);
}
const QString kReq = QStringLiteral("req");
}  // namespace

void JoinedRoom::setOpen(bool open) {
  if (!peer_ || peer_->state_ != InRoom || open == isOpen) return;
  isOpen = open;
  peer_->sendRoomProperty(QStringLiteral("open"), open);
}

void JoinedRoom::setVisible(bool visible) {
  if (!peer_ || peer_->state_ != InRoom || visible == isVisible) return;
  isVisible = visible;
  peer_->sendRoomProperty(QStringLiteral("visible"), visible);
}

void JoinedRoom::setSuspendedPlayerTime(int ms) {
  if (!peer_ || peer_->state_ != InRoom || ms == suspendedPlayerTime || ms < 0) return;
  suspendedPlayerTime = ms;
  peer_->sendRoomProperty(QStringLiteral("ttl"), ms);
}

RoomPeer::RoomPeer(const QString& serverAddress, const QString& appId, const QString& appVersion,
                   QObject* parent)
    : QObject(parent), serverAddress_(serverAddress), appId_(appId), appVersion_(appVersion) {
  room_.peer_ = this;
}

RoomPeer::~RoomPeer() { dropLink(); }

void RoomPeer::setState(int state) {
  state_ = state;
  call(onStateChange, state);
}

int RoomPeer::errorBase() const {
  switch (role_) {
    case Role::Names: return 3000;
    case Role::Matchmaking: return 1000;
    case Role::Room: return 2000;
  }
  return 3000;
}

void RoomPeer::fail(int code, const QString& message) {
  dropLink();
  setState(Error);
  call(onError, code, message);
}

void RoomPeer::openLink(Role role, const QUrl& url) {
  dropLink();
  role_ = role;
  authenticated_ = false;
  link_ = new RelayLink(url, RelayLink::authRecord(appId_, appVersion_, userId_, ticket_, region_), this);
}

void RoomPeer::dropLink() { RelayLink::release(link_); }

void RoomPeer::connectToRegion(const QString& region) {
  if (state_ != Idle && state_ != Error && state_ != Disconnected) return;
  region_ = region;
  actors_.clear();
  localNr_ = 0;
  master_ = 0;
  openLink(Role::Names, QUrl(serverAddress_));
  setState(LocatingRegion);
}

void RoomPeer::setLocalActorProperty(const QString& key, const QVariant& value) {
  actorProps_.insert(key, value);
}

bool RoomPeer::isConnectedToMatchmaking() const {
  return role_ == Role::Matchmaking && authenticated_ && link_ &&
         (state_ == ConnectedToMatchmaking || state_ == InLobby);
}

void RoomPeer::createRoom(const QString& name, const CreateRoomOptions& options) {
  if (state_ != InLobby) return;
  pending_ = Pending{true, nextReq_++, name, options, {}};
  QCborMap body;
  body.insert(kReq, pending_.req);
  if (!name.isEmpty()) body.insert(QStringLiteral("name"), name);
  link_->send(QStringLiteral("create"), body);
}

void RoomPeer::joinRoom(const QString& name, const JoinRoomOptions& options) {
  if (state_ != InLobby) return;
  pending_ = Pending{false, nextReq_++, name, {}, options};
  QCborMap body;
  body.insert(kReq, pending_.req);
  body.insert(QStringLiteral("name"), name);
  body.insert(QStringLiteral("rejoin"), options.rejoin);
  link_->send(QStringLiteral("join"), body);
}

void RoomPeer::queryPresence(const QStringList& userIds) {
  if (!isConnectedToMatchmaking()) {
    call(onPresenceResult, NotConnectedCode, QStringLiteral("not connected to matchmaking"),
         QMap<QString, PresenceEntry>());
    return;
  }
  QCborMap body;
  body.insert(kReq, nextReq_++);
  body.insert(QStringLiteral("users"), QCborArray::fromStringList(userIds));
  link_->send(QStringLiteral("presence"), body);
}

void RoomPeer::requestLobbyCounts() {
  if (!isConnectedToMatchmaking()) {
    call(onLobbyCounts, NotConnectedCode, QStringLiteral("not connected to matchmaking"), QList<LobbyCount>());
    return;
  }
  link_->send(QStringLiteral("counts"));
}

bool RoomPeer::raiseEvent(int code, const QVariantMap& content) {
  if (state_ != InRoom || !link_) return false;
  QCborMap body;
  body.insert(QStringLiteral("code"), code);
  body.insert(QStringLiteral("data"), QCborMap::fromVariantMap(content));
  body.insert(QStringLiteral("t"), QStringLiteral("ev"));
  if (body.toCborValue().toCbor().size() > kMaxFrameBytes) {
    QVariantMap params;
    params.insert(QStringLiteral("code"), code);
    requestResult(-1, QStringLiteral("event too large to send"), RoomRequest::RaiseEvent, params);
    return false;
  }
  link_->send(QStringLiteral("ev"), body);
  return true;
}

void RoomPeer::sendRoomProperty(const QString& key, const QCborValue& value) {
  QCborMap body;
  body.insert(kReq, nextReq_++);
  body.insert(QStringLiteral("key"), key);
  body.insert(QStringLiteral("value"), value);
  link_->send(QStringLiteral("setProp"), body);
}

void RoomPeer::requestResult(int code, const QString& message, int request, const QVariantMap& params) {
  call(onRequestResult, code, message, request, params);
}

void RoomPeer::disconnect() {
  const bool inRoom = state_ == InRoom;
  const bool connected = state_ > Idle && state_ < InRoom;
  dropLink();
  QList<RoomActor> gone;
  if (inRoom) {
    gone = actors_.values();
  } else if (connected) {
    RoomActor me;
    me.actorNr = localNr_;
    me.name = actorName_;
    me.isLocal = true;
    me.userId = userId_;
    me.properties = actorProps_;
    gone.append(me);
  }
  actors_.clear();
  localNr_ = 0;
  pending_ = {};
  for (const RoomActor& a : gone) call(onActorExit, a, true);
  if (state_ != Disconnected) setState(Disconnected);
}

void RoomPeer::reset() {
  disconnect();
  state_ = Idle;
}

void RoomPeer::service() {
  RelayLink::Item item;
  while (link_ && link_->take(&item)) handle(item);
}

void RoomPeer::handle(const RelayLink::Item& item) {
  const int base = errorBase();
  switch (item.what) {
    case RelayLink::Happening::Opened:
      if (role_ == Role::Names) setState(RegionLocated);
      return;
    case RelayLink::Happening::ConnectFailed:
      return fail(base + 2, item.message);
    case RelayLink::Happening::TimedOut:
      return fail(base + 4, item.message);
    case RelayLink::Happening::Closed:
      return fail(base + 3, item.message.isEmpty() ? QStringLiteral("the server closed the connection")
                                                   : item.message);
    case RelayLink::Happening::Frame:
      break;
  }
  const QString kind = item.frame.value(QStringLiteral("t")).toString();
  if (kind == QLatin1String("err")) {
    const QString msg = item.frame.value(QStringLiteral("msg")).toString();
    return fail(authenticated_ ? base + 3 : base + 5, msg);
  }
  if (kind == QLatin1String("authOk")) {
    authenticated_ = true;
    switch (role_) {
      case Role::Names:
        matchmakingUrl_ = QUrl(item.frame.value(QStringLiteral("addr")).toString());
        openLink(Role::Matchmaking, matchmakingUrl_);
        setState(ConnectingToMatchmaking);
        return;
      case Role::Matchmaking:
        setState(ConnectedToMatchmaking);
        if (link_) link_->send(QStringLiteral("lobby"));
        return;
      case Role::Room: {
        setState(ConnectedToRoomServer);
        if (!link_) return;
        QCborMap body;
        body.insert(kReq, pending_.req);
        body.insert(QStringLiteral("name"), pending_.name);
        body.insert(QStringLiteral("actorName"), actorName_);
        body.insert(QStringLiteral("actorProps"), QCborMap::fromVariantMap(actorProps_));
        if (pending_.create) {
          const CreateRoomOptions& o = pending_.createOptions;
          if (o.maxPlayers > 0) body.insert(QStringLiteral("max"), o.maxPlayers);
          body.insert(QStringLiteral("props"), QCborMap::fromVariantMap(o.customGameProperties));
          if (o.suspendedPlayerTime > 0) body.insert(QStringLiteral("ttl"), o.suspendedPlayerTime);
          if (o.emptyRoomTime > 0) body.insert(QStringLiteral("emptyTtl"), o.emptyRoomTime);
          link_->send(QStringLiteral("create"), body);
        } else {
          body.insert(QStringLiteral("rejoin"), pending_.joinOptions.rejoin);
          if (!pending_.joinOptions.password.isEmpty())
            body.insert(QStringLiteral("password"), pending_.joinOptions.password);
          link_->send(QStringLiteral("join"), body);
        }
        return;
      }
    }
  }
  if (role_ == Role::Room) return roomFrame(kind, item.frame);
  if (role_ == Role::Matchmaking) return handleFrame(kind, item.frame);
}

RoomListEntry RoomPeer::entryFrom(const QCborMap& m) {
  RoomListEntry e;
  e.name = m.value(QStringLiteral("name")).toString();
  e.isOpen = m.value(QStringLiteral("open")).toBool();
  e.isVisible = m.value(QStringLiteral("visible")).toBool();
  e.playerCount = int(m.value(QStringLiteral("count")).toInteger());
  e.maxPlayers = int(m.value(QStringLiteral("max")).toInteger());
  e.customProperties = m.value(QStringLiteral("props")).toMap().toVariantMap();
  return e;
}

RoomActor RoomPeer::actorFrom(const QCborMap& m) {
  RoomActor a;
  a.actorNr = int(m.value(QStringLiteral("nr")).toInteger());
  a.name = m.value(QStringLiteral("name")).toString();
  a.userId = m.value(QStringLiteral("user")).toString();
  a.isActive = m.value(QStringLiteral("active")).toBool();
  a.properties = m.value(QStringLiteral("props")).toMap().toVariantMap();
  return a;
}

void RoomPeer::handleFrame(const QString& kind, const QCborMap& f) {
  if (kind == QLatin1String("lobby")) {
    lobby_.clear();
    for (const QCborValue v : f.value(QStringLiteral("rooms")).toArray()) {
      RoomListEntry e = entryFrom(v.toMap());
      lobby_.insert(e.name, e);
    }
    setState(InLobby);
    requestResult(0, QString(), RoomRequest::JoinLobby, {});
    call(onRoomsListed, lobby_);
  } else if (kind == QLatin1String("rooms")) {
    RoomMap updated, added, removed;
    for (const QCborValue v : f.value(QStringLiteral("upd")).toArray()) {
      RoomListEntry e = entryFrom(v.toMap());
      (lobby_.contains(e.name) ? updated : added).insert(e.name, e);
      lobby_.insert(e.name, e);
    }
    for (const QCborValue v : f.value(QStringLiteral("rem")).toArray()) {
      RoomListEntry e = lobby_.take(v.toString());
      e.name = v.toString();
      e.removed = true;
      removed.insert(e.name, e);
    }
    call(onRoomsChanged, lobby_, updated, added, removed);
  } else if (kind == QLatin1String("go")) {
    if (f.value(kReq).toInteger() != pending_.req) return;
    pending_.name = f.value(QStringLiteral("name")).toString();
    openLink(Role::Room, QUrl(f.value(QStringLiteral("addr")).toString()));
    setState(ConnectingToRoomServer);
  } else if (kind == QLatin1String("res")) {
    QVariantMap params;
    params.insert(QStringLiteral("name"), pending_.name);
    const int request = pending_.create ? RoomRequest::CreateRoom : RoomRequest::JoinRoom;
    pending_ = {};
    requestResult(int(f.value(QStringLiteral("code")).toInteger()), f.value(QStringLiteral("msg")).toString(),
                  request, params);
  } else if (kind == QLatin1String("counts")) {
    QList<LobbyCount> list;
    for (const QCborValue v : f.value(QStringLiteral("lobbies")).toArray()) {
      const QCborMap m = v.toMap();
      list.append(LobbyCount{m.value(QStringLiteral("lobbyName")).toString(),
                             int(m.value(QStringLiteral("lobbyType")).toInteger()),
                             int(m.value(QStringLiteral("peerCount")).toInteger()),
                             int(m.value(QStringLiteral("gameCount")).toInteger())});
    }
    call(onLobbyCounts, 0, QString(), list);
  } else if (kind == QLatin1String("presence")) {
    QMap<QString, PresenceEntry> users;
    const QCborMap m = f.value(QStringLiteral("users")).toMap();
    for (auto it = m.begin(); it != m.end(); ++it) {
      const QCborMap e = it.value().toMap();
      users.insert(it.key().toString(), PresenceEntry{e.value(QStringLiteral("online")).toBool(),
                                                      e.value(QStringLiteral("room")).toString()});
    }
    call(onPresenceResult, int(f.value(QStringLiteral("code")).toInteger()), QString(), users);
  }
}

void RoomPeer::backToMatchmaking() {
  openLink(Role::Matchmaking, matchmakingUrl_);
  setState(ConnectingToMatchmaking);
}

void RoomPeer::roomFrame(const QString& kind, const QCborMap& f) {
  if (kind == QLatin1String("joined")) {
    const QCborMap r = f.value(QStringLiteral("room")).toMap();
    room_.name = r.value(QStringLiteral("name")).toString();
    room_.maxPlayers = int(r.value(QStringLiteral("max")).toInteger());
    room_.customProperties = r.value(QStringLiteral("props")).toMap().toVariantMap();
    room_.isOpen = r.value(QStringLiteral("open")).toBool();
    room_.isVisible = r.value(QStringLiteral("visible")).toBool();
    room_.suspendedPlayerTime = int(r.value(QStringLiteral("ttl")).toInteger());
    localNr_ = int(f.value(QStringLiteral("me")).toInteger());
    master_ = int(f.value(QStringLiteral("master")).toInteger());
    actors_.clear();
    for (const QCborValue v : f.value(QStringLiteral("actors")).toArray()) {
      RoomActor a = actorFrom(v.toMap());
      a.isLocal = a.actorNr == localNr_;
      actors_.insert(a.actorNr, a);
    }
    const bool created = pending_.create;
    QVariantMap params;
    params.insert(QStringLiteral("name"), room_.name);
    pending_ = {};
    setState(InRoom);
    requestResult(0, QString(), created ? RoomRequest::CreateRoom : RoomRequest::JoinRoom, params);
    call(onRoomJoined, created);
  } else if (kind == QLatin1String("res")) {
    const int code = int(f.value(QStringLiteral("code")).toInteger());
    const QString msg = f.value(QStringLiteral("msg")).toString();
    if (f.value(QStringLiteral("op")).toString() == QLatin1String("setProp")) {
      requestResult(code, msg, RoomRequest::SetRoomProperty, {});
      return;
    }
    // The room server refused the create or join: back to the lobby.
    QVariantMap params;
    params.insert(QStringLiteral("name"), pending_.name);
    const int request = pending_.create ? RoomRequest::CreateRoom : RoomRequest::JoinRoom;
    pending_ = {};
    backToMatchmaking();
    requestResult(code, msg, request, params);
  } else if (kind == QLatin1String("enter")) {
    RoomActor a = actorFrom(f.value(QStringLiteral("actor")).toMap());
    a.isActive = true;
    a.isLocal = a.actorNr == localNr_;
    actors_.insert(a.actorNr, a);
    master_ = int(f.value(QStringLiteral("master")).toInteger(master_));
    call(onActorEnter, a);
  } else if (kind == QLatin1String("inactive")) {
    const int nr = int(f.value(QStringLiteral("nr")).toInteger());
    auto it = actors_.find(nr);
    if (it == actors_.end()) return;
    it->isActive = false;
    const RoomActor a = *it;
    call(onActorInactive, a);
  } else if (kind == QLatin1String("exit")) {
    const int nr = int(f.value(QStringLiteral("nr")).toInteger());
    master_ = int(f.value(QStringLiteral("master")).toInteger(master_));
    if (!actors_.contains(nr)) return;
    const RoomActor a = actors_.take(nr);
    call(onActorExit, a, false);
  } else if (kind == QLatin1String("master")) {
    master_ = int(f.value(QStringLiteral("nr")).toInteger());
  } else if (kind == QLatin1String("ev")) {
    call(onEvent, int(f.value(QStringLiteral("code")).toInteger()),
         f.value(QStringLiteral("data")).toMap().toVariantMap(), int(f.value(QStringLiteral("from")).toInteger()));
  }
}

}  // namespace corvane::platform::realtime
