/*
 * Tracks a touch on numbered tiles: a press marks the tile, a cancel or release clears the mark,
 * and a release that counts hands the number on while the picker stays open.
 */
#include "src/popup/kit/tilePicker.h"

#include "src/scripts/sfx.h"

namespace popupKit {

void TilePicker::tilePressed(int number) {
  if (!isLive()) return;
  pressed_ = number;
  emit pressedChanged();
}

void TilePicker::tileCancelled() {
  pressed_ = 0;
  emit pressedChanged();
}

void TilePicker::tileReleased(int number, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  // Cleared before the checks, so a release that picks nothing leaves no tile marked.
  tileCancelled();
  if (!isLive() || !inside || number < 1 || number > count_) return;
  if (isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  picked(number);
}

void TilePicker::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  closeThenReport();
}

QRectF TilePicker::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return centredRect(QPointF(item->width() / 2, item->height() / 2), 520, 700);
}

void TilePicker::tappedOutside() { closeThenReport(); }

void TilePicker::closeThenReport() {
  // Taken out before the close, so the call afterwards reads no member and a second close reports
  // nothing.
  const OnClose callback = std::exchange(onClose_, {});
  closeInstance();
  if (callback) callback();
}

}  // namespace popupKit
