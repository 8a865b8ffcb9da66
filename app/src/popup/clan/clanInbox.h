#pragma once
// The clan's notes ("Clan Inbox"): the up to three notes on the clan's group, newest first,
// green while unread on this device and grey once opened. Opening a note stores its read
// marker and shows it in the note reader, which lets a leader delete it; a leader's add
// button opens the new-note form on the first free slot.
#include <QJsonObject>
#include <QList>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

#include "src/popup/clan/clan.h"
#include "src/popup/kit/popupKit.h"

namespace clanInbox {

using OnClose = std::function<void()>;

// Only the view's `id` is used. onClose runs after the close button only; a tap outside or
// a failed load closes the inbox without it.
void show(QQuickItem* view, const clan::ClanView& clan, bool isAdmin, OnClose onClose);
void remove();
QQuickItem* group();

inline constexpr int kSlots = 3;
inline constexpr int kPreviewBytes = 90;
inline constexpr int kTitleMaxBytes = 64;

inline const QString kLoadFailed =
    QStringLiteral("There was an error retrieving the clan notes. Please try again later.");
inline const QString kDeleteFailed = QStringLiteral("There was an error deleting the note. Please try again later.");
inline const QString kNotesFull = QStringLiteral(
    "You have reached the maximum number of clan notes: 3. Please delete an existing note before creating a new one.");

// The notes of a GetObjects answer: the objects "note1" to "note3" that hold a data object,
// each with `id` set to its slot and its texts capped, newest first by `created`.
QList<QJsonObject> readNotes(const QJsonObject& answer);
// The lowest slot of 1 to 3 that no note holds; nothing when all three are held.
std::optional<int> firstFreeNoteSlot(const QList<QJsonObject>& notes);
// A note's icon, 1 to 6 (1 when absent or out of range).
int noteIcon(const QJsonObject& note);
// The row's body: "No message body", or the body cut at 90 bytes and "...".
QString preview(const QJsonObject& note);

class ClanInboxController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(bool isAdmin READ isAdmin CONSTANT)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
  // A load answered: its rows, or "No Clan Notes", are drawn.
  Q_PROPERTY(bool drawn READ drawn NOTIFY rowsChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  ClanInboxController(clan::ClanView clan, bool isAdmin, OnClose onClose);

  bool isAdmin() const { return isAdmin_; }
  // {icon, title, createdOn, preview, unread} of each note, in list order.
  QVariantList rows() const { return rows_; }
  bool drawn() const { return drawn_; }
  bool busy() const { return busy_; }
  const QList<QJsonObject>& notes() const { return notes_; }

  void loadNotes();
  Q_INVOKABLE void rowReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void addPressed();
  Q_INVOKABLE void closePressed();

 signals:
  void rowsChanged();
  void busyChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  bool takesTouches() const { return isLive() && !busy_; }
  void setBusy(bool b);
  void drawNotes();
  void deleteNote(const QJsonObject& note);
  void message(const QString& text, std::function<void()> closed = {});
  clan::ClanView clan_;
  bool isAdmin_;
  OnClose onClose_;
  QList<QJsonObject> notes_;
  QVariantList rows_;
  bool drawn_ = false;
  bool busy_ = false;
};

}  // namespace clanInbox
