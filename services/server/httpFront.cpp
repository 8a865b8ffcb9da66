#include "httpFront.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QtDebug>

namespace corvane::services {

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
  Reply reply;
  const QByteArray length = r.header("Content-Length");
  if (!length.isEmpty() && length.toLongLong() > kMaxBodyBytes) {
    reply = errorReply(413, err::BodyTooLarge, "BodyTooLarge", "the request body is too large");
  } else {
    r.body = request.body();
    reply = handler_(r);
  }
  QHttpServerResponder responder = makeResponder(request, socket);
  responder.write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
  return true;
}

void HttpFront::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  QHttpServerResponder responder = makeResponder(request, socket);
  responder.write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace corvane::services
