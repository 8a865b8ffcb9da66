#pragma once
// "Create Clan": the name, the description and the clan's look and settings; Submit checks
// them and asks the service to make the clan, with the player as its leader. onDone gets
// the new clan's name, or nothing when the form is closed.
#include <QQuickItem>
#include <QString>
#include <functional>
#include <optional>

#include "src/popup/clan/clanForm.h"

namespace clanCreate {

using OnDone = std::function<void(std::optional<QString> clanName)>;

void show(QQuickItem* view, OnDone onDone);
void remove();
QQuickItem* group();

class CreateController : public clanForm::FormController {
  Q_OBJECT
 public:
  // `shield`: the start shield, 2 to 10.
  CreateController(int shield, OnDone onDone);
  QString title() const override { return QStringLiteral("Create Clan"); }
  bool hasNameField() const override { return true; }
  QString descriptionPlaceholder() const override { return QStringLiteral("Clan Description..."); }
  Q_INVOKABLE void descriptionReturn() override;

 protected:
  void submit() override;
  std::pair<int, int> shieldPickerStart() const override { return {shield_, shieldFrame_}; }
  QStringList tagList() const override;
  void reportDone(std::optional<QString> name) override;

 private:
  OnDone onDone_;
};

}  // namespace clanCreate
