// The two app clients' own rules that hold without a server: what an operation does
// in the wrong state, what it reports inside its call, and the handler slots.
#include <gtest/gtest.h>

#include <QTcpServer>

#include "relayKit.h"
#include "src/keys.h"

using namespace corvane;
using namespace corvane::testkit;
namespace rt = corvane::platform::realtime;

namespace {

RealtimeAppInfo nowhere() {
  // A port on loopback that nothing listens on.
  return RealtimeAppInfo{QStringLiteral("ws://127.0.0.1:1"), QString::fromLatin1(kRelayApp), QStringLiteral("1.2")};
}

TEST(RoomClientAlone, TheSettingsRecordComesFromTheServiceSettings) {
  const RealtimeAppInfo& info = realtimeAppInfo();
  EXPECT_EQ(info.ServerAddress, QString::fromUtf8(keys::NAME_SERVER));
  EXPECT_EQ(info.AppId, QString::fromUtf8(keys::RELAY_APP_ID));
  EXPECT_EQ(info.AppId.size(), 36);
  EXPECT_EQ(info.AppVersion, "1.2");
  EXPECT_NE(chatAppInfo().AppId, info.AppId);
  EXPECT_EQ(chatAppInfo().ServerAddress, info.ServerAddress);
}

TEST(RoomClientAlone, WithoutMatchmakingPresenceAndCountsAnswerAtOnceWith1001) {
  ensureApp();
  RoomClient c(nowhere());
  EXPECT_TRUE(c.serviceTimer().isActive());
  EXPECT_EQ(c.serviceTimer().interval(), 33);
  int presenceCode = 0, countsCode = 0;
  bool presenceEmpty = false, countsEmpty = false;
  c.onPresenceResult = [&](int code, const QString&, const QMap<QString, rt::PresenceEntry>& m) {
    presenceCode = code;
    presenceEmpty = m.isEmpty();
  };
  c.onLobbyCounts = [&](int code, const QString&, const QList<rt::LobbyCount>& l) {
    countsCode = code;
    countsEmpty = l.isEmpty();
  };
  c.queryPresence({"alice"});
  c.requestLobbyCounts();
  EXPECT_EQ(presenceCode, 1001);
  EXPECT_TRUE(presenceEmpty);
  EXPECT_EQ(countsCode, 1001);
  EXPECT_TRUE(countsEmpty);
}

TEST(RoomClientAlone, AFailedConnectionReportsErrorThenTheCodeOfItsFamily) {
  ensureApp();
  RoomClient c(nowhere());
  QList<QString> reports;
  c.onStateChange = [&](int s) { reports.append(QStringLiteral("state %1").arg(s)); };
  c.onError = [&](int code, const QString&) { reports.append(QStringLiteral("error %1").arg(code)); };
  c.connectToRegion(QStringLiteral("US"));
  ASSERT_TRUE(spinUntil([&] { return reports.size() >= 3; }));
  EXPECT_EQ(reports, (QList<QString>{"state 1", "state -1", "error 3002"}));
  // From Error a new connection may start; operations of other states do nothing.
  c.createRoom();
  c.joinRoom(QStringLiteral("x"));
  c.sendEvent(110, {});
  EXPECT_EQ(reports.size(), 3);
  c.connectToRegion(QStringLiteral("US"));
  EXPECT_EQ(reports.last(), "state 1");
  c.disconnect();
  EXPECT_EQ(reports.last(), "state 10");
}

TEST(RoomClientAlone, ResetListnersEmptiesSevenSlotsAndLeavesTheOthers) {
  ensureApp();
  RoomClient c(nowhere());
  int hits = 0;
  c.onRoomJoined = [&](bool) { ++hits; };
  c.onRequestResult = [&](int, const QString&, int, const QVariantMap&) { ++hits; };
  c.onStateChange = [&](int) { ++hits; };
  c.onError = [&](int, const QString&) { ++hits; };
  c.onEvent = [&](int, const QVariantMap&, int) { ++hits; };
  c.onActorExit = [&](const RoomActor&, bool) { ++hits; };
  c.onActorEnter = [&](const RoomActor&) { ++hits; };
  int kept = 0;
  c.onActorInactive = [&](const RoomActor&) { ++kept; };
  c.onRoomsChanged = [&](const RoomMap&, const RoomMap&, const RoomMap&, const RoomMap&) { ++kept; };
  c.onLobbyCounts = [&](int, const QString&, const QList<rt::LobbyCount>&) { ++kept; };
  c.onPresenceResult = [&](int, const QString&, const QMap<QString, rt::PresenceEntry>&) { ++kept; };
  c.resetListners();
  c.onRoomJoined(true);
  c.onRequestResult(1, {}, 0, {});
  c.onStateChange(1);
  c.onError(1, {});
  c.onEvent(1, {}, 1);
  c.onActorExit({}, true);
  c.onActorEnter({});
  EXPECT_EQ(hits, 0);
  c.onActorInactive({});
  c.onRoomsChanged({}, {}, {}, {});
  c.queryPresence({});   // answers at once: no matchmaking
  c.requestLobbyCounts();
  EXPECT_EQ(kept, 4);
  // The module's own onRoomsListed still keeps the list.
  RoomMap rooms;
  rooms.insert(QStringLiteral("r"), RoomListEntry{});
  c.onRoomsListed(rooms);
  EXPECT_TRUE(c.roomList.contains("r"));
}

TEST(ChatClientAlone, OutsideChatConnectedNothingIsSentAndTheFieldsHoldTheirDefaults) {
  ensureApp();
  ChatServiceClient c(ChatAppInfo{QStringLiteral("ws://127.0.0.1:1"), QString::fromLatin1(kChatApp), "1.2"});
  EXPECT_EQ(c.defaultChannel, "Global");
  EXPECT_EQ(c.currentChannel, "Global");
  EXPECT_EQ(c.state(), rt::ChatIdle);
  EXPECT_FALSE(c.subscribe({"Global"}, rt::SubscribeOptions{3}));
  EXPECT_FALSE(c.publishMessage("Global", {{"code", 102}}));
  EXPECT_FALSE(c.unsubscribe({"Global"}));
  QList<int> errors;
  c.onError = [&](int code, const QString&) { errors.append(code); };
  c.onStateChange = [](int) {};
  c.start(QStringLiteral("alice"));
  ASSERT_TRUE(spinUntil([&] { return !errors.isEmpty(); }));
  EXPECT_EQ(errors.first(), rt::ChatServiceError::RegionLookupConnectFailed);
  EXPECT_EQ(c.state(), rt::ChatError);
  EXPECT_TRUE(c.timer()->isActive());  // the timer outlives failures and disconnects
}

}  // namespace

