#pragma once
// Our client of the relay's room side: region lookup, matchmaking (lobby, counts,
// presence) and the room server. Network callbacks are queued and its handler slots
// run only inside service(), apart from the reports an operation makes in its own call.
#include <QMap>
#include <QVariantMap>

#include "platform/realtime/relayPeer.h"

namespace corvane::platform::realtime {

enum RoomClientState {
  Error = PeerState::Error,
  Idle = PeerState::Idle,
  LocatingRegion = PeerState::LocatingRegion,
  RegionLocated = PeerState::RegionLocated,
  ConnectingToMatchmaking = PeerState::ConnectingToService,
  ConnectedToMatchmaking = 4,
  InLobby = 5,
  ConnectingToRoomServer = 6,
  ConnectedToRoomServer = 7,
  InRoom = 8,
  Disconnected = PeerState::Disconnected,
};

namespace RoomClientError {
inline constexpr int MatchmakingError = 1001;
inline constexpr int MatchmakingConnectFailed = 1002;
inline constexpr int MatchmakingConnectClosed = 1003;
inline constexpr int MatchmakingTimeout = 1004;
inline constexpr int MatchmakingAuthFailed = 1005;
inline constexpr int RoomServerError = 2001;
inline constexpr int RoomServerConnectFailed = 2002;
inline constexpr int RoomServerConnectClosed = 2003;
inline constexpr int RoomServerTimeout = 2004;
inline constexpr int RoomServerAuthFailed = 2005;
using namespace RegionLookupFailure;
}  // namespace RoomClientError

// The request codes that onRequestResult reports.
namespace RoomRequest {
inline constexpr int JoinLobby = 1;
inline constexpr int CreateRoom = 2;
inline constexpr int JoinRoom = 3;
inline constexpr int SetRoomProperty = 4;
inline constexpr int RaiseEvent = 5;
}  // namespace RoomRequest

// Refusals the relay answers a create, a join or a property change with.
namespace RoomRefusal {
inline constexpr int RoomNotFound = 3201;
inline constexpr int RoomFull = 3202;
inline constexpr int RoomClosed = 3203;
inline constexpr int AlreadyInRoom = 3204;
inline constexpr int RejoinRefused = 3205;
inline constexpr int WrongPassword = 3206;
inline constexpr int BadRequest = 3207;
inline constexpr int RoomExists = 3208;
}  // namespace RoomRefusal

inline constexpr int NotConnectedCode = 1001;

struct RoomListEntry {
  QString name;
  bool isOpen = true;
  bool isVisible = true;
  int playerCount = 0;
  int maxPlayers = 0;
  bool removed = false;
  QVariantMap customProperties;
};
using RoomMap = QMap<QString, RoomListEntry>;

struct RoomActor {
  int actorNr = 0;
  QString name;
  bool isLocal = false;
  bool isActive = true;
  QString userId;
  QVariantMap properties;
  QVariant getCustomProperty(const QString& key) const { return properties.value(key); }
};

struct PresenceEntry {
  bool online = false;
  QString roomId;
};

struct LobbyCount {
  QString lobbyName;
  int lobbyType = 0;
  int peerCount = 0;
  int gameCount = 0;
};

struct CreateRoomOptions {
  int maxPlayers = 0;
  QVariantMap customGameProperties;
  int suspendedPlayerTime = 0;
  int emptyRoomTime = 0;
};

struct JoinRoomOptions {
  bool rejoin = false;
  QString password;  // the typed password of a room that has one
};

class RoomPeer;

class JoinedRoom {
 public:
  QString name;
  int maxPlayers = 0;
  QVariantMap customProperties;
  bool isOpen = true;
  bool isVisible = true;
  int suspendedPlayerTime = 0;
  void setOpen(bool open);
  void setVisible(bool visible);
  void setSuspendedPlayerTime(int ms);

 private:
  friend class RoomPeer;
  RoomPeer* peer_ = nullptr;
};

class RoomPeer : public RelayPeer {
  Q_OBJECT
 public:
  RoomPeer(const QString& serverAddress, const QString& appId, const QString& appVersion,
           QObject* parent = nullptr);

  std::function<void(const RoomMap&)> onRoomsListed;
  std::function<void(const RoomMap&, const RoomMap&, const RoomMap&, const RoomMap&)> onRoomsChanged;
  std::function<void(int, const QString&, const QList<LobbyCount>&)> onLobbyCounts;
  std::function<void(int, const QString&, const QMap<QString, PresenceEntry>&)> onPresenceResult;
  std::function<void(bool)> onRoomJoined;
  std::function<void(const RoomActor&)> onActorEnter;
  std::function<void(const RoomActor&)> onActorInactive;
  std::function<void(const RoomActor&, bool)> onActorExit;
  std::function<void(int, const QVariantMap&, int)> onEvent;
  std::function<void(int, const QString&, int, const QVariantMap&)> onRequestResult;

  void connectToRegion(const QString& region);
  QString getUserId() const { return userId_; }
  void setLocalActorName(const QString& name) { actorName_ = name; }
  QString localActorName() const { return actorName_; }
  void setLocalActorProperty(const QString& key, const QVariant& value);
  bool isConnectedToMatchmaking() const;
  bool isInLobby() const { return state_ == InLobby; }
  bool isInRoom() const { return state_ == InRoom; }
  void createRoom(const QString& name = {}, const CreateRoomOptions& options = {});
  void joinRoom(const QString& name, const JoinRoomOptions& options = {});
  JoinedRoom& joinedRoom() { return room_; }
  QMap<int, RoomActor> roomActors() const { return actors_; }
  int masterActorNr() const { return master_; }
  int localActorNr() const { return localNr_; }
  void queryPresence(const QStringList& userIds);
  void requestLobbyCounts();
  // Sends a table event to every actor of the room, the sender included; InRoom only.
  bool raiseEvent(int code, const QVariantMap& content);
  void disconnect() override;

 private:
  friend class JoinedRoom;
  void authenticated() override;
  void frameArrived(const QString& kind, const QCborMap& f) override;
  void handleFrame(const QString& kind, const QCborMap& f);
  void roomFrame(const QString& kind, const QCborMap& f);
  void backToMatchmaking();
  void sendRoomProperty(const QString& key, const QCborValue& value);
  // Sends on the open link, or reports the request with -1 when there is none.
  bool sendRequest(const QString& kind, const QCborMap& body, int request, const QVariantMap& params);
  void requestResult(int code, const QString& message, int request, const QVariantMap& params);
  static RoomListEntry entryFrom(const QCborMap& m);
  static RoomActor actorFrom(const QCborMap& m);

  QString actorName_;
  QVariantMap actorProps_;
  qint64 nextReq_ = 1;
  // The create or join under way, from the matchmaking reply to the room's answer.
  struct Pending {
    bool create = false;
    qint64 req = 0;
    QString name;
    CreateRoomOptions createOptions;
    JoinRoomOptions joinOptions;
  } pending_;
  RoomMap lobby_;
  JoinedRoom room_;
  QMap<int, RoomActor> actors_;
  int master_ = 0;
  int localNr_ = 0;
};

}  // namespace corvane::platform::realtime
