/*
 * Builds the promote body from both player ids and the clan name and lets groupRequest::send post
 * it or refuse it.
 */
#include "src/cloud/promotePlayerBackend.h"

#include "src/appState.h"
#include "src/cloud/groupRequest.h"

namespace promotePlayerBackend {

void PromotePlayer(const PromoteRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
                   backend::RequestOptions options, backend::BackendClient* client) {
  const QJsonObject body{{QStringLiteral("adminPlayerId"), request.adminPlayerId},
                         {QStringLiteral("targetPlayerId"), request.targetPlayerId},
                         {QStringLiteral("groupName"), request.groupName}};
  // The acting leader's id goes along as the request's player id, not the target's. Both must be
  // non-empty: admin "A" with target "" makes `complete` false, and onError follows.
  groupRequest::send(QString::fromLatin1(route), corvane::AppState::cloudFunctionKeyPromotePlayer(),
                     request.sessionTicket, request.adminPlayerId,
                     !request.adminPlayerId.isEmpty() && !request.targetPlayerId.isEmpty(), body, std::move(onSuccess),
                     std::move(onError), options, client);
}

}  // namespace promotePlayerBackend
