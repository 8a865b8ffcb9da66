#pragma once
// "Edit Clan": a leader's form for the clan on show. It starts from the stored settings,
// keeps which items the leader changed, and sends the changed values with the others as
// shown; a stored edit plays "cuckoo" and onDone gets the clan's name, a close nothing.
#include <QQuickItem>
#include <QString>
#include <functional>
#include <optional>

#include "src/popup/clan/clan.h"
#include "src/popup/clan/clanForm.h"

namespace editBackendGroup {
struct ClanEditRequest;
}

namespace clanEdit {

using OnDone = std::function<void(std::optional<QString> clanName)>;

void show(QQuickItem* view, const clan::ClanView& clan, OnDone onDone);
void remove();
QQuickItem* group();

class EditController : public clanForm::FormController {
  Q_OBJECT
  Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY lookChanged)
 public:
  EditController(const clan::ClanView& clan, OnDone onDone);
  QString title() const override { return QStringLiteral("Edit Clan"); }
  bool hasNameField() const override { return false; }
  QString descriptionPlaceholder() const override;
  Q_INVOKABLE void descriptionReturn() override;

  // Which of the nine items differ from what the form showed at its start.
  struct Pending {
    bool shield = false, shieldFrame = false, banner = false, status = false, score = false, description = false;
    bool tags[3] = {false, false, false};
    bool any() const;
  };
  Pending pending() const;
  bool hasChanges() const { return pending().any(); }
  // The request as Submit would send it now.
  editBackendGroup::ClanEditRequest request() const;

 protected:
  void submit() override;
  std::pair<int, int> shieldPickerStart() const override { return {start_.sprite, start_.iconFrame}; }
  QStringList tagList() const override;
  void tagPicked(int slot, const QString& tag) override;
  void descriptionChanged() override { emit lookChanged(); }
  void reportDone(std::optional<QString> name) override;

 private:
  bool descriptionPending() const;
  QString clanName_;
  QString groupId_;
  clan::ClanDetails start_;
  QString startStatus_;
  qint64 startScore_;
  bool tagPicked_[3] = {false, false, false};
  OnDone onDone_;
};

}  // namespace clanEdit
