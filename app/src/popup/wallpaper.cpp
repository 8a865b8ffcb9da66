/*
 * Opens, closes and finds the wallpaper popup through one shared slot; a picked tile number is
 * saved first and then passed to the scene manager, so both get the same number.
 */
#include "src/popup/wallpaper.h"

#include "src/com/saveTable.h"
#include "src/scenes/sceneManager.h"
#include "src/com/storedNames.h"

namespace wallpaper {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

void WallpaperController::picked(int n) {
  saveTable::saveTable(n, stored::kWallpaper);
  corvane::SceneManager::instance().setWallpaper(n);
}

void show(QQuickItem* view, OnClose onClose) {
  slot().open(view, QStringLiteral("qrc:/src/popup/Wallpaper.qml"), new WallpaperController(std::move(onClose)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }
}  // namespace wallpaper