namespace {

TEST(RoomClientAlone, AServerThatNeverAnswersEndsInATimeoutOfItsFamily) {
  ensureApp();
  QTcpServer mute;  // takes the TCP connection and never speaks WebSocket
  ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
  rt::RelayLink::setTimeouts(100, 300);
  RoomClient c(RealtimeAppInfo{QStringLiteral("ws://127.0.0.1:%1").arg(mute.serverPort()),
                               QString::fromLatin1(kRelayApp), QStringLiteral("1.2")});
  QList<int> errors;
  c.onError = [&](int code, const QString&) { errors.append(code); };
  c.connectToRegion(QStringLiteral("US"));
  const bool ended = spinUntil([&] { return !errors.isEmpty(); });
  rt::RelayLink::setTimeouts(2000, 4500);
  ASSERT_TRUE(ended);
  EXPECT_EQ(errors, QList<int>{rt::RoomClientError::RegionLookupTimeout});
  EXPECT_EQ(c.state(), rt::Error);
}

}  // namespace

namespace {

// A publish the chat service refuses comes back to its own slot, from the service step alone,
// with the channel and the code; a refused subscribe is answered through onSubscribed only.
TEST(ChatClientRefusals, ARefusedPublishReachesOnPublishRefusedInsideService) {
  RelayHarness relay;
  ASSERT_TRUE(relay.start());
  rt::ChatPeer c(relay.nameServerUrl(), QString::fromLatin1(kChatApp), QStringLiteral("1.2"));
  c.setUserId(QStringLiteral("alice"));
  c.setSessionTicket(relay.ticketOf(QStringLiteral("alice")));
  QList<QString> refused;
  c.onPublishRefused = [&](const QString& channel, int code, const QString& message) {
    refused.append(QStringLiteral("%1|%2").arg(channel).arg(code));
    EXPECT_FALSE(message.isEmpty());
  };
  QMap<QString, bool> subscribed;
  c.onSubscribed = [&](const QMap<QString, bool>& r) { subscribed.insert(r); };
  auto serviceUntil = [&](const std::function<bool()>& done) {
    return spinUntil([&] {
      c.service();
      return done();
    });
  };
  c.connectToChatRegion(QStringLiteral("US"));
  ASSERT_TRUE(serviceUntil([&] { return c.isChatConnected(); }));
  c.subscribe({"Limers", "Pros Only"});
  ASSERT_TRUE(serviceUntil([&] { return subscribed.size() == 2; }));
  EXPECT_TRUE(subscribed.value("Limers"));
  EXPECT_FALSE(subscribed.value("Pros Only", true)) << "a High Score of 0";
  EXPECT_TRUE(refused.isEmpty()) << "a refused subscribe is no refused publish";

  struct Case {
    QString channel;
    QVariantMap record;
    int code;
  };
  const QList<Case> cases{
      {"Pros Only", {{"code", 101}, {"content", "ALICE"}}, 3401},             // not subscribed
      {"", {{"code", 101}}, 3404},                                            // no channel name
      {"Limers", {{"code", 101}, {"content", QString(3000, 'x')}}, 3405},     // far larger than any record of the app
  };
  for (const Case& k : cases) {
    refused.clear();
    ASSERT_TRUE(c.publishMessage(k.channel, k.record));
    spinFor(150);  // the refusal has arrived by now, but waits for the service step
    EXPECT_TRUE(refused.isEmpty());
    ASSERT_TRUE(serviceUntil([&] { return !refused.isEmpty(); })) << k.code;
    EXPECT_EQ(refused, QList<QString>{QStringLiteral("%1|%2").arg(k.channel).arg(k.code)});
  }
  EXPECT_TRUE(c.isChatConnected());
}

}  // namespace
