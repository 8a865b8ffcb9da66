#pragma once
// The "New Note" form of a clan's leader: a title, a body, one of six icons and Submit. The
// texts are checked (lengths and characters first, then bad words) before anything is
// sent; the note is written into the slot the inbox found free. The services write only
// into a free slot, so a leader who lost the slot to another leader meanwhile is told so
// and keeps the texts.
#include <QDateTime>
#include <QJsonObject>
#include <QQuickItem>
#include <QString>
#include <functional>
#include <optional>

#include "src/popup/clan/clan.h"
#include "src/popup/kit/popupKit.h"

namespace clanNewNote {

// true after the note was saved; nothing after the X, a tap outside, or a form that cannot open.
using OnDone = std::function<void(std::optional<bool> saved)>;

// `noteSlot` 1 to 3; only the view's `id` is used.
void show(QQuickItem* view, const clan::ClanView& clan, std::optional<int> noteSlot, OnDone onDone);
void remove();
QQuickItem* group();

inline constexpr int kTitleMin = 3, kTitleMax = 16;
inline constexpr int kBodyMin = 32, kBodyMax = 640;
inline constexpr int kIcons = 6;
// The services' answer to a write into a slot that holds a note.
inline constexpr int kNoteSlotTaken = 1024;

inline const QString kCannotOpen = QStringLiteral("Unable to create a new Clan Note, please try again later");
inline const QString kSaveFailed = QStringLiteral("There was an error creating the note. Please try again later.");
inline const QString kSlotTaken = QStringLiteral(
    "Another leader saved a clan note in this place a moment ago, so yours was not saved. Please close this form, "
    "look at the clan notes and try again.");

// The first failed check: its message and the field it sends the keyboard back to.
struct Refusal {
  QString message;
  QString field;  // "title" or "body"
  bool operator==(const Refusal&) const = default;
};
std::optional<Refusal> noteRefusal(const QString& title, const QString& body);

// The note as sent: title, body, icon, sender (username.json, else "unknown"), created (now,
// UTC, whole seconds) and id (the slot).
QJsonObject buildNote(const QString& title, const QString& body, int icon, int noteSlot, const QDateTime& now);

class NewNoteController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(bool canOpen READ canOpen CONSTANT)
  Q_PROPERTY(int icon READ icon NOTIFY iconChanged)
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString body READ body NOTIFY textsChanged)
  Q_PROPERTY(bool fieldsVisible READ fieldsVisible NOTIFY fieldsVisibleChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  NewNoteController(QString groupId, std::optional<int> noteSlot, OnDone onDone);

  // The form has a slot and a clan to write to; else only its error message shows.
  bool canOpen() const { return canOpen_; }
  int icon() const { return icon_; }
  QString title() const { return title_; }
  QString body() const { return body_; }
  bool fieldsVisible() const { return fieldsVisible_; }
  bool busy() const { return busy_; }

  // Called once the view is built.
  void opened();
  Q_INVOKABLE void titleEdited(const QString& text);
  Q_INVOKABLE void bodyEdited(const QString& text);
  Q_INVOKABLE void titleReturn();
  Q_INVOKABLE void iconReleased(int number, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void submitPressed();
  Q_INVOKABLE void closePressed();

 signals:
  void iconChanged();
  void textsChanged();
  void fieldsVisibleChanged();
  void busyChanged();
  void keyboardHidden();
  // The named field ("title", "body") takes the keyboard.
  void focusRequested(const QString& field);

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  bool takesTouches() const { return isLive() && !busy_ && canOpen_; }
  void setBusy(bool b);
  void setFieldsVisible(bool v);
  // The message "Error" / text over the hidden fields; dismissed, the fields show again and
  // `field` (when given) takes the keyboard.
  void tell(const QString& text, const QString& field);
  void finish(std::optional<bool> saved);

  QString groupId_;
  std::optional<int> slot_;
  OnDone onDone_;
  bool canOpen_;
  int icon_ = 1;
  QString title_, body_;
  bool fieldsVisible_ = true;
  bool busy_ = false;
};

}  // namespace clanNewNote
