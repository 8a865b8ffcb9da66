/*
 * Opens WebSocket connections to loopback ports, performs the client handshake and exchanges
 * masked frames, all on the thread that calls poll(). A connection moves from Connecting through
 * Handshaking to Open, and any failure or close from the peer takes it to Closed for good.
 * Outgoing bytes go straight to the socket when they can and otherwise wait in the connection's
 * own buffer until epoll reports room. Incoming bytes collect until a whole frame is there, which
 * is then decoded and passed to the callback. Callbacks run inside poll(), but onClosed can also
 * run inside a send that fails.
 */
#pragma once
// Light WebSocket clients for the load programs: plain non-blocking sockets on one epoll
// set, no event loop of Qt's, so that one worker process drives thousands of connections
// without becoming the bottleneck of what it measures.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QCborMap>
#include <functional>
#include <memory>
#include <vector>

#include "relay/wire.h"
#include "relay/wsCodec.h"

namespace corvane::bench {

struct RawConn {
  enum class Stage { Connecting, Handshaking, Open, Closed };
  int fd = -1;
  Stage stage = Stage::Connecting;
  QByteArray in, out;
  // Both start at the connect time; pinged is not touched again here, not even by ping(), so a
  // caller that paces its pings has to update it.
  qint64 heard = 0, pinged = 0;  // ns
  std::function<void(RawConn&)> onOpen;
  std::function<void(RawConn&, const relay::Frame&)> onFrame;
  std::function<void(RawConn&)> onClosed;
  bool writeWatched = false;
};

class RawLoop {
 public:
  // The xorshift generator behind mask() would stay at zero forever from a zero state; setting the
  // lowest bit rules that out.
  explicit RawLoop(quint32 seed = 0x9e3779b9u) : ep_(epoll_create1(EPOLL_CLOEXEC)), rng_(seed | 1) {}
  ~RawLoop() {
    for (auto& c : conns_)
      if (c->fd >= 0) close(c->fd);
    close(ep_);
  }

  // The pointer stays valid as long as the loop, even after the connection closes. No callback
  // runs before the next poll(), so they can be set on the returned connection. The clock replaces
  // the one used for all connections.
  RawConn* connect(quint16 port, std::function<qint64()> clock) {
    clock_ = std::move(clock);
    auto c = std::make_unique<RawConn>();
    c->fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(c->fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    c->heard = c->pinged = clock_();
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT;
    ev.data.ptr = c.get();
    c->writeWatched = true;
    epoll_ctl(ep_, EPOLL_CTL_ADD, c->fd, &ev);
    conns_.push_back(std::move(c));
    return conns_.back().get();
  }

  void send(RawConn* c, const QByteArray& cbor) { write(c, relay::ws::frame(relay::ws::Binary, cbor, mask())); }
  void send(RawConn* c, const QString& kind, QCborMap body = {}) { send(c, relay::encodeFrame(kind, std::move(body))); }
  void ping(RawConn* c) { write(c, relay::ws::frame(relay::ws::Ping, QByteArray(), mask())); }
  // Bytes the kernel has not taken yet; what sits in the socket's own send buffer is not counted.
  qsizetype backlog(const RawConn* c) const { return c->out.size(); }
  const std::vector<std::unique_ptr<RawConn>>& conns() const { return conns_; }

  // One pass: waits at most `waitMs` for the sockets and handles what they have.
  void poll(int waitMs) {
    epoll_event events[512];
    const int n = epoll_wait(ep_, events, 512, waitMs);
    for (int i = 0; i < n; ++i) {
      auto* c = static_cast<RawConn*>(events[i].data.ptr);
      // A callback for an earlier event of this batch may have closed this connection.
      if (c->stage == RawConn::Stage::Closed) continue;
      if (events[i].events & EPOLLOUT) writable(c);
      if (c->stage != RawConn::Stage::Closed && (events[i].events & (EPOLLIN | EPOLLERR | EPOLLHUP))) readable(c);
    }
  }

 private:
  // Returns the one shared buffer, which the next call overwrites, so the mask must be used at
  // once.
  const quint8* mask() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    memcpy(mask_, &rng_, 4);
    return mask_;
  }

