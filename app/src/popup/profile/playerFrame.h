#pragma once
// "Player Frames": the three player-frame textures as wide strips; a pick reports its
// number, closing reports nothing.
#include <QQuickItem>
#include <functional>
#include <memory>
#include <optional>

#include "src/popup/kit/tilePicker.h"

namespace playerFrame {

using OnPick = std::function<void(std::optional<int> playerFrame)>;
void show(QQuickItem* view, OnPick onPick);
void remove();
QQuickItem* group();

class FrameController : public popupKit::TilePicker {
  Q_OBJECT
 public:
  explicit FrameController(OnPick onPick);

 protected:
  void picked(int playerFrame) override;

 private:
  explicit FrameController(std::shared_ptr<OnPick> onPick);
  std::shared_ptr<OnPick> onPick_;
};

}  // namespace playerFrame
