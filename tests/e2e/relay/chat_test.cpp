// Chat clients against the relay's chat service: subscribe, history, echo, order,
// restarts that keep the history, a record the store could not keep, and refused authentication.
#include <gtest/gtest.h>

#include "relayKit.h"

using namespace corvane;
using namespace corvane::testkit;
namespace rt = corvane::platform::realtime;

namespace {

// `order` puts subscribe answers and messages into one sequence, so a test can check which came
// first; `messages` keeps the full records for a look at their content.
struct ChatLog {
  QList<int> states;
  QList<int> errors;
  QList<QString> order;  // "sub:<channel>" or "msg:<sender>:<text>"
  QList<ChannelMessage> messages;
};

void record(ChatServiceClient& c, ChatLog& log) {
  c.onStateChange = [&log](int s) { log.states.append(s); };
  c.onError = [&log](int code, const QString&) { log.errors.append(code); };
  c.onSubscribed = [&log](const QMap<QString, bool>& r) {
    // The bool of each answer is not logged, so "sub:" means answered, not accepted. Several
    // channels in one answer come out in name order, as QMap sorts its keys.
    for (auto it = r.begin(); it != r.end(); ++it) log.order.append("sub:" + it.key());
  };
  c.onChannelMessages = [&log](const QString&, const QList<ChannelMessage>& msgs) {
    for (const ChannelMessage& m : msgs) {
      log.messages.append(m);
      log.order.append("msg:" + m.sender + ":" + m.content.value("content").toString());
    }
  };
}

QVariantMap text(const QString& t) { return {{"code", 102}, {"content", t}, {"avatar", 7}, {"id", "m-" + t}}; }
// A join notice: not a text, so that many may go out at once.
QVariantMap notice(const QString& t) { return {{"code", 101}, {"content", t}, {"avatar", 7}, {"id", "j-" + t}}; }

class ChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    ASSERT_TRUE(relay.start(&error)) << error.toStdString();
  }
  // An error ends the wait as well, so a refused client comes back at once, unconnected, with the
  // error code in its log.
  std::unique_ptr<ChatServiceClient> connected(const QString& user, ChatLog& log) {
    auto c = relay.chatClient(user);
    record(*c, log);
    c->start(user);
    EXPECT_TRUE(spinUntil([&] { return c->isChatConnected() || !log.errors.isEmpty(); }));
    return c;
  }
  RelayHarness relay;
};

