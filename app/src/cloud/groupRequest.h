#pragma once
// What the clan requests share: one POST to a clan route of the HTTP functions with the
// route's access key and the session ticket, and the refusal, sent nothing, when the
// request lacks what the route needs.
#include <QJsonObject>
#include <QString>

#include "platform/backend/backendClient.h"

namespace groupRequest {

// The failure text of a request that was not sent for want of its ids or ticket.
inline constexpr const char kMissingParams[] = "Missing Params to make call";

// Sends `body` to `route` when `complete` holds and the ticket is there, and returns true;
// otherwise returns false and onError gets kMissingParams on the event loop, as a sent
// request's failure would come (dropped, as a reply is, once options.context is gone).
bool send(const QString& route, const QString& accessKey, const QString& sessionTicket, const QString& playerId,
          bool complete, const QJsonObject& body, backend::HttpFunctionCallback onSuccess,
          backend::FailureCallback onError, backend::RequestOptions options, backend::BackendClient* client);

}  // namespace groupRequest
