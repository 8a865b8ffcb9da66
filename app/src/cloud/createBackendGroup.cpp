/*
 * Turns a new clan's settings into the JSON body of the create route and hands it to
 * groupRequest::send with the route's access key.
 */
#include "src/cloud/createBackendGroup.h"

#include <QJsonArray>

#include "src/appState.h"
#include "src/cloud/groupRequest.h"

namespace createBackendGroup {

QJsonObject ClanCreateRequest::toJson() const {
  // The keys are the names the function reads, so renaming a struct field must leave them alone.
  // The tags keep their slot order as a JSON array.
  return {{QStringLiteral("name"), name},
          {QStringLiteral("sprite"), sprite},
          {QStringLiteral("description"), description},
          {QStringLiteral("tags"), QJsonArray::fromStringList(tags)},
          {QStringLiteral("frame"), frame},
          {QStringLiteral("status"), status},
          {QStringLiteral("score"), score},
          {QStringLiteral("iconFrame"), iconFrame}};
}

void CreateGroup(const QString& titlePlayerId, const QString& sessionTicket, const QString& backendId,
                 const ClanCreateRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
                 backend::RequestOptions options, backend::BackendClient* client) {
  const QJsonObject body{{QStringLiteral("titlePlayerId"), titlePlayerId},
                         {QStringLiteral("backendId"), backendId},
                         {QStringLiteral("request"), request.toJson()}};
  // The title player id serves as the player id and also decides the readiness flag, which is
  // false when it is empty. An empty backendId does not affect the flag.
  groupRequest::send(QString::fromLatin1(route), corvane::AppState::cloudFunctionKeyCreateGroup(), sessionTicket,
                     titlePlayerId, !titlePlayerId.isEmpty(), body, std::move(onSuccess), std::move(onError), options,
                     client);
}

}  // namespace createBackendGroup
