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
  void setRoomServerPort(quint16 port) { roomServerPort_ = port; }

 public slots:
  void fromRoomServer(const QCborMap& message);

 protected:
  bool servesApp(const QString& appId) const override { return appId == appId_; }
  void onAuthenticated(Peer* peer, const QCborMap& auth) override;
  void onFrame(Peer* peer, const Frame& frame) override;
  void onGone(Peer* peer) override;

 private:
  struct Scope {
    QSet<Peer*> lobby;               // in the lobby: they get the room list
    QHash<QString, int> connected;   // user id -> matchmaking connections
    QHash<QString, QCborMap> rooms;  // every room, hidden ones included
    QHash<QString, QString> inRoom;  // user id -> room, while active there
  };
  void handOver(Peer* peer, const QCborMap& body, bool create);
  void presence(Peer* peer, const QCborMap& body);
  void counts(Peer* peer);
  static QCborMap listed(const QCborMap& entry);

  QString appId_;
  quint16 roomServerPort_ = 0;
  QHash<QString, Scope> scopes_;
};

}  // namespace corvane::relay
