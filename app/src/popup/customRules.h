#pragma once
// The rule sheet: one green button per rule of a GameRules record, labelled
// "<rule>: <value>". In the edit form a tap moves the rule to its next value, written
// straight into the caller's record; the read-only form only shows a room's rules. The
// close button and a tap outside both hand the record back, so no change is ever dropped.
#include <QQuickItem>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "src/popup/kit/popupKit.h"
#include "src/scripts/roomSettings.h"

namespace customRules {

using roomSettings::GameRules;
using roomSettings::RuleOptions;
using OnDone = std::function<void(const GameRules& current)>;

// `current` is shared with the caller and changed in place; `options` is read in the edit
// form only.
void show(QQuickItem* view, std::optional<QString> title, const RuleOptions& options,
          std::shared_ptr<GameRules> current, OnDone onDone, bool readOnly = false);
void remove();
QQuickItem* group();

// Height of the list: min(rules x 90 + 90, 540).
int listHeight(int ruleCount);

class RulesController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QStringList labels READ labels NOTIFY labelsChanged)
  Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
  Q_PROPERTY(int listHeight READ listHeightValue CONSTANT)
 public:
  RulesController(QString title, RuleOptions options, std::shared_ptr<GameRules> current, OnDone onDone,
                  bool readOnly);
  QString title() const { return title_; }
  QStringList labels() const { return current_->labels(); }
  bool readOnly() const { return readOnly_; }
  int listHeightValue() const;

  Q_INVOKABLE void ruleReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void closePressed();

 signals:
  void labelsChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  void finish();
  QString title_;
  RuleOptions options_;
  std::shared_ptr<GameRules> current_;
  OnDone onDone_;
  bool readOnly_;
};

}  // namespace customRules
