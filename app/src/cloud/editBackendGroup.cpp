/*
 * Packs a clan's full settings together with its group id into the JSON body of the edit route and
 * passes it to groupRequest::send, which gets a flag telling whether the needed ids are present.
 */
#include "src/cloud/editBackendGroup.h"

#include <QJsonArray>

#include "src/appState.h"
#include "src/cloud/groupRequest.h"

namespace editBackendGroup {

QJsonObject ClanEditRequest::toJson() const {
  // The tag texts go under "tag" here, while the create request names them "tags"; the two
  // builders are not interchangeable.
  return {{QStringLiteral("name"), name},
          {QStringLiteral("sprite"), sprite},
          {QStringLiteral("description"), description},
          {QStringLiteral("frame"), frame},
          {QStringLiteral("status"), status},
          {QStringLiteral("score"), score},
          {QStringLiteral("iconFrame"), iconFrame},
          {QStringLiteral("tag"), QJsonArray::fromStringList(tag)}};
}

void editGroup(const QString& titlePlayerId, const QString& sessionTicket, const QString& backendId,
               const QString& groupId, const ClanEditRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
               backend::RequestOptions options, backend::BackendClient* client) {
  const QJsonObject body{{QStringLiteral("titlePlayerId"), titlePlayerId},
                         {QStringLiteral("backendId"), backendId},
                         {QStringLiteral("groupId"), groupId},
                         {QStringLiteral("request"), request.toJson()}};
  // Both ids must be filled for the flag to be true: a title player id with an empty groupId gives
  // false, since there would be no clan to edit. backendId is sent in the body but not tested
  // here.
  groupRequest::send(QString::fromLatin1(route), corvane::AppState::cloudFunctionKeyEditGroup(), sessionTicket,
                     titlePlayerId, !titlePlayerId.isEmpty() && !groupId.isEmpty(), body, std::move(onSuccess),
                     std::move(onError), options, client);
}

}  // namespace editBackendGroup
