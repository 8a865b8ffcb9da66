#pragma once
// Create Account: a display name, an e-mail and a password become a backend account; the
// new credentials and account slots are kept. onDone(id, name) once the account exists,
// onDone(nothing) after the close button or a tap outside.
#include <QQuickItem>
#include <QString>
#include <functional>
#include <optional>

#include "src/popup/kit/popupKit.h"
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

class RegisterController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(bool acceptEnabled READ acceptEnabled NOTIFY acceptChanged)
  Q_PROPERTY(bool fieldsVisible READ fieldsVisible NOTIFY fieldsVisibleChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  explicit RegisterController(OnDone onDone) : onDone_(std::move(onDone)) {}
  bool acceptEnabled() const { return acceptEnabled_; }
  bool fieldsVisible() const { return fieldsVisible_; }
  bool busy() const { return busy_; }
  Q_INVOKABLE QString text(const QString& key) const;
  Q_INVOKABLE void passwordEdited(const QString& text);
  Q_INVOKABLE void acceptPressed(const QString& username, const QString& email, const QString& password);
  Q_INVOKABLE void passwordReturn(const QString& username, const QString& email, const QString& password);
  Q_INVOKABLE void policyPressed();
  Q_INVOKABLE void closePressed();
  Q_INVOKABLE void panelTapped();

 signals:
  void acceptChanged();
  void fieldsVisibleChanged();
  void busyChanged();
  void keyboardHidden();
  // After a refused registration: empty the password, focus the username.
  void clearPassword();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void submit(const QString& username, const QString& email, const QString& password);
  void errorNotice(const QString& text);
  void setFieldsVisible(bool v);
  void setBusy(bool b);
  void setAccept(bool a);
  OnDone onDone_;
  bool acceptEnabled_ = false;
  bool fieldsVisible_ = true;
  bool busy_ = false;
};
}  // namespace register_
