#pragma once
// Forgot Password: asks the backend to send a recovery mail. onDone(true) once the
// backend accepted it, onDone(false) on close or a tap outside.
#include <QQuickItem>
#include <functional>

#include "src/popup/kit/fieldPopup.h"

namespace forgotPwd {

using OnDone = std::function<void(bool)>;
void show(QQuickItem* view, OnDone onDone);
void remove();
QQuickItem* group();

// The text key for a recovery refusal's error code.
QString refusalKey(int errorCode);

class ForgotController : public popupKit::AccountController {
  Q_OBJECT
  Q_PROPERTY(bool acceptEnabled READ acceptEnabled NOTIFY acceptChanged)
 public:
  // Its close button reports before the popup closes.
  explicit ForgotController(OnDone onDone) : AccountController(CloseReports::BeforeClosing), onDone_(std::move(onDone)) {}
  bool acceptEnabled() const { return acceptEnabled_; }
  Q_INVOKABLE void edited(const QString& text);
  Q_INVOKABLE void acceptPressed(const QString& email);
  Q_INVOKABLE void returnPressed(const QString& email);

 signals:
  void acceptChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void reportCancel() override;

 private:
  void request(const QString& email);
  void errorNotice(const QString& text);
  OnDone onDone_;
  bool acceptEnabled_ = false;
};

}  // namespace forgotPwd
