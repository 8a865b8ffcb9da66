/*
 * Keeps the home feed's items and decides which records become items. A record from a chat channel
 * enters through newChatMessage, which passes only chat codes on to newMessage; there it is
 * filtered, cleaned and handed to append, while a like toggle changes an existing text instead.
 * The feed must be started with init, which closes the previous current feed and makes this one
 * current; after close, records and touches do nothing. Touches from the view come in by row
 * number and go out through the callbacks given to init. When the block list changes, items move
 * between the visible list and a hidden one, with each item's arrival number giving its place.
 */
#include "src/scripts/homeChat.h"

#include <QDebug>

#include "src/appState.h"
#include "src/popup/kit/spriteImages.h"
#include "src/scripts/helper.h"
#include "src/scripts/profanity.h"
#include "src/scripts/roomSettings.h"

namespace homeChat {

namespace {
// A QPointer turns null by itself when the feed it points to is destroyed.
QPointer<Feed>& currentFeed() {
  static QPointer<Feed> feed;
  return feed;
}

QString text(const char* key) { return corvane::AppState::instance().text(QString::fromLatin1(key)); }

// A whole number from the wire within [low, high]; `fallback` for anything else.
int wholeIn(const QVariant& v, int low, int high, int fallback) {
  bool ok = false;
  const double d = v.toDouble(&ok);
  // A fraction, a bool or a number out of range gives the fallback, not the nearest bound: 300 in
  // a range of 0 to 255 with fallback 1 gives 1. Text that reads as a number is accepted, which is
  // why codeOf checks the type first.
  if (!ok || v.typeId() == QMetaType::Bool || d != double(qint64(d)) || d < low || d > high) return fallback;
  return int(d);
}

int avatarOf(const QVariant& v) { return popupKit::clampFrame(QStringLiteral("avatars"), v); }

// A record's code: only a number names a kind ("105" as text is none).
int codeOf(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return wholeIn(v, 0, 1000000, 0);
    default:
      // 0 matches no FeedCode, so newMessage and newChatMessage drop the record.
      return 0;
  }
}
}  // namespace

Feed::Feed(QObject* parent) : QAbstractListModel(parent) {
  // With this feed as the receiver, Qt ends the connection when the feed is destroyed.
  connect(&corvane::AppState::instance(), &corvane::AppState::blockListChanged, this, &Feed::followBlockList);
}

Feed::~Feed() { close(); }

// The list is flat, so a valid parent, which would be one of its rows, has no children.
int Feed::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(items_.size()); }

QHash<int, QByteArray> Feed::roleNames() const {
  return {{EventCodeRole, "eventCode"},   {IdRole, "messageId"},       {SenderRole, "sender"},
          {TextRole, "text"},             {UsernameRole, "username"},  {AvatarRole, "avatar"},
          {RoomNameRole, "roomName"},     {PlayerCountTextRole, "playerCountText"},
          {JoinVisibleRole, "joinVisible"}, {RowsRole, "rows"},        {IsMeRole, "isMe"},
          {LikeCountRole, "likeCount"},   {HeartFrameRole, "heartFrame"}, {HeartPopsRole, "heartPops"}};
}

QVariant Feed::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= items_.size()) return {};
  const Item& it = items_.at(index.row());
  switch (role) {
    case EventCodeRole: return it.eventCode;
    case IdRole: return it.id;
    case SenderRole: return it.sender;
    case TextRole: return it.text;
    case UsernameRole: return it.username;
    case AvatarRole: return it.avatar;
    case RoomNameRole: return it.roomName;
    case PlayerCountTextRole: return it.playerCountText;
    case JoinVisibleRole: return it.joinVisible;
    case RowsRole: return it.rows;
    case IsMeRole: return it.isMe;
    case LikeCountRole: return it.likeCount;
    case HeartFrameRole: return it.heartFrame;
    case HeartPopsRole: return it.heartPops;
    default: return {};
  }
}

