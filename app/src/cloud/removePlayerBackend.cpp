/*
 * Builds the remove body, with the block flag when asked for, and lets groupRequest::send post it
 * or refuse it.
 */
#include "src/cloud/removePlayerBackend.h"

#include "src/appState.h"
#include "src/cloud/groupRequest.h"

namespace removePlayerBackend {

void RemovePlayer(const RemoveRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
                  backend::RequestOptions options, backend::BackendClient* client) {
  // Not const, unlike a body of fixed keys, because the flag may join it: three keys for a plain
  // remove, four for a block.
  QJsonObject body{{QStringLiteral("adminPlayerId"), request.adminPlayerId},
                   {QStringLiteral("targetPlayerId"), request.targetPlayerId},
                   {QStringLiteral("groupName"), request.groupName}};
  // A plain remove sends no flag at all.
  if (request.isBlock) body.insert(QStringLiteral("isBlock"), true);
  // Both ids must be non-empty for the request to go out; groupName is not checked here.
  groupRequest::send(QString::fromLatin1(route), corvane::AppState::cloudFunctionKeyRemovePlayer(),
                     request.sessionTicket, request.adminPlayerId,
                     !request.adminPlayerId.isEmpty() && !request.targetPlayerId.isEmpty(), body, std::move(onSuccess),
                     std::move(onError), options, client);
}

}  // namespace removePlayerBackend