  void write(RawConn* c, const QByteArray& bytes) {
    if (c->stage == RawConn::Stage::Closed) return;
    // Sending directly is allowed only with nothing queued, or frames would overtake each other.
    // If the kernel takes 600 of 1000 bytes, the last 400 are queued.
    if (c->out.isEmpty() && c->stage != RawConn::Stage::Connecting) {
      const ssize_t n = ::send(c->fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
      if (n == bytes.size()) return;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return fail(c);
      c->out.append(bytes.constData() + std::max<ssize_t>(n, 0), bytes.size() - std::max<ssize_t>(n, 0));
    } else {
      c->out.append(bytes);
    }
    watch(c, true);
  }

  void watch(RawConn* c, bool writes) {
    // Epoll is level-triggered here: write interest left on with nothing to send would wake every
    // poll() at once.
    if (c->writeWatched == writes) return;
    c->writeWatched = writes;
    epoll_event ev{};
    ev.events = EPOLLIN | (writes ? quint32(EPOLLOUT) : 0u);
    ev.data.ptr = c;
    epoll_ctl(ep_, EPOLL_CTL_MOD, c->fd, &ev);
  }

  void writable(RawConn* c) {
    if (c->stage == RawConn::Stage::Connecting) {
      int err = 0;
      socklen_t len = sizeof err;
      getsockopt(c->fd, SOL_SOCKET, SO_ERROR, &err, &len);
      if (err != 0) return fail(c);
      c->stage = RawConn::Stage::Handshaking;
      // Four random bytes repeated four times give the 16-byte nonce the handshake requires.
      const QByteArray key = QByteArray(reinterpret_cast<const char*>(mask()), 4).repeated(4).toBase64();
      // Frames queued while connecting are already in the buffer, so the request has to go in
      // front of them.
      c->out.prepend("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Key: " + key + "\r\nSec-WebSocket-Version: 13\r\n\r\n");
    }
    while (!c->out.isEmpty()) {
      const ssize_t n = ::send(c->fd, c->out.constData(), size_t(c->out.size()), MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        return fail(c);
      }
      c->out.remove(0, n);
    }
    watch(c, false);
  }

  void readable(RawConn* c) {
    char buf[65536];
    for (;;) {
      const ssize_t n = recv(c->fd, buf, sizeof buf, 0);
      if (n == 0) return fail(c);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return fail(c);
      }
      c->in.append(buf, n);
      if (n < qsizetype(sizeof buf)) break;
    }
    if (c->stage == RawConn::Stage::Handshaking) {
      const qsizetype end = c->in.indexOf("\r\n\r\n");
      if (end < 0) return;
      if (!c->in.startsWith("HTTP/1.1 101")) return fail(c);
      c->in.remove(0, end + 4);
      c->stage = RawConn::Stage::Open;
      if (c->onOpen) c->onOpen(*c);
    }
    // Whole frames are consumed by moving this offset, and the buffer is shifted once at the end;
    // an incomplete tail stays for the next read.
    qsizetype at = 0;
    while (c->stage == RawConn::Stage::Open) {
      relay::ws::Header h;
      if (relay::ws::parseHeader(c->in.constData() + at, c->in.size() - at, &h) != relay::ws::Parse::Done) break;
      if (c->in.size() - at < h.headerBytes + qsizetype(h.length)) break;
      const QByteArray payload = c->in.mid(at + h.headerBytes, qsizetype(h.length));
      at += h.headerBytes + qsizetype(h.length);
      // As the app's link does, only frames and pongs count as hearing from the server.
      if (h.opcode == relay::ws::Ping) {
        write(c, relay::ws::frame(relay::ws::Pong, payload, mask()));
      } else if (h.opcode == relay::ws::Pong) {
        c->heard = clock_();
      } else if (h.opcode == relay::ws::Close) {
        return fail(c);
      } else if (h.opcode == relay::ws::Binary) {
        c->heard = clock_();
        if (auto f = relay::decodeFrame(payload); f && c->onFrame) c->onFrame(*c, *f);
      }
    }
    c->in.remove(0, at);
  }

  void fail(RawConn* c) {
    if (c->stage == RawConn::Stage::Closed) return;
    // Set before the callback, so that a send from onClosed does nothing and a second failure
    // returns early.
    c->stage = RawConn::Stage::Closed;
    epoll_ctl(ep_, EPOLL_CTL_DEL, c->fd, nullptr);
    close(c->fd);
    c->fd = -1;
    c->out.clear();
    if (c->onClosed) c->onClosed(*c);
  }

  int ep_;
  quint32 rng_;
  quint8 mask_[4];
  std::function<qint64()> clock_;
  std::vector<std::unique_ptr<RawConn>> conns_;
};

}  // namespace corvane::bench
