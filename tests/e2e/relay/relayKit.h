#pragma once
// Test fixtures for the relay: a session authority with a fixed table of user id ->
// ticket, a chat history kept in a file, the relay started on free loopback ports, and
// helpers that spin the event loop until something holds.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "common/serviceHooks.h"
#include "relay/relayServer.h"
#include "src/scripts/chatClient.h"
#include "src/scripts/client.h"

namespace corvane::testkit {

inline constexpr char kRelayApp[] = "0f0e0d0c-1111-4222-8333-944455556666";
inline constexpr char kChatApp[] = "a1b2c3d4-7777-4888-9999-000011112222";

void ensureApp();

// Spins the event loop until `done` holds or `limitMs` passes; returns whether it held.
bool spinUntil(const std::function<bool()>& done, int limitMs = 10000);
void spinFor(int ms);

// Every user's display name is its id in capitals.
class TableAuthority : public services::SessionAuthority {
 public:
  void add(const QString& user, const QString& ticket) { tickets_.insert(user, ticket); }
  std::optional<services::VerifiedUser> verify(const QString& userId, const QString& ticket) override;
  int calls = 0;

 private:
  QHash<QString, QString> tickets_;
};

// Every message of every channel, appended to one CBOR file; read back whole on start.
class FileChatHistory : public services::ChatHistory {
 public:
  explicit FileChatHistory(const QString& path);
  bool append(const QString& appId, const QString& channel, const QCborMap& message) override;
  QList<QCborMap> last(const QString& appId, const QString& channel, int count) override;

 private:
  QString path_;
  QHash<QString, QList<QCborMap>> kept_;
};

class RelayHarness {
 public:
  RelayHarness();
  ~RelayHarness();
  // (Re)starts the relay with a fresh server object; the history file stays.
  bool start(QString* error = nullptr);
  void stop();
  QString nameServerUrl() const;
  QString ticketOf(const QString& user) const { return QStringLiteral("ticket-") + user; }
  // A room client for `user` with its ticket, pointed at this relay.
  std::unique_ptr<RoomClient> roomClient(const QString& user, const QString& version = QStringLiteral("1.2"),
                                         const QString& appId = QString::fromLatin1(kRelayApp));
  std::unique_ptr<ChatServiceClient> chatClient(const QString& user);
  // Connects and waits for the lobby.
  bool toLobby(RoomClient& c);

  TableAuthority authority;
  QTemporaryDir dir;
  std::unique_ptr<FileChatHistory> history;
  std::unique_ptr<relay::RelayServer> server;
  services::RelayConfig config;
};

}  // namespace corvane::testkit
