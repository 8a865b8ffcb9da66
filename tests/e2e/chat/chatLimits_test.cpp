// Attacks on the chat service, each beside a normal client that must not notice them:
// oversized records and names, subscribes that ask for too much, floods of publishes, and
// made-up channel names that would grow the store.
#include "chatKit.h"
#include "chat/chatServer.h"
#include "relayKit.h"

using namespace e2e;
using corvane::testkit::spinFor;
using corvane::testkit::spinUntil;
namespace chatCode = corvane::chat::code;

class ChatLimits : public ChatServicesTest {
 protected:
  // A normal player on "Global" through the app's client, who talks and listens throughout.
  struct Bystander {
    std::unique_ptr<corvane::ChatServiceClient> client;
    QList<corvane::ChannelMessage> seen;
    QList<int> refused;
  };
  std::unique_ptr<Bystander> bystander(const QString& name, const QString& channel = "Global") {
    auto b = std::make_unique<Bystander>();
    b->client = app(s->registerPlayer(name));
    Bystander* p = b.get();
    b->client->onChannelMessages = [p](const QString&, const QList<corvane::ChannelMessage>& m) { p->seen += m; };
    b->client->onPublishRefused = [p](const QString&, int code, const QString&) { p->refused.append(code); };
    b->client->subscribe({channel}, {100});
    EXPECT_TRUE(spinUntil([&] { return b->client->subscribedChannels().contains(channel); }));
    return b;
  }
  // The bystander's own text comes back to it: its chat still works.
  void stillServed(Bystander& b, const QString& text, const QString& channel = "Global") {
    b.client->publishMessage(channel, chatRecord(102, text).toVariantMap());
    EXPECT_TRUE(spinUntil([&] { return !b.seen.isEmpty() && b.seen.last().content.value("content") == text; })) << text.toStdString();
    EXPECT_TRUE(b.refused.isEmpty());
    EXPECT_TRUE(b.client->isChatConnected());
  }
};
CORVANE_ENGINES(ChatLimits);

TEST_P(ChatLimits, OversizedRecordsAndChannelNamesAreRefusedAndKeepNobodyOut) {
  auto b = bystander("Bystander1");
  auto x = raw(s->registerPlayer("Attacker1"));
  x->sub({"Global"});
  ASSERT_TRUE(spinUntil([&] { return !x->frames("subscribed").isEmpty(); }));
  // One text the size of a frame, three of 30 KB, and records that are no map at all.
  x->pub("Global", chatRecord(102, QString(60000, 'a')));
  for (int i = 0; i < 3; ++i) x->pub("Global", chatRecord(101, QString(30000, 'b')));
  QCborMap notAMap;
  notAMap.insert(QStringLiteral("channel"), QStringLiteral("Global"));
  notAMap.insert(QStringLiteral("content"), QStringLiteral("just text"));
  x->send(QStringLiteral("pub"), notAMap);
  ASSERT_TRUE(spinUntil([&] { return x->refusals("pub").size() == 5; }));
  EXPECT_EQ(x->refusals("pub", "Global"), QList<int>(5, chatCode::BadRecord));
  // A channel name far longer than any clan's.
  const QString longName(200, 'c');
  x->clear();
  x->sub({longName});
  ASSERT_TRUE(spinUntil([&] { return !x->refusals("sub", longName).isEmpty(); }));
  EXPECT_EQ(x->refusals("sub", longName), QList<int>{chatCode::BadChannel});
  EXPECT_FALSE(x->frames("subscribed").first().value(QStringLiteral("result")).toMap().value(longName).toBool());
  EXPECT_TRUE(x->connected()) << "a refusal, not a close";

  stillServed(*b, "nothing big got through");
  EXPECT_EQ(b->seen.size(), 1);
  // A newcomer asking for the whole history gets it whole.
  auto late = bystander("Bystander2");
  spinFor(200);
  ASSERT_EQ(late->seen.size(), 1);
  EXPECT_EQ(late->seen.first().content.value("content").toString(), "nothing big got through");
  EXPECT_EQ(count("SELECT COUNT(*) FROM chat_messages"), 1);
}

