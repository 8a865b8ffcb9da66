/*
 * Runs the guest-start popup from one static slot and turns each way out of it into a single yes
 * or no. Both buttons and the tap outside end in done(), which closes the popup before it calls
 * back, so the callback already finds the slot free.
 */
#include "src/popup/guestPlay.h"

#include "src/appState.h"
#include "src/scripts/sfx.h"

namespace guestPlay {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

QString GuestController::text(const QString& key) const { return corvane::AppState::instance().text(key); }

void GuestController::done(bool play, bool sound) {
  if (!isLive()) return;
  if (sound) sfx::play(QStringLiteral("button"));
  // Emptied before closing, so the callback cannot run twice.
  const OnDone callback = std::exchange(onDone_, {});
  closeInstance();
  if (callback) callback(play);
}

void GuestController::playPressed() { done(true, true); }
void GuestController::closePressed() { done(false, true); }

QRectF GuestController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  // In an item 1000 x 1000 this spans x 230 to 770 and y 170 to 830.
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 540, 660);
}

void GuestController::tappedOutside() { done(false, false); }

void show(QQuickItem* view, OnDone onDone) {
  slot().open(view, QStringLiteral("qrc:/src/popup/GuestPlay.qml"), new GuestController(std::move(onDone)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }
}  // namespace guestPlay
