#include "httpFront.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>

namespace corvane::services {

HttpFront::HttpFront(Router router, store::ReadPool* reads, std::function<Reply(const DeferredRead&)> settle, QObject* parent)
    : QAbstractHttpServer(parent), router_(std::move(router)), reads_(reads), settle_(std::move(settle)) {}

HttpFront::HttpFront(std::function<Reply(const Request&)> handler, QObject* parent)
    : QAbstractHttpServer(parent), router_([handler = std::move(handler)](const Request& r) { return Routed(handler(r)); }) {}

HttpFront::~HttpFront() {
  // Reads under way post their rows to this front: none may land after it is gone.
  if (reads_) reads_->stop();
}

bool HttpFront::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  Request r;
  r.path = request.url().path();
  r.query = request.url().query(QUrl::FullyEncoded).toUtf8();
  switch (request.method()) {
    case QHttpServerRequest::Method::Get: r.method = "GET"; break;
    case QHttpServerRequest::Method::Post: r.method = "POST"; break;
    default: r.method = "OTHER"; break;
  }
  r.headers = request.headers();
  const QByteArray length = r.header("Content-Length");
  if (length.isEmpty() || length.toLongLong() <= kMaxBodyBytes) r.body = request.body();

  auto found = connections_.find(socket);
  if (found == connections_.end()) {
    found = connections_.insert(socket, Connection{});
    connect(socket, &QObject::destroyed, this, [this, socket] { connections_.remove(socket); });
  }
  if (found->waiting) {
    found->queued.push_back(std::move(r));
    return true;
  }
  serve(socket, std::move(r));
  return true;
}

void HttpFront::serve(QTcpSocket* socket, Request request) {
  for (;;) {
    const QByteArray length = request.header("Content-Length");
    Routed routed = !length.isEmpty() && length.toLongLong() > kMaxBodyBytes
                        ? Routed(errorReply(413, err::BodyTooLarge, "BodyTooLarge", "the request body is too large"))
                        : router_(request);
    if (auto* read = std::get_if<DeferredRead>(&routed)) {
      if (!reads_) {
        routed = settle_(*read);
      } else {
        connections_[socket].waiting = true;
        QPointer<QTcpSocket> alive(socket);
        reads_->select(read->sql, read->values, this, [this, alive, socket, finish = std::move(read->finish)](const store::Rows& rows) {
          // The operation runs even when its client has gone, as it would have without the pool.
          const Reply reply = finish(rows);
          if (!alive) return;
          write(socket, reply);
          auto c = connections_.find(socket);
          if (c == connections_.end()) return;
          c->waiting = false;
          if (c->queued.empty()) return;
          Request next = std::move(c->queued.front());
          c->queued.pop_front();
          serve(socket, std::move(next));
        });
        return;
      }
    }
    write(socket, std::get<Reply>(routed));
    auto c = connections_.find(socket);
    if (c == connections_.end() || c->queued.empty()) return;
    request = std::move(c->queued.front());
    c->queued.pop_front();
  }
}

void HttpFront::write(QTcpSocket* socket, const Reply& reply) {
  static const QHash<int, QByteArray> reasons{
      {200, "OK"},          {400, "Bad Request"},        {401, "Unauthorized"},          {403, "Forbidden"},
      {404, "Not Found"},   {405, "Method Not Allowed"}, {409, "Conflict"},              {410, "Gone"},
      {413, "Payload Too Large"}, {429, "Too Many Requests"}, {500, "Internal Server Error"}, {503, "Service Unavailable"}};
  QByteArray out;
  out.reserve(reply.body.size() + 128);
  out += "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasons.value(reply.status, "Status") + "\r\n";
  out += "Content-Type: " + reply.contentType + "\r\n";
  out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
  out += reply.body;
  socket->write(out);
}

void HttpFront::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  QHttpServerResponder responder = makeResponder(request, socket);
  responder.write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace corvane::services
