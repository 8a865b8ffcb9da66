/*
 * Collects a note's texts and icon, checks them and saves the note as one entity object of the
 * clan. Edits land in the controller's members; submitPressed hides the fields, runs noteRefusal
 * and, on a pass, sends what buildNote returns. A refusal or a failed save goes through tell,
 * which brings the fields back with their texts kept, while a successful save, the X and a tap
 * outside end in finish. busy_ shuts out touches during a request.
 */
#include "src/popup/clan/clanNewNote.h"

#include <QPointer>

#include "platform/backend/backendClient.h"
#include "src/com/saveTable.h"
#include "src/com/storedNames.h"
#include "src/popup/alertMessage.h"
#include "src/popup/kit/fieldPopup.h"
#include "src/scripts/helper.h"
#include "src/scripts/profanity.h"
#include "src/scripts/sfx.h"

namespace clanNewNote {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}
// Length is what popupKit::byteLength counts, not QString::size(), and both limits are included:
// with 3 and 16, lengths 3 and 16 pass while 2 and 17 fail.
bool fits(const QString& text, int low, int high) {
  const int n = popupKit::byteLength(text);
  return isTextOnly(text) && n >= low && n <= high;
}
}  // namespace

std::optional<Refusal> noteRefusal(const QString& title, const QString& body) {
  // Lengths and characters come before the bad words.
  if (!fits(title, kTitleMin, kTitleMax))
    return Refusal{QStringLiteral("Note Title Issue. Please choose a different note title that is between 3 and 16 "
                                  "characters. No special characters allowed."),
                   QStringLiteral("title")};
  // Both texts are measured before either is searched for words, so a title of 8 with a blocked
  // word beside a body of 10 gets the body's length message first.
  if (!fits(body, kBodyMin, kBodyMax))
    return Refusal{QStringLiteral("Note Body Issue. Please choose a different note body that is between 32 and 640 "
                                  "characters. No special characters allowed."),
                   QStringLiteral("body")};
  if (!profanity::check(title))
    return Refusal{
        QStringLiteral("Unable to set note title. Please enter a different title that does not contain blocked words."),
        QStringLiteral("title")};
  if (!profanity::check(body))
    return Refusal{
        QStringLiteral("Unable to set note body. Please enter a different body that does not contain blocked words."),
        QStringLiteral("body")};
  return std::nullopt;
}

QJsonObject buildNote(const QString& title, const QString& body, int icon, int noteSlot, const QDateTime& now) {
  const QVariant stored = saveTable::loadTable(stored::kUsername);
  // A stored value that is not a string, or is an empty one, becomes "unknown", so the note has a
  // sender in either case.
  const QString sender =
      stored.typeId() == QMetaType::QString && !stored.toString().isEmpty() ? stored.toString() : QStringLiteral("unknown");
  return {{QStringLiteral("title"), title},
          {QStringLiteral("body"), body},
          {QStringLiteral("icon"), icon},
          {QStringLiteral("sender"), sender},
          {QStringLiteral("created"), toZuluUTC(now.toSecsSinceEpoch()).value_or(QString())},
          {QStringLiteral("id"), noteSlot}};
}

// --- the form ---

NewNoteController::NewNoteController(QString groupId, std::optional<int> noteSlot, OnDone onDone)
    : groupId_(std::move(groupId)),
      slot_(noteSlot),
      onDone_(std::move(onDone)),
      canOpen_(noteSlot && *noteSlot >= 1 && *noteSlot <= 3 && !groupId_.isEmpty()) {}

void NewNoteController::setBusy(bool b) {
  if (b == busy_) return;
  busy_ = b;
  emit busyChanged();
}

void NewNoteController::setFieldsVisible(bool v) {
  if (v == fieldsVisible_) return;
  fieldsVisible_ = v;
  emit fieldsVisibleChanged();
}

