#pragma once
// "Avatar Selection": every avatar of the sheet, three to a row, on the working avatar
// frame; the bar above them changes that frame through the "Frame Selection" popup. A pick
// reports the avatar and the working frame; closing reports nothing (so a frame changed
// without a pick is dropped).
#include <QQuickItem>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "src/popup/kit/tilePicker.h"

namespace avatar {

struct Pick {
  int avatar;
  int avatarFrame;
};
using OnPick = std::function<void(std::optional<Pick> pick)>;

// `avatarNumber` and `avatarFrame`: the current ones (1 when none).
void show(QQuickItem* view, int avatarNumber, int avatarFrame, OnPick onPick);
void remove();
QQuickItem* group();

// The avatars the picker offers: the frames of the avatar sheet.
int avatarCount();
// Rows of three for `count` avatars.
int rowsFor(int count);

class AvatarController : public popupKit::TilePicker {
  Q_OBJECT
  Q_PROPERTY(int count READ count CONSTANT)
  Q_PROPERTY(int rows READ rows CONSTANT)
  Q_PROPERTY(int workingFrame READ workingFrame NOTIFY workingFrameChanged)
  Q_PROPERTY(QString frameName READ frameName NOTIFY workingFrameChanged)
 public:
  AvatarController(int avatarNumber, int avatarFrame, OnPick onPick);
  int count() const { return count_; }
  int rows() const { return rowsFor(count_); }
  int workingFrame() const { return workingFrame_; }
  QString frameName() const;
  // The end of a touch on the "Avatar Frame" bar.
  Q_INVOKABLE void barReleased(qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  void framePicked(std::optional<int> index);

 signals:
  void workingFrameChanged();

 protected:
  void picked(int avatarNumber) override;

 private:
  AvatarController(int avatarNumber, int avatarFrame, std::shared_ptr<OnPick> onPick);
  int count_;
  int avatar_;
  int workingFrame_;
  std::shared_ptr<OnPick> onPick_;
};

}  // namespace avatar
