/*
 * Carries CBOR maps over one WebSocket and turns its signals into a queue that the owner empties
 * with take(). The constructor wires the signals and starts connecting; after that, heard_,
 * restarted by incoming traffic, lets the timer choose between waiting, pinging and giving up.
 * Once ended_ is set, send() drops its frames and a later disconnect signal reports nothing.
 */
#include "platform/realtime/relayLink.h"

#include <QCborStreamReader>
#include <QCborValue>

namespace corvane::platform::realtime {

namespace {
int gPingMs = 2000;
int gSilentMs = 4500;  // with the 250 ms check, a dead server is noticed within 5 s
}  // namespace

// Links share these values: one already running compares with the new ones at its next tick but
// keeps its timer interval.
void RelayLink::setTimeouts(int pingMs, int silentMs) {
  gPingMs = pingMs;
  gSilentMs = silentMs;
}

std::optional<QCborMap> decodeFrame(const QByteArray& bytes) {
  if (bytes.isEmpty() || bytes.size() > kMaxFrameBytes) return std::nullopt;
  QCborStreamReader reader(bytes);
  const QCborValue v = QCborValue::fromCbor(reader);
  // The offset check refuses trailing bytes, so two maps back to back fail even though the first
  // one parses.
  if (reader.lastError() != QCborError::NoError || reader.currentOffset() != bytes.size() || !v.isMap())
    return std::nullopt;
  QCborMap m = v.toMap();
  if (!m.value(QStringLiteral("t")).isString()) return std::nullopt;
  return m;
}

QByteArray encodeFrame(const QString& kind, QCborMap body) {
  body.insert(QStringLiteral("t"), kind);
  return body.toCborValue().toCbor();
}

RelayLink::RelayLink(const QUrl& url, QCborMap auth, QObject* parent)
    : QObject(parent), auth_(std::move(auth)) {
  // Messages over 64 KiB and up to 256 KiB still arrive here, where decodeFrame refuses them; the
  // socket itself rejects larger ones.
  socket_.setMaxAllowedIncomingMessageSize(4 * kMaxFrameBytes);
  connect(&socket_, &QWebSocket::connected, this, [this] {
    open_ = true;
    heard_.restart();
    socket_.sendBinaryMessage(encodeFrame(QStringLiteral("auth"), auth_));
    push(Happening::Opened);
  });
  connect(&socket_, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& bytes) {
    heard_.restart();
    auto frame = decodeFrame(bytes);
    if (!frame) {
      // The server sent something we cannot read: the connection is no longer trusted.
      push(Happening::Closed, {}, QStringLiteral("unreadable frame from the server"));
      // The ending is queued first because shutdown() sets ended_, which silences the disconnected
      // handler.
      shutdown();
      return;
    }
    // Kept for the disconnect that may follow, so that Closed gives the server's reason ahead of
    // the socket's.
    if (frame->value(QStringLiteral("t")).toString() == QLatin1String("err"))
      serverReason_ = frame->value(QStringLiteral("msg")).toString();
    push(Happening::Frame, *frame);
  });
  connect(&socket_, &QWebSocket::pong, this, [this](quint64, const QByteArray&) { heard_.restart(); });
  connect(&socket_, &QWebSocket::disconnected, this, [this] {
    if (ended_) return;
    ended_ = true;
    keepalive_.stop();
    if (open_) {
      push(Happening::Closed, {}, serverReason_.isEmpty() ? socket_.closeReason() : serverReason_);
    } else {
      push(Happening::ConnectFailed, {}, socket_.errorString());
    }
    open_ = false;
  });
  // The default 2000 / 4 = 500 is capped to 250 ms; a ping time of 40 would give 10, raised to 20.
  keepalive_.setInterval(qBound(20, gPingMs / 4, 250));
  connect(&keepalive_, &QTimer::timeout, this, &RelayLink::tick);
  // Started before opening, so a connection attempt that hangs also runs into gSilentMs.
  heard_.start();
  pinged_.start();
  keepalive_.start();
  socket_.open(url);
}

RelayLink::~RelayLink() { shutdown(); }

void RelayLink::tick() {
  if (ended_) return;
  const qint64 quiet = heard_.elapsed();
  if (quiet >= gSilentMs) {
    // Set before abort(), whose disconnected signal would otherwise queue a second ending after
    // TimedOut.
    ended_ = true;
    keepalive_.stop();
    push(Happening::TimedOut, {}, open_ ? QStringLiteral("the server stopped answering")
                                        : QStringLiteral("the connection could not be made in time"));
    open_ = false;
    socket_.abort();
    return;
  }
  // pinged_ spaces the pings: in total silence they go out near 2000 and 4000 ms, before the limit
  // at 4500.
  if (open_ && quiet >= gPingMs && pinged_.elapsed() >= gPingMs) {
    pinged_.restart();
    socket_.ping();
  }
}

void RelayLink::push(Happening what, QCborMap frame, QString message) {
  queue_.enqueue(Item{what, std::move(frame), std::move(message)});
}

void RelayLink::send(const QString& kind, QCborMap body) {
  if (!open_ || ended_) return;
  socket_.sendBinaryMessage(encodeFrame(kind, std::move(body)));
}

void RelayLink::shutdown() {
  if (!ended_) {
    ended_ = true;
    open_ = false;
    keepalive_.stop();
    socket_.close();
  }
}

bool RelayLink::take(Item* item) {
  if (queue_.isEmpty()) return false;
  *item = queue_.dequeue();
  return true;
}

QCborMap RelayLink::authRecord(const QString& appId, const QString& appVersion, const QString& userId,
                               const QString& ticket, const QString& region) {
  QCborMap auth;
  auth.insert(QStringLiteral("app"), appId);
  auth.insert(QStringLiteral("ver"), appVersion);
  auth.insert(QStringLiteral("user"), userId);
  auth.insert(QStringLiteral("ticket"), ticket);
  auth.insert(QStringLiteral("region"), region);
  return auth;
}

void RelayLink::release(QPointer<RelayLink>& link) {
  if (!link) return;
  RelayLink* l = link;
  link = nullptr;
  l->shutdown();
  l->deleteLater();
}

}  // namespace corvane::platform::realtime
