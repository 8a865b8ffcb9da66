#pragma once
// "Clan Banners": the four banners, one to a row; a tap on one closes the picker and
// reports its number, the close button and a tap outside report nothing.
#include <QQuickItem>
#include <functional>
#include <optional>

#include "src/popup/kit/tilePicker.h"

namespace clanFrame {

using OnPick = std::function<void(std::optional<int> banner)>;

void show(QQuickItem* view, OnPick onPick);
void remove();
QQuickItem* group();

class BannerController : public popupKit::TilePicker {
  Q_OBJECT
 public:
  explicit BannerController(OnPick onPick);

 protected:
  void picked(int banner) override;

 private:
  void report(std::optional<int> banner);
  OnPick onPick_;
};

}  // namespace clanFrame