// The callback is moved out first, so a second finish reports nothing. It runs last and from a
// local, because closeInstance may take the controller and its members with it.
void NewNoteController::finish(std::optional<bool> saved) {
  const OnDone callback = std::exchange(onDone_, {});
  emit keyboardHidden();
  closeInstance();
  if (callback) callback(saved);
}

// While canOpen_ is false the form's own buttons do nothing, so dismissing this message closes the
// form and reports that nothing was saved.
void NewNoteController::opened() {
  if (canOpen_ || !isLive()) return;
  QPointer<NewNoteController> self(this);
  alertMessage::show(instance(), QStringLiteral("Error"), kCannotOpen, QStringLiteral("Okay"), std::nullopt,
                     [self](std::optional<QString>) {
                       if (self && self->isLive()) self->finish(std::nullopt);
                     });
}

void NewNoteController::tell(const QString& text, const QString& field) {
  QPointer<NewNoteController> self(this);
  popupKit::messageOverFields(
      this, instance(), QStringLiteral("Error"), text, [self](bool shown) { self->setFieldsVisible(shown); },
      [self, field] {
        // An empty name, as after a failed save, leaves the keyboard where it is.
        if (!field.isEmpty()) emit self->focusRequested(field);
      });
}

void NewNoteController::titleEdited(const QString& text) {
  // Unchanged text emits nothing, so a field bound to `title` that echoes its text back cannot
  // start an endless round.
  if (text == title_) return;
  title_ = text;
  emit textsChanged();
}

void NewNoteController::bodyEdited(const QString& text) {
  if (text == body_) return;
  body_ = text;
  emit textsChanged();
}

void NewNoteController::titleReturn() { emit keyboardHidden(); }

void NewNoteController::iconReleased(int number, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!takesTouches() || !inside || number < 1 || number > kIcons) return;
  // A drag that the list takes over also ends in a release, and must not change the icon.
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  icon_ = number;
  emit iconChanged();
}

void NewNoteController::submitPressed() {
  // Hidden fields mean that a message or a save is under way, so a second press is dropped.
  if (!takesTouches() || !fieldsVisible_) return;
  sfx::play(QStringLiteral("button"));
  // The fields go first, so that the messages stand clear of them.
  setFieldsVisible(false);
  emit keyboardHidden();
  if (const std::optional<Refusal> r = noteRefusal(title_, body_)) {
    tell(r->message, r->field);
    return;
  }
  // takesTouches has checked canOpen_, so slot_ holds a value from 1 to 3 here. Slot 2, for
  // instance, is saved as the object "note2" with `id` 2.
  const int noteSlot = *slot_;
  const QJsonObject note = buildNote(title_, body_, icon_, noteSlot, QDateTime::currentDateTimeUtc());
  setBusy(true);
  QPointer<NewNoteController> self(this);
  clan::backendClient().saveEntityObjects(
      groupId_, {backend::EntityObject{QStringLiteral("note%1").arg(noteSlot), note, false}},
      [self](const QJsonObject&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->finish(true);
      },
      [self](const backend::Error& e) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        // The fields have been hidden since the press; tell shows them again once the message is
        // dismissed. No field is named, because the texts had already passed their checks.
        self->tell(e.errorCode == kNoteSlotTaken ? kSlotTaken : kSaveFailed, {});
      },
      backend::RequestOptions{true, this});
}

void NewNoteController::closePressed() {
  if (!takesTouches()) return;
  sfx::play(QStringLiteral("button"));
  finish(std::nullopt);
}

QRectF NewNoteController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item || !canOpen_) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 560, 760);
}

void NewNoteController::tappedOutside() {
  // Closing during a save would report nothing saved and leave its answer unheard, so the tap is
  // ignored until the answer is in.
  if (busy_) return;
  finish(std::nullopt);
}

void show(QQuickItem* view, const clan::ClanView& clan, std::optional<int> noteSlot, OnDone onDone) {
  auto* c = new NewNoteController(clan.id, noteSlot, std::move(onDone));
  if (slot().open(view, QStringLiteral("qrc:/src/popup/clan/ClanNewNote.qml"), c)) c->opened();
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace clanNewNote
