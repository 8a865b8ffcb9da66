#include "relay/wsRole.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>

#include "relay/reactor.h"
#include "relay/tokenBucket.h"
#include "relay/wsCodec.h"

namespace corvane::relay {

namespace {
constexpr qsizetype kMaxRequestBytes = 8 * 1024;  // the opening handshake
constexpr int kLingerMs = 2000;                   // for the client's answer to our close
constexpr int kReadsPerWakeup = 4;
constexpr qsizetype kScratchBytes = 256 * 1024;

char* scratch() {
  thread_local std::unique_ptr<char[]> buffer(new char[kScratchBytes]);
  return buffer.get();
}

bool toSockaddr(const QHostAddress& address, quint16 port, sockaddr_storage* out, socklen_t* len, int* family) {
  *out = {};
  if (address.protocol() == QAbstractSocket::IPv4Protocol) {
    auto* a = reinterpret_cast<sockaddr_in*>(out);
    a->sin_family = AF_INET;
    a->sin_port = htons(port);
    a->sin_addr.s_addr = htonl(address.toIPv4Address());
    *len = sizeof(sockaddr_in);
    *family = AF_INET;
    return true;
  }
  auto* a = reinterpret_cast<sockaddr_in6*>(out);
  a->sin6_family = AF_INET6;
  a->sin6_port = htons(port);
  if (address == QHostAddress::Any || address == QHostAddress::AnyIPv6) {
    a->sin6_addr = in6addr_any;
  } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
    const Q_IPV6ADDR ip = address.toIPv6Address();
    memcpy(&a->sin6_addr, &ip, 16);
  } else {
    return false;
  }
  *len = sizeof(sockaddr_in6);
  *family = AF_INET6;
  return true;
}

QHostAddress fromSockaddr(const sockaddr_storage& s) {
  if (s.ss_family == AF_INET)
    return QHostAddress(ntohl(reinterpret_cast<const sockaddr_in&>(s).sin_addr.s_addr));
  if (s.ss_family == AF_INET6) {
    Q_IPV6ADDR ip;
    memcpy(&ip, &reinterpret_cast<const sockaddr_in6&>(s).sin6_addr, 16);
    return QHostAddress(ip);
  }
  return {};
}
}  // namespace

// ------------------------------------------------------------------- frames made once

OutFrame OutFrame::ofCbor(const QByteArray& cbor) {
  OutFrame f;
  f.payload_ = cbor.size();
  f.wire_ = ws::frame(ws::Binary, cbor);
  return f;
}

OutFrame OutFrame::of(const QString& kind, QCborMap body) { return ofCbor(encodeFrame(kind, std::move(body))); }

// ------------------------------------------------------------------- the listening socket

class Listener final : public Pollable {
 public:
  Listener(WsRole* role, int fd) : role_(role), fd_(fd) {}
  ~Listener() override {
    if (fd_ >= 0) close(fd_);
  }
  void ready(quint32) override {
    // A few hundred at a time, so that a connection storm does not hold up the rest.
    for (int i = 0; i < 256; ++i) {
      const int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;  // EAGAIN, or a connection that went away before we took it
      role_->accepted(fd);
    }
  }
  int fd() const { return fd_; }

 private:
  WsRole* role_;
  int fd_;
};

// ------------------------------------------------------------------- one connection

struct Conn final : Peer, Pollable {
  enum class Stage : quint8 { Handshake, Open, Closing, Lingering, Dead };

  WsRole* role;
  int fd;
  Stage stage = Stage::Handshake;
  bool writeWatched = false;
  bool notifyDrained = false;
  bool counted = false;  // in the role's count of the user's connections
  quint8 messageOpcode = 0;
  qint64 closingSince = 0;
  TokenBucket frames;  // every frame the peer sends, before any role looks at it
  QByteArray in;       // read and not yet made into frames
  QByteArray message;  // the fragments of a message still open
  QList<QByteArray> out;
  qsizetype outHead = 0;    // first entry not fully written
  qsizetype outOffset = 0;  // bytes of it written
  qsizetype queued = 0;
  size_t index = 0;  // in the role's list

