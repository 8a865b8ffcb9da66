#pragma once
// The account-deletion request: asks the app's HTTP function to delete the signed-in account.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

#include "platform/backend/backendClient.h"

namespace deleteBackendMasterAccount {

struct DeleteAccountRequest {
  QString backendId;
  QString sessionTicket;
};

// The reply record (`success` true when the account was deleted), or nothing when the
// function answered without one.
using SuccessCallback = std::function<void(const std::optional<QJsonObject>& reply)>;
using ErrorCallback = std::function<void(const backend::Error& failure)>;

inline constexpr const char route[] = "/api/account/delete";

// The request as it stands now: "bkId.json" and "sessionTicket.json".
DeleteAccountRequest currentRequest();

// Without a backend player id or a session ticket nothing is sent and onError follows.
void DeleteAccount(const DeleteAccountRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
                   backend::RequestOptions options = {}, backend::BackendClient* client = nullptr);

}  // namespace deleteBackendMasterAccount
