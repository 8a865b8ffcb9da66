#pragma once
// The shared form of the app's HTTP-function requests: one POST to a route of the functions
// service, with the route's access key, the session ticket and the player id as headers.
#include <QJsonObject>
#include <QString>

#include "platform/backend/backendClient.h"

namespace cloud {

// Sends `body` to `route` through `client` (the app's one client when null). HTTP 200
// answers onSuccess with the reply object (nothing when the reply has no body); every other
// outcome, our timeout included, answers onError.
void request(const QString& route, const QString& accessKey, const QString& sessionTicket, const QString& playerId,
             const QJsonObject& body, backend::HttpFunctionCallback onSuccess, backend::FailureCallback onError,
             backend::RequestOptions options = {}, backend::BackendClient* client = nullptr);

// `client` (the app's one client when null), with this app's title id set: what the popups'
// backend calls go through.
backend::BackendClient& titledClient(backend::BackendClient* client = nullptr);

}  // namespace cloud
