#pragma once
// The wallpaper picker: the nine background tiles; a pick is stored in "wallpaper.json"
// and refills the app background at once. onClose() on both ways out.
#include <QQuickItem>
#include <functional>

#include "src/popup/kit/tilePicker.h"

namespace wallpaper {
using OnClose = popupKit::TilePicker::OnClose;
void show(QQuickItem* view, OnClose onClose);
void remove();
QQuickItem* group();

class WallpaperController : public popupKit::TilePicker {
  Q_OBJECT
 public:
  explicit WallpaperController(OnClose onClose) : TilePicker(9, std::move(onClose)) {}

 protected:
  void picked(int number) override;
};
}  // namespace wallpaper
