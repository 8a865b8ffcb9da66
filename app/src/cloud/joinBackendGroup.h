#pragma once
// The join request: the session's player asks to join a clan by its name.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

#include "platform/backend/backendClient.h"

namespace joinBackendGroup {

struct JoinRequest {
  QString titlePlayerId;
  QString sessionTicket;
  QString backendId;
  QString groupName;
};

// The ClanJoinReply (`success`, `groupName`, `groupFull`, `inGroup`, `score`, `isBlocked`,
// `isClosed`), or nothing when the function answered without one.
using SuccessCallback = std::function<void(const std::optional<QJsonObject>& reply)>;
using ErrorCallback = std::function<void(const backend::Error& failure)>;

inline constexpr const char route[] = "/api/groups/join";

// Without the title player id or the session ticket nothing is sent and onError follows.
void JoinGroup(const JoinRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
               backend::RequestOptions options = {}, backend::BackendClient* client = nullptr);

}  // namespace joinBackendGroup
