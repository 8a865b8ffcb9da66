#pragma once
// The clan directory request: one page of clans matching a name part, a status word and a
// tag, leaving out the clans already on show.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/backend/backendClient.h"

namespace getGroupsDB {

// The body of one directory request; a field without a value is left out.
struct ClanSearchQuery {
  std::optional<QString> name;
  std::optional<QString> status;  // "All", "Open", "Closed", "Not Full", "Full"
  std::optional<QString> tag;
  std::optional<QStringList> visitedGroups;  // only on "Load More Clans"
  QJsonObject toJson() const;
  bool operator==(const ClanSearchQuery&) const = default;
};

struct GroupsRequest {
  QString sessionTicket;
  ClanSearchQuery body;
};

// The decoded reply, or nothing for an empty body.
using SuccessCallback = std::function<void(const std::optional<QJsonObject>& reply)>;
// A transport failure, another HTTP status (its body in `body`), or the missing ticket.
using ErrorCallback = std::function<void(const backend::Error& failure)>;

inline constexpr const char route[] = "/api/groups";

// Without a session ticket nothing is sent, onError("Missing Params to make call") follows
// and the answer is false; true when the request went out. Either callback may be empty.
bool getBackendGroups(const GroupsRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
                      backend::RequestOptions options = {}, backend::BackendClient* client = nullptr);

}  // namespace getGroupsDB
