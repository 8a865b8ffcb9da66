#pragma once
// A plain HTTP front: every request goes to one router. A reply that waits on a read is finished
// when the read comes back from the read pool, so the event loop never waits on the database for
// it; replies on one connection still go out in the order of their requests.
#include <QAbstractHttpServer>
#include <QHash>
#include <deque>
#include <functional>

#include "api.h"
#include "readPool.h"

class QTcpSocket;

namespace corvane::services {

class HttpFront : public QAbstractHttpServer {
 public:
  using Router = std::function<Routed(const Request&)>;
  // Without a pool a waiting read is done at once through `settle`.
  HttpFront(Router router, store::ReadPool* reads, std::function<Reply(const DeferredRead&)> settle,
            QObject* parent = nullptr);
  // A front whose every reply is immediate.
  explicit HttpFront(std::function<Reply(const Request&)> handler, QObject* parent = nullptr);
  ~HttpFront() override;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  struct Connection {
    bool waiting = false;          // a reply on its way back from the read pool
    std::deque<Request> queued;    // requests behind it
  };
  void serve(QTcpSocket* socket, Request request);
  static void write(QTcpSocket* socket, const Reply& reply);

  Router router_;
  store::ReadPool* reads_ = nullptr;
  std::function<Reply(const DeferredRead&)> settle_;
  QHash<QTcpSocket*, Connection> connections_;
};

}  // namespace corvane::services
