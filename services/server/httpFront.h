#pragma once
// A plain HTTP/1.1 front: every request goes to one router. A reply that waits on a read is finished
// when the read comes back from the read pool, one that waits on work (password hashing) when a
// worker has done it, so the event loop never waits on either; replies on one connection still go
// out in the order of their requests.
//
// It reads requests itself so that it can hold every client to limits: a body declared larger than
// the cap is refused before it is read, a chunked one as soon as it passes the cap; request headers
// must be complete within a few seconds and a body soon after; a kept-alive connection that sends
// nothing is closed after a while; and a client that does not read its replies is closed once they
// pass a bound, its buffers freed.
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "api.h"
#include "readPool.h"
#include "workPool.h"

class QTcpServer;
class QTcpSocket;

namespace corvane::services {

class HttpFront : public QObject {
 public:
  using Router = std::function<Routed(const Request&)>;

  struct Limits {
    qint64 maxBodyBytes = kMaxBodyBytes;
    int maxHeaderBytes = 16 * 1024;      // request line and headers
    int headerTimeoutMs = 5000;          // from a request's first byte (or the connection) to its blank line
    int bodyTimeoutMs = 20000;           // from the headers to the body's last byte
    int idleTimeoutMs = 30000;           // a kept-alive connection between requests
    int lingerMs = 2000;                 // after a last reply, for the client to read it
    qint64 maxQueuedBytes = 2 * 1024 * 1024;  // replies the kernel could not take yet (the largest is under 1 MiB)
    int maxPipelined = 32;               // requests read ahead of their replies
  };
  // Adds the options operators may set (the keep-alive time) to a command line.
  static void addOptions(QCommandLineParser& parser);
  // Takes their values into `limits`; false with *error for a bad one.
  static bool readOptions(const QCommandLineParser& parser, Limits* limits, QString* error);

  // Without a pool a waiting read is done at once through `settle`.
  HttpFront(Router router, store::ReadPool* reads, std::function<Reply(const DeferredRead&)> settle,
            QObject* parent = nullptr);
  // A front whose every reply is immediate.
  explicit HttpFront(std::function<Reply(const Request&)> handler, QObject* parent = nullptr);
  ~HttpFront() override;

  void setLimits(const Limits& limits) { limits_ = limits; }
  // The port listened on, 0 when it cannot listen.
  quint16 listen(const QHostAddress& address, quint16 port);

 private:
  struct Pending {
    Request request;
    bool close = false;           // the connection ends after this reply
    std::optional<Reply> early;   // refused while it was read: this reply, not the router's
  };
  enum class Phase { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Finishing };
  struct Connection {
    QTcpSocket* socket = nullptr;
    QString peer;
    QByteArray in;                // read, not yet parsed
    Phase phase = Phase::Head;
    Request current;              // the request being read
    bool currentClose = false;
    qint64 remaining = 0;         // body or chunk bytes still to come
    qint64 deadline = 0;          // on the front's clock; 0: none
    bool headStarted = false;     // the next request's first bytes are in
    bool waiting = false;         // a reply on its way back from the read pool or a worker
    bool closing = false;         // no more requests are read: the connection ends after its replies
    bool pumping = false;
    bool shut = false;            // our side is closed for writing
    bool dead = false;
    std::deque<Pending> queued;   // requests waiting for their turn
  };
  using Conn = std::shared_ptr<Connection>;

  void accept();
  void pump(const Conn& c);
  bool parse(const Conn& c);
  void parseHead(const Conn& c, qsizetype end);
  void complete(const Conn& c);
  void refuse(const Conn& c, const Reply& reply);
  void enqueue(const Conn& c, Pending p);
  void drain(const Conn& c);
  void startWork(const Conn& c, DeferredWork work, bool close);
  void replied(const std::weak_ptr<Connection>& w, const Reply& reply, bool close);
  void write(const Conn& c, const Reply& reply, bool close);
  void finish(const Conn& c);
  void shutdownWrite(const Conn& c);
  void drop(const Conn& c);
  void sweep();
  qint64 now() const { return clock_.elapsed(); }

  Router router_;
  store::ReadPool* reads_ = nullptr;
  std::function<Reply(const DeferredRead&)> settle_;
  std::unique_ptr<WorkPool> workers_;  // started with the first work
  Limits limits_;
  QTcpServer* server_ = nullptr;
  QHash<QTcpSocket*, Conn> connections_;
  QTimer sweeper_;
  QElapsedTimer clock_;
};

}  // namespace corvane::services
