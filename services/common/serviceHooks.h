#pragma once
// The seams between the parts of corvane-services that live in one process: the relay
// and chat check sessions with the backend, keep chat history in the store and read
// players' standing from it, but know neither; the program wires them together.
#include <QCborMap>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QString>
#include <functional>
#include <optional>

namespace corvane::services {

struct VerifiedUser {
  QString userId;       // the backend player id
  QString displayName;  // may be empty
};

// Answers whether `ticket` is a live session ticket of `userId`.
class SessionAuthority {
 public:
  virtual ~SessionAuthority() = default;
  virtual std::optional<VerifiedUser> verify(const QString& userId, const QString& ticket) = 0;
};

// Chat history per channel, kept across restarts.
class ChatHistory {
 public:
  struct Record {
    QString appId;
    QString channel;
    QCborMap message;
  };
  virtual ~ChatHistory() = default;
  // Keeps the records, in their order, away from the caller's thread; `done` runs later on the
  // caller's thread with true once every one of them is committed, false when none could be.
  virtual void keep(QList<Record> records, std::function<void(bool ok)> done) = 0;
  // The newest `count` messages of the channel kept at or after `sinceMs` (ms since the epoch),
  // oldest first.
  virtual QList<QCborMap> last(const QString& appId, const QString& channel, int count, qint64 sinceMs = 0) = 0;
  // Drops what is kept on channels that are neither among `channels` nor named after a clan.
  virtual void forgetAllBut(const QStringList& channels) { Q_UNUSED(channels); }
};

// What the chat service may read about players and clans (read only).
struct ChatStanding {
  QString displayName;
  qint64 highScore = 0;
  bool shadowBanned = false;
  QString clanId;  // empty: in no clan
};

struct ClanOfChannel {
  QString clanId;
  qint64 created = 0;  // ms since the epoch: what was said on the name before belongs to no member
};

class ChatDirectory {
 public:
  virtual ~ChatDirectory() = default;
  // Nothing when the player is unknown or the store failed.
  virtual std::optional<ChatStanding> standing(const QString& userId) = 0;
  // The clan whose name the channel bears, if any; false when the store failed.
  virtual bool clanOfChannel(const QString& channel, std::optional<ClanOfChannel>* clan) = 0;
  // The backend ids of the clan's members (empty once the clan is gone); nothing when the store failed.
  virtual std::optional<QSet<QString>> clanMembers(const QString& clanId) = 0;
};

// What the relay reads of a player besides the session.
class PlayerRecords {
 public:
  virtual ~PlayerRecords() = default;
  // The player's "High Score" statistic (0 when it has none).
  virtual qint64 highScore(const QString& userId) = 0;
};

// What one client or one user may hold or send, far above what the app needs.
struct RelayLimits {
  int connectionsPerUser = 16;      // authenticated connections of one user at each role
  int liveRoomsPerCreator = 8;      // rooms a user created that are still alive
  qint64 maxPlayerTtlMs = 600000;   // the app uses 30000
  qint64 maxEmptyRoomMs = 300000;   // the app uses 0
  double eventsPerSecond = 40;      // room events and property changes per connection;
  double eventBurst = 120;          //   the table sends a few a second
  double requestsPerSecond = 10;    // matchmaking requests per connection (the app asks for
  double requestBurst = 60;         //   the counts every 2.5 s)
  int wrongPasswords = 5;           // on one connection, then it is closed
  qsizetype maxQueuedBytes = 1 << 20;  // waiting to be written to one connection
  // A lobby is told of its rooms' changes at most once per this much per lobby client (a
  // millisecond for 50 clients, 100 ms for 5,000): every publish costs a write per client.
  qint64 lobbyMicrosPerClient = 20;
};

struct RelayConfig {
  QHostAddress address = QHostAddress::LocalHost;
  quint16 nameServerPort = 5058;  // region lookup; the other roles take ports of their own
  quint16 matchmakingPort = 0;    // 0: pick a free one
  quint16 roomServerPort = 0;
  quint16 chatPort = 0;
  QString relayAppId;  // the realtime application id clients must present
  QString chatAppId;   // the chat application id
  QString region = QStringLiteral("US");
  RelayLimits limits;
};

}  // namespace corvane::services
