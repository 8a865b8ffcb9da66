#include "relay/wsRole.h"

#include <QDebug>

namespace corvane::relay {

WsRole::WsRole(const QString& name, services::SessionAuthority* authority, QObject* parent)
    : QObject(parent),
      name_(name),
      authority_(authority),
      server_(new QWebSocketServer(name, QWebSocketServer::NonSecureMode, this)) {
  clock_.start();
  server_->setMaxPendingConnections(1024);
  connect(server_, &QWebSocketServer::newConnection, this, &WsRole::accept);
  server_->setHandshakeTimeout(keepalive_.dropAfterMs);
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
  if (!server_->listen(address, port)) {
    if (error) *error = name_ + QStringLiteral(": ") + server_->errorString();
    return false;
  }
  sweeper_.start();
  return true;
}

void WsRole::setKeepalive(Keepalive k) {
  keepalive_ = k;
  server_->setHandshakeTimeout(k.dropAfterMs);
  sweeper_.setInterval(qBound(20, k.pingAfterMs / 3, 500));
}

quint16 WsRole::port() const { return server_->serverPort(); }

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
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { lost(socket); });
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
