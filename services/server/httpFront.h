#pragma once
// A plain HTTP front: every request goes to one handler, which answers synchronously.
#include <QAbstractHttpServer>
#include <functional>

#include "api.h"

namespace corvane::services {

class HttpFront : public QAbstractHttpServer {
 public:
  using Handler = std::function<Reply(const Request&)>;
  explicit HttpFront(Handler handler, QObject* parent = nullptr) : QAbstractHttpServer(parent), handler_(std::move(handler)) {}

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  Handler handler_;
};

}  // namespace corvane::services
