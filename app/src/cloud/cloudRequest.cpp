/*
 * Chooses the client for a call, the one passed in or else the shared instance, and hands the work
 * to it.
 */
#include "src/cloud/cloudRequest.h"

#include "src/appState.h"

namespace cloud {

// Ids and ticket are passed on unchecked, so callers test for empty ones first.
void request(const QString& route, const QString& accessKey, const QString& sessionTicket, const QString& playerId,
             const QJsonObject& body, backend::HttpFunctionCallback onSuccess, backend::FailureCallback onError,
             backend::RequestOptions options, backend::BackendClient* client) {
  backend::BackendClient& c = client ? *client : backend::BackendClient::instance();
  c.callHttpFunction(route, accessKey, sessionTicket, playerId, body, std::move(onSuccess), std::move(onError),
                     options);
}

backend::BackendClient& titledClient(backend::BackendClient* client) {
  backend::BackendClient& c = client ? *client : backend::BackendClient::instance();
  // Set on the client itself, so the title id also holds for later calls made through that client
  // directly.
  c.setTitleId(corvane::AppState::backendAppId());
  return c;
}

}  // namespace cloud
