#pragma once
// A picker of numbered tiles that keeps each pick at once and stays open (the card-deck
// and wallpaper pickers of the Home Menu).
#include <functional>

#include "src/popup/kit/popupKit.h"

namespace popupKit {

// A tap on a tile (a touch that ends on it without having been handed to the list) plays
// "button" and hands the tile's number to picked(). The close button (with "button") and
// a tap outside the 520 x 700 panel close the picker, then call onClose.
class TilePicker : public PopupController {
  Q_OBJECT
  Q_PROPERTY(int pressed READ pressed NOTIFY pressedChanged)
 public:
  using OnClose = std::function<void()>;
  // The tile under a touch in progress, 0 for none: it shows pressed.
  int pressed() const { return pressed_; }
  Q_INVOKABLE void tilePressed(int number);
  // The touch moved off or was taken by the list.
  Q_INVOKABLE void tileCancelled();
  // The end of a touch that began on tile `number`; `inside` when it ended on the tile.
  Q_INVOKABLE void tileReleased(int number, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void closePressed();

 signals:
  void pressedChanged();

 protected:
  // Tiles are numbered 1 to `count`.
  TilePicker(int count, OnClose onClose) : count_(count), onClose_(std::move(onClose)) {}
  virtual void picked(int number) = 0;
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void closeThenReport();
  int count_;
  OnClose onClose_;
  int pressed_ = 0;
};

}  // namespace popupKit
