#pragma once
// The leave request: the session's player leaves the clan of that name.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

#include "platform/backend/backendClient.h"

namespace leaveBackendGroup {

struct LeaveRequest {
  QString titlePlayerId;
  QString sessionTicket;
  QString groupName;
};

// The ClanLeaveReply (`success`, `isNotMember`), or nothing when the function answered without one.
using SuccessCallback = std::function<void(const std::optional<QJsonObject>& reply)>;
using ErrorCallback = std::function<void(const backend::Error& failure)>;

inline constexpr const char route[] = "/api/groups/leave";

// Without the title player id or the session ticket nothing is sent and onError follows.
void LeaveGroup(const LeaveRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
                backend::RequestOptions options = {}, backend::BackendClient* client = nullptr);

}  // namespace leaveBackendGroup