  Conn(WsRole* r, int f) : role(r), fd(f) {}

  void ready(quint32 events) override {
    if (events & (EPOLLIN | EPOLLERR | EPOLLHUP)) readSome();
    if (stage != Stage::Dead && (events & EPOLLOUT)) flush();
  }

  void queue(const QByteArray& bytes) {
    if (stage == Stage::Dead || stage == Stage::Lingering) return;
    out.append(bytes);
    queued += bytes.size();
    role->reactor_->markDirty(this);
  }

  void readSome() {
    char* buf = scratch();
    for (int i = 0; i < kReadsPerWakeup && stage != Stage::Dead; ++i) {
      const ssize_t n = recv(fd, buf, size_t(kScratchBytes), 0);
      if (n > 0) {
        lastHeard = role->now();
        if (stage != Stage::Lingering && stage != Stage::Closing) consume(buf, qsizetype(n));
        if (n < kScratchBytes) return;
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n < 0 && errno == EINTR) continue;
      return role->drop(this);  // the peer closed, or the connection broke
    }
  }

  // Makes frames of what arrived; whatever is left waits in `in` for the rest.
  void consume(const char* data, qsizetype size) {
    if (in.isEmpty()) {
      const qsizetype used = parse(data, size);
      if (stage != Stage::Dead && used < size) in.append(data + used, size - used);
      return;
    }
    in.append(data, size);
    const qsizetype used = parse(in.constData(), in.size());
    if (stage == Stage::Dead) return;
    in.remove(0, used);
    if (in.isEmpty()) in = QByteArray();  // an idle connection keeps no buffer
  }

  qsizetype parse(const char* data, qsizetype size) {
    if (stage == Stage::Handshake) return handshake(data, size);
    qsizetype at = 0;
    while (stage == Stage::Open && at < size) {
      ws::Header h;
      const ws::Parse p = ws::parseHeader(data + at, size - at, &h);
      if (p == ws::Parse::NeedMore) break;
      // Frames from a client are masked, and no message may pass the size limit.
      if (p == ws::Parse::Bad || !h.masked || h.length > quint64(kMaxFrameBytes)) {
        role->refuse(this);
        return size;
      }
      const qsizetype total = h.headerBytes + qsizetype(h.length);
      if (size - at < total) {
        // Not all here yet: wait for it, but never hold more than one frame's worth.
        break;
      }
      QByteArray payload(data + at + h.headerBytes, qsizetype(h.length));
      ws::unmask(payload.data(), payload.size(), h.mask);
      at += total;
      frame(h, payload);
    }
    return at;
  }

