/*
 * Runs room and chat clients against live services to check that a player's identity is tied to
 * the session ticket and not to what the client claims. The tests register fresh accounts through
 * the backend, hand id and ticket to relay clients, then poll for up to 15 seconds until a
 * callback or state shows the result. One covers entry to the lobby, the other chat senders and
 * the history kept over a restart.
 */
#include <gtest/gtest.h>

#include "servicesProcess.h"
#include "src/keys.h"
#include "src/scripts/chatClient.h"
#include "src/scripts/client.h"

using namespace corvane;

namespace {

struct Account {
  QString id, ticket;
};

class RelayOnServices : public e2e::BackendClientTest {
 protected:
  Account newAccount(const QString& name) {
    auto c = newClient();
    const QJsonObject d = registerPlayer(*c, name);
    return {d.value("BackendId").toString(), d.value("SessionTicket").toString()};
  }
  RealtimeAppInfo roomInfo() const {
    return {services->nameServer(), QString::fromUtf8(keys::RELAY_APP_ID), QString::fromUtf8(multiplayerVersion)};
  }
  ChatAppInfo chatInfo() const {
    return {services->nameServer(), QString::fromUtf8(keys::CHAT_APP_ID), QString::fromUtf8(multiplayerVersion)};
  }
  // A timeout is recorded with EXPECT_TRUE, because ASSERT_TRUE does not compile in a function
  // that returns a value. The caller then still gets a client, though not a connected one.
  std::unique_ptr<ChatServiceClient> chatFor(const Account& a) {
    auto chat = std::make_unique<ChatServiceClient>(chatInfo());
    chat->setSessionTicket(a.ticket);
    chat->start(a.id);
    EXPECT_TRUE(e2e::runUntil([&] { return chat->state() == platform::realtime::ChatConnected; }, 15000));
    return chat;
  }
};

TEST_F(RelayOnServices, ALiveSessionReachesTheLobbyAndAForgedOneIsRefused) {
  const Account ann = newAccount("annrelay");
  RoomClient room(roomInfo());
  room.setUserId(ann.id);
  room.setSessionTicket(ann.ticket);
  room.connectToRegion(QString::fromUtf8(relayRegion));
  ASSERT_TRUE(e2e::runUntil([&] { return room.isInLobby(); }, 15000));

  // The same user id with a ticket that is not its own never gets in.
  const Account bob = newAccount("bobrelay");
  RoomClient forged(roomInfo());
  int errorCode = 0;
  // The wait below ends on a nonzero code, so the refusal has to be reported through onError;
  // silence until the timeout fails the test.
  forged.onError = [&](int code, const QString&) { errorCode = code; };
  forged.setUserId(ann.id);
  forged.setSessionTicket(bob.ticket);
  forged.connectToRegion(QString::fromUtf8(relayRegion));
  ASSERT_TRUE(e2e::runUntil([&] { return errorCode != 0; }, 15000));
  EXPECT_FALSE(forged.isInLobby());
  // Ann's first connection uses the same user id, so the refused attempt must not have pushed it
  // out.
  EXPECT_TRUE(room.isInLobby());
}

TEST_F(RelayOnServices, ChatStampsTheSenderAndKeepsHistoryAcrossARestart) {
  const Account ann = newAccount("annchat");
  const Account bob = newAccount("bobchat");
  auto annChat = chatFor(ann);
  auto bobChat = chatFor(bob);

  QList<platform::realtime::ChannelMessage> bobSaw, annSaw;
  bobChat->onChannelMessages = [&](const QString&, const QList<platform::realtime::ChannelMessage>& m) { bobSaw += m; };
  annChat->onChannelMessages = [&](const QString&, const QList<platform::realtime::ChannelMessage>& m) { annSaw += m; };
  bool subscribed = false;
  bobChat->onSubscribed = [&](const QMap<QString, bool>&) { subscribed = true; };
  annChat->subscribe({"Global"});
  bobChat->subscribe({"Global"});
  // Both subscriptions must stand before the publish, or a listener could miss the only message.
  // Bob's shows in his callback, Ann's in her channel map.
  ASSERT_TRUE(e2e::runUntil([&] { return subscribed && annChat->subscribedChannels().value("Global"); }, 15000));

  // A sender written into the record changes nothing: the service stamps the publisher.
  annChat->publishMessage("Global", {{"code", 102}, {"msg", "Good game all"}, {"sender", bob.id}});
  ASSERT_TRUE(e2e::runUntil([&] { return !bobSaw.isEmpty() && !annSaw.isEmpty(); }, 15000));
  EXPECT_EQ(bobSaw.first().sender, ann.id);
  EXPECT_EQ(annSaw.first().sender, ann.id);  // the publisher hears its own message
  EXPECT_EQ(bobSaw.first().content.value("msg").toString(), QStringLiteral("Good game all"));

  annChat.reset();
  bobChat.reset();
  ASSERT_TRUE(services->restart()) << services->error.toStdString();

  // The session survives the restart (it is in the store), and so does the history.
  auto later = chatFor(bob);
  QList<platform::realtime::ChannelMessage> history;
  later->onChannelMessages = [&](const QString&, const QList<platform::realtime::ChannelMessage>& m) { history += m; };
  platform::realtime::SubscribeOptions options;
  // The message was published before this client existed, so it has to come from history; 3 leaves
  // room for the one message sent here.
  options.historyLength = 3;
  later->subscribe({"Global"}, options);
  ASSERT_TRUE(e2e::runUntil([&] { return !history.isEmpty(); }, 15000));
  EXPECT_EQ(history.last().sender, ann.id);
  EXPECT_EQ(history.last().content.value("msg").toString(), QStringLiteral("Good game all"));
}

}  // namespace
