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

QString ForgotController::text(const QString& key) const { return t(key); }

void ForgotController::setFieldVisible(bool v) {
  if (v == fieldVisible_) return;
  fieldVisible_ = v;
  emit fieldVisibleChanged();
}

void ForgotController::setBusy(bool b) {
  if (b == busy_) return;
  busy_ = b;
  emit busyChanged();
}

void ForgotController::edited(const QString& text) {
  const bool e = !text.isEmpty();
  if (e == acceptEnabled_) return;
  acceptEnabled_ = e;
  emit acceptChanged();
}

void ForgotController::errorNotice(const QString& message) {
  sfx::play(QStringLiteral("error"));
  setFieldVisible(false);
  QPointer<ForgotController> self(this);
  // At the top level, like the success box that must outlive this popup.
  alertMessage::show(nullptr, QStringLiteral("Error"), message, QStringLiteral("Okay"), std::nullopt,
                     [self](std::optional<QString>) {
                       if (self && self->isLive()) self->setFieldVisible(true);
                     });
}

void ForgotController::acceptPressed(const QString& email) {
  if (!isLive() || busy_ || !acceptEnabled_ || !fieldVisible_) return;
  sfx::play(QStringLiteral("button"));
  if (isValidEmail(email)) request(email);
  else errorNotice(t(QStringLiteral("ValidEmail")));
}

void ForgotController::returnPressed(const QString& email) {
  if (!isLive() || busy_ || !fieldVisible_) return;
  if (isValidEmail(email)) request(email);
}

void ForgotController::request(const QString& email) {
  emit keyboardHidden();
  setBusy(true);
  auto& c = backend::BackendClient::instance();
  c.setTitleId(corvane::AppState::backendAppId());
  QPointer<ForgotController> self(this);
  c.sendRecoveryMail(
      email,
      [self](const QJsonObject&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        sfx::play(QStringLiteral("cuckoo"));
        alertMessage::show(nullptr, QStringLiteral("Success"), t(QStringLiteral("EmailResetSuccess")),
                           QStringLiteral("Okay"), std::nullopt, [](std::optional<QString>) {});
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

void ForgotController::closePressed() {
  if (!isLive() || busy_) return;
  sfx::play(QStringLiteral("button"));
  emit keyboardHidden();
  const OnDone callback = std::exchange(onDone_, {});
  if (callback) callback(false);
  closeInstance();
}

QRectF ForgotController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, 0.33 * item->height()), 500, 640);
}

void ForgotController::tappedOutside() {
  if (busy_) return;
  const OnDone callback = std::exchange(onDone_, {});
  if (callback) callback(false);
  closeInstance();
}

void show(QQuickItem* view, OnDone onDone) {
  slot().open(view, QStringLiteral("qrc:/src/popup/ForgotPwd.qml"), new ForgotController(std::move(onDone)));
}

void remove() { slot().close(); }

QQuickItem* group() { return slot().group(); }

}  // namespace forgotPwd
