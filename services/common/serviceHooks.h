#pragma once
// The seams between the parts of corvane-services that live in one process: the relay
// and chat check sessions with the backend and keep chat history in the store, but
// know neither; the program wires them together.
#include <QCborMap>
#include <QHostAddress>
#include <QList>
#include <QString>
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
  virtual ~ChatHistory() = default;
  // Stores one published message; returns false when it could not be kept.
  virtual bool append(const QString& appId, const QString& channel, const QCborMap& message) = 0;
  // The newest `count` messages of the channel, oldest first.
  virtual QList<QCborMap> last(const QString& appId, const QString& channel, int count) = 0;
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
