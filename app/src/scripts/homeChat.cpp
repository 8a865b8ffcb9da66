#include "src/scripts/homeChat.h"

#include <QDebug>

#include "src/appState.h"
#include "src/popup/kit/spriteImages.h"
#include "src/scripts/helper.h"
#include "src/scripts/roomSettings.h"

namespace homeChat {

namespace {
QPointer<Feed>& currentFeed() {
  static QPointer<Feed> feed;
  return feed;
}

QString text(const char* key) { return corvane::AppState::instance().text(QString::fromLatin1(key)); }

// A whole number from the wire within [low, high]; `fallback` for anything else.
int wholeIn(const QVariant& v, int low, int high, int fallback) {
  bool ok = false;
  const double d = v.toDouble(&ok);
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
      return 0;
  }
}
}  // namespace

Feed::Feed(QObject* parent) : QAbstractListModel(parent) {}

Feed::~Feed() { close(); }

int Feed::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(items_.size()); }

QHash<int, QByteArray> Feed::roleNames() const {
  return {{EventCodeRole, "eventCode"},   {IdRole, "messageId"},       {SenderRole, "sender"},
          {TextRole, "text"},             {UsernameRole, "username"},  {AvatarRole, "avatar"},
          {RoomNameRole, "roomName"},     {PlayerCountTextRole, "playerCountText"},
          {JoinVisibleRole, "joinVisible"}, {RowsRole, "rows"},        {IsMeRole, "isMe"}};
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
    default: return {};
  }
}

void Feed::init(JoinCallback onJoin, BoardCallback onBoard) {
  if (Feed* old = currentFeed(); old && old != this) old->close();
  beginResetModel();
  items_.clear();
  endResetModel();
  emit countChanged();
  onJoin_ = std::move(onJoin);
  onBoard_ = std::move(onBoard);
  live_ = true;
  currentFeed() = this;
}

void Feed::close() {
  live_ = false;
  onJoin_ = nullptr;
  onBoard_ = nullptr;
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
    const int position = wholeIn(row.value(QStringLiteral("Position")), 0, 1000000000, i);
    QString name = roomSettings::plainLine(row.value(QStringLiteral("DisplayName")), kNameMaxBytes);
    if (name.isEmpty()) name = roomSettings::plainLine(profile.value(QStringLiteral("DisplayName")), kNameMaxBytes);
    rows.append(QVariantMap{{QStringLiteral("avatar"), avatarOf(profile.value(QStringLiteral("AvatarUrl")))},
                            {QStringLiteral("place"), QStringLiteral("#") + QString::number(qint64(position) + 1)},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("medal"), i < 3 ? i + 1 : 0}});
  }
  return rows;
}

bool Feed::newMessage(const QString& sender, const QVariantMap& record, bool isMe) {
  if (!live_) return false;
  Item it;
  it.eventCode = codeOf(record.value(QStringLiteral("code")));
  it.sender = sender;
  it.isMe = isMe;
  switch (it.eventCode) {
    case FeedCode::RoomCard: {
      it.roomName = roomSettings::plainLine(record.value(QStringLiteral("roomName")), kRoomNameMaxBytes);
      if (it.roomName.isEmpty()) return false;
      QString name = roomSettings::plainLine(record.value(QStringLiteral("username")), kNameMaxBytes);
      if (name.isEmpty()) name = QStringLiteral("Guest");
      it.username = name;
      it.text = hostLine(name);
      it.avatar = avatarOf(record.value(QStringLiteral("avatar")));
      const int players = wholeIn(record.value(QStringLiteral("playerCount")), 0, 255, 1);
      const int seats = wholeIn(record.value(QStringLiteral("maxPlayers")), 1, 4, 1);
      it.playerCountText = playersLine(players, seats);
      it.joinVisible = true;
      break;
    }
    case FeedCode::SystemNotice:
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

void Feed::append(Item item) {
  if (items_.size() >= kMaxItems) {
    const int drop = int(items_.size()) - kMaxItems + 1;
    beginRemoveRows({}, 0, drop - 1);
    items_.erase(items_.begin(), items_.begin() + drop);
    endRemoveRows();
  }
  const int row = int(items_.size());
  beginInsertRows({}, row, row);
  items_.append(std::move(item));
  endInsertRows();
  emit countChanged();
  emit itemAdded();
}

int Feed::roomCardRow(const QString& roomName) const {
  for (int i = 0; i < items_.size(); ++i)
    if (items_.at(i).eventCode == FeedCode::RoomCard && items_.at(i).roomName == roomName) return i;
  return -1;
}

bool Feed::setRoomCard(const QString& roomName, const QString& playerLine, bool joinVisible) {
  const int row = roomCardRow(roomName);
  if (row < 0) return false;
  Item& it = items_[row];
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

bool newMessage(const QString& sender, const QVariantMap& record, bool isMe) {
  Feed* feed = currentFeed();
  return feed ? feed->newMessage(sender, record, isMe) : false;
}

}  // namespace homeChat
