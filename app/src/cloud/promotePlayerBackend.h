#pragma once
// The promote request: the clan's leader makes another member the leader and becomes a
// plain member.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

#include "platform/backend/backendClient.h"

namespace promotePlayerBackend {

struct PromoteRequest {
  QString adminPlayerId;   // the acting leader's title player id
  QString targetPlayerId;  // the member's title player id
  QString sessionTicket;
  QString groupName;
};

// The ClanMemberActionReply (`success`), or nothing when the function answered without one.
using SuccessCallback = std::function<void(const std::optional<QJsonObject>& reply)>;
using ErrorCallback = std::function<void(const backend::Error& failure)>;

inline constexpr const char route[] = "/api/groups/promote";

// Without the two ids or the session ticket nothing is sent and onError follows.
void PromotePlayer(const PromoteRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
                   backend::RequestOptions options = {}, backend::BackendClient* client = nullptr);

}  // namespace promotePlayerBackend
