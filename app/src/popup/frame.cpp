#include "src/popup/frame.h"

#include "src/scripts/sfx.h"

namespace frame {
namespace {

popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}

QList<Gradient>& list() {
  static QList<Gradient> g = {
      {QStringLiteral("Dark Grey"), QColor::fromRgbF(0.3f, 0.3f, 0.33f, 0.95f), QColor::fromRgbF(0.18f, 0.18f, 0.2f, 0.95f)},
      {QStringLiteral("Blue Grey"), QColor::fromRgbF(0.8f, 0.9f, 1.0f, 0.9f), QColor::fromRgbF(0.7f, 0.8f, 0.95f, 0.9f)},
      {QStringLiteral("Pastel Pink"), QColor::fromRgbF(0.95f, 0.8f, 0.9f, 0.9f), QColor::fromRgbF(0.9f, 0.7f, 0.8f, 0.9f)},
      {QStringLiteral("Sunset"), QColor::fromRgbF(1.0f, 0.6f, 0.2f, 0.9f), QColor::fromRgbF(0.9f, 0.3f, 0.5f, 0.9f)},
      {QStringLiteral("Ocean Blue"), QColor::fromRgbF(0.7f, 0.9f, 1.0f, 0.9f), QColor::fromRgbF(0.2f, 0.6f, 1.0f, 0.9f)},
      {QStringLiteral("Green"), QColor::fromRgbF(0.2f, 0.8f, 0.3f, 0.9f), QColor::fromRgbF(0.1f, 0.4f, 0.2f, 0.9f)},
  };
  return g;
}

constexpr qreal kRadius = 80;

}  // namespace

const QList<Gradient>& gradients() { return list(); }
void setGradients(QList<Gradient> g) { list() = std::move(g); }

FrameController::FrameController(std::optional<int> avatarNumber, std::optional<int> shieldNumber, OnPick onPick)
    : onPick_(std::move(onPick)) {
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
  for (const Gradient& g : gradients())
    out << QVariantMap{{"name", g.name}, {"color1", g.color1}, {"color2", g.color2}};
  return out;
}

QString FrameController::pictureSource() const {
  if (sheet_.isEmpty() || pictureRect_.isNull()) return {};
  return QStringLiteral("qrc:/") + sheet_ + QStringLiteral(".png");
}

void FrameController::circleReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, qreal dx, qreal dy) {
  if (!isLive() || index < 0 || index >= gradients().size()) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  if (dx * dx + dy * dy > kRadius * kRadius) return;
  sfx::play(QStringLiteral("button"));
  const OnPick callback = onPick_;
  closeInstance();
  if (callback) callback(index + 1);
}

void FrameController::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  const OnPick callback = onPick_;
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
