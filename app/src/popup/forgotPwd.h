#pragma once
// Forgot Password: asks the backend to send a recovery mail. onDone(true) once the
// backend accepted it, onDone(false) on close or a tap outside.
#include <QQuickItem>
#include <functional>

#include "src/popup/kit/popupKit.h"

namespace forgotPwd {

using OnDone = std::function<void(bool)>;
void show(QQuickItem* view, OnDone onDone);
void remove();
QQuickItem* group();

// The text key for a recovery refusal's error code.
QString refusalKey(int errorCode);

class ForgotController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(bool acceptEnabled READ acceptEnabled NOTIFY acceptChanged)
  Q_PROPERTY(bool fieldVisible READ fieldVisible NOTIFY fieldVisibleChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  explicit ForgotController(OnDone onDone) : onDone_(std::move(onDone)) {}
  bool acceptEnabled() const { return acceptEnabled_; }
  bool fieldVisible() const { return fieldVisible_; }
  bool busy() const { return busy_; }
  Q_INVOKABLE QString text(const QString& key) const;
  Q_INVOKABLE void edited(const QString& text);
  Q_INVOKABLE void acceptPressed(const QString& email);
  Q_INVOKABLE void returnPressed(const QString& email);
  Q_INVOKABLE void closePressed();

 signals:
  void acceptChanged();
  void fieldVisibleChanged();
  void busyChanged();
  void keyboardHidden();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void request(const QString& email);
  void errorNotice(const QString& text);
  void setFieldVisible(bool v);
  void setBusy(bool b);
  OnDone onDone_;
  bool acceptEnabled_ = false;
  bool fieldVisible_ = true;
  bool busy_ = false;
};

}  // namespace forgotPwd
