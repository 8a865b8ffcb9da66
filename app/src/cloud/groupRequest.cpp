/*
 * Gates the clan calls: one with its ids and ticket goes on to cloud::request, another gets a
 * queued failure in place of a reply.
 */
#include "src/cloud/groupRequest.h"

#include <QMetaObject>
#include <QPointer>

#include "src/cloud/cloudRequest.h"

namespace groupRequest {

bool send(const QString& route, const QString& accessKey, const QString& sessionTicket, const QString& playerId,
          bool complete, const QJsonObject& body, backend::HttpFunctionCallback onSuccess,
          backend::FailureCallback onError, backend::RequestOptions options, backend::BackendClient* client) {
  backend::BackendClient& c = client ? *client : backend::BackendClient::instance();
  if (complete && !sessionTicket.isEmpty()) {
    cloud::request(route, accessKey, sessionTicket, playerId, body, std::move(onSuccess), std::move(onError), options, &c);
    return true;
  }
  const bool hasContext = options.context != nullptr;
  // A null pointer alone could not tell a context that was never given from one destroyed before
  // the queued call runs, so hasContext keeps that difference.
  QPointer<QObject> context(options.context);
  // Queued even on the client's own thread, so onError cannot run before the caller has the false
  // result.
  QMetaObject::invokeMethod(
      &c,
      [onError = std::move(onError), hasContext, context] {
        if (hasContext && !context) return;
        backend::Error e;
        e.error = QStringLiteral("MissingParams");
        e.errorMessage = QString::fromLatin1(kMissingParams);
        if (onError) onError(e);
      },
      Qt::QueuedConnection);
  return false;
}

}  // namespace groupRequest
