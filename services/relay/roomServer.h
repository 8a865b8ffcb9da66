#pragma once
// The room server: rooms, their actors and numbers, the master client, player
// time-to-live, closing and hiding, and events fanned out to every active actor.
// It tells the matchmaking role about its rooms only through messages.
#include <QCborArray>
#include <QSet>
#include <map>

#include "relay/wsRole.h"

namespace corvane::relay {

class RoomServer : public WsRole {
  Q_OBJECT
 public:
  RoomServer(const QString& appId, services::SessionAuthority* authority, QObject* parent);
  ~RoomServer() override;
  int roomCount() const { return int(rooms_.size()); }
  void setLimits(const services::RelayLimits& limits) { limits_ = limits; }
  void setPlayerRecords(services::PlayerRecords* records) { records_ = records; }

 signals:
  // {"t": "room", scope, entry, users} when a room changes, {"t": "gone", scope, name} when it ends.
  void toMatchmaking(const QCborMap& message);

 protected:
  bool servesApp(const QString& appId) const override { return appId == appId_; }
  void onAuthenticated(Peer* peer, const QCborMap& auth) override;
  void onFrame(Peer* peer, const Frame& frame) override;
  void onGone(Peer* peer) override;

 private:
  struct Actor {
    int nr = 0;
    QString userId;
    QString name;
    QCborMap props;
    Peer* peer = nullptr;  // null while inactive
    qint64 inactiveUntil = 0;
  };
  struct Room {
    QString scope;
    QString name;
    int maxPlayers = 0;
    QCborMap props;        // as the creator sees them
    QCborMap publicProps;  // as everyone else does
    QString password;      // empty: none
    qint64 minScore = 0;
    bool open = true;
    bool visible = true;
    qint64 playerTtl = 0;
    qint64 emptyTtl = 0;
    std::map<int, Actor> actors;
    int nextNr = 1;
    int creatorNr = 0;
    QString creator;  // user id
    int master = 0;
    qint64 emptySince = -1;
  };
  struct Client;

  void create(Peer* peer, const QCborMap& body);
  void join(Peer* peer, const QCborMap& body);
  void setProperty(Peer* peer, const QCborMap& body);
  void raiseEvent(Peer* peer, const QCborMap& body);
  bool withinRate(Peer* peer, const QString& op, qint64 req);
  void seat(Peer* peer, Room* room, Actor& actor, qint64 req);
  void result(Peer* peer, qint64 req, int code, const QString& message, const QString& request);
  void broadcast(Room* room, const OutFrame& frame, int exceptNr = 0);
  void removeActor(Room* room, int nr);
  void updateMaster(Room* room);
  void roomChanged(Room* room);
  void endRoomIfEmpty(Room* room);
  void expire();
  QCborMap actorRecord(const Actor& a) const;
  Room* roomOf(const QString& scope, const QString& name) const;
  // The actor's properties as the relay keeps them, or a refusal code.
  int actorProps(const Peer* peer, const QCborMap& body, QCborMap* out) const;

  QString appId_;
  services::RelayLimits limits_;
  services::PlayerRecords* records_ = nullptr;
  QHash<QString, Room*> rooms_;      // scope + name
  QSet<Room*> waiting_;              // rooms with inactive actors, or empty ones kept for a while
  QHash<QString, int> liveRooms_;    // creator's user id -> rooms alive
  QTimer expiry_;
};

}  // namespace corvane::relay
