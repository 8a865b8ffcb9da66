/*
 * Shows a clan's notes and lets an admin add or delete them. show() opens the controller in the
 * one static slot and starts loadNotes(), which turns the answer into notes_ and then, through
 * drawNotes(), into the rows on display. A delete or a saved new note runs the same load again
 * instead of editing the list in place. busy_ blocks touches while a request runs, and answers
 * that arrive after the popup has closed are dropped.
 */
#include "src/popup/clan/clanInbox.h"

#include <QPointer>
#include <algorithm>

#include "platform/backend/backendClient.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clanNewNote.h"
#include "src/popup/messageScroll.h"
#include "src/scripts/helper.h"
#include "src/scripts/sfx.h"

namespace clanInbox {
namespace {
popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}

// A text field of a note from the wire, capped; absent when it is no text.
void keepText(QJsonObject& out, const QJsonObject& in, const char* key, int maxBytes) {
  if (const auto t = clan::textOf(in.value(QLatin1String(key)), maxBytes)) out.insert(QLatin1String(key), *t);
}

QString created(const QJsonObject& note) { return note.value(QStringLiteral("created")).toString(); }
}  // namespace

QList<QJsonObject> readNotes(const QJsonObject& answer) {
  QList<QJsonObject> notes;
  const QJsonObject objects = answer.value(QStringLiteral("Objects")).toObject();
  // Slots are read by name, so a missing one becomes an empty object and is skipped. With only
  // "note1" and "note3" present, the list holds ids 1 and 3.
  for (int n = 1; n <= kSlots; ++n) {
    const QJsonValue data =
        objects.value(QStringLiteral("note%1").arg(n)).toObject().value(QStringLiteral("DataObject"));
    if (!data.isObject()) continue;
    const QJsonObject in = data.toObject();
    QJsonObject note;
    keepText(note, in, "title", kTitleMaxBytes);
    keepText(note, in, "body", clan::kTextMaxBytes);
    keepText(note, in, "sender", clan::kNameMaxBytes);
    keepText(note, in, "created", 32);
    note.insert(QStringLiteral("icon"), clan::wholeIn(in.value(QStringLiteral("icon")), 1, 6, 1));
    // The slot it came from, whatever the stored value says.
    note.insert(QStringLiteral("id"), n);
    notes << note;
  }
  // Compares the stored text, not parsed times, so the order is right only while that text sorts
  // by time. A note without it compares as empty and goes last; equal texts keep slot order.
  std::stable_sort(notes.begin(), notes.end(),
                   [](const QJsonObject& a, const QJsonObject& b) { return created(a) > created(b); });
  return notes;
}

std::optional<int> firstFreeNoteSlot(const QList<QJsonObject>& notes) {
  // Indexed by slot number, so entry 0 stays unused. Notes with ids 1 and 3 mark those entries,
  // and the search below returns 2.
  bool held[kSlots + 1] = {};
  for (const QJsonObject& note : notes) {
    // An id that is no slot number becomes 0 and holds nothing.
    const int id = clan::wholeIn(note.value(QStringLiteral("id")), 1, kSlots, 0);
    if (id) held[id] = true;
  }
  for (int n = 1; n <= kSlots; ++n)
    if (!held[n]) return n;
  return std::nullopt;
}

int noteIcon(const QJsonObject& note) { return clan::wholeIn(note.value(QStringLiteral("icon")), 1, 6, 1); }

QString preview(const QJsonObject& note) {
  const QString body = note.value(QStringLiteral("body")).toString();
  return body.isEmpty() ? QStringLiteral("No message body") : popupKit::shorten(body, kPreviewBytes);
}

// --- the popup ---

ClanInboxController::ClanInboxController(clan::ClanView clan, bool isAdmin, OnClose onClose)
    : clan_(std::move(clan)), isAdmin_(isAdmin), onClose_(std::move(onClose)) {}

void ClanInboxController::setBusy(bool b) {
  if (b == busy_) return;
  busy_ = b;
  emit busyChanged();
}

// `closed` runs whichever way the alert is answered, but only while the inbox is still live, so
// callers need no check of their own.
void ClanInboxController::message(const QString& text, std::function<void()> closed) {
  QPointer<ClanInboxController> self(this);
  alertMessage::show(instance(), QStringLiteral("Error"), text, QStringLiteral("Okay"), std::nullopt,
                     [self, closed](std::optional<QString>) {
                       if (self && self->isLive() && closed) closed();
                     });
}

