#pragma once
// One role of the relay (region lookup, matchmaking, room server, chat): a WebSocket
// listener whose every connection must authenticate with its first frame, is pinged
// while quiet and dropped when it stays silent, and is closed alone on a bad frame or
// when it stops reading what is sent to it.
#include <QCborMap>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <vector>

#include "common/serviceHooks.h"
#include "relay/wire.h"

namespace corvane::relay {

class Reactor;
struct Conn;
class Listener;

struct Peer {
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

// A frame encoded once, however many connections it goes to.
class OutFrame {
 public:
  OutFrame() = default;
  static OutFrame of(const QString& kind, QCborMap body = {});
  // `cbor` is one encoded frame (encodeFrame).
  static OutFrame ofCbor(const QByteArray& cbor);
  // The frame's CBOR size, as the client's limit counts it.
  qsizetype size() const { return payload_; }
  const QByteArray& wire() const { return wire_; }

 private:
  QByteArray wire_;
  qsizetype payload_ = 0;
};

struct Keepalive {
  // The app pings a quiet server every 2 s, so its connections are never pinged here.
  int pingAfterMs = 2500;
  int dropAfterMs = 4500;  // a silent connection counts as dropped after this (the sweep adds up to 0.5 s)
};

struct ConnectionLimits {
  // A connection with more than this waiting to be written to it is not reading: it is closed.
  qsizetype maxQueuedBytes = 1 << 20;
  int perUser = 16;  // authenticated connections of one user at this role
  // Frames of any kind one connection may send, a hundred times what the app sends.
  double framesPerSecond = 500;
  double frameBurst = 1000;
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
  int peerCount() const { return int(conns_.size()); }
  void setKeepalive(Keepalive k);
  void setConnectionLimits(ConnectionLimits l) { limits_ = l; }
  static QString scopeOf(const QString& appId, const QString& version) {
    return appId + QChar('/') + version;  // the id has a fixed form, so this splits one way only
  }
  // Ends every connection of `userId` with an "err" of `code` (a ban, say).
  void closeUser(const QString& userId, int code, const QString& message);

 protected:
  virtual bool servesApp(const QString& appId) const = 0;
  // Called once the peer is authenticated; `auth` is the whole auth frame.
  virtual void onAuthenticated(Peer* peer, const QCborMap& auth) = 0;
  virtual void onFrame(Peer* peer, const Frame& frame) = 0;
  virtual void onGone(Peer* peer) {}
  // Everything queued for the peer has been written, after whenDrained asked for it.
  virtual void onDrained(Peer* peer) {}

  void send(Peer* peer, const QString& kind, QCborMap body = {});
  void send(Peer* peer, const OutFrame& frame);
  // Bytes queued for the peer and not yet taken by its socket.
  qsizetype queuedBytes(const Peer* peer) const;
  void whenDrained(Peer* peer);
  // Ends a connection on the server's initiative, telling the client why.
  void closeWithError(Peer* peer, int code, const QString& message);
  // A bad or out-of-place frame: this connection alone is cut.
  void refuse(Peer* peer);
  qint64 now() const { return clock_.elapsed(); }
  Reactor* reactor() const { return reactor_; }

 private:
  friend struct Conn;
  friend class Listener;
  void accepted(int fd);
  void received(Conn* c, const QByteArray& bytes);
  // reset: the peer misbehaved, and nothing more is owed to it.
  void drop(Conn* c, bool reset = false);
  void forget(Conn* c);
  void sweep();

  QString name_;
  services::SessionAuthority* authority_;
  Reactor* reactor_;
  Listener* listener_ = nullptr;
  std::vector<Conn*> conns_;
  QHash<QString, int> perUser_;
  QTimer sweeper_;
  qint64 lastSweep_ = 0;
  QElapsedTimer clock_;
  Keepalive keepalive_;
  ConnectionLimits limits_;
};

}  // namespace corvane::relay
