#pragma once
// Play Offline: confirms the guest start. onDone(true) from "Play Now", onDone(false)
// from the close button or a tap outside.
#include <QQuickItem>
#include <functional>

#include "src/popup/kit/popupKit.h"

namespace guestPlay {
using OnDone = std::function<void(bool)>;
void show(QQuickItem* view, OnDone onDone);
void remove();
QQuickItem* group();

class GuestController : public popupKit::PopupController {
  Q_OBJECT
 public:
  explicit GuestController(OnDone onDone) : onDone_(std::move(onDone)) {}
  Q_INVOKABLE QString text(const QString& key) const;
  Q_INVOKABLE void playPressed();
  Q_INVOKABLE void closePressed();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void done(bool play, bool sound);
  OnDone onDone_;
};
}  // namespace guestPlay
