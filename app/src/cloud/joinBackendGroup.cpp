/*
 * Builds the join body from the request and lets groupRequest::send post it or refuse it.
 */
#include "src/cloud/joinBackendGroup.h"

#include "src/appState.h"
#include "src/cloud/groupRequest.h"

namespace joinBackendGroup {

void JoinGroup(const JoinRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
               backend::RequestOptions options, backend::BackendClient* client) {
  const QJsonObject body{{QStringLiteral("titlePlayerId"), request.titlePlayerId},
                         {QStringLiteral("backendId"), request.backendId},
                         {QStringLiteral("groupName"), request.groupName}};
  // Only the player id and, inside send, the ticket are checked; an empty backendId or groupName
  // still goes out. The bool result is dropped, so a caller learns of a refusal through onError.
  groupRequest::send(QString::fromLatin1(route), corvane::AppState::cloudFunctionKeyJoinGroup(), request.sessionTicket,
                     request.titlePlayerId, !request.titlePlayerId.isEmpty(), body, std::move(onSuccess),
                     std::move(onError), options, client);
}

}  // namespace joinBackendGroup
