#pragma once
// Test fixtures for the relay: a session authority with a fixed table of user id ->
// ticket, players' standing as a table, the chat history in the services' own store (a
// SQLite file), the relay started on free loopback ports, and helpers that spin the event
// loop until something holds.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "chatHistoryStore.h"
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

class TableAuthority : public services::SessionAuthority {
 public:
  void add(const QString& user, const QString& ticket) { tickets_.insert(user, ticket); }
  std::optional<services::VerifiedUser> verify(const QString& userId, const QString& ticket) override;
  int calls = 0;

 private:
  QHash<QString, QString> tickets_;
};

// What the chat reads about players and clans, as a table: players not in it have a High
// Score of 0, no clan and their user id in capitals as their name; no name is a clan's.
class TableDirectory : public services::ChatDirectory {
 public:
  void set(const QString& user, const services::ChatStanding& s) { standings_.insert(user, s); }
  std::optional<services::ChatStanding> standing(const QString& userId) override;
  bool clanOfChannel(const QString& channel, std::optional<services::ClanOfChannel>* clan) override;
  std::optional<QSet<QString>> clanMembers(const QString& clanId) override;

 private:
  QHash<QString, services::ChatStanding> standings_;
};

class RelayHarness {
 public:
  RelayHarness();
  ~RelayHarness();
  // (Re)starts the relay with a fresh server object; the history's store stays.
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
  TableDirectory directory;
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<store::ChatHistoryStore> history;
  services::ChatHistory* historyInstead = nullptr;  // when set, the chat keeps its history there
  std::unique_ptr<relay::RelayServer> server;
  services::RelayConfig config;
};

}  // namespace corvane::testkit