  qsizetype handshake(const char* data, qsizetype size) {
    const QByteArray bytes = QByteArray::fromRawData(data, size);
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) {
      if (size > kMaxRequestBytes) role->refuse(this);
      return 0;
    }
    QByteArray response;
    const bool ok = ws::answerHandshake(QByteArray(data, end + 4), &response);
    queue(response);
    if (!ok) {
      startClosing();
      return size;
    }
    stage = Stage::Open;
    lastHeard = role->now();
    return end + 4 + parse(data + end + 4, size - end - 4);
  }

  void frame(const ws::Header& h, const QByteArray& payload) {
    // Far past any role's own rates: a flood is cut before it costs more than this.
    if (!frames.take(role->now(), role->limits_.framesPerSecond, role->limits_.frameBurst))
      return role->closeWithError(this, code::TooManyRequests, QStringLiteral("too many frames"));
    switch (h.opcode) {
      case ws::Ping:
        return queue(ws::frame(ws::Pong, payload));
      case ws::Pong:
        return;
      case ws::Close: {
        // Answered with the same code, then the connection ends.
        const quint16 code = payload.size() >= 2 ? quint16((quint8(payload[0]) << 8) | quint8(payload[1])) : ws::kCloseNormal;
        queue(ws::closeFrame(code, QString()));
        startClosing();
        return role->forget(this);
      }
      case ws::Text:
        return role->refuse(this);  // text frames close the connection alone
      case ws::Binary:
      case ws::Continuation: {
        const bool first = h.opcode == ws::Binary;
        if (first == (messageOpcode != 0)) return role->refuse(this);  // a fragment out of place
        if (!h.fin) {
          if (message.size() + payload.size() > kMaxFrameBytes) return role->refuse(this);
          message.append(payload);
          messageOpcode = ws::Binary;
          return;
        }
        if (messageOpcode == 0) return role->received(this, payload);
        if (message.size() + payload.size() > kMaxFrameBytes) return role->refuse(this);
        QByteArray whole = std::move(message);
        whole.append(payload);
        message = QByteArray();
        messageOpcode = 0;
        return role->received(this, whole);
      }
    }
  }

  // What is queued still goes out; then our side ends and we wait for the client's.
  void startClosing() {
    if (stage == Stage::Closing || stage == Stage::Lingering || stage == Stage::Dead) return;
    stage = Stage::Closing;
    closingSince = role->now();
    closing = true;
    role->reactor_->markDirty(this);
  }

  void watchWrites(bool on) {
    if (on == writeWatched) return;
    writeWatched = on;
    role->reactor_->modify(fd, this, on ? quint32(EPOLLIN | EPOLLOUT) : quint32(EPOLLIN));
  }

  void flush() override {
    if (stage == Stage::Dead) return;
    iovec iov[64];
    while (outHead < out.size()) {
      int n = 0;
      for (qsizetype i = outHead; i < out.size() && n < 64; ++i, ++n) {
        const QByteArray& b = out[i];
        const qsizetype skip = i == outHead ? outOffset : 0;
        iov[n].iov_base = const_cast<char*>(b.constData() + skip);
        iov[n].iov_len = size_t(b.size() - skip);
      }
      msghdr msg{};
      msg.msg_iov = iov;
      msg.msg_iovlen = size_t(n);
      const ssize_t sent = sendmsg(fd, &msg, MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return role->drop(this);
      }
      queued -= sent;
      qsizetype left = sent;
      while (left > 0) {
        const qsizetype rest = out[outHead].size() - outOffset;
        if (left >= rest) {
          left -= rest;
          out[outHead] = QByteArray();
          ++outHead;
          outOffset = 0;
        } else {
          outOffset += left;
          left = 0;
        }
      }
    }
    if (outHead < out.size()) {
      // The socket is full. A client that lets too much pile up is not reading.
      if (queued > role->limits_.maxQueuedBytes) return role->drop(this, true);
      if (outHead > 64) {
        out.remove(0, outHead);
        outHead = 0;
      }
      return watchWrites(true);
    }
    // A busy connection keeps its few slots from turn to turn; after a burst they go.
    if (out.capacity() <= 8) out.clear();
    else out = QList<QByteArray>();
    outHead = outOffset = 0;
    queued = 0;
    watchWrites(false);
    if (stage == Stage::Closing) {
      shutdown(fd, SHUT_WR);
      stage = Stage::Lingering;
      closingSince = role->now();
      return;
    }
    if (notifyDrained && authenticated) {
      notifyDrained = false;
      role->onDrained(this);
    }
  }
};

// ------------------------------------------------------------------- the role

WsRole::WsRole(const QString& name, services::SessionAuthority* authority, QObject* parent)
    : QObject(parent), name_(name), authority_(authority), reactor_(Reactor::hold()) {
  clock_.start();
  sweeper_.setInterval(500);
  connect(&sweeper_, &QTimer::timeout, this, &WsRole::sweep);
}

WsRole::~WsRole() {
  sweeper_.stop();
  for (Conn* c : conns_) {
    reactor_->remove(c->fd);
    reactor_->discard(c);
    close(c->fd);
    delete c;
  }
  conns_.clear();
  if (listener_) {
    reactor_->remove(listener_->fd());
    delete listener_;
  }
  Reactor::release(reactor_);
}

