#pragma once
// Create Account: a display name, an e-mail and a password become a backend account; the
// new credentials and account slots are kept. onDone(id, name) once the account exists,
// onDone(nothing) after the close button or a tap outside.
#include <QQuickItem>
#include <QString>
#include <functional>
#include <optional>

#include "src/popup/kit/fieldPopup.h"
#include "src/popup/login.h"

namespace register_ {
using Signed = login::Signed;
using OnDone = std::function<void(std::optional<Signed>)>;
void show(QQuickItem* view, OnDone onDone);
void remove();
QQuickItem* group();

// The first failing check's text key before any request, or nothing when all pass.
// `checkedName` tells whether the bad-word stage was reached (the button sound plays there).
std::optional<QString> refusal(const QString& username, const QString& email, const QString& password,
                               bool* reachedNameCheck = nullptr);
// The text key for a registration refusal's error code.
QString refusalKey(int errorCode);

class RegisterController : public popupKit::AccountController {
  Q_OBJECT
  Q_PROPERTY(bool acceptEnabled READ acceptEnabled NOTIFY acceptChanged)
 public:
  explicit RegisterController(OnDone onDone) : onDone_(std::move(onDone)) {}
  bool acceptEnabled() const { return acceptEnabled_; }
  Q_INVOKABLE void passwordEdited(const QString& text);
  Q_INVOKABLE void acceptPressed(const QString& username, const QString& email, const QString& password);
  Q_INVOKABLE void passwordReturn(const QString& username, const QString& email, const QString& password);
  Q_INVOKABLE void policyPressed();
  Q_INVOKABLE void panelTapped();

 signals:
  void acceptChanged();
  // After a refused registration: empty the password, focus the username.
  void clearPassword();

 protected:
  QRectF tapOutsideArea() const override;
  void reportCancel() override;

 private:
  void submit(const QString& username, const QString& email, const QString& password);
  void errorNotice(const QString& text);
  void setAccept(bool a);
  OnDone onDone_;
  bool acceptEnabled_ = false;
};
}  // namespace register_