TEST_F(ChatTest, StartWalksTheStatesAndTwoStartsKeepOneTimer) {
  auto c = relay.chatClient(QStringLiteral("alice"));
  ChatLog log;
  record(*c, log);
  EXPECT_EQ(c->timer(), nullptr);
  c->start(QStringLiteral("alice"));
  EXPECT_EQ(log.states, QList<int>{rt::ChatLocatingRegion});
  // The second start comes while the first is still under way. It must add neither a timer nor a
  // state: a walk begun twice would log 1, 1, 2, 3, 4 below instead of 1, 2, 3, 4.
  c->start(QStringLiteral("alice"));
  EXPECT_EQ(c->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
  EXPECT_TRUE(c->timer()->isActive());
  EXPECT_EQ(c->timer()->interval(), 100);
  ASSERT_TRUE(spinUntil([&] { return c->isChatConnected(); }));
  EXPECT_EQ(log.states, (QList<int>{1, 2, 3, 4}));
  EXPECT_EQ(c->userId(), "alice");
  c->disconnect();
  EXPECT_EQ(log.states.last(), rt::ChatDisconnected);
  // A disconnect reports its state at once but leaves the timer running; it is reset() that brings
  // the client back to idle.
  EXPECT_TRUE(c->timer()->isActive());
  c->reset();
  EXPECT_EQ(c->state(), rt::ChatIdle);
}

TEST_F(ChatTest, PublishBeforeConnectedSendsNothing) {
  ChatLog al;
  auto alice = connected(QStringLiteral("alice"), al);
  alice->subscribe({"Global"});
  ASSERT_TRUE(spinUntil([&] { return al.order.contains("sub:Global"); }));
  auto bob = relay.chatClient(QStringLiteral("bob"));
  ChatLog bl;
  record(*bob, bl);
  EXPECT_FALSE(bob->publishMessage("Global", text("early")));
  EXPECT_FALSE(bob->subscribe({"Global"}));
  bob->start(QStringLiteral("bob"));
  EXPECT_FALSE(bob->publishMessage("Global", text("still early")));
  ASSERT_TRUE(spinUntil([&] { return bob->isChatConnected(); }));
  bob->subscribe({"Global"});
  ASSERT_TRUE(spinUntil([&] { return bl.order.contains("sub:Global"); }));
  EXPECT_TRUE(bob->publishMessage("Global", text("now")));
  ASSERT_TRUE(spinUntil([&] { return !al.messages.isEmpty(); }));
  // Comparing the whole log shows that the early texts were dropped, not queued: a queued one
  // would stand before "msg:bob:now".
  EXPECT_EQ(al.order, (QList<QString>{"sub:Global", "msg:bob:now"}));
}

TEST_F(ChatTest, ThePublisherGetsItsOwnRecordBackWithItsOwnIdAsSender) {
  ChatLog al, bl;
  auto alice = connected(QStringLiteral("alice"), al);
  auto bob = connected(QStringLiteral("bob"), bl);
  alice->subscribe({"Limers"});
  bob->subscribe({"Limers"});
  ASSERT_TRUE(spinUntil([&] { return al.order.size() == 1 && bl.order.size() == 1; }));
  QVariantMap record = text("hello");
  record.insert("sender", "carol");  // a forged sender in the record changes nothing
  alice->publishMessage("Limers", record);
  ASSERT_TRUE(spinUntil([&] { return al.messages.size() == 1 && bl.messages.size() == 1; }));
  // The sender is the user the publisher connected as, while the rest of the record, such as
  // avatar 7 and code 102, arrives as sent.
  EXPECT_EQ(al.messages.first().sender, "alice");
  EXPECT_EQ(bl.messages.first().sender, "alice");
  EXPECT_EQ(al.messages.first().content.value("avatar").toInt(), 7);
  EXPECT_EQ(al.messages.first().content.value("code").toInt(), 102);
}

TEST_F(ChatTest, SubscribeAnswersFirstThenAtMostTheLastThreeThenLiveMessages) {
  // Both players get a standing in the directory before they connect; no other test here sets one,
  // and no other uses Pros Only.
  for (const char* u : {"alice", "bob"}) relay.directory.set(u, services::ChatStanding{u, 100000, false, {}});
  ChatLog pl;
  auto publisher = connected(QStringLiteral("alice"), pl);
  publisher->subscribe({"Pros Only"});
  ASSERT_TRUE(spinUntil([&] { return pl.order.size() == 1; }));
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(publisher->publishMessage("Pros Only", notice(QString::number(i))));
  // The echoes show that the relay has all five before Bob subscribes; without this wait, a late
  // one could reach him as a live message and change what counts as history.
  ASSERT_TRUE(spinUntil([&] { return pl.messages.size() == 5; }));
  ChatLog bl;
  auto bob = connected(QStringLiteral("bob"), bl);
  bob->subscribe({"Pros Only"}, rt::SubscribeOptions{3});
  // One subscribe answer plus three of the five old messages: 3, 4 and 5. Message 6 goes out only
  // after them, so it must be live.
  ASSERT_TRUE(spinUntil([&] { return bl.order.size() == 4; }));
  publisher->publishMessage("Pros Only", notice("6"));
  ASSERT_TRUE(spinUntil([&] { return bl.order.size() == 5; }));
  EXPECT_EQ(bl.order, (QList<QString>{"sub:Pros Only", "msg:alice:3", "msg:alice:4", "msg:alice:5", "msg:alice:6"}));
  EXPECT_TRUE(bob->subscribedChannels().contains("Pros Only"));
  // Unsubscribed channels are dropped; an empty unsubscribe is harmless.
  QMap<QString, bool> unsub;
  bob->onUnsubscribed = [&](const QMap<QString, bool>& r) { unsub = r; };
  EXPECT_TRUE(bob->unsubscribe({}));
  EXPECT_TRUE(bob->unsubscribe({"Pros Only"}));
  ASSERT_TRUE(spinUntil([&] { return unsub.contains("Pros Only"); }));
  publisher->publishMessage("Pros Only", notice("7"));
  // The Global answer marks the end of the wait for message 7. Had 7 still been delivered, it
  // would have taken the sixth place in the log instead of "sub:Global".
  bob->subscribe({"Global"});
  ASSERT_TRUE(spinUntil([&] { return bl.order.size() == 6; }));
  EXPECT_EQ(bl.order.last(), "sub:Global");
  EXPECT_TRUE(bob->isChatConnected());
}

TEST_F(ChatTest, ARestartOfTheServicesKeepsTheHistory) {
  {
    ChatLog al;
    auto alice = connected(QStringLiteral("alice"), al);
    alice->subscribe({"Limers"});
    ASSERT_TRUE(spinUntil([&] { return al.order.size() == 1; }));
    for (const char* t : {"a", "b", "c", "d"}) alice->publishMessage("Limers", notice(t));
    ASSERT_TRUE(spinUntil([&] { return al.messages.size() == 4; }));
    // The server goes away under a connected client: it hears of it as the chat server's error.
    relay.stop();
    ASSERT_TRUE(spinUntil([&] { return !al.errors.isEmpty(); })) << al.states.last();
    EXPECT_EQ(al.errors.last(), rt::ChatServiceError::ChatServerError);
  }
  ASSERT_TRUE(relay.start());
  ChatLog bl;
  auto bob = connected(QStringLiteral("bob"), bl);
  // Bob was not there before the restart, so the messages he gets can only come from the kept
  // history: the last three of a, b, c, d.
  bob->subscribe({"Limers"}, rt::SubscribeOptions{3});
  ASSERT_TRUE(spinUntil([&] { return bl.messages.size() == 3; })) << QStringList(bl.order).join(",").toStdString() << bl.errors.size();
  EXPECT_EQ(bl.order, (QList<QString>{"sub:Limers", "msg:alice:b", "msg:alice:c", "msg:alice:d"}));
}

TEST_F(ChatTest, AWrongTicketIsRefused) {
  auto c = relay.chatClient(QStringLiteral("alice"));
  // The ticket names bob while the client starts as alice. The mismatch is refused at the region
  // lookup, so the client ends in the error state without having been connected.
  c->setSessionTicket(QStringLiteral("ticket-bob"));
  ChatLog log;
  record(*c, log);
  c->start(QStringLiteral("alice"));
  ASSERT_TRUE(spinUntil([&] { return !log.errors.isEmpty(); }));
  EXPECT_EQ(log.errors.last(), rt::ChatServiceError::RegionLookupAuthFailed);
  EXPECT_EQ(log.states.last(), rt::ChatError);
  EXPECT_FALSE(c->isChatConnected());
}

// A store that fails while `failing` holds, answering later as the real one does.
class FlakyHistory : public services::ChatHistory {
 public:
  void keep(QList<Record> records, std::function<void(bool)> done) override {
    if (!failing) kept += records;
    // The outcome is captured during the call, so changing `failing` before the answer arrives
    // does not alter it. The zero timer calls `done` on a later pass of the event loop, never
    // inside keep().
    QTimer::singleShot(0, [done, ok = !failing] { done(ok); });
  }
  QList<QCborMap> last(const QString&, const QString&, int, qint64) override { return {}; }
  bool failing = true;
  QList<Record> kept;
};

TEST_F(ChatTest, ARecordThatCouldNotBeKeptGoesToNobodyAndItsSenderHearsSo) {
  FlakyHistory flaky;
  // SetUp has already started the relay without this store, so it is started again once the
  // replacement is in place.
  relay.historyInstead = &flaky;
  ASSERT_TRUE(relay.start());
  ChatLog al, bl;
  auto alice = connected(QStringLiteral("alice"), al);
  auto bob = connected(QStringLiteral("bob"), bl);
  QList<int> refused;
  alice->onPublishRefused = [&](const QString&, int code, const QString&) { refused.append(code); };
  alice->subscribe({"Global"});
  bob->subscribe({"Global"});
  ASSERT_TRUE(spinUntil([&] { return al.order.size() == 1 && bl.order.size() == 1; }));
  alice->publishMessage("Global", notice("lost"));
  ASSERT_TRUE(spinUntil([&] { return !refused.isEmpty(); }));
  EXPECT_EQ(refused, QList<int>{3409});
  // Switched only after the refusal has come, so "lost" was surely judged by the failing store.
  flaky.failing = false;
  alice->publishMessage("Global", notice("kept"));
  ASSERT_TRUE(spinUntil([&] { return al.messages.size() == 1 && bl.messages.size() == 1; }));
  // Each log holds one message and it is "kept", so "lost" reached neither of them, its sender
  // included.
  EXPECT_EQ(bl.order.last(), "msg:alice:kept");
  EXPECT_EQ(al.order.last(), "msg:alice:kept");
  ASSERT_EQ(flaky.kept.size(), 1);
  EXPECT_EQ(flaky.kept.first().channel, "Global");
}

}  // namespace
