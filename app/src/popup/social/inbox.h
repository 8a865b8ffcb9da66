#pragma once
// The news inbox ("News Inbox"): the title news of the game, at most ten items, each a card
// with its title, a preview of its body and its date; unread items are green. Opening an
// item marks it read and shows it whole in the note reader, which can delete it. Read and
// deleted marks are stored values of the device, never told to the backend; they outlive
// logouts.
#include <QJsonArray>
#include <QList>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <functional>

#include "src/popup/kit/popupKit.h"

namespace inbox {

using OnClose = std::function<void()>;

// onClose (optional) runs after the close button and after the message box of a failed
// load; a tap outside the panel closes the inbox without it.
void show(QQuickItem* view, OnClose onClose);
void remove();
QQuickItem* group();

inline constexpr int kCount = 10;
inline constexpr int kPreviewBytes = 90;
inline constexpr int kTitleMaxBytes = 96;

// The stored-value names of an item's marks, made from its NewsId: a prefix of their own and
// a digest of the id, so that no text of the service names a file or another stored value.
QString readMarkerName(const QString& newsId);
QString deletedMarkerName(const QString& newsId);
// The item was deleted on this device: its deleted mark holds exactly "Deleted".
bool isDeleted(const QString& newsId);
bool isRead(const QString& newsId);

struct Item {
  QString id;  // NewsId; empty: the item has no marks to store
  QString title = QStringLiteral("No Title");
  QString body = QStringLiteral("No message body");
  QString timestamp;  // as received; empty when absent
  QString preview;    // the body cut at 90 bytes (a whole character) and "..."
  QString createdOn;  // "Created On: MM/DD/YYYY"
  bool openedHere = false;
};
// The reply's News in the service's order, at most kCount; each element read for what it
// can give.
QList<Item> readNews(const QJsonArray& news);

class InboxController : public popupKit::PopupController {
  Q_OBJECT
  Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
  // The cards, or the "No Inbox Mail" line, are drawn.
  Q_PROPERTY(bool drawn READ drawn NOTIFY cardsChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  explicit InboxController(OnClose onClose) : onClose_(std::move(onClose)) {}

  QVariantList cards() const { return cards_; }
  bool drawn() const { return drawn_; }
  bool busy() const { return busy_; }
  const QList<Item>& items() const { return items_; }

  void load();
  Q_INVOKABLE void cardReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside);
  Q_INVOKABLE void closePressed();

 signals:
  void cardsChanged();
  void busyChanged();

 protected:
  QRectF tapOutsideArea() const override;
  void tappedOutside() override;

 private:
  bool takesTouches() const { return isLive() && !busy_; }
  void setBusy(bool b);
  void loadFailed();
  // Drops the items deleted on this device and draws a card for each of the others.
  void render();
  void paint();
  void deleteItem(int index);
  void close();

  OnClose onClose_;
  QList<Item> items_;
  QVariantList cards_;
  bool drawn_ = false;
  bool busy_ = false;
};

}  // namespace inbox
