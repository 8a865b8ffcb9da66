/*
 * Shows the banner tiles and passes the picked number, or nothing on a cancel, to the caller's
 * callback at most once.
 */
#include "src/popup/clan/clanFrame.h"

#include "src/popup/clan/clan.h"

namespace clanFrame {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

// The cancel lambda takes this while the base is still being built and onPick_ isn't set, so it
// may run only after construction.
BannerController::BannerController(OnPick onPick)
    : TilePicker(clan::kBanners, [this] { report(std::nullopt); }), onPick_(std::move(onPick)) {}

void BannerController::report(std::optional<int> banner) {
  const OnPick callback = std::exchange(onPick_, {});
  if (callback) callback(banner);
}

void BannerController::picked(int banner) {
  // The picker closes before it reports.
  closeInstance();
  report(banner);
}

void show(QQuickItem* view, OnPick onPick) {
  slot().open(view, QStringLiteral("qrc:/src/popup/clan/ClanFrame.qml"), new BannerController(std::move(onPick)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace clanFrame