bool WsRole::listen(const QHostAddress& address, quint16 port, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = name_ + QStringLiteral(": ") + why;
    return false;
  };
  sockaddr_storage sa;
  socklen_t len = 0;
  int family = 0;
  if (!toSockaddr(address, port, &sa, &len, &family)) return fail(QStringLiteral("unusable address"));
  const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(QString::fromLocal8Bit(strerror(errno)));
  const int one = 1, zero = 0;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
  // The kernel cuts the backlog to its own maximum: a burst of connections waits there
  // instead of being turned away.
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), len) != 0 || ::listen(fd, INT_MAX) != 0) {
    const QString why = QString::fromLocal8Bit(strerror(errno));
    close(fd);
    return fail(why);
  }
  listener_ = new Listener(this, fd);
  reactor_->add(fd, listener_, EPOLLIN);
  lastSweep_ = now();
  sweeper_.start();
  return true;
}

quint16 WsRole::port() const {
  if (!listener_) return 0;
  sockaddr_storage sa{};
  socklen_t len = sizeof sa;
  if (getsockname(listener_->fd(), reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  return ntohs(sa.ss_family == AF_INET ? reinterpret_cast<sockaddr_in&>(sa).sin_port
                                       : reinterpret_cast<sockaddr_in6&>(sa).sin6_port);
}

void WsRole::setKeepalive(Keepalive k) {
  keepalive_ = k;
  sweeper_.setInterval(qBound(20, std::min(k.pingAfterMs, k.dropAfterMs) / 3, 500));
}

QString WsRole::urlFor(const Peer* via, quint16 port) {
  sockaddr_storage sa{};
  socklen_t len = sizeof sa;
  getsockname(static_cast<const Conn*>(via)->fd, reinterpret_cast<sockaddr*>(&sa), &len);
  QHostAddress host = fromSockaddr(sa);
  bool v4 = false;
  const quint32 ip4 = host.toIPv4Address(&v4);
  if (v4) host = QHostAddress(ip4);
  const QString text = host.protocol() == QAbstractSocket::IPv6Protocol
                           ? QStringLiteral("[%1]").arg(host.toString())
                           : host.toString();
  return QStringLiteral("ws://%1:%2").arg(text).arg(port);
}

void WsRole::accepted(int fd) {
  const int one = 1;
  // Every socket sends at once: with small frames in bursts, Nagle's wait on the peer's
  // delayed acknowledgement costs tens of milliseconds.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  auto* c = new Conn(this, fd);
  c->acceptedAt = c->lastHeard = now();
  if (!reactor_->add(fd, c, EPOLLIN)) {
    close(fd);
    delete c;
    return;
  }
  c->index = conns_.size();
  conns_.push_back(c);
}

void WsRole::received(Conn* c, const QByteArray& bytes) {
  Peer* peer = c;
  if (peer->closing) return;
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
    if (version.size() > kMaxVersionChars)
      return closeWithError(peer, code::TooLarge, QStringLiteral("the version name is too long"));
    std::optional<services::VerifiedUser> user;
    if (!userId.isEmpty() && userId.size() <= kMaxUserIdChars && !ticket.isEmpty() && authority_)
      user = authority_->verify(userId, ticket);
    if (!user || user->userId != userId)
      return closeWithError(peer, code::AuthFailed, QStringLiteral("authentication failed"));
    int& held = perUser_[user->userId];
    if (held >= limits_.perUser)
      return closeWithError(peer, code::TooManyConnections, QStringLiteral("too many connections of this user"));
    ++held;
    c->counted = true;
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

// The role lets go of the peer: no more frames reach it, and it is told once.
void WsRole::forget(Conn* c) {
  if (c->counted) {
    c->counted = false;
    auto it = perUser_.find(c->userId);
    if (it != perUser_.end() && --it.value() <= 0) perUser_.erase(it);
  }
  c->closing = true;
  if (!c->authenticated) return;
  c->authenticated = false;
  onGone(c);
}

void WsRole::drop(Conn* c, bool reset) {
  if (c->stage == Conn::Stage::Dead) return;
  c->stage = Conn::Stage::Dead;
  reactor_->remove(c->fd);
  if (reset) {
    // Whatever still waits in the kernel for this peer goes at once too.
    const linger now{1, 0};
    setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  }
  close(c->fd);
  c->fd = -1;
  c->out = QList<QByteArray>();
  c->in = QByteArray();
  c->message = QByteArray();
  c->queued = 0;
  Conn* last = conns_.back();
  last->index = c->index;
  conns_[c->index] = last;
  conns_.pop_back();
  forget(c);
  reactor_->retire(c);
}

void WsRole::send(Peer* peer, const QString& kind, QCborMap body) {
  if (peer->closing) return;
  send(peer, OutFrame::of(kind, std::move(body)));
}

void WsRole::send(Peer* peer, const OutFrame& frame) {
  if (peer->closing) return;
  static_cast<Conn*>(peer)->queue(frame.wire());
}

qsizetype WsRole::queuedBytes(const Peer* peer) const { return static_cast<const Conn*>(peer)->queued; }

void WsRole::whenDrained(Peer* peer) { static_cast<Conn*>(peer)->notifyDrained = true; }

void WsRole::closeWithError(Peer* peer, int c, const QString& message) {
  if (peer->closing) return;
  auto* conn = static_cast<Conn*>(peer);
  QCborMap body;
  body.insert(QStringLiteral("code"), c);
  body.insert(QStringLiteral("msg"), message);
  send(peer, QStringLiteral("err"), body);
  conn->queue(ws::closeFrame(ws::kClosePolicyViolated, message));
  conn->startClosing();
  // The role forgets the peer now; the socket's own close follows.
  forget(conn);
}

void WsRole::refuse(Peer* peer) {
  auto* c = static_cast<Conn*>(peer);
  if (c->stage == Conn::Stage::Dead) return;
  drop(c, true);
}

void WsRole::closeUser(const QString& userId, int c, const QString& message) {
  if (!perUser_.contains(userId)) return;
  const std::vector<Conn*> all = conns_;
  for (Conn* conn : all)
    if (conn->authenticated && conn->userId == userId) closeWithError(conn, c, message);
}

void WsRole::sweep() {
  // Whatever arrived while this thread was busy counts before anyone is judged silent.
  reactor_->pollNow();
  const qint64 t = now();
  // Nor does the time the thread itself was busy count as anyone's silence: a peer that
  // waited for an answer meanwhile had nothing to say.
  const qint64 late = t - lastSweep_ - sweeper_.interval();
  lastSweep_ = t;
  if (late > 50)
    for (Conn* c : conns_) {
      c->lastHeard = std::min(t, c->lastHeard + late);
      c->acceptedAt = std::min(t, c->acceptedAt + late);
      c->closingSince = std::min(t, c->closingSince + late);
    }
  std::vector<Conn*> dead;
  for (Conn* c : conns_) {
    switch (c->stage) {
      case Conn::Stage::Lingering:
        if (t - c->closingSince >= kLingerMs) dead.push_back(c);
        continue;
      case Conn::Stage::Closing:
        // A client that does not even take our farewell.
        if (t - c->closingSince >= keepalive_.dropAfterMs) dead.push_back(c);
        continue;
      case Conn::Stage::Dead:
        continue;
      case Conn::Stage::Handshake:
      case Conn::Stage::Open:
        break;
    }
    const qint64 quiet = t - c->lastHeard;
    // Answering pings does not keep a connection that never authenticates.
    if (quiet >= keepalive_.dropAfterMs || (!c->authenticated && t - c->acceptedAt >= keepalive_.dropAfterMs)) {
      dead.push_back(c);
    } else if (c->stage == Conn::Stage::Open && quiet >= keepalive_.pingAfterMs &&
               t - c->lastPing >= keepalive_.pingAfterMs) {
      c->lastPing = t;
      c->queue(ws::frame(ws::Ping, QByteArray()));
    }
  }
  for (Conn* c : dead) drop(c, true);
}

}  // namespace corvane::relay
