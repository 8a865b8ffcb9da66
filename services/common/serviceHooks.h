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

struct RelayConfig {
  QHostAddress address = QHostAddress::LocalHost;
  quint16 nameServerPort = 5058;  // region lookup; the other roles take ports of their own
  quint16 matchmakingPort = 0;    // 0: pick a free one
  quint16 roomServerPort = 0;
  quint16 chatPort = 0;
  QString relayAppId;  // the realtime application id clients must present
  QString chatAppId;   // the chat application id
  QString region = QStringLiteral("US");
};

}  // namespace corvane::services
