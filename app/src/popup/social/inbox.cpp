/*
 * Loads the news, drops what this device has marked as deleted and paints a card for each item
 * left. Opening a card stores its read mark and shows the item in a reader; when the reader
 * reports a deletion, the item is taken out, its mark is stored and the list is rendered again.
 * The item list and the card list share their indexes, which is how a tapped card finds its item,
 * so both must change together. Busy blocks touches until the reply has come.
 */
#include "src/popup/social/inbox.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QPointer>

#include "platform/backend/backendClient.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/messageScroll.h"
#include "src/popup/social/socialLinks.h"
#include "src/scripts/helper.h"
#include "src/scripts/sfx.h"

namespace inbox {
namespace {

popupKit::Slot& slot() {
  static popupKit::Slot s;
  return s;
}

// SHA-256 in hex is 64 characters from 0-9 and a-f for an id of any length or content, so the
// result fits into a file name.
QString digest(const QString& id) {
  return QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A text field of the item; nothing for another type or an empty text.
std::optional<QString> text(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (!v.isString() || v.toString().isEmpty()) return std::nullopt;
  return v.toString();
}

}  // namespace

QString readMarkerName(const QString& newsId) { return QStringLiteral("news-read-") + digest(newsId) + QStringLiteral(".json"); }
QString deletedMarkerName(const QString& newsId) {
  return QStringLiteral("news-deleted-") + digest(newsId) + QStringLiteral(".json");
}

bool isDeleted(const QString& newsId) {
  if (newsId.isEmpty()) return false;
  // The type is checked first because toString would also turn other stored types into text.
  const QVariant mark = saveTable::loadTable(deletedMarkerName(newsId));
  return mark.typeId() == QMetaType::QString && mark.toString() == QLatin1String("Deleted");
}

bool isRead(const QString& newsId) { return !newsId.isEmpty() && saveTable::loadTable(readMarkerName(newsId)).isValid(); }

QList<Item> readNews(const QJsonArray& news) {
  QList<Item> items;
  for (const QJsonValue& element : news) {
    // Counted on the items kept, so elements skipped for not being objects take up none of the
    // places.
    if (items.size() >= kCount) break;
    if (!element.isObject()) continue;
    const QJsonObject o = element.toObject();
    Item it;
    it.id = text(o, "NewsId").value_or(QString());
    if (const auto title = text(o, "Title")) it.title = *title;
    if (const auto body = text(o, "Body")) it.body = *body;
    it.timestamp = text(o, "Timestamp").value_or(QString());
    it.preview = popupKit::shorten(it.body, kPreviewBytes);
    it.createdOn = QStringLiteral("Created On: ") + toLocalTime(it.timestamp);
    items << it;
  }
  return items;
}

// ---------------------------------------------------------------- the popup

void InboxController::setBusy(bool b) {
  if (b == busy_) return;
  busy_ = b;
  emit busyChanged();
}

void InboxController::load() {
  setBusy(true);
  QPointer<InboxController> self(this);
  social::backendClient().fetchNews(
      kCount,
      [self](const QJsonObject& reply) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        const QJsonValue news = reply.value(QStringLiteral("News"));
        // A reply without a News array is handled as a failed load, while an empty array goes on
        // and draws an empty inbox.
        if (!news.isArray()) {
          self->loadFailed();
          return;
        }
        self->items_ = readNews(news.toArray());
        self->render();
      },
      [self](const backend::Error&) {
        if (!self || !self->isLive()) return;
        self->setBusy(false);
        self->loadFailed();
      },
      backend::RequestOptions{true, this});
}

void InboxController::loadFailed() {
  QPointer<InboxController> self(this);
  // The answer is ignored: however the box is answered, the inbox closes and its callback runs.
  alertMessage::show(instance(), QStringLiteral("Error"),
                     QStringLiteral("There was an error retrieving your inbox messages. Please try again later."),
                     QStringLiteral("Okay"), std::nullopt, [self](std::optional<QString>) {
                       if (self && self->isLive()) self->close();
                     });
}

void InboxController::render() {
  // The items themselves are removed, not just left undrawn, so that a card's index stays the
  // index of its item.
  items_.removeIf([](const Item& it) { return isDeleted(it.id); });
  paint();
}

void InboxController::paint() {
  cards_.clear();
  for (const Item& it : std::as_const(items_))
    cards_ << QVariantMap{{QStringLiteral("title"), popupKit::shorten(it.title, kTitleMaxBytes)},
                          {QStringLiteral("preview"), it.preview},
                          {QStringLiteral("createdOn"), it.createdOn},
                          {QStringLiteral("unread"), !it.openedHere && !isRead(it.id)}};
  drawn_ = true;
  emit cardsChanged();
}

void InboxController::cardReleased(int index, qreal sx, qreal sy, qreal ex, qreal ey, bool inside) {
  if (!takesTouches() || !inside || index < 0 || index >= items_.size()) return;
  if (popupKit::isHandedToList(QPointF(sx, sy), QPointF(ex, ey))) return;
  sfx::play(QStringLiteral("button"));
  Item& it = items_[index];
  if (!it.id.isEmpty()) saveTable::saveTable(true, readMarkerName(it.id));
  // An item without an id has no stored mark; this flag alone keeps it from showing as unread when
  // the list is painted again.
  it.openedHere = true;
  // Only this card turns grey now; others that share its mark do at the next drawing.
  QVariantMap card = cards_.at(index).toMap();
  card.insert(QStringLiteral("unread"), false);
  cards_[index] = card;
  emit cardsChanged();
  messageScroll::NoteItem note;
  note.title = it.title;
  note.body = it.body;
  note.created = it.timestamp;
  note.sender = QStringLiteral("The Team");
  // The reader covers the inbox: nothing changes the list while it is open.
  QPointer<InboxController> self(this);
  messageScroll::show(instance(), QStringLiteral("Game News"), note, true, [self, index](std::optional<bool> deleted) {
    // A missing answer counts as not deleted, and the index is checked against the list as it
    // stands when the reader answers.
    if (self && self->isLive() && deleted.value_or(false) && index < self->items_.size()) self->deleteItem(index);
  });
}

void InboxController::deleteItem(int index) {
  const Item it = items_.takeAt(index);
  // The mark must be stored before render, which filters by it: another item with the same id then
  // goes too. An item without an id leaves only this list and can return with the next load.
  if (!it.id.isEmpty()) saveTable::saveTable(QStringLiteral("Deleted"), deletedMarkerName(it.id));
  render();
}

void InboxController::close() {
  const OnClose callback = std::exchange(onClose_, {});
  closeInstance();
  if (callback) callback();
}

void InboxController::closePressed() {
  if (!takesTouches()) return;
  sfx::play(QStringLiteral("button"));
  close();
}

QRectF InboxController::tapOutsideArea() const {
  const QQuickItem* item = instance();
  if (!item) return {};
  return popupKit::centredRect(QPointF(item->width() / 2, item->height() / 2), 520, 800);
}

void InboxController::tappedOutside() {
  if (busy_) return;
  // Closed around the panel: removed without the callback.
  onClose_ = {};
  closeInstance();
}

// ---------------------------------------------------------------- module

void show(QQuickItem* view, OnClose onClose) {
  auto* c = new InboxController(std::move(onClose));
  if (slot().open(view, QStringLiteral("qrc:/src/popup/social/Inbox.qml"), c)) c->load();
}
void remove() { slot().close(); }
QQuickItem* group() { return slot().group(); }

}  // namespace inbox
