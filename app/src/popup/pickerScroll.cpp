/*
 * Offers a list of texts in a popup and passes the chosen one, or no value, to a callback. show()
 * places a controller in the single slot; an option, the close button and a tap outside all end in
 * finish(), which empties onPick_ before calling it so that one picker answers once.
 */
#include "src/popup/pickerScroll.h"

#include "src/scripts/sfx.h"

namespace pickerScroll {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

// Each option adds 90 to a base of 90: none gives 90, three give 360, and from five on the height
// stays at 540. A negative count is treated as zero.
int listHeight(int optionCount) { return qMin(qMax(0, optionCount) * 90 + 90, 540); }

PickerController::PickerController(QString title, QStringList options, OnPick onPick)
    : title_(std::move(title)), options_(std::move(options)), onPick_(std::move(onPick)) {}

void PickerController::finish(std::optional<QString> option) {
  // The picker calls back first and closes right after; a callback that opens another
  // picker keeps it, since only this instance is closed.
  const OnPick callback = onPick_;
  onPick_ = {};
  if (callback) callback(std::move(option));
  closeInstance();
}

void PickerController::optionReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  // The index comes from QML, so it is checked against options_ before at() reads it.
  if (!isLive() || !inside || index < 0 || index >= options_.size()) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  finish(options_.at(index));
}

void PickerController::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  finish(std::nullopt);
}

QRectF PickerController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 420, listHeightValue());
}

void PickerController::tappedOutside() { finish(std::nullopt); }

void show(QQuickItem* view, std::optional<QString> title, const QStringList& options, OnPick onPick) {
  auto* controller = new PickerController(title.value_or(QStringLiteral("No Title")), options, std::move(onPick));
  slot().open(view, QStringLiteral("qrc:/src/popup/PickerScroll.qml"), controller);
}

void remove() { slot().close(); }

QQuickItem* group() { return slot().group(); }

}  // namespace pickerScroll
