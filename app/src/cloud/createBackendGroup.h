#pragma once
// The create request: a new clan under a name, with its settings, the session's player as
// its first member and leader.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/backend/backendClient.h"

namespace createBackendGroup {

// Every field is sent.
struct ClanCreateRequest {
  QString name;
  int sprite = 1;
  QString description;
  QStringList tags;  // the three slot texts, slot 1 first
  int frame = 1;
  QString status = QStringLiteral("Open");
  qint64 score = 0;
  int iconFrame = 1;
  QJsonObject toJson() const;
};

// The ClanCreateReply (`success`, `group` {name}, `databaseFail`, `score`, `inGroup`,
// `nameNotAllowed`, `nameTaken`), or nothing when the function answered without one.
using SuccessCallback = std::function<void(const std::optional<QJsonObject>& reply)>;
using ErrorCallback = std::function<void(const backend::Error& failure)>;

inline constexpr const char route[] = "/api/groups/create";

// Without the title player id or the session ticket nothing is sent and onError follows.
void CreateGroup(const QString& titlePlayerId, const QString& sessionTicket, const QString& backendId,
                 const ClanCreateRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
                 backend::RequestOptions options = {}, backend::BackendClient* client = nullptr);

}  // namespace createBackendGroup
