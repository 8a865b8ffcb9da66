/*
 * Turns a clan search into a JSON body and passes it with the session ticket to
 * groupRequest::send, which posts it or queues the refusal.
 */
#include "src/cloud/getGroupsDB.h"

#include <QJsonArray>

#include "src/appState.h"
#include "src/cloud/groupRequest.h"

namespace getGroupsDB {

// Presence decides, not content: a name holding "" still goes out as an empty text, while an unset
// one leaves its key out.
QJsonObject ClanSearchQuery::toJson() const {
  QJsonObject o;
  if (name) o.insert(QStringLiteral("name"), *name);
  if (status) o.insert(QStringLiteral("status"), *status);
  if (tag) o.insert(QStringLiteral("tag"), *tag);
  if (visitedGroups) o.insert(QStringLiteral("visitedGroups"), QJsonArray::fromStringList(*visitedGroups));
  return o;
}

bool getBackendGroups(const GroupsRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
                      backend::RequestOptions options, backend::BackendClient* client) {
  // With `complete` fixed at true and no player id, the ticket alone decides whether the request
  // goes out.
  return groupRequest::send(QString::fromLatin1(route), corvane::AppState::cloudFunctionKeyGetGroups(),
                            request.sessionTicket, QString(), true, request.body.toJson(), std::move(onSuccess),
                            std::move(onError), options, client);
}

}  // namespace getGroupsDB