void Feed::init(JoinCallback onJoin, BoardCallback onBoard, LikeCallback onLike, ProfileCallback onProfile) {
  // At most one feed is live through init: the old one loses its callbacks before this one takes
  // over. Starting the current feed again skips the close and simply empties it.
  if (Feed* old = currentFeed(); old && old != this) old->close();
  // Views must see the clearing between begin and end of the reset, or they would keep indexes to
  // rows that are gone.
  beginResetModel();
  items_.clear();
  hidden_.clear();
  endResetModel();
  emit countChanged();
  liked_.clear();
  onJoin_ = std::move(onJoin);
  onBoard_ = std::move(onBoard);
  onLike_ = std::move(onLike);
  onProfile_ = std::move(onProfile);
  live_ = true;
  currentFeed() = this;
}

void Feed::close() {
  live_ = false;
  onJoin_ = nullptr;
  onBoard_ = nullptr;
  onLike_ = nullptr;
  onProfile_ = nullptr;
  // Only the current feed clears the pointer; closing an older one, or destroying it later, leaves
  // its successor in place. The items stay in the list, so a view can still draw them.
  if (currentFeed() == this) currentFeed() = nullptr;
}

QString Feed::hostLine(const QString& name) { return text("Host") + QStringLiteral(": ") + name; }

QString Feed::playersLine(int players, int seats) {
  return text("Players") + QStringLiteral(": %1 / %2").arg(players).arg(seats);
}

QString Feed::topPlayersTitle(bool daily, const QVariant& version) {
  // The board's version counts from 0; players count weeks and days from 1.
  const qint64 v = qint64(wholeIn(version, 0, 1000000000, 0)) + 1;
  return (daily ? QStringLiteral("Top Players  |  Day ") : QStringLiteral("Top Players  |  Week ")) + comma_value(v);
}

QVariantList Feed::boardRows(const QVariant& content) {
  QVariantList rows;
  const QVariantList list = content.toList();
  for (int i = 0; i < list.size(); ++i) {
    const QVariantMap row = list.at(i).toMap();
    const QVariantMap profile = row.value(QStringLiteral("Profile")).toMap();
    // The place comes from the record and falls back to the row's index, while the medal follows
    // the order of the list. A third row with Position 7 shows "#8" and medal 3.
    const int position = wholeIn(row.value(QStringLiteral("Position")), 0, 1000000000, i);
    // The row's own name wins; the profile's is used when the first is empty once cleaned.
    QString name = roomSettings::plainLine(row.value(QStringLiteral("DisplayName")), kNameMaxBytes);
    if (name.isEmpty()) name = roomSettings::plainLine(profile.value(QStringLiteral("DisplayName")), kNameMaxBytes);
    rows.append(QVariantMap{{QStringLiteral("avatar"), avatarOf(profile.value(QStringLiteral("AvatarUrl")))},
                            {QStringLiteral("place"), QStringLiteral("#") + QString::number(qint64(position) + 1)},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("medal"), i < 3 ? i + 1 : 0}});
  }
  return rows;
}

