#include "relay/wsRole.h"

#include <QDebug>

namespace corvane::relay {

WsRole::WsRole(const QString& name, services::SessionAuthority* authority, QObject* parent)
    : QObject(parent),
      name_(name),
      authority_(authority),
      tcp_(new QTcpServer(this)),
      server_(new QWebSocketServer(name, QWebSocketServer::NonSecureMode, this)) {
  clock_.start();
  tcp_->setMaxPendingConnections(1024);
  // Our own listener, so that every socket sends at once: with small frames in bursts,
  // Nagle's wait on the peer's delayed acknowledgement costs tens of milliseconds.
  connect(tcp_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* s = tcp_->nextPendingConnection()) {
      s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      // The handshake, too, must end within the drop time.
      const QString key = s->peerAddress().toString() + QChar('|') + QString::number(s->peerPort());
      handshaking_.insert(key);
      connect(s, &QObject::destroyed, this, [this, key] { handshaking_.remove(key); });
      QTimer::singleShot(keepalive_.dropAfterMs, s, [this, s, key] {
        if (handshaking_.remove(key)) s->abort();
      });
      server_->handleConnection(s);
    }
  });
  connect(server_, &QWebSocketServer::newConnection, this, &WsRole::accept);
  sweeper_.setInterval(500);
  connect(&sweeper_, &QTimer::timeout, this, &WsRole::sweep);
}

WsRole::~WsRole() {
  for (auto it = peers_.begin(); it != peers_.end(); ++it) {
    it.key()->disconnect(this);
    delete it.value();
  }
}

bool WsRole::listen(const QHostAddress& address, quint16 port, QString* error) {
  if (!tcp_->listen(address, port)) {
    if (error) *error = name_ + QStringLiteral(": ") + tcp_->errorString();
    return false;
  }
  sweeper_.start();
  return true;
}

void WsRole::setKeepalive(Keepalive k) {
  keepalive_ = k;
  sweeper_.setInterval(qBound(20, k.pingAfterMs / 3, 500));
}

quint16 WsRole::port() const { return tcp_->serverPort(); }

QString WsRole::urlFor(const Peer* via, quint16 port) {
  QHostAddress host = via->socket->localAddress();
  bool v4 = false;
  const quint32 ip4 = host.toIPv4Address(&v4);
  if (v4) host = QHostAddress(ip4);
  const QString text = host.protocol() == QAbstractSocket::IPv6Protocol
                           ? QStringLiteral("[%1]").arg(host.toString())
                           : host.toString();
  return QStringLiteral("ws://%1:%2").arg(text).arg(port);
}

void WsRole::accept() {
  while (QWebSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    handshaking_.remove(socket->peerAddress().toString() + QChar('|') + QString::number(socket->peerPort()));
    socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
    auto* peer = new Peer;
    peer->socket = socket;
    peer->acceptedAt = peer->lastHeard = now();
    peers_.insert(socket, peer);
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray& bytes) { received(socket, bytes); });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString&) {
      if (Peer* p = peers_.value(socket)) refuse(p);
    });
    connect(socket, &QWebSocket::pong, this, [this, socket](quint64, const QByteArray&) {
      if (Peer* p = peers_.value(socket)) p->lastHeard = now();
    });
    // Queued: a write inside a fan-out can find a socket dead, and the loss must not
    // change the room while it is being walked.
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { lost(socket); }, Qt::QueuedConnection);
  }
}

void WsRole::received(QWebSocket* socket, const QByteArray& bytes) {
  Peer* peer = peers_.value(socket);
  if (!peer || peer->closing) return;
  peer->lastHeard = now();
  auto frame = decodeFrame(bytes);
  if (!frame) return refuse(peer);
  if (!peer->authenticated) {
    if (frame->kind != QLatin1String("auth")) return refuse(peer);
    const QCborMap& a = frame->body;
    const QString appId = a.value(QStringLiteral("app")).toString();
    const QString version = a.value(QStringLiteral("ver")).toString();
    const QString userId = a.value(QStringLiteral("user")).toString();
    const QString ticket = a.value(QStringLiteral("ticket")).toString();
    if (!servesApp(appId) || version.isEmpty())
      return closeWithError(peer, code::WrongApp, QStringLiteral("unknown application"));
    std::optional<services::VerifiedUser> user;
    if (!userId.isEmpty() && !ticket.isEmpty() && authority_)
      user = authority_->verify(userId, ticket);
    if (!user || user->userId != userId)
      return closeWithError(peer, code::AuthFailed, QStringLiteral("authentication failed"));
    peer->authenticated = true;
    peer->userId = user->userId;
    peer->displayName = user->displayName;
    peer->appId = appId;
    peer->appVersion = version;
    peer->scope = scopeOf(appId, version);
    onAuthenticated(peer, a);
    return;
  }
  if (frame->kind == QLatin1String("auth")) return refuse(peer);
  onFrame(peer, *frame);
}

void WsRole::lost(QWebSocket* socket) {
  Peer* peer = peers_.take(socket);
  if (!peer) return;
  if (peer->authenticated) onGone(peer);
  delete peer;
  socket->deleteLater();
}

void WsRole::send(Peer* peer, const QString& kind, QCborMap body) {
  if (peer->closing) return;
  peer->socket->sendBinaryMessage(encodeFrame(kind, std::move(body)));
  peer->socket->flush();
}

void WsRole::closeWithError(Peer* peer, int c, const QString& message) {
  if (peer->closing) return;
  QCborMap body;
  body.insert(QStringLiteral("code"), c);
  body.insert(QStringLiteral("msg"), message);
  send(peer, QStringLiteral("err"), body);
  peer->closing = true;
  // The role forgets the peer now; the socket's own close follows.
  QWebSocket* socket = peer->socket;
  if (peer->authenticated) onGone(peer);
  peer->authenticated = false;
  socket->close(QWebSocketProtocol::CloseCodePolicyViolated, message);
}

void WsRole::refuse(Peer* peer) {
  if (peer->closing) return;
  peer->closing = true;
  if (peer->authenticated) onGone(peer);
  peer->authenticated = false;
  peer->socket->abort();
}

void WsRole::sweep() {
  const qint64 t = now();
  QList<Peer*> silent;
  for (Peer* p : std::as_const(peers_)) {
    if (p->closing) continue;
    const qint64 quiet = t - p->lastHeard;
    // Answering pings does not keep a connection that never authenticates.
    if (quiet >= keepalive_.dropAfterMs || (!p->authenticated && t - p->acceptedAt >= keepalive_.dropAfterMs)) {
      silent.append(p);
    } else if (quiet >= keepalive_.pingAfterMs && t - p->lastPing >= keepalive_.pingAfterMs) {
      p->lastPing = t;
      p->socket->ping();
    }
  }
  for (Peer* p : silent) refuse(p);
}

}  // namespace corvane::relay
