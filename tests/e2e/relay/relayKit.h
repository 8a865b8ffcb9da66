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
#include <QWebSocket>
#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <memory>

#include "chatHistoryStore.h"
#include "common/serviceHooks.h"
#include "relay/relayServer.h"
#include "relay/wire.h"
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

// A client that speaks the relay's frames itself, as an attacker would. It reads and keeps
// everything it is sent.
struct RawClient {
  RawClient(quint16 port, const QString& user, const QString& ticket, const QString& version = QStringLiteral("1.2"),
            const QString& appId = QString::fromLatin1(kRelayApp));
  void send(const QString& kind, QCborMap body = {});
  int count(const QString& kind) const;
  // The "code" of the last frame of this kind, or -1.
  int lastCode(const QString& kind) const;
  bool authenticated() const { return count(QStringLiteral("authOk")) > 0; }
  QWebSocket socket;
  QList<relay::Frame> frames;
  qsizetype largestFrame = 0;  // bytes
  bool closed = false;
};

// A client that authenticates, may send a few frames, and never reads again: the kernel's
// buffers between it and the relay fill, and the rest waits at the relay.
class StalledReader {
 public:
  StalledReader(quint16 port, const QString& user, const QString& ticket, const QString& appId = QString::fromLatin1(kRelayApp));
  ~StalledReader();
  void send(const QString& kind, QCborMap body = {});
  // The relay reset the connection.
  bool cut() const;

 private:
  int fd_ = -1;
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

// What one room client heard.
struct Log {
  QList<int> states;
  QList<int> errors;
  QList<int> enters, inactives, exits;
  QList<std::pair<int, QVariantMap>> events;  // sender, content
  QList<int> results;
  bool joined = false;
  bool created = false;
};
void record(RoomClient& c, Log& log);

// A relay of the test's own, with room clients seated in rooms or waiting in the lobby.
class RoomFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  // A creator and joiners in one room, as c and logs; returns the room's name.
  QString seat(const QStringList& users, platform::realtime::CreateRoomOptions options = {});
  // A client of `user` in the lobby, recording into `log`; empty when it did not get there.
  std::unique_ptr<RoomClient> inLobby(const QString& user, Log& log, const QString& version = QStringLiteral("1.2"));

  RelayHarness relay;
  // What each seated client heard (a deque: the clients' handlers keep references into
  // it while later seats are added), and the clients, which go first, before the relay.
  std::deque<Log> logs;
  std::vector<std::unique_ptr<RoomClient>> c;
};

}  // namespace corvane::testkit
