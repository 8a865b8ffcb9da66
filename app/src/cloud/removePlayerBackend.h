#pragma once
// The remove request: the clan's leader takes a member out of the clan, and with `isBlock`
// also keeps the player from joining again until a leader lifts the block.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

#include "platform/backend/backendClient.h"

namespace removePlayerBackend {

struct RemoveRequest {
  QString adminPlayerId;   // the acting leader's title player id
  QString targetPlayerId;  // the member's title player id
  bool isBlock = false;
  QString sessionTicket;
  QString groupName;
};

// The ClanMemberActionReply (`success`), or nothing when the function answered without one.
using SuccessCallback = std::function<void(const std::optional<QJsonObject>& reply)>;
using ErrorCallback = std::function<void(const backend::Error& failure)>;

inline constexpr const char route[] = "/api/groups/remove";

// Without the two ids or the session ticket nothing is sent and onError follows.
void RemovePlayer(const RemoveRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
                  backend::RequestOptions options = {}, backend::BackendClient* client = nullptr);

}  // namespace removePlayerBackend
