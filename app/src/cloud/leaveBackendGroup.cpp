/*
 * Builds the leave body, player id and clan name, and lets groupRequest::send post it or refuse
 * it.
 */
#include "src/cloud/leaveBackendGroup.h"

#include "src/appState.h"
#include "src/cloud/groupRequest.h"

namespace leaveBackendGroup {

void LeaveGroup(const LeaveRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
                backend::RequestOptions options, backend::BackendClient* client) {
  const QJsonObject body{{QStringLiteral("titlePlayerId"), request.titlePlayerId},
                         {QStringLiteral("groupName"), request.groupName}};
  // An empty groupName does not stop the request; an empty player id or ticket does, and that
  // shows only through onError because the result is dropped.
  groupRequest::send(QString::fromLatin1(route), corvane::AppState::cloudFunctionKeyLeaveGroup(), request.sessionTicket,
                     request.titlePlayerId, !request.titlePlayerId.isEmpty(), body, std::move(onSuccess),
                     std::move(onError), options, client);
}

}  // namespace leaveBackendGroup
