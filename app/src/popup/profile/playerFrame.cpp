/*
 * Opens the frame tiles and reports a single outcome, because the close handler and picked share
 * one stored callback and whichever runs first empties it.
 */
#include "src/popup/profile/playerFrame.h"

#include "src/popup/profile/player.h"

namespace playerFrame {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

// The callback is wrapped before the base class is built, since the lambda handed to TilePicker
// needs it before onPick_ exists.
FrameController::FrameController(OnPick onPick) : FrameController(std::make_shared<OnPick>(std::move(onPick))) {}

// The close button and a tap outside report nothing; a pick takes the callback first.
FrameController::FrameController(std::shared_ptr<OnPick> onPick)
    : TilePicker(player::kPlayerFrames,
                 [onPick] {
                   if (const OnPick callback = std::exchange(*onPick, {})) callback(std::nullopt);
                 }),
      onPick_(std::move(onPick)) {}

void FrameController::picked(int n) {
  // Moved into a local first, so the call below needs nothing from this controller once the popup
  // is closed.
  const OnPick callback = std::exchange(*onPick_, {});
  closeInstance();
  if (callback) callback(n);
}

void show(QQuickItem* view, OnPick onPick) {
  slot().open(view, QStringLiteral("qrc:/src/popup/profile/PlayerFrame.qml"), new FrameController(std::move(onPick)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace playerFrame
