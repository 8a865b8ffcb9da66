/*
 * Takes a client from the region lookup through matchmaking into a room, holding one link at a
 * time and judging by state_ what is allowed. A create or join goes to matchmaking first and is
 * kept in pending_; the "go" answer names a room server, the link is swapped, and authenticated()
 * repeats the request there with its full options. Frames go to handleFrame or roomFrame according
 * to the role of the current link. A refusal by the room server leads back to matchmaking, while
 * disconnect() ends the session from any state.
 */
#include "platform/realtime/roomPeer.h"

#include <QCborArray>
#include <QCborValue>

namespace corvane::platform::realtime {

namespace {
// Key of the request number; of the answers, only "go" is checked against it.
const QString kReq = QStringLiteral("req");
}  // namespace

// The local value changes at once, before the server answers; the answer only reaches
// onRequestResult. Setting the value it already has sends nothing.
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

// Zero is accepted and sent, while a negative time is ignored.
void JoinedRoom::setSuspendedPlayerTime(int ms) {
  if (!peer_ || peer_->state_ != InRoom || ms == suspendedPlayerTime || ms < 0) return;
  suspendedPlayerTime = ms;
  peer_->sendRoomProperty(QStringLiteral("ttl"), ms);
}

RoomPeer::RoomPeer(const QString& serverAddress, const QString& appId, const QString& appVersion,
                   QObject* parent)
    : RelayPeer(serverAddress, appId, appVersion, Role::Matchmaking, parent) {
  // The one room_ serves every room in turn; its setters do nothing without this pointer or
  // outside InRoom.
  room_.peer_ = this;
}

// Ignored unless the client is Idle, Disconnected or in Error. A failed link leaves the actors
// readable, so the old room's roster is cleared here, before the new attempt.
void RoomPeer::connectToRegion(const QString& region) {
  if (!mayConnect()) return;
  actors_.clear();
  localNr_ = 0;
  master_ = 0;
  lookUpRegion(region);
}

// Stored only: the properties travel with the next create or join sent to a room server.
void RoomPeer::setLocalActorProperty(const QString& key, const QVariant& value) {
  actorProps_.insert(key, value);
}

// state_ alone is not enough: a link that has ended leaves it at InLobby until service() handles
// the queued report, so the link is asked as well.
bool RoomPeer::isConnectedToMatchmaking() const {
  return role_ == Role::Matchmaking && authenticated_ && link_ && link_->isOpen() &&
         (state_ == ConnectedToMatchmaking || state_ == InLobby);
}

// True means the request was handed to the link, not that the server accepted it. On false the
// caller's onRequestResult has already run, inside the operation's own call.
bool RoomPeer::sendRequest(const QString& kind, const QCborMap& body, int request, const QVariantMap& params) {
  if (link_ && link_->isOpen()) {
    link_->send(kind, body);
    return true;
  }
  // The link has ended and its report is still queued: the request never left.
  requestResult(-1, QStringLiteral("the connection is not open"), request, params);
  return false;
}

// Does nothing, and reports nothing, outside the lobby. Matchmaking gets only the number and the
// name; the options wait in pending_ for the room server.
void RoomPeer::createRoom(const QString& name, const CreateRoomOptions& options) {
  if (state_ != InLobby) return;
  pending_ = Pending{true, nextReq_++, name, options, {}};
  QCborMap body;
  body.insert(kReq, pending_.req);
  // Without a name the key is left out, and the name in the "go" answer is used from then on.
  if (!name.isEmpty()) body.insert(QStringLiteral("name"), name);
  if (!sendRequest(QStringLiteral("create"), body, RoomRequest::CreateRoom, {{QStringLiteral("name"), name}}))
    pending_ = {};
}

// The rejoin flag goes to both servers, but the password is held back for the room server.
void RoomPeer::joinRoom(const QString& name, const JoinRoomOptions& options) {
  if (state_ != InLobby) return;
  pending_ = Pending{false, nextReq_++, name, {}, options};
  QCborMap body;
  body.insert(kReq, pending_.req);
  body.insert(QStringLiteral("name"), name);
  body.insert(QStringLiteral("rejoin"), options.rejoin);
  if (!sendRequest(QStringLiteral("join"), body, RoomRequest::JoinRoom, {{QStringLiteral("name"), name}}))
    pending_ = {};
}

// Without a matchmaking link the handler runs before this returns, with NotConnectedCode and an
// empty map; otherwise the answer comes through handleFrame.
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
  if (state_ != InRoom) return false;
  QCborMap body;
  body.insert(QStringLiteral("code"), code);
  body.insert(QStringLiteral("data"), QCborMap::fromVariantMap(content));
  QVariantMap params;
  params.insert(QStringLiteral("code"), code);
  // The frame is encoded once just to measure it, kind included, against the limit decodeFrame
  // applies: 65536 bytes pass, 65537 are reported with -1 and not sent.
  if (encodeFrame(QStringLiteral("ev"), body).size() > kMaxFrameBytes) {
    requestResult(-1, QStringLiteral("event too large to send"), RoomRequest::RaiseEvent, params);
    return false;
  }
  return sendRequest(QStringLiteral("ev"), body, RoomRequest::RaiseEvent, params);
}

