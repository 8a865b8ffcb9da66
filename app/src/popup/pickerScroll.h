#pragma once
// The picker: one text chosen from a scrolling column of green pills. onPick receives the
// chosen option exactly as passed, or no value for the close button or a tap outside.
#include <QQuickItem>
#include <QStringList>
#include <functional>
#include <optional>

#include "src/popup/kit/popupKit.h"

namespace pickerScroll {

using OnPick = std::function<void(std::optional<QString> option)>;

void show(QQuickItem* view, std::optional<QString> title, const QStringList& options, OnPick onPick);
void remove();
QQuickItem* group();

// Height of the list (and of the panel's body): grows with the options up to 540.
int listHeight(int optionCount);

class PickerController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QStringList options READ options CONSTANT)
  Q_PROPERTY(int listHeight READ listHeightValue CONSTANT)
 public:
  PickerController(QString title, QStringList options, OnPick onPick);
  QString title() const { return title_; }
  QStringList options() const { return options_; }
  int listHeightValue() const { return listHeight(static_cast<int>(options_.size())); }

  // The end of a touch on option `index` that began at (sx, sy) and ended at (ex, ey)
  // (popup coordinates); `inside`: it ended on the option.
  Q_INVOKABLE void optionReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void closePressed();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void finish(std::optional<QString> option);
  QString title_;
  QStringList options_;
  OnPick onPick_;
};

}  // namespace pickerScroll
