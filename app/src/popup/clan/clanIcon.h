#pragma once
// "Clan Shields": the nine shields on circles of the current shield frame, and a bar that
// changes the frame through the gradient picker. A tap on a shield closes the picker and
// reports the shield with the frame shown; the close button and a tap outside report
// nothing, and a frame chosen meanwhile is lost.
#include <QQuickItem>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "src/popup/kit/popupKit.h"

namespace clanIcon {

struct Pick {
  int shield = 2;
  int shieldFrame = 1;
  bool operator==(const Pick&) const = default;
};
using OnPick = std::function<void(std::optional<Pick> pick)>;

// Opens on `shield` (2 when none) and `shieldFrame` (1 when none).
void show(QQuickItem* view, std::optional<int> shield, std::optional<int> shieldFrame, OnPick onPick);
void remove();
QQuickItem* group();

class ShieldController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(int shieldFrame READ shieldFrame NOTIFY shieldFrameChanged)
  Q_PROPERTY(QString barText READ barText NOTIFY shieldFrameChanged)
  Q_PROPERTY(int pressed READ pressed NOTIFY pressedChanged)
 public:
  ShieldController(int shield, int shieldFrame, OnPick onPick);
  int shieldFrame() const { return shieldFrame_; }
  // "Shield Frame: <name of the current shield frame>".
  QString barText() const;
  // The shield under a touch in progress (drawn smaller), 0 for none.
  int pressed() const { return pressed_; }

  // The end of a touch on the bar.
  Q_INVOKABLE void barReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void shieldPressed(int shield);
  Q_INVOKABLE void shieldCancelled();
  Q_INVOKABLE void shieldReleased(int shield, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void closePressed();

  // The gradient picker's answer.
  void framePicked(std::optional<int> index);

 signals:
  void shieldFrameChanged();
  void pressedChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void finish(std::optional<Pick> pick);
  int openedWith_;
  int shieldFrame_;
  int pressed_ = 0;
  OnPick onPick_;
};

}  // namespace clanIcon