bool Feed::newMessage(const QString& sender, const QVariantMap& record, bool isMe, const QString& name) {
  Item it;
  it.eventCode = codeOf(record.value(QStringLiteral("code")));
  // What blocked players say is not heard; the player's own records always are, even
  // with the own id on the block list.
  const bool chatRecord = it.eventCode == FeedCode::JoinNotice || it.eventCode == FeedCode::TextMessage ||
                          it.eventCode == FeedCode::LikeToggle || it.eventCode == FeedCode::ShadowText;
  if (chatRecord && !isMe && corvane::AppState::instance().blockList().contains(sender)) return false;
  if (!live_) return false;
  // A shadow-banned sender's texts reach their own feed alone, where they look as usual.
  if (it.eventCode == FeedCode::ShadowText) {
    if (!isMe) return false;
    // From here on the item is an ordinary text, so it passes the same checks and can be found by
    // textRow.
    it.eventCode = FeedCode::TextMessage;
  }
  it.sender = sender;
  it.isMe = isMe;
  if (chatRecord) {
    it.username = roomSettings::plainLine(name, kNameMaxBytes);
    // An empty stamped name, or one that cleaning leaves empty, shows as Guest.
    if (it.username.isEmpty()) it.username = QStringLiteral("Guest");
    it.id = roomSettings::plainLine(record.value(QStringLiteral("id")), kIdMaxBytes);
  }
  switch (it.eventCode) {
    case FeedCode::JoinNotice:
      // Players get no notice of their own arrival.
      if (isMe) return false;
      it.text = it.username + QLatin1Char(' ') + text("JoinedChat");
      break;
    case FeedCode::TextMessage:
      // Checked again here: the record may come from any client, not only from this app.
      it.text = roomSettings::plainLine(record.value(QStringLiteral("content")), kTextMaxBytes);
      // profanity::check must return true for the text to be shown.
      if (it.text.isEmpty() || !profanity::check(it.text)) return false;
      it.avatar = avatarOf(record.value(QStringLiteral("avatar")));
      break;
    case FeedCode::LikeToggle:
      likeToggled(sender, record, isMe);
      // False even when a count changed, since no item was added.
      return false;
    case FeedCode::RoomCard: {
      it.roomName = roomSettings::plainLine(record.value(QStringLiteral("roomName")), kRoomNameMaxBytes);
      // A card needs its room name: joinPressed passes it on and setRoomCard finds the card by it.
      if (it.roomName.isEmpty()) return false;
      QString name = roomSettings::plainLine(record.value(QStringLiteral("username")), kNameMaxBytes);
      if (name.isEmpty()) name = QStringLiteral("Guest");
      it.username = name;
      it.text = hostLine(name);
      it.avatar = avatarOf(record.value(QStringLiteral("avatar")));
      // A bad player count or seat count falls back to 1, so the line always has two usable
      // numbers.
      const int players = wholeIn(record.value(QStringLiteral("playerCount")), 0, 255, 1);
      const int seats = wholeIn(record.value(QStringLiteral("maxPlayers")), 1, 4, 1);
      it.playerCountText = playersLine(players, seats);
      it.joinVisible = true;
      break;
    }
    case FeedCode::SystemNotice:
      // Taken as it stands, without plainLine; newChatMessage lets no record with this code
      // through.
      it.text = record.value(QStringLiteral("content")).toString();
      break;
    case FeedCode::TopPlayersCard:
      it.text = topPlayersTitle(record.value(QStringLiteral("isDaily")).toBool(), record.value(QStringLiteral("version")));
      it.rows = boardRows(record.value(QStringLiteral("content")));
      break;
    default:
      return false;
  }
  append(std::move(it));
  return true;
}

// Works in two passes against one copy of the block list: the first takes newly blocked items out
// of the visible rows, the second goes through the hidden ones whose sender is no longer blocked.
// Room cards, system lines, the top-players card and the player's own items never hide.
void Feed::followBlockList() {
  const QStringList blocked = corvane::AppState::instance().blockList();
  auto hides = [&blocked](const Item& it) {
    const bool said = it.eventCode == FeedCode::JoinNotice || it.eventCode == FeedCode::TextMessage;
    return said && !it.isMe && blocked.contains(it.sender);
  };
  bool changed = false;
  // Going from the last row up keeps the remaining row numbers valid after a removal, and
  // prepending leaves the items taken in this pass in arrival order.
  for (int row = int(items_.size()) - 1; row >= 0; --row) {
    if (!hides(items_.at(row))) continue;
    beginRemoveRows({}, row, row);
    hidden_.prepend(items_.takeAt(row));
    endRemoveRows();
    changed = true;
  }
  // Taking an item out moves the next one into slot i, so i advances only past items that stay
  // hidden.
  for (int i = 0; i < hidden_.size();) {
    if (hides(hidden_.at(i))) {
      ++i;
      continue;
    }
    // Back before the first item that came after it; items the feed let go meanwhile stay gone.
    Item it = hidden_.takeAt(i);
    if (!items_.isEmpty() && it.order < items_.first().order) continue;
    // The arrival number finds the place: with 4 and 6 showing, item 5 goes in at row 1.
    int row = 0;
    while (row < items_.size() && items_.at(row).order < it.order) ++row;
    beginInsertRows({}, row, row);
    items_.insert(row, std::move(it));
    endInsertRows();
    changed = true;
  }
  if (changed) emit countChanged();
}

