#pragma once
// One role of the relay (region lookup, matchmaking, room server, chat): a WebSocket
// listener whose every connection must authenticate with its first frame, is pinged
// while quiet and dropped when it stays silent, and is closed alone on a bad frame.
#include <QCborMap>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include "common/serviceHooks.h"
#include "relay/wire.h"

namespace corvane::relay {

struct Peer {
  QWebSocket* socket = nullptr;
  bool authenticated = false;
  bool closing = false;
  QString userId;
  QString displayName;
  QString appId;
  QString appVersion;
  QString scope;  // app id and version: clients of different scopes never meet
  qint64 acceptedAt = 0;
  qint64 lastHeard = 0;
  qint64 lastPing = 0;
  void* roleData = nullptr;  // what the role keeps about this connection
};

struct Keepalive {
  int pingAfterMs = 1500;
  int dropAfterMs = 4500;  // a silent connection counts as dropped after this (the sweep adds up to 0.5 s)
};

class WsRole : public QObject {
  Q_OBJECT
 public:
  WsRole(const QString& name, services::SessionAuthority* authority, QObject* parent);
  ~WsRole() override;
  bool listen(const QHostAddress& address, quint16 port, QString* error);
  quint16 port() const;
  // The address a client reached this role by, as a ws:// URL of another port.
  static QString urlFor(const Peer* via, quint16 port);
  int peerCount() const { return int(peers_.size()); }
  void setKeepalive(Keepalive k);
  static QString scopeOf(const QString& appId, const QString& version) {
    return appId + QChar('/') + version;  // the id has a fixed form, so this splits one way only
  }

 protected:
  virtual bool servesApp(const QString& appId) const = 0;
  // Called once the peer is authenticated; `auth` is the whole auth frame.
  virtual void onAuthenticated(Peer* peer, const QCborMap& auth) = 0;
  virtual void onFrame(Peer* peer, const Frame& frame) = 0;
  virtual void onGone(Peer* peer) {}

  void send(Peer* peer, const QString& kind, QCborMap body = {});
  // Ends a connection on the server's initiative, telling the client why.
  void closeWithError(Peer* peer, int code, const QString& message);
  // A bad or out-of-place frame: this connection alone is cut.
  void refuse(Peer* peer);
  qint64 now() const { return clock_.elapsed(); }

 private:
  void accept();
  void received(QWebSocket* socket, const QByteArray& bytes);
  void lost(QWebSocket* socket);
  void sweep();

  QString name_;
  services::SessionAuthority* authority_;
  QTcpServer* tcp_;
  QWebSocketServer* server_;
  QHash<QWebSocket*, Peer*> peers_;
  QSet<QString> handshaking_;  // peer address and port of sockets still in the handshake
  QTimer sweeper_;
  QElapsedTimer clock_;
  Keepalive keepalive_;
};

}  // namespace corvane::relay
