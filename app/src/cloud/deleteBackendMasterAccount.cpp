/*
 * Reads the stored account id and ticket, then either posts the deletion or reports that nobody is
 * signed in. Both outcomes reach the caller through callbacks.
 */
#include "src/cloud/deleteBackendMasterAccount.h"

#include <QMetaObject>

#include "src/appState.h"
#include "src/cloud/cloudRequest.h"
#include "src/com/saveTable.h"
#include "src/com/storedNames.h"

namespace deleteBackendMasterAccount {

namespace {
QString storedText(QLatin1String name) {
  // A missing entry or one that is not a string becomes an empty string, which DeleteAccount then
  // refuses.
  const QVariant v = saveTable::loadTable(name);
  return v.typeId() == QMetaType::QString ? v.toString() : QString();
}
}  // namespace

DeleteAccountRequest currentRequest() { return {storedText(stored::kBkId), storedText(stored::kSessionTicket)}; }

void DeleteAccount(const DeleteAccountRequest& request, SuccessCallback onSuccess, ErrorCallback onError,
                   backend::RequestOptions options, backend::BackendClient* client) {
  // Resolved before the check because the refusal needs a receiver too: the queued call runs in
  // this client's thread and is dropped if the client is destroyed first.
  backend::BackendClient& c = client ? *client : backend::BackendClient::instance();
  if (request.backendId.isEmpty() || request.sessionTicket.isEmpty()) {
    // Still answered on the event loop, as a sent request would be.
    QMetaObject::invokeMethod(
        &c,
        [onError = std::move(onError)] {
          backend::Error e;
          e.errorCode = backend::errorCodes::NotAuthenticated;
          e.error = QStringLiteral("NotSignedIn");
          e.errorMessage = QStringLiteral("no signed-in account to delete");
          if (onError) onError(e);
        },
        Qt::QueuedConnection);
    return;
  }
  // The backend id goes out twice, as the player id and in the body.
  cloud::request(QString::fromLatin1(route), corvane::AppState::cloudFunctionKeyDeleteAccount(),
                 request.sessionTicket, request.backendId, QJsonObject{{"backendId", request.backendId}},
                 std::move(onSuccess), std::move(onError), options, &c);
}

}  // namespace deleteBackendMasterAccount
