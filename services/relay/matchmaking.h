#pragma once
// The matchmaking role: the lobby (room list and its changes), lobby counts and
// presence. It learns about rooms from the room servers' messages and hands creates
// and joins over to the room server that holds the room.
#include <QCborArray>
#include <QSet>

#include "relay/wsRole.h"

namespace corvane::relay {

class Matchmaking : public WsRole {
  Q_OBJECT
 public:
  Matchmaking(const QString& appId, services::SessionAuthority* authority, QObject* parent);
  ~Matchmaking() override;
  void setRoomServerPort(quint16 port) { roomServerPort_ = port; }
  void setLimits(const services::RelayLimits& limits) { limits_ = limits; }
  // Scopes (app id and version) with anything in them: clients, rooms or users in rooms.
  int scopeCount() const { return int(scopes_.size()); }

 public slots:
  // {"t": "room", scope, entry, users: [{id, active}]} or {"t": "gone", scope, name}.
  void fromRoomServer(const QCborMap& message);

 protected:
  bool servesApp(const QString& appId) const override { return appId == appId_; }
  void onAuthenticated(Peer* peer, const QCborMap& auth) override;
  void onFrame(Peer* peer, const Frame& frame) override;
  void onGone(Peer* peer) override;
  void onDrained(Peer* peer) override;

 private:
  struct Room {
    QCborMap entry;       // as the lobby lists it
    qsizetype bytes = 0;  // of the entry, encoded
    QCborMap lastListed;  // the last entry it had while visible
    qsizetype lastListedBytes = 0;
    QCborArray users;     // {id, active}
  };
  struct Scope {
    QSet<Peer*> lobby;                // in the lobby: they get the room list
    QHash<QString, int> connected;    // user id -> matchmaking connections
    QHash<QString, Room> rooms;       // every room, hidden ones included
    QHash<QString, QString> inRoom;   // user id -> room, while active there
    QHash<QString, QCborMap> shown;   // what the lobby was last told of each listed room
    QSet<QString> changed;            // rooms changed since the lobby was last told
    qint64 publishedAt = -1000000;    // when the lobby was last told (role clock, ms)
    bool empty() const {
      return lobby.isEmpty() && connected.isEmpty() && rooms.isEmpty() && inRoom.isEmpty() && shown.isEmpty() &&
             changed.isEmpty();
    }
  };
  struct Client;

  void handOver(Peer* peer, const QCborMap& body, bool create);
  void presence(Peer* peer, const QCborMap& body);
  void counts(Peer* peer);
  void enterLobby(Peer* peer);
  void sendListPart(Peer* peer);
  void publishChanges();
  void dropIfEmpty(const QString& scope);

  QString appId_;
  quint16 roomServerPort_ = 0;
  services::RelayLimits limits_;
  QHash<QString, Scope> scopes_;
  QSet<QString> dirtyScopes_;
  QTimer publishLater_;  // for changes held back while a large lobby is still taking the last ones
  int turnHook_ = 0;
};

}  // namespace corvane::relay
