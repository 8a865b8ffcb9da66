/*
 * Lets the player pick an avatar, and on the way change the frame it is shown with. The bar opens
 * the frame popup, whose answer goes through framePicked() into workingFrame_; a tile ends in
 * picked(), which reports the avatar together with that frame. The close handler and picked()
 * share one callback, and whichever takes it first leaves it empty for the other.
 */
#include "src/popup/profile/avatar.h"

#include <QPointer>

#include "src/appState.h"
#include "src/popup/frame.h"
#include "src/popup/kit/spriteImages.h"
#include "src/scripts/sfx.h"

namespace avatar {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
const QString kSheet = QStringLiteral("sprites/avatars");
}  // namespace

int avatarCount() { return popupKit::sheetFrameCount(kSheet); }
// Rounds up to whole rows: 6 avatars need 2, 7 need 3, and none or a negative count needs 0.
int rowsFor(int count) { return (qMax(0, count) + 2) / 3; }

AvatarController::AvatarController(int avatarNumber, int avatarFrame, OnPick onPick)
    : AvatarController(avatarNumber, avatarFrame, std::make_shared<OnPick>(std::move(onPick))) {}

// The close button and a tap outside report nothing; a pick takes the callback first.
AvatarController::AvatarController(int avatarNumber, int avatarFrame, std::shared_ptr<OnPick> onPick)
    : TilePicker(avatarCount(),
                 [onPick] {
                   // The base class is built before onPick_, so this handler holds its own share
                   // of the callback instead of reading the member.
                   if (const OnPick callback = std::exchange(*onPick, {})) callback(std::nullopt);
                 }),
      count_(avatarCount()),
      avatar_(popupKit::clampFrame(kSheet, avatarNumber)),
      workingFrame_(popupKit::clampIndex(avatarFrame, 6)),
      onPick_(std::move(onPick)) {}

QString AvatarController::frameName() const {
  const auto g = corvane::frameGradient(workingFrame_);
  return QStringLiteral("Avatar Frame: ") + (g ? QString::fromLatin1(g->name) : QString());
}

void AvatarController::barReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!isLive() || !inside || popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  QPointer<AvatarController> self(this);
  frame::show(instance(), avatar_, std::nullopt, [self](std::optional<int> index) {
    if (self && self->isLive()) self->framePicked(index);
  });
}

void AvatarController::framePicked(std::optional<int> index) {
  // No choice, the current frame and an index without a gradient all leave the working frame
  // alone, and no signal is sent.
  if (!index || *index == workingFrame_ || !corvane::frameGradient(*index)) return;
  workingFrame_ = *index;
  emit workingFrameChanged();
}

void AvatarController::picked(int avatarNumber) {
  const OnPick callback = std::exchange(*onPick_, {});
  closeInstance();
  if (callback) callback(Pick{avatarNumber, workingFrame_});
}

void show(QQuickItem* view, int avatarNumber, int avatarFrame, OnPick onPick) {
  slot().open(view, QStringLiteral("qrc:/src/popup/profile/Avatar.qml"),
              new AvatarController(avatarNumber, avatarFrame, std::move(onPick)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace avatar