void Feed::append(Item item) {
  if (items_.size() >= kMaxItems) {
    // Makes room for one more item. At 300 rows it drops 1; items put back after an unblock can
    // raise the count above the cap, and at 304 it drops 5.
    const int drop = int(items_.size()) - kMaxItems + 1;
    beginRemoveRows({}, 0, drop - 1);
    items_.erase(items_.begin(), items_.begin() + drop);
    endRemoveRows();
  }
  const int row = int(items_.size());
  // Numbers rise with each item and are never reused, even after init, which keeps the visible
  // rows sorted by order. followBlockList relies on that.
  item.order = ++arrivals_;
  beginInsertRows({}, row, row);
  items_.append(std::move(item));
  endInsertRows();
  emit countChanged();
  emit itemAdded();
}

bool Feed::newChatMessage(const QString& sender, const QVariantMap& record, bool isMe, const QString& name) {
  // The code is checked before anything else is read, so a card or system line sent by another
  // player never reaches newMessage.
  switch (codeOf(record.value(QStringLiteral("code")))) {
    case FeedCode::JoinNotice:
    case FeedCode::TextMessage:
    case FeedCode::LikeToggle:
    case FeedCode::ShadowText:
      return newMessage(sender, record, isMe, name);
    default:
      return false;
  }
}

void Feed::likeToggled(const QString& sender, const QVariantMap& record, bool isMe) {
  const QVariant content = record.value(QStringLiteral("content"));
  // The flag travels as text; a real bool is ignored, as is any other word.
  if (content.typeId() != QMetaType::QString) return;
  const QString flag = content.toString();
  if (flag != QLatin1String("true") && flag != QLatin1String("false")) return;
  const bool like = flag == QLatin1String("true");
  const QString id = roomSettings::plainLine(record.value(QStringLiteral("id")), kIdMaxBytes);
  const int row = textRow(id);
  // An unknown id, or a text that has already left the visible list, changes nothing.
  if (row < 0 || sender.isEmpty()) return;
  Item& it = items_[row];
  // Nobody likes their own text.
  if (sender == it.sender) return;
  // The player's own toggle, once delivered, sets liked_ to what was published, so the next tap on
  // the heart reverses it.
  if (isMe) {
    if (like)
      liked_.insert(id);
    else
      liked_.remove(id);
  }
  // Each sender counts once, by their last toggle: repeats and stray unlikes change nothing.
  it.likes.insert(sender, like);
  int count = 0;
  for (bool l : std::as_const(it.likes)) count += l ? 1 : 0;
  QList<int> roles{LikeCountRole};
  // If A and B like, the count and frame go to 2 with two pops. When B unlikes, the count is 1 but
  // the frame stays 2; when A does too, the count is 0 and the frame returns to 1. With seven
  // likes the frame stops at 5.
  if (like && count > 0) {
    it.heartFrame = std::min(count, kHeartFrames);
    roles << HeartFrameRole;
    // A repeated like leaves the count equal to the old one and causes no pop. This compares with
    // the previous likeCount, so that field must be updated afterwards.
    if (count > it.likeCount) {
      ++it.heartPops;
      roles << HeartPopsRole;
    }
  } else if (count < 1) {
    // While one like remains the heart keeps its frame; with none it starts over.
    it.heartFrame = 1;
    roles << HeartFrameRole;
  }
  it.likeCount = count;
  const QModelIndex at = index(row);
  emit dataChanged(at, at, roles);
}

