#include "src/popup/deck.h"

#include <cmath>

#include "src/com/saveTable.h"
#include "src/scripts/sfx.h"

namespace deck {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

int storedDeck() {
  const QVariant v = saveTable::loadTable(QStringLiteral("deck.json"));
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok || v.typeId() == QMetaType::QString || d < 1 || d > 9 || d != std::floor(d)) return 1;
  return int(d);
}

DeckController::DeckController(OnClose onClose) : onClose_(std::move(onClose)), selected_(storedDeck()) {}

QVariantList DeckController::backs() const {
  QVariantList r;
  for (int k = 1; k <= 9; ++k) r << popupKit::sheetFrame(QStringLiteral("sprites/cardSheet"), 52 + k);
  return r;
}

void DeckController::tilePressed(int n) {
  if (!isLive()) return;
  pressed_ = n;
  emit pressedChanged();
}

void DeckController::tileCancelled() {
  pressed_ = 0;
  emit pressedChanged();
}

void DeckController::tileReleased(int n, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  tileCancelled();
  if (!isLive() || !inside || n < 1 || n > 9) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  selected_ = n;
  emit selectedChanged();
  saveTable::saveTable(n, QStringLiteral("deck.json"));
}

void DeckController::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  const OnClose callback = std::exchange(onClose_, {});
  closeInstance();
  if (callback) callback();
}

QRectF DeckController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 520, 700);
}

void DeckController::tappedOutside() {
  const OnClose callback = std::exchange(onClose_, {});
  closeInstance();
  if (callback) callback();
}

void show(QQuickItem* view, OnClose onClose) {
  slot().open(view, QStringLiteral("qrc:/src/popup/Deck.qml"), new DeckController(std::move(onClose)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }
}  // namespace deck