TEST_P(ChatLimits, ASubscribeCountsRepeatedNamesOnceAndNamesOrHoldsOnlyABoundedNumberOfChannels) {
  // A full history of large records on "Global".
  auto talkers = crowd(5, "Filler", "Global");
  for (int n = 0; n < 100; ++n) talkers[n % 5]->pub("Global", chatRecord(101, QString(1800, 'f')));
  ASSERT_TRUE(spinUntil([&] { return talkers[0]->messages("Global").size() == 100; }, 20000));
  auto b = bystander("Bystander3");
  ASSERT_TRUE(spinUntil([&] { return b->seen.size() == 100; }));

  // One small frame naming the channel twenty times: one answer, one history.
  auto x = raw(s->registerPlayer("Attacker2"));
  x->sub(QStringList(20, "Global"), 100);
  ASSERT_TRUE(spinUntil([&] { return x->messages("Global").size() >= 100; }));
  spinFor(300);
  EXPECT_EQ(x->messages("Global").size(), 100);
  EXPECT_EQ(x->frames("subscribed").first().value(QStringLiteral("result")).toMap().size(), 1);
  EXPECT_LT(x->bytesIn(), 2 * 100 * 2048) << "the history once, not twenty times";

  // More names than a subscribe may carry: refused whole.
  QStringList nine;
  for (int i = 0; i < 9; ++i) nine.append(QStringLiteral("made-up %1").arg(i));
  x->clear();
  x->sub(nine);
  ASSERT_TRUE(spinUntil([&] { return !x->refusals("sub").isEmpty(); }));
  EXPECT_EQ(x->refusals("sub"), QList<int>{chatCode::TooManyChannels});
  EXPECT_TRUE(x->frames("subscribed").isEmpty());
  // Eight held at a time, "Global" included: the eighth name past it is refused.
  x->clear();
  x->sub(nine.mid(0, 8));
  ASSERT_TRUE(spinUntil([&] { return !x->frames("subscribed").isEmpty(); }));
  const QCborMap result = x->frames("subscribed").first().value(QStringLiteral("result")).toMap();
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(result.value(nine[i]).toBool()) << i;
  EXPECT_FALSE(result.value(nine[7]).toBool());
  ASSERT_TRUE(spinUntil([&] { return !x->refusals("sub", nine[7]).isEmpty(); }));
  EXPECT_EQ(x->refusals("sub", nine[7]), QList<int>{chatCode::TooManyChannels});
  // Subscribes beyond the connection's rate are refused too.
  for (int i = 0; i < 12; ++i) x->sub({"Global"});
  ASSERT_TRUE(spinUntil([&] { return x->refusals("sub").contains(chatCode::TooFast); }));
  stillServed(*b, "still here");
}

TEST_P(ChatLimits, AFloodOfPublishesIsRefusedBeyondTheRateWhileOthersAreServedInOrder) {
  auto b = bystander("Bystander4", "Limers");
  auto x = raw(s->registerPlayer("Flooder"));
  x->sub({"Limers"});
  ASSERT_TRUE(spinUntil([&] { return !x->frames("subscribed").isEmpty(); }));
  // Below the relay's cap on frames of any kind, past which the connection is cut whole.
  const int flood = 900;
  for (int i = 0; i < flood; ++i) x->pub("Limers", chatRecord(103, "true", QStringLiteral("n-%1").arg(i)));
  stillServed(*b, "through the flood", "Limers");
  ASSERT_TRUE(spinUntil([&] { return x->refusals("pub").size() + x->messages("Limers").size() >= flood + 1; }, 30000));
  const int delivered = int(x->messages("Limers").size()) - 1;  // the bystander's text is one
  EXPECT_EQ(x->refusals("pub", "Limers").count(chatCode::TooFast), flood - delivered);
  EXPECT_LT(delivered, 200) << "a burst and a few a second, not the flood";
  EXPECT_GE(delivered, 20);
  // What got through arrived in the order it was sent, and was kept as it went out.
  int last = -1;
  for (const QCborMap& m : x->messages("Limers")) {
    const QString id = m.value(QStringLiteral("content")).toMap().value(QStringLiteral("id")).toString();
    if (!id.startsWith("n-")) continue;
    const int n = id.mid(2).toInt();
    EXPECT_GT(n, last);
    last = n;
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM chat_messages WHERE channel = ?", {"Limers"}), qMin(delivered + 1, 100));
}

TEST_P(ChatLimits, MadeUpChannelNamesLeaveNothingInTheStoreAndAreForgotten) {
  auto b = bystander("Bystander5");
  const Account who = s->registerPlayer("Namer");
  auto x = raw(who);
  QStringList first, second;
  for (int i = 0; i < 8; ++i) {
    first.append(QStringLiteral("junk-a-%1").arg(i));
    second.append(QStringLiteral("junk-b-%1").arg(i));
  }
  x->sub(first);
  ASSERT_TRUE(spinUntil([&] { return !x->frames("subscribed").isEmpty(); }));
  for (const QString& ch : first) x->pub(ch, chatRecord(101, "Namer"));
  ASSERT_TRUE(spinUntil([&] { return x->messages(first.last()).size() == 1; }));
  // A second connection of the same player finds the player's channels all taken.
  auto y = raw(who);
  y->sub({"junk-c"});
  ASSERT_TRUE(spinUntil([&] { return !y->refusals("sub", "junk-c").isEmpty(); }));
  EXPECT_EQ(y->refusals("sub", "junk-c"), QList<int>{chatCode::TooManyChannels});
  // Left, they are gone: eight new names fit, and nothing said on them was kept.
  x->unsub(first);
  x->clear();
  x->sub(second, 100);
  ASSERT_TRUE(spinUntil([&] { return !x->frames("subscribed").isEmpty(); }));
  const QCborMap result = x->frames("subscribed").first().value(QStringLiteral("result")).toMap();
  for (const QString& ch : second) EXPECT_TRUE(result.value(ch).toBool()) << ch.toStdString();
  for (const QString& ch : second) x->pub(ch, chatRecord(101, "Namer"));
  ASSERT_TRUE(spinUntil([&] { return x->messages(second.last()).size() == 1; }));
  x->unsub(second);
  x->sub(first, 100);
  ASSERT_TRUE(spinUntil([&] { return x->frames("subscribed").size() == 2; }));
  spinFor(200);
  for (const QString& ch : first) EXPECT_TRUE(x->messages(ch).isEmpty()) << "no history on a made-up name";
  EXPECT_EQ(count("SELECT COUNT(*) FROM chat_messages WHERE channel LIKE ?", {"junk-%"}), 0);
  stillServed(*b, "unbothered");
}