// The key is in the reported params only if the link was not open; the server's own answer is
// reported with empty params.
void RoomPeer::sendRoomProperty(const QString& key, const QCborValue& value) {
  QCborMap body;
  body.insert(kReq, nextReq_++);
  body.insert(QStringLiteral("key"), key);
  body.insert(QStringLiteral("value"), value);
  sendRequest(QStringLiteral("setProp"), body, RoomRequest::SetRoomProperty, {{QStringLiteral("key"), key}});
}

void RoomPeer::requestResult(int code, const QString& message, int request, const QVariantMap& params) {
  call(onRequestResult, code, message, request, params);
}

void RoomPeer::disconnect() {
  // Both are read before anything is cleared. Connected covers states 1 to 7, so Error (-1), Idle
  // (0) and Disconnected (10) produce no exit reports.
  const bool inRoom = state_ == InRoom;
  const bool connected = state_ > Idle && state_ < InRoom;
  dropLink();
  QList<RoomActor> gone;
  if (inRoom) {
    // A copy, because the roster is emptied before the handlers run.
    gone = actors_.values();
  } else if (connected) {
    // No roster exists before a room is joined, so the local actor alone is reported, put together
    // from the local settings.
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
  // True marks exits caused by our own disconnect; an "exit" frame passes false. These run before
  // the state changes, with the link and roster already gone.
  for (const RoomActor& a : gone) call(onActorExit, a, true);
  // Reported on every call, whatever the state was.
  setState(Disconnected);
}

void RoomPeer::authenticated() {
  if (role_ == Role::Matchmaking) {
    setState(ConnectedToMatchmaking);
    // The lobby is entered without being asked for. The link is tested because the state handler
    // may have disconnected.
    if (link_) link_->send(QStringLiteral("lobby"));
    return;
  }
  setState(ConnectedToRoomServer);
  // A state handler that disconnected has also cleared pending_, so there is nothing left to ask
  // for.
  if (!link_) return;
  QCborMap body;
  body.insert(kReq, pending_.req);
  body.insert(QStringLiteral("name"), pending_.name);
  body.insert(QStringLiteral("actorName"), actorName_);
  body.insert(QStringLiteral("actorProps"), QCborMap::fromVariantMap(actorProps_));
  if (pending_.create) {
    const CreateRoomOptions& o = pending_.createOptions;
    // Zero or less leaves the key out, here and for both times below: maxPlayers 4 sends "max" 4,
    // while 0 sends no limit.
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
}

void RoomPeer::frameArrived(const QString& kind, const QCborMap& f) {
  if (role_ == Role::Room) return roomFrame(kind, f);
  handleFrame(kind, f);
}

// A missing key reads as false, 0 or empty, not as the struct's default: an entry with only a name
// comes out closed and invisible.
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

// Leaves isLocal false; the callers set it by comparing the number with localNr_.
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
    // This frame is the whole list, so it replaces what was known; "rooms" frames then change it
    // step by step.
    lobby_.clear();
    for (const QCborValue v : f.value(QStringLiteral("rooms")).toArray()) {
      RoomListEntry e = entryFrom(v.toMap());
      lobby_.insert(e.name, e);
    }
    // The state comes first, so the handlers below can already create or join a room.
    setState(InLobby);
    requestResult(0, QString(), RoomRequest::JoinLobby, {});
    call(onRoomsListed, lobby_);
  } else if (kind == QLatin1String("rooms")) {
    RoomMap updated, added, removed;
    for (const QCborValue v : f.value(QStringLiteral("upd")).toArray()) {
      RoomListEntry e = entryFrom(v.toMap());
      (lobby_.contains(e.name) ? updated : added).insert(e.name, e);
      // Inserted only after the test above, or every room would count as updated. With "a" known,
      // "a" and "b" in "upd" give updated {a} and added {b}.
      lobby_.insert(e.name, e);
    }
    for (const QCborValue v : f.value(QStringLiteral("rem")).toArray()) {
      // The removed entry keeps its last known details; for an unknown room take() returns a blank
      // one, hence the name is set again.
      RoomListEntry e = lobby_.take(v.toString());
      e.name = v.toString();
      e.removed = true;
      removed.insert(e.name, e);
    }
    call(onRoomsChanged, lobby_, updated, added, removed);
  } else if (kind == QLatin1String("go")) {
    // Drops an answer to an earlier request: if 7 was replaced by 8, a "go" for 7 opens nothing.
    if (f.value(kReq).toInteger() != pending_.req) return;
    pending_.name = f.value(QStringLiteral("name")).toString();
    // Closes the matchmaking link; pending_ survives the change and is sent once the room server
    // has authenticated us.
    openLink(Role::Room, QUrl(f.value(QStringLiteral("addr")).toString()));
    setState(ConnectingToRoomServer);
  } else if (kind == QLatin1String("res")) {
    QVariantMap params;
    params.insert(QStringLiteral("name"), pending_.name);
    const int request = pending_.create ? RoomRequest::CreateRoom : RoomRequest::JoinRoom;
    // Cleared before the report, so that a handler starting another create or join does not lose
    // its new request. The state remains InLobby.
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
  // Reuses the address from the region lookup, so no second lookup is needed; authentication then
  // leads to the lobby again.
  openLink(Role::Matchmaking, serviceUrl_);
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
    // Must be read before the actors, whose isLocal depends on it.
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
    // Room, roster and master are complete by now, so handlers of the state, the result and the
    // join can read them all.
    setState(InRoom);
    requestResult(0, QString(), created ? RoomRequest::CreateRoom : RoomRequest::JoinRoom, params);
    call(onRoomJoined, created);
  } else if (kind == QLatin1String("res")) {
    const int code = int(f.value(QStringLiteral("code")).toInteger());
    const QString msg = f.value(QStringLiteral("msg")).toString();
    const QString op = f.value(QStringLiteral("op")).toString();
    // These answers concern a room we are in, so the link stays and pending_ is not touched.
    if (op == QLatin1String("setProp") || op == QLatin1String("ev")) {
      requestResult(code, msg, op == QLatin1String("ev") ? RoomRequest::RaiseEvent : RoomRequest::SetRoomProperty, {});
      return;
    }
    // The room server refused the create or join: back to the lobby.
    QVariantMap params;
    params.insert(QStringLiteral("name"), pending_.name);
    const int request = pending_.create ? RoomRequest::CreateRoom : RoomRequest::JoinRoom;
    pending_ = {};
    // Comes before the report, so the handler finds the client on its way to matchmaking; a create
    // or join has no effect until InLobby.
    backToMatchmaking();
    requestResult(code, msg, request, params);
  } else if (kind == QLatin1String("enter")) {
    RoomActor a = actorFrom(f.value(QStringLiteral("actor")).toMap());
    a.isActive = true;
    a.isLocal = a.actorNr == localNr_;
    // Replaces an entry with the same number, so an inactive actor that enters again becomes
    // active without a duplicate.
    actors_.insert(a.actorNr, a);
    // A frame without "master" leaves the current one in place.
    master_ = int(f.value(QStringLiteral("master")).toInteger(master_));
    call(onActorEnter, a);
  } else if (kind == QLatin1String("inactive")) {
    const int nr = int(f.value(QStringLiteral("nr")).toInteger());
    auto it = actors_.find(nr);
    if (it == actors_.end()) return;
    it->isActive = false;
    // The handler gets a copy, since it may disconnect and so empty actors_. The actor itself
    // stays in the roster until "exit".
    const RoomActor a = *it;
    call(onActorInactive, a);
  } else if (kind == QLatin1String("exit")) {
    const int nr = int(f.value(QStringLiteral("nr")).toInteger());
    // Updated even for an unknown actor, and before the handler runs: if master 1 leaves and the
    // frame names 2, masterActorNr() already returns 2 in onActorExit.
    master_ = int(f.value(QStringLiteral("master")).toInteger(master_));
    if (!actors_.contains(nr)) return;
    const RoomActor a = actors_.take(nr);
    call(onActorExit, a, false);
  } else if (kind == QLatin1String("master")) {
    // No handler is called for this; the change shows only through masterActorNr().
    master_ = int(f.value(QStringLiteral("nr")).toInteger());
  } else if (kind == QLatin1String("ev")) {
    call(onEvent, int(f.value(QStringLiteral("code")).toInteger()),
         f.value(QStringLiteral("data")).toMap().toVariantMap(), int(f.value(QStringLiteral("from")).toInteger()));
  }
}

}  // namespace corvane::platform::realtime
