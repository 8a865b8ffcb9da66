/*
 * Compares the form's current values with the clan details it opened on and sends an edit when at
 * least one differs. The base FormController changes the values as the leader taps and types, and
 * pending() derives the differences afresh on each call, so only tag picks need a stored mark.
 * submit() hides the fields, checks, sends, and then either hands the clan's name to finish() or
 * shows a refusal and brings the fields back. finish() returns here through reportDone(), which
 * runs the caller's callback.
 */
#include "src/popup/clan/clanEdit.h"

#include <QPointer>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/cloud/editBackendGroup.h"
#include "src/scripts/sfx.h"

namespace clanEdit {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
}  // namespace

bool EditController::Pending::any() const {
  return shield || shieldFrame || banner || status || score || description || tags[0] || tags[1] || tags[2];
}

// The base gets the values as shown, so an absent status becomes "Open" and an absent score 0.
// startStatus_ and startScore_ hold the same conversions; otherwise an untouched form could
// already count as changed.
EditController::EditController(const clan::ClanView& clan, OnDone onDone)
    : FormController(clan.details.frame, clan.details.sprite, clan.details.iconFrame, clan::shownTags(clan.details.tag),
                     clanForm::shownStatus(clan.details.status), clan.details.score.value_or(0)),
      clanName_(clan.name),
      groupId_(clan.id),
      start_(clan.details),
      startStatus_(clanForm::shownStatus(clan.details.status)),
      startScore_(clan.details.score.value_or(0)),
      onDone_(std::move(onDone)) {}

QString EditController::descriptionPlaceholder() const {
  return start_.description && !start_.description->isEmpty() ? *start_.description : QStringLiteral("Clan Description...");
}

void EditController::descriptionReturn() { emit keyboardHidden(); }

bool EditController::descriptionPending() const {
  // A field left empty is no change.
  return !description_.isEmpty() && description_ != start_.description.value_or(QString());
}

EditController::Pending EditController::pending() const {
  // Each item against what the form showed at its start; a tag pick always counts, since
  // the picker never offers the text its slot shows.
  Pending p;
  p.shield = shield_ != start_.sprite;
  p.shieldFrame = shieldFrame_ != start_.iconFrame;
  p.banner = banner_ != start_.frame;
  p.status = status_.compare(startStatus_, Qt::CaseInsensitive) != 0;
  p.score = score_ != startScore_;
  p.description = descriptionPending();
  for (int i = 0; i < 3; ++i) p.tags[i] = tagPicked_[i];
  return p;
}

// Carries all the settings, not just the changed ones. An empty description field stands for the
// stored text, so leaving it empty can't erase a description.
editBackendGroup::ClanEditRequest EditController::request() const {
  editBackendGroup::ClanEditRequest r;
  r.name = clanName_;
  r.sprite = shield_;
  r.description = descriptionPending() ? description_ : start_.description.value_or(QString());
  r.frame = banner_;
  r.status = status_;
  r.score = score_;
  r.iconFrame = shieldFrame_;
  r.tag = tags_;
  return r;
}

QStringList EditController::tagList() const { return clanForm::editTagList(tags_); }

// The mark stays set: picking another tag and then the first one again still counts as a change.
void EditController::tagPicked(int slot, const QString& tag) {
  tagPicked_[slot] = true;
  FormController::tagPicked(slot, tag);
}

void EditController::submit() {
  setFieldsVisible(false);
  // The reply and message box callbacks can run after the form is gone, so they hold a QPointer
  // and test it first.
  QPointer<EditController> self(this);
  auto toDescription = [self] {
    if (!self) return;
    self->setFieldsVisible(true);
    emit self->focusRequested(QStringLiteral("description"));
  };
  auto again = [self] {
    if (self) self->showFieldsAgain();
  };
  if (!hasChanges()) {
    refuse(QStringLiteral("No changes to made to clan details. Please make a change before submitting again."),
           toDescription);
    return;
  }
  // Only a changed description is checked, so stored text that would fail the check doesn't block
  // an edit of, say, the banner.
  if (descriptionPending())
    if (const auto refusal = clanForm::descriptionRefusal(description_)) {
      refuse(*refusal, toDescription);
      return;
    }
  const auto& app = corvane::AppState::instance();
  setBusy(true);
  editBackendGroup::editGroup(
      app.titlePlayerId(), app.sessionTicket(), app.backendId(), groupId_, request(),
      [self, again](const std::optional<QJsonObject>& reply) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        if (const auto refusal = clanForm::editRefusal(reply)) {
          self->refuse(*refusal, again);
          return;
        }
        sfx::play(QStringLiteral("cuckoo"));
        self->finish(self->clanName_);
      },
      [self, again](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->refuse(clanForm::kEditFailed, again);
      },
      backend::RequestOptions{true, this}, &clan::backendClient());
}

void EditController::reportDone(std::optional<QString> name) {
  // Moves the callback out first, so a second call finds it empty and does nothing.
  const OnDone callback = std::exchange(onDone_, {});
  if (callback) callback(std::move(name));
}

void show(QQuickItem* view, const clan::ClanView& clan, OnDone onDone) {
  slot().open(view, QStringLiteral("qrc:/src/popup/clan/ClanForm.qml"), new EditController(clan, std::move(onDone)));
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace clanEdit
