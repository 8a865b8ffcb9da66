#pragma once
// Module `homeChat`: the home scene's feed, one per visit, as a list model the feed's
// ListView draws. It holds the items home makes itself (room cards of newly listed
// rooms, system lines, the top-players card) and the chat records it is handed.
// Everything a stranger wrote is read as one capped plain line, every number from the
// wire is clamped, and only the newest kMaxItems items are kept.
#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace homeChat {

// The codes of chat records and of the feed's own items.
namespace FeedCode {
inline constexpr int JoinNotice = 101;
inline constexpr int TextMessage = 102;
inline constexpr int LikeToggle = 103;
inline constexpr int RoomCard = 104;
inline constexpr int SystemNotice = 105;
inline constexpr int TopPlayersCard = 106;
inline constexpr int ShadowText = 999;
}  // namespace FeedCode

// Caps of what other players wrote, as the feed shows it.
inline constexpr int kNameMaxBytes = 32;
inline constexpr int kRoomNameMaxBytes = 64;

class Feed : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  // Items kept; the oldest go first.
  static constexpr int kMaxItems = 300;

  enum Role {
    EventCodeRole = Qt::UserRole + 1,
    IdRole,
    SenderRole,
    TextRole,        // 105: the line; 104: "Host: <name>"; 106: the card's title
    UsernameRole,
    AvatarRole,      // 1..180
    RoomNameRole,    // 104
    PlayerCountTextRole,  // 104
    JoinVisibleRole,      // 104
    RowsRole,        // 106: [{avatar, place, name, medal}]
    IsMeRole,
  };

  struct Item {
    int eventCode = 0;
    QString id;
    QString sender;
    QString text;
    QString username;
    int avatar = 1;
    QString roomName;
    QString playerCountText;
    bool joinVisible = true;
    QVariantList rows;
    bool isMe = false;
  };

  // A room card's join button: the card's room name.
  using JoinCallback = std::function<void(const QString& roomName)>;
  // The top-players card was tapped.
  using BoardCallback = std::function<void()>;

  explicit Feed(QObject* parent = nullptr);
  ~Feed() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Starts this feed empty with its callbacks; it becomes the module's current feed.
  void init(JoinCallback onJoin, BoardCallback onBoard);
  // The scene is gone: records that still arrive are dropped.
  void close();
  bool isLive() const { return live_; }

  // Adds one record, or drops it; true when an item was added. `sender` is the
  // publisher's user id for chat records and empty for the feed's own items.
  bool newMessage(const QString& sender, const QVariantMap& record, bool isMe = false);

  // The row of the room card of that room, or -1.
  int roomCardRow(const QString& roomName) const;
  // Sets a room card's player line and join button; false when no card has that room.
  bool setRoomCard(const QString& roomName, const QString& playerLine, bool joinVisible);

  const Item& item(int row) const { return items_.at(row); }

  // Touches from the view.
  Q_INVOKABLE void joinPressed(int row);
  Q_INVOKABLE void boardPressed(int row);

  // The texts of the cards, from the text table.
  static QString hostLine(const QString& name);
  static QString playersLine(int players, int seats);
  static QString topPlayersTitle(bool daily, const QVariant& version);

 signals:
  void countChanged();
  // An item was added at the end (the view scrolls to it unless the player is dragging).
  void itemAdded();

 private:
  void append(Item item);
  static QVariantList boardRows(const QVariant& content);

  QList<Item> items_;
  JoinCallback onJoin_;
  BoardCallback onBoard_;
  bool live_ = false;
};

// The current feed (the last one started that is still live), or null.
Feed* current();
// newMessage of the current feed; dropped when there is none.
bool newMessage(const QString& sender, const QVariantMap& record, bool isMe = false);

}  // namespace homeChat
