#pragma once
// "Frame Selection": the six frame gradients as circles, each with the player's avatar
// or the clan's shield on it. onPick receives the index 1..6 of the tapped gradient, or no
// value for the close button or a tap outside.
#include <QColor>
#include <QList>
#include <QQuickItem>
#include <QVariantList>
#include <functional>
#include <optional>

#include "src/popup/kit/popupKit.h"

namespace frame {

using OnPick = std::function<void(std::optional<int> index)>;

// avatarNumber / shieldNumber: the picture drawn on every circle, or nullopt for none.
void show(QQuickItem* view, std::optional<int> avatarNumber, std::optional<int> shieldNumber, OnPick onPick);
void remove();
QQuickItem* group();

class FrameController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QVariantList circles READ circles CONSTANT)
  Q_PROPERTY(QString pictureSource READ pictureSource CONSTANT)
  Q_PROPERTY(QRectF pictureRect READ pictureRect CONSTANT)
  Q_PROPERTY(QSizeF pictureSize READ pictureSize CONSTANT)
 public:
  FrameController(std::optional<int> avatarNumber, std::optional<int> shieldNumber, OnPick onPick);

  // One entry per gradient of the app state's _Gradients: {name, color1, color2}.
  QVariantList circles() const;
  // The sheet image of the picture, or empty for bare circles.
  QString pictureSource() const;
  QRectF pictureRect() const { return pictureRect_; }
  // The picture is drawn at 0.8 of its frame's size.
  QSizeF pictureSize() const { return pictureSize_; }

  // The end of a touch on circle `index` (0-based); (dx, dy): its end point from the
  // circle's centre.
  Q_INVOKABLE void circleReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, qreal dx, qreal dy);
  Q_INVOKABLE void closePressed();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  QString sheet_;
  QRectF pictureRect_;
  QSizeF pictureSize_;
  OnPick onPick_;
};

}  // namespace frame
