/*
 * Takes an e-mail address and asks the backend client for a recovery mail. The accept button and
 * the Return key both lead to request(), which marks the popup busy until one of its two callbacks
 * arrives. Success reports true and closes; an error shows a notice and leaves the popup open for
 * another try. onDone_ is emptied by whichever report comes first, so the caller hears one result.
 */
#include "src/popup/forgotPwd.h"

#include <QPointer>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/scripts/helper.h"
#include "src/scripts/sfx.h"

namespace forgotPwd {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
QString t(const QString& key) { return corvane::AppState::instance().text(key); }
}  // namespace

QString refusalKey(int code) {
  switch (code) {
    case backend::errorCodes::InvalidEmailAddress: return QStringLiteral("ForgotEmailError");
    case backend::errorCodes::ConnectionError: return QStringLiteral("NoInternet");
    case backend::errorCodes::EmailBounce: return QStringLiteral("EmailBounce");
    default: return QStringLiteral("ForgotPasswordError");
  }
}

void ForgotController::edited(const QString& text) {
  const bool e = !text.isEmpty();
  // Typing more into a filled field changes nothing here; the signal goes out only when the field
  // turns empty or stops being empty.
  if (e == acceptEnabled_) return;
  acceptEnabled_ = e;
  emit acceptChanged();
}

void ForgotController::errorNotice(const QString& message) {
  // At the top level, like the success box that must outlive this popup.
  refuse(QStringLiteral("Error"), message, nullptr);
}

void ForgotController::acceptPressed(const QString& email) {
  if (!takesInput() || !acceptEnabled_) return;
  sfx::play(QStringLiteral("button"));
  if (isValidEmail(email)) request(email);
  else errorNotice(t(QStringLiteral("ValidEmail")));
}

// Unlike the accept button, Return makes no sound and gives no notice when the address is invalid.
void ForgotController::returnPressed(const QString& email) {
  if (!takesInput()) return;
  if (isValidEmail(email)) request(email);
}

void ForgotController::request(const QString& email) {
  emit keyboardHidden();
  setBusy(true);
  auto& c = backend::BackendClient::instance();
  c.setTitleId(corvane::AppState::backendAppId());
  // The reply can arrive after the popup is gone, so the callbacks go through a weak pointer and
  // not through this.
  QPointer<ForgotController> self(this);
  c.sendRecoveryMail(
      email,
      [self](const QJsonObject&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        sfx::play(QStringLiteral("cuckoo"));
        alertMessage::show(nullptr, QStringLiteral("Success"), t(QStringLiteral("EmailResetSuccess")),
                           QStringLiteral("Okay"), std::nullopt, [](std::optional<QString>) {});
        // Taken out before the call so that a later reportCancel() cannot add a false to this
        // true.
        const OnDone callback = std::exchange(self->onDone_, {});
        if (callback) callback(true);
        self->closeInstance();
      },
      [self](const backend::Error& e) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->errorNotice(t(refusalKey(e.errorCode)));
      },
      backend::RequestOptions{true, this});
}

QRectF ForgotController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, 0.33 * item->height()), 500, 640);
}

void ForgotController::reportCancel() {
  if (const OnDone callback = std::exchange(onDone_, {})) callback(false);
}

void show(QQuickItem* view, OnDone onDone) {
  slot().open(view, QStringLiteral("qrc:/src/popup/ForgotPwd.qml"), new ForgotController(std::move(onDone)));
}

void remove() { slot().close(); }

QQuickItem* group() { return slot().group(); }

}  // namespace forgotPwd
