#include "src/popup/wallpaper.h"

#include "src/com/saveTable.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/sfx.h"

namespace wallpaper {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

void WallpaperController::rowPressed(int n) {
  pressed_ = n;
  emit pressedChanged();
}

void WallpaperController::rowCancelled() {
  pressed_ = 0;
  emit pressedChanged();
}

void WallpaperController::rowReleased(int n, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  rowCancelled();
  if (!isLive() || !inside || n < 1 || n > 9) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  saveTable::saveTable(n, QStringLiteral("wallpaper.json"));
  corvane::SceneManager::instance().setWallpaper(n);
}

void WallpaperController::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  const OnClose callback = std::exchange(onClose_, {});
  closeInstance();
  if (callback) callback();
}

QRectF WallpaperController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 520, 700);
}

void WallpaperController::tappedOutside() {
  const OnClose callback = std::exchange(onClose_, {});
  closeInstance();
  if (callback) callback();
}

void show(QQuickItem* view, OnClose onClose) {
  slot().open(view, QStringLiteral("qrc:/src/popup/Wallpaper.qml"), new WallpaperController(std::move(onClose)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }
}  // namespace wallpaper