void ClanInboxController::loadNotes() {
  // Without a clan id nothing is requested, and drawn_ stays false.
  if (clan_.id.isEmpty()) return;
  setBusy(true);
  QPointer<ClanInboxController> self(this);
  clan::backendClient().fetchEntityObjects(
      clan_.id,
      [self](const QJsonObject& answer) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->notes_ = readNotes(answer);
        self->drawNotes();
      },
      [self](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        // Dismissing the message closes the inbox, without its callback.
        self->message(kLoadFailed, [self] {
          self->onClose_ = {};
          self->closeInstance();
        });
      },
      backend::RequestOptions{true, this});
}

void ClanInboxController::drawNotes() {
  // Rows are built in the order of notes_, one for each note, because rowReleased() uses one index
  // for both lists.
  rows_.clear();
  for (const QJsonObject& note : std::as_const(notes_))
    rows_ << QVariantMap{{QStringLiteral("icon"), noteIcon(note)},
                         {QStringLiteral("title"), note.value(QStringLiteral("title")).toString()},
                         {QStringLiteral("createdOn"), QStringLiteral("Created On: ") + toLocalTime(created(note))},
                         {QStringLiteral("preview"), preview(note)},
                         {QStringLiteral("unread"), !clan::links().isNoteRead(clan_, note)}};
  // Set for an empty list too, which tells a finished load without notes from one still running.
  drawn_ = true;
  emit rowsChanged();
}

void ClanInboxController::rowReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!takesTouches() || !inside || index < 0 || index >= notes_.size()) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  // A copy, because the reader's answer comes later and a reload may have replaced notes_ by then.
  const QJsonObject note = notes_.at(index);
  // Stored before the reader opens, so the next drawNotes() finds the note read even if the reader
  // is never answered.
  saveTable::saveTable(true, clan::noteReadMarker(clan_.id, note));
  // toMap() returns a copy, so the changed row has to be written back. Changing this one row
  // spares a new load.
  QVariantMap row = rows_.at(index).toMap();
  row.insert(QStringLiteral("unread"), false);
  rows_[index] = row;
  emit rowsChanged();
  QPointer<ClanInboxController> self(this);
  messageScroll::show(instance(), QStringLiteral("Clan Note"), messageScroll::NoteItem::fromMap(note.toVariantMap()),
                      isAdmin_, [self, note](std::optional<bool> deleted) {
                        if (self && self->isLive() && deleted.value_or(false)) self->deleteNote(note);
                      });
}

void ClanInboxController::deleteNote(const QJsonObject& note) {
  const int id = clan::wholeIn(note.value(QStringLiteral("id")), 1, kSlots, 0);
  // A note without a valid slot can't be matched to a stored object, so nothing is sent.
  if (!isAdmin_ || !id) return;
  setBusy(true);
  QPointer<ClanInboxController> self(this);
  // The object's name is rebuilt from the slot: id 2 addresses "note2".
  clan::backendClient().saveEntityObjects(
      clan_.id, {backend::EntityObject{QStringLiteral("note%1").arg(id), {}, true}},
      [self](const QJsonObject&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        // loadNotes() sets busy again at once and replaces the list, so the freed slot is seen by
        // the next addPressed().
        self->loadNotes();
      },
      [self](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        // No follow-up is passed, so the inbox stays open with its notes unchanged, unlike after a
        // failed load.
        self->message(kDeleteFailed);
      },
      backend::RequestOptions{true, this});
}

void ClanInboxController::addPressed() {
  if (!takesTouches() || !isAdmin_) return;
  sfx::play(QStringLiteral("button"));
  // Worked out from the notes last loaded, so a note saved elsewhere since then isn't counted.
  const std::optional<int> free = firstFreeNoteSlot(notes_);
  if (!free) {
    message(kNotesFull);
    return;
  }
  QPointer<ClanInboxController> self(this);
  clanNewNote::show(instance(), clan_, *free, [self](std::optional<bool> saved) {
    // Reloads only after a save; a form closed without one leaves the list as it is.
    if (self && self->isLive() && saved.value_or(false)) self->loadNotes();
  });
}

void ClanInboxController::closePressed() {
  if (!takesTouches()) return;
  sfx::play(QStringLiteral("button"));
  // The callback is taken out before closing, so it can be called afterwards without touching this
  // object.
  const OnClose callback = std::exchange(onClose_, {});
  closeInstance();
  if (callback) callback();
}

QRectF ClanInboxController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 540, 800);
}

void ClanInboxController::tappedOutside() {
  // A tap outside is ignored while a request runs, as the close button is.
  if (busy_) return;
  onClose_ = {};
  closeInstance();
}

void show(QQuickItem* view, const clan::ClanView& clan, bool isAdmin, OnClose onClose) {
  auto* c = new ClanInboxController(clan, isAdmin, std::move(onClose));
  // Loading starts only when the slot reports that the popup opened.
  if (slot().open(view, QStringLiteral("qrc:/src/popup/clan/ClanInbox.qml"), c)) c->loadNotes();
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace clanInbox
