/*
 * Runs the clan creation form on top of FormController. submit() hides the fields, checks the name
 * and description, and sends the form's values under the player's session. A refusal, whether from
 * the check or from the service, shows its text and hands over one shared callback that brings the
 * fields back. Success finishes the form with the new clan's name.
 */
#include "src/popup/clan/clanCreate.h"

#include <QPointer>
#include <QRandomGenerator>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/cloud/createBackendGroup.h"
#include "src/popup/clan/clan.h"

namespace clanCreate {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

// With no stored tags, shownTags({}) falls back in each slot and so yields the three default tags.
CreateController::CreateController(int shield, OnDone onDone)
    : FormController(1, shield, 1, clan::shownTags({}), QStringLiteral("Open"), 0), onDone_(std::move(onDone)) {}

QStringList CreateController::tagList() const { return clanForm::createTagList(tags_); }

void CreateController::descriptionReturn() {
  // The keyboard's done key dismisses the keyboard and submits.
  emit keyboardHidden();
  // submit() hides the fields, so a second press of the done key while they are hidden sends
  // nothing.
  if (takesTouches() && fieldsVisible()) submit();
}

void CreateController::submit() {
  setFieldsVisible(false);
  QPointer<CreateController> self(this);
  // The weak pointer lets this callback run harmlessly after the form has gone.
  auto again = [self] {
    if (self) self->showFieldsAgain();
  };
  if (const auto refusal = clanForm::createRefusal(name_, description_)) {
    refuse(*refusal, again);
    return;
  }
  createBackendGroup::ClanCreateRequest request;
  request.name = name_;
  request.sprite = shield_;
  request.description = description_;
  request.tags = tags_;
  request.frame = banner_;
  request.status = status_;
  request.score = score_;
  request.iconFrame = shieldFrame_;
  const auto& app = corvane::AppState::instance();
  setBusy(true);
  // Kept as sent, so the reply is judged against the submitted name whatever name_ holds by then.
  const QString typed = name_;
  createBackendGroup::CreateGroup(
      app.titlePlayerId(), app.sessionTicket(), app.backendId(), request,
      [self, typed, again](const std::optional<QJsonObject>& reply) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        // A reply alone is not success: only an outcome with a created name finishes the form.
        const clanForm::Outcome o = clanForm::createOutcome(reply, typed);
        if (o.created)
          self->finish(o.created);
        else
          self->refuse(o.message.value_or(clanForm::kCreateFailed), again);
      },
      [self, again](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->refuse(clanForm::kCreateFailed, again);
      },
      backend::RequestOptions{true, this}, &clan::backendClient());
}

void CreateController::reportDone(std::optional<QString> name) {
  const OnDone callback = std::exchange(onDone_, {});
  if (callback) callback(std::move(name));
}

void show(QQuickItem* view, OnDone onDone) {
  // bounded() leaves out its upper end, so bounded(2, 11) gives 2 to 10 and never the placeholder,
  // 1.
  const int shield = QRandomGenerator::global()->bounded(2, clan::kShields + 1);
  slot().open(view, QStringLiteral("qrc:/src/popup/clan/ClanForm.qml"), new CreateController(shield, std::move(onDone)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace clanCreate
