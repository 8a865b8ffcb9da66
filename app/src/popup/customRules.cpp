/*
 * Shows a GameRules record as a list of buttons and steps one rule per tap. ruleReleased() writes
 * into the record held by shared pointer, and labelsChanged() makes the labels be read again. The
 * close button and a tap outside both end in finish(), which reports the record once and closes
 * the sheet.
 */
#include "src/popup/customRules.h"

#include "src/scripts/sfx.h"

namespace customRules {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
constexpr qreal kPanelWidth = 480;
}  // namespace

// 3 rules give 3 x 90 + 90 = 360; from 5 rules on the height stays at 540. A negative count is
// treated as 0 and gives 90.
int listHeight(int ruleCount) { return qMin(qMax(0, ruleCount) * 90 + 90, 540); }

// A null record is replaced by a fresh GameRules::none(), so the other methods can dereference
// current_ unchecked; the caller then sees the edits only through onDone.
RulesController::RulesController(QString title, RuleOptions options, std::shared_ptr<GameRules> current,
                                 OnDone onDone, bool readOnly)
    : title_(std::move(title)),
      options_(std::move(options)),
      current_(current ? std::move(current) : std::make_shared<GameRules>(GameRules::none())),
      onDone_(std::move(onDone)),
      readOnly_(readOnly) {}

int RulesController::listHeightValue() const { return listHeight(int(current_->rules().size())); }

void RulesController::ruleReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  const QStringList rules = current_->rules();
  if (!isLive() || readOnly_ || !inside || index < 0 || index >= rules.size()) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  current_->advance(rules.at(index), options_);
  emit labelsChanged();
}

void RulesController::finish() {
  const OnDone callback = std::exchange(onDone_, {});
  if (callback) callback(*current_);
  closeInstance();
}

void RulesController::closePressed() {
  if (!isLive()) return;
  sfx::play(QStringLiteral("button"));
  finish();
}

QRectF RulesController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), kPanelWidth,
                               listHeightValue() + 80);
}

void RulesController::tappedOutside() { finish(); }

void show(QQuickItem* view, std::optional<QString> title, const RuleOptions& options,
          std::shared_ptr<GameRules> current, OnDone onDone, bool readOnly) {
  auto* c = new RulesController(title.value_or(QStringLiteral("No Title")), options, std::move(current),
                                std::move(onDone), readOnly);
  slot().open(view, QStringLiteral("qrc:/src/popup/CustomRules.qml"), c);
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace customRules
