#pragma once
// The edit request: a leader stores new settings for the clan; the name never changes.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/backend/backendClient.h"

namespace editBackendGroup {

// Every field is sent: the changed value where the leader changed an item, else the one shown.
struct ClanEditRequest {
  QString name;
  int sprite = 1;
  QString description;
  int frame = 1;
  QString status = QStringLiteral("Open");
  qint64 score = 0;
  int iconFrame = 1;
  QStringList tag;  // the three texts shown in the slots, slot 1 first
  QJsonObject toJson() const;
};

// The ClanEditReply (`success`, `score`, `notLeader`), or nothing when the function answered without one.
using SuccessCallback = std::function<void(const std::optional<QJsonObject>& reply)>;
using ErrorCallback = std::function<void(const backend::Error& failure)>;

inline constexpr const char route[] = "/api/groups/edit";

// Without the title player id, the clan group id or the session ticket nothing is sent and onError follows.
void editGroup(const QString& titlePlayerId, const QString& sessionTicket, const QString& backendId,
               const QString& groupId, const ClanEditRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
               backend::RequestOptions options = {}, backend::BackendClient* client = nullptr);

}  // namespace editBackendGroup
