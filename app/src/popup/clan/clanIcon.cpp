/*
 * Picks a clan shield and its frame, and hands both to the opener's callback. show() settles the
 * starting values and gives a new controller to the one static slot, which remove() and group()
 * also use. The bar changes only the stored frame and leaves the picker open, while a shield tap,
 * the close button and a tap outside all end in finish().
 */
#include "src/popup/clan/clanIcon.h"

#include <QPointer>

#include "src/popup/clan/clan.h"
#include "src/popup/frame.h"
#include "src/scripts/sfx.h"

namespace clanIcon {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

ShieldController::ShieldController(int shield, int shieldFrame, OnPick onPick)
    : openedWith_(shield), shieldFrame_(shieldFrame), onPick_(std::move(onPick)) {}

QString ShieldController::barText() const {
  return QStringLiteral("Shield Frame: ") + clan::gradient(shieldFrame_).value(QStringLiteral("name")).toString();
}

void ShieldController::barReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!isLive() || !inside || popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  QPointer<ShieldController> self(this);
  // The gradient picker is given the shield this picker opened with. Its answer may come after
  // this controller is gone, hence the guarded pointer.
  frame::show(instance(), std::nullopt, openedWith_, [self](std::optional<int> index) {
    if (self && self->isLive()) self->framePicked(index);
  });
}

// No answer, an index out of range or the current frame changes nothing and emits no signal.
void ShieldController::framePicked(std::optional<int> index) {
  if (!index || *index < 1 || *index > clan::kShieldFrames || *index == shieldFrame_) return;
  shieldFrame_ = *index;
  emit shieldFrameChanged();
}

void ShieldController::shieldPressed(int shield) {
  if (!isLive()) return;
  pressed_ = shield;
  emit pressedChanged();
}

void ShieldController::shieldCancelled() {
  if (pressed_ == 0) return;
  pressed_ = 0;
  emit pressedChanged();
}

void ShieldController::shieldReleased(int shield, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  // Clears the pressed state before any check, so a refused release can't leave a shield drawn
  // small.
  shieldCancelled();
  // Shield numbers start at 2 here, so 1 is refused.
  if (!isLive() || !inside || shield < 2 || shield > clan::kShields) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  finish(Pick{shield, shieldFrame_});
}

void ShieldController::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  finish(std::nullopt);
}

QRectF ShieldController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 600, 760);
}

void ShieldController::tappedOutside() { finish(std::nullopt); }

void ShieldController::finish(std::optional<Pick> pick) {
  // Emptying the member first means a second finish() reports nothing, and the local copy can
  // still be called once the picker is closed.
  const OnPick callback = std::exchange(onPick_, {});
  // The picker closes before it reports.
  closeInstance();
  if (callback) callback(pick);
}

void show(QQuickItem* view, std::optional<int> shield, std::optional<int> shieldFrame, OnPick onPick) {
  const int s = shield.value_or(2);
  // A frame out of range also falls back to 1, so 0 opens on frame 1.
  const int f = shieldFrame && *shieldFrame >= 1 && *shieldFrame <= clan::kShieldFrames ? *shieldFrame : 1;
  slot().open(view, QStringLiteral("qrc:/src/popup/clan/ClanIcon.qml"), new ShieldController(s, f, std::move(onPick)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace clanIcon