void Feed::toggleLike(const QString& messageId) {
  if (!live_ || messageId.isEmpty()) return;
  const int row = textRow(messageId);
  if (row < 0 || items_.at(row).isMe) return;
  // Whether this is a like or an unlike depends on liked_, which changes at once so that a second
  // quick tap sends the opposite.
  const bool like = !liked_.contains(messageId);
  if (like)
    liked_.insert(messageId);
  else
    liked_.remove(messageId);
  if (onLike_) {
    // Runs a copy, because the callback may close or restart the feed, and that would destroy the
    // stored function while it is running. The other touch handlers do the same.
    const LikeCallback publish = onLike_;
    publish(messageId, like);
  }
}

// Rows are in arrival order, so with duplicate ids the oldest visible text wins. Hidden texts are
// not searched.
int Feed::textRow(const QString& messageId) const {
  if (messageId.isEmpty()) return -1;
  for (int i = 0; i < items_.size(); ++i)
    if (items_.at(i).eventCode == FeedCode::TextMessage && items_.at(i).id == messageId) return i;
  return -1;
}

void Feed::heartPressed(int row) {
  if (!live_ || row < 0 || row >= items_.size()) return;
  // The item's kind is not checked here: toggleLike ignores an empty id and looks among texts
  // only.
  toggleLike(items_.at(row).id);
}

void Feed::bubblePressed(int row) {
  if (!live_ || row < 0 || row >= items_.size()) return;
  const Item& it = items_.at(row);
  // Only another player's text opens a profile; cards and notices do not respond.
  if (it.eventCode != FeedCode::TextMessage || it.isMe || it.sender.isEmpty() || !onProfile_) return;
  const ProfileCallback open = onProfile_;
  open(it.sender);
}

int Feed::roomCardRow(const QString& roomName) const {
  // Compares with the name as the card stores it, already cleaned and capped by newMessage; a raw
  // name that cleaning altered finds no card.
  for (int i = 0; i < items_.size(); ++i)
    if (items_.at(i).eventCode == FeedCode::RoomCard && items_.at(i).roomName == roomName) return i;
  return -1;
}

bool Feed::setRoomCard(const QString& roomName, const QString& playerLine, bool joinVisible) {
  const int row = roomCardRow(roomName);
  if (row < 0) return false;
  Item& it = items_[row];
  // An unchanged card still counts as found, but the view is not asked to redraw it.
  if (it.playerCountText == playerLine && it.joinVisible == joinVisible) return true;
  it.playerCountText = playerLine;
  it.joinVisible = joinVisible;
  const QModelIndex at = index(row);
  emit dataChanged(at, at, {PlayerCountTextRole, JoinVisibleRole});
  return true;
}

void Feed::joinPressed(int row) {
  if (!live_ || row < 0 || row >= items_.size()) return;
  const Item& it = items_.at(row);
  // Checks joinVisible again, so a touch on a card whose button setRoomCard has hidden does not
  // join.
  if (it.eventCode != FeedCode::RoomCard || !it.joinVisible || !onJoin_) return;
  const JoinCallback join = onJoin_;
  join(it.roomName);
}

void Feed::boardPressed(int row) {
  if (!live_ || row < 0 || row >= items_.size()) return;
  if (items_.at(row).eventCode != FeedCode::TopPlayersCard || !onBoard_) return;
  const BoardCallback open = onBoard_;
  open();
}

Feed* current() { return currentFeed(); }

bool newMessage(const QString& sender, const QVariantMap& record, bool isMe, const QString& name) {
  // Unlike newChatMessage, this accepts every feed code, so it suits the items home makes itself.
  Feed* feed = currentFeed();
  return feed ? feed->newMessage(sender, record, isMe, name) : false;
}

}  // namespace homeChat
