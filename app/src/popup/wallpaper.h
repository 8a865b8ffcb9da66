#pragma once
// The wallpaper picker: the nine background tiles; a pick is stored in "wallpaper.json"
// and refills the app background at once. onClose() on both ways out.
#include <QQuickItem>
#include <functional>

#include "src/popup/kit/popupKit.h"

namespace wallpaper {
using OnClose = std::function<void()>;
void show(QQuickItem* view, OnClose onClose);
void remove();
QQuickItem* group();

class WallpaperController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(int pressed READ pressed NOTIFY pressedChanged)
 public:
  explicit WallpaperController(OnClose onClose) : onClose_(std::move(onClose)) {}
  int pressed() const { return pressed_; }
  Q_INVOKABLE void rowPressed(int n);
  Q_INVOKABLE void rowCancelled();
  Q_INVOKABLE void rowReleased(int n, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void closePressed();

 signals:
  void pressedChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  OnClose onClose_;
  int pressed_ = 0;
};
}  // namespace wallpaper
