#pragma once
// Module `homeChat`: the home scene's feed, one per visit, as a list model the feed's
// ListView draws. It holds the items home makes itself (room cards of newly listed
// rooms, system lines, the top-players card) and the chat records of the channel: texts,
// join notices and likes. Records come from other players' apps: everything a stranger
// wrote is read as one capped plain line, every number from the wire is clamped, a text
// with a bad word is dropped, and the sender's name is the one the chat service stamped.
// Only the newest kMaxItems items are kept.
#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QSet>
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
inline constexpr int kTextMaxBytes = 256;
inline constexpr int kIdMaxBytes = 128;
// Heart frames of the like sheet: frame n shows n likes, the last one n or more.
inline constexpr int kHeartFrames = 5;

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
    LikeCountRole,   // 102
    HeartFrameRole,  // 102: 1..5
    HeartPopsRole,   // 102: rises with every like that raised the count (the heart pops)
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
    int likeCount = 0;
    int heartFrame = 1;
    int heartPops = 0;
    quint64 order = 0;  // the feed's own count at its arrival, kept when a block hides it
    QHash<QString, bool> likes;  // sender -> whether their last toggle was a like
  };

  // A room card's join button: the card's room name.
  using JoinCallback = std::function<void(const QString& roomName)>;
  // The top-players card was tapped.
  using BoardCallback = std::function<void()>;
  // The heart of another player's text was tapped: publish a like (true) or an unlike.
  using LikeCallback = std::function<void(const QString& messageId, bool like)>;
  // Another player's text was tapped: open the sender's profile.
  using ProfileCallback = std::function<void(const QString& senderId)>;

  explicit Feed(QObject* parent = nullptr);
  ~Feed() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Starts this feed empty with its callbacks; it becomes the module's current feed.
  void init(JoinCallback onJoin, BoardCallback onBoard, LikeCallback onLike = {}, ProfileCallback onProfile = {});
  // The scene is gone: records that still arrive are dropped.
  void close();
  bool isLive() const { return live_; }

  // Adds one record, or drops it; true when an item was added. `sender` is the
  // publisher's user id for chat records and empty for the feed's own items; `isMe`
  // marks the player's own chat records; `name` is the display name the chat service
  // stamped for the sender, which the feed shows in place of the record's `username`.
  bool newMessage(const QString& sender, const QVariantMap& record, bool isMe = false, const QString& name = {});
  // The same for a record that came over a chat channel: only the codes that travel there
  // (a room card, system line or top-players card from the wire is someone's forgery).
  bool newChatMessage(const QString& sender, const QVariantMap& record, bool isMe, const QString& name);

  // Likes or unlikes another player's text (the count changes when the chat service
  // delivers the toggle back). Nothing for the player's own texts or an unknown id.
  void toggleLike(const QString& messageId);
  // The ids the player liked during this feed's life.
  bool isLiked(const QString& messageId) const { return liked_.contains(messageId); }

  // The row of the room card of that room, or -1.
  int roomCardRow(const QString& roomName) const;
  // Sets a room card's player line and join button; false when no card has that room.
  bool setRoomCard(const QString& roomName, const QString& playerLine, bool joinVisible);

  const Item& item(int row) const { return items_.at(row); }

  // The first text item with this id, or -1.
  int textRow(const QString& messageId) const;

  // Touches from the view.
  Q_INVOKABLE void joinPressed(int row);
  Q_INVOKABLE void boardPressed(int row);
  Q_INVOKABLE void heartPressed(int row);
  Q_INVOKABLE void bubblePressed(int row);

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
  // A block hides the texts and join notices the player already shows; an unblock (or a
  // block whose write failed and was taken back) puts them back where they were.
  void followBlockList();
  void likeToggled(const QString& sender, const QVariantMap& record, bool isMe);
  static QVariantList boardRows(const QVariant& content);

  QList<Item> items_;
  QList<Item> hidden_;  // held back while their sender is blocked
  quint64 arrivals_ = 0;
  QSet<QString> liked_;
  JoinCallback onJoin_;
  BoardCallback onBoard_;
  LikeCallback onLike_;
  ProfileCallback onProfile_;
  bool live_ = false;
};

// The current feed (the last one started that is still live), or null.
Feed* current();
// newMessage of the current feed; dropped when there is none.
bool newMessage(const QString& sender, const QVariantMap& record, bool isMe = false, const QString& name = {});

}  // namespace homeChat
