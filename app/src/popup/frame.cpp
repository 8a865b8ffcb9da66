/*
 * Draws the app's frame gradients as circles to choose from and reports the choice through onPick.
 * The constructor settles which picture lies on the circles, and circleReleased() separates a tap
 * on a circle from a scroll or a touch outside its radius. A pick and a tap outside close the
 * popup before reporting, while the close button reports first.
 */
#include "src/popup/frame.h"

#include "src/appState.h"
#include "src/scripts/sfx.h"

namespace frame {
namespace {

popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}

constexpr qreal kRadius = 80;

}  // namespace

FrameController::FrameController(std::optional<int> avatarNumber, std::optional<int> shieldNumber, OnPick onPick)
    : onPick_(std::move(onPick)) {
  // The avatar wins when both numbers are given; with neither, sheet_ stays empty and the circles
  // are bare.
  if (avatarNumber) {
    sheet_ = QStringLiteral("sprites/avatars");
    pictureRect_ = popupKit::sheetFrame(sheet_, *avatarNumber);
  } else if (shieldNumber) {
    sheet_ = QStringLiteral("sprites/shield");
    pictureRect_ = popupKit::sheetFrame(sheet_, *shieldNumber);
  }
  if (!sheet_.isEmpty()) pictureSize_ = popupKit::sheetFrameSize(sheet_) * 0.8;
}

QVariantList FrameController::circles() const {
  QVariantList out;
  auto colour = [](const corvane::Rgba& c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)); };
  for (const corvane::FrameGradient& g : corvane::frameGradients())
    out << QVariantMap{{"name", QString::fromUtf8(g.name)}, {"color1", colour(g.color1)}, {"color2", colour(g.color2)}};
  return out;
}

QString FrameController::pictureSource() const {
  if (sheet_.isEmpty() || pictureRect_.isNull()) return {};
  return QStringLiteral("qrc:/") + sheet_ + QStringLiteral(".png");
}

void FrameController::circleReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, qreal dx, qreal dy) {
  if (!isLive() || index < 0 || index >= int(corvane::frameGradients().size())) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  // Squared distances avoid a root: an end point at (50, 60) gives 6100 and is within 6400, while
  // (60, 60) gives 7200 and is ignored.
  if (dx * dx + dy * dy > kRadius * kRadius) return;
  sfx::play(QStringLiteral("button"));
  // Copied to a local so that the call after closeInstance() reads no member. Circle 0 is reported
  // as 1.
  const OnPick callback = onPick_;
  closeInstance();
  if (callback) callback(index + 1);
}

void FrameController::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  const OnPick callback = onPick_;
  // Emptied before the call, so that nothing further can be reported while the popup is still
  // open.
  onPick_ = {};
  if (callback) callback(std::nullopt);
  closeInstance();
}

QRectF FrameController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 600, 700);
}

void FrameController::tappedOutside() {
  const OnPick callback = onPick_;
  closeInstance();
  if (callback) callback(std::nullopt);
}

void show(QQuickItem* view, std::optional<int> avatarNumber, std::optional<int> shieldNumber, OnPick onPick) {
  auto* controller = new FrameController(avatarNumber, shieldNumber, std::move(onPick));
  slot().open(view, QStringLiteral("qrc:/src/popup/Frame.qml"), controller);
}

void remove() { slot().close(); }

QQuickItem* group() { return slot().group(); }

}  // namespace frame
