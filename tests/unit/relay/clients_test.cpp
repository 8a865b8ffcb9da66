// The two app clients' own rules that hold without a server: what an operation does
// in the wrong state, what it reports inside its call, and the handler slots.
#include <gtest/gtest.h>

#include <QCborArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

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
  // Both services are reached at one address, so the app id is what has to differ between the two
  // records.
  EXPECT_NE(chatAppInfo().AppId, info.AppId);
  EXPECT_EQ(chatAppInfo().ServerAddress, info.ServerAddress);
}

TEST(RoomClientAlone, WithoutMatchmakingPresenceAndCountsAnswerAtOnceWith1001) {
  ensureApp();
  RoomClient c(nowhere());
  // The timer runs from construction on, before any connection is asked for; 33 ms makes about 30
  // service steps a second.
  EXPECT_TRUE(c.serviceTimer().isActive());
  EXPECT_EQ(c.serviceTimer().interval(), 33);
  // The starting values differ from the expected ones, so a handler that is not called at all
  // fails the checks too.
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
  // No event loop runs between the calls and the checks, so the answers have to come from inside
  // the calls themselves.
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
  // Both handlers write into one list, which records the order between states and errors as well
  // as their values.
  QList<QString> reports;
  c.onStateChange = [&](int s) { reports.append(QStringLiteral("state %1").arg(s)); };
  c.onError = [&](int code, const QString&) { reports.append(QStringLiteral("error %1").arg(code)); };
  c.connectToRegion(QStringLiteral("US"));
  ASSERT_TRUE(spinUntil([&] { return reports.size() >= 3; }));
  // State 1 belongs to the start of the attempt. The error state comes before the error code, so a
  // handler for the code already finds the client in its final state.
  EXPECT_EQ(reports, (QList<QString>{"state 1", "state -1", "error 3002"}));
  // From Error a new connection may start; operations of other states do nothing.
  c.createRoom();
  c.joinRoom(QStringLiteral("x"));
  c.sendEvent(110, {});
  // Still the same three reports: in the error state these calls neither change the state nor
  // answer with an error.
  EXPECT_EQ(reports.size(), 3);
  c.connectToRegion(QStringLiteral("US"));
  // Read without waiting, so the state is reported inside connectToRegion. The same holds for
  // state 10 after disconnect, here while the attempt is still under way.
  EXPECT_EQ(reports.last(), "state 1");
  c.disconnect();
  EXPECT_EQ(reports.last(), "state 10");
}

TEST(RoomClientAlone, ResetListnersEmptiesSevenSlotsAndLeavesTheOthers) {
  ensureApp();
  RoomClient c(nowhere());
  // Counts calls that reach one of the seven slots due to be emptied; `kept` counts the four that
  // must survive.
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
  // The slots are called right after the reset, so each must still hold something callable:
  // calling an empty std::function throws.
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
  // Two of the four come from calling the slots directly, two through requests that answer at
  // once.
  EXPECT_EQ(kept, 4);
  // The module's own onRoomsListed still keeps the list.
  RoomMap rooms;
  rooms.insert(QStringLiteral("r"), RoomListEntry{});
  // This slot is the client's own and fills roomList; a reset that replaced it would leave the
  // list of rooms standing still.
  c.onRoomsListed(rooms);
  EXPECT_TRUE(c.roomList.contains("r"));
}

TEST(ChatClientAlone, OutsideChatConnectedNothingIsSentAndTheFieldsHoldTheirDefaults) {
  ensureApp();
  ChatServiceClient c(ChatAppInfo{QStringLiteral("ws://127.0.0.1:1"), QString::fromLatin1(kChatApp), "1.2"});
  EXPECT_EQ(c.defaultChannel, "Global");
  EXPECT_EQ(c.currentChannel, "Global");
  EXPECT_EQ(c.state(), rt::ChatIdle);
  // In the idle state the return value is the one sign that nothing went out, so callers have to
  // look at it.
  EXPECT_FALSE(c.subscribe({"Global"}, rt::SubscribeOptions{3}));
  EXPECT_FALSE(c.publishMessage("Global", {{"code", 102}}));
  EXPECT_FALSE(c.unsubscribe({"Global"}));
  QList<int> errors;
  c.onError = [&](int code, const QString&) { errors.append(code); };
  c.onStateChange = [](int) {};
  c.start(QStringLiteral("alice"));
  ASSERT_TRUE(spinUntil([&] { return !errors.isEmpty(); }));
  // The chat client has its own set of codes, so the same dead address gives a chat error here and
  // not the room client's 3002.
  EXPECT_EQ(errors.first(), rt::ChatServiceError::RegionLookupConnectFailed);
  EXPECT_EQ(c.state(), rt::ChatError);
  EXPECT_TRUE(c.timer()->isActive());  // the timer outlives failures and disconnects
}

}  // namespace

namespace {

TEST(RoomClientAlone, AServerThatNeverAnswersEndsInATimeoutOfItsFamily) {
  ensureApp();
  QTcpServer mute;  // takes the TCP connection and never speaks WebSocket
  // Port 0 lets the system pick a free port, which serverPort() then tells the client.
  ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
  // The limits are static and so shared by all links in the process; they are shortened before the
  // client is built so that the wait stays brief.
  rt::RelayLink::setTimeouts(100, 300);
  RoomClient c(RealtimeAppInfo{QStringLiteral("ws://127.0.0.1:%1").arg(mute.serverPort()),
                               QString::fromLatin1(kRelayApp), QStringLiteral("1.2")});
  QList<int> errors;
  c.onError = [&](int code, const QString&) { errors.append(code); };
  c.connectToRegion(QStringLiteral("US"));
  // The result is kept instead of asserted on the spot: a failing ASSERT leaves the test at once,
  // and the short limits would then stay in force for the tests after it.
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
  // A bare ChatPeer moves on when the test calls service(), so the test decides when a queued
  // report may come out.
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
  // Each round runs one service step before it looks at the condition; the event loop alone would
  // bring data in but deliver no reports.
  auto serviceUntil = [&](const std::function<bool()>& done) {
    return spinUntil([&] {
      c.service();
      return done();
    });
  };
  c.connectToChatRegion(QStringLiteral("US"));
  ASSERT_TRUE(serviceUntil([&] { return c.isChatConnected(); }));
  c.subscribe({"Limers", "Pros Only"});
  // A refused channel gets an entry as well, with the value false, so two entries mean that both
  // channels have been answered.
  ASSERT_TRUE(serviceUntil([&] { return subscribed.size() == 2; }));
  EXPECT_TRUE(subscribed.value("Limers"));
  // The default of true makes a missing entry fail, so this passes just for an explicit refusal.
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
    // True means that the message went out, not that it was accepted; the refusal follows later as
    // a report of its own.
    ASSERT_TRUE(c.publishMessage(k.channel, k.record));
    spinFor(150);  // the refusal has arrived by now, but waits for the service step
    EXPECT_TRUE(refused.isEmpty());
    ASSERT_TRUE(serviceUntil([&] { return !refused.isEmpty(); })) << k.code;
    // Exactly one report per publish, with the channel echoed as it was sent. For the nameless
    // channel the entry is therefore "|3404".
    EXPECT_EQ(refused, QList<QString>{QStringLiteral("%1|%2").arg(k.channel).arg(k.code)});
  }
  // A refused publish costs the message and not the connection.
  EXPECT_TRUE(c.isChatConnected());
}

}  // namespace

// A relay of the test's own, every role on one port, behind a pass-through that can fall
// silent: what each client reports when a connection ends, at each stage, as a table.
namespace {

// A client connects to `front_`, whose bytes are piped to the WebSocket server `ws_` behind it,
// and the path in the URL sets the role. At /names the sign-in yields the address of /service;
// there the client signs in, gets its lobby, and a join sends it on to /room, where a second join
// is answered with the room itself. Silence is imposed in the pipe, so the WebSocket side needs no
// knowledge of it.
class ScriptedRelay : public QObject {
 public:
  ScriptedRelay() : ws_(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode) {
    ws_.listen(QHostAddress::LocalHost, 0);
    connect(&ws_, &QWebSocketServer::newConnection, this, [this] {
      while (QWebSocket* s = ws_.nextPendingConnection()) accept(s);
    });
    front_.listen(QHostAddress::LocalHost, 0);
    connect(&front_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* in = front_.nextPendingConnection()) pipe(in);
    });
  }
  ~ScriptedRelay() override {
    // Every socket goes first, with nobody listening to it any more.
    const QObjectList sockets = children();
    // QObject::disconnect cuts the signal connections, not the network link. Without it, deleting
    // one socket could still run a handler that touches a sibling already deleted. Deleting them
    // here also matters because QObject would otherwise delete its children after `sockets_` and
    // the servers are gone.
    for (QObject* c : sockets) c->disconnect();
    qDeleteAll(sockets);
  }
  QString address() const { return QStringLiteral("ws://127.0.0.1:%1/names").arg(front_.serverPort()); }
  // The server ends every connection, after an error frame when `withError`.
  void closeAll(bool withError) {
    for (QWebSocket* s : std::as_const(sockets_)) {
      // The frame carries a text but no code, and the close follows at once. The client has to
      // report this as one error, not as an error and then a closed connection.
      if (withError) s->sendBinaryMessage(rt::encodeFrame(QStringLiteral("err"), QCborMap{{QStringLiteral("msg"), "x"}}));
      s->close();
    }
  }
  // Nothing passes either way any more, not even the answers to pings.
  void fallSilent() { silent_ = true; }
  bool refuseSignIn = false;  // the service role answers the sign-in with an error
  bool answerSignIn = true;   // false: the service role never answers the sign-in
  bool idle() const { return sockets_.isEmpty(); }

 private:
  void pipe(QTcpSocket* in) {
    // Taking over the socket as a child is what puts it within reach of the destructor's clean-up.
    in->setParent(this);
    auto* out = new QTcpSocket(this);
    out->connectToHost(QHostAddress::LocalHost, ws_.serverPort());
    connect(in, &QTcpSocket::readyRead, this, [this, in, out] {
      // Bytes are read even in silence and then dropped, so they are lost and not merely delayed.
      // Both TCP connections stay up, which leaves the client no sign except the missing answers.
      const QByteArray bytes = in->readAll();
      if (!silent_) out->write(bytes);
    });
    connect(out, &QTcpSocket::readyRead, this, [this, in, out] {
      const QByteArray bytes = out->readAll();
      if (!silent_) in->write(bytes);
    });
    // An end on either side is passed on to the other. Without this, a connection closed by the
    // server would look to the client like silence.
    connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
    connect(in, &QTcpSocket::disconnected, out, [out] { out->disconnectFromHost(); });
  }
  void accept(QWebSocket* s) {
    s->setParent(this);
    sockets_ << s;
    // Keeps the list to sockets that are still connected, which is what idle() and closeAll() rely
    // on.
    connect(s, &QWebSocket::disconnected, this, [this, s] { sockets_.removeAll(s); });
    // Read once and captured, because each connection keeps one role for its whole life.
    const QString role = s->requestUrl().path();
    connect(s, &QWebSocket::binaryMessageReceived, this, [this, s, role](const QByteArray& bytes) {
      const auto f = rt::decodeFrame(bytes);
      if (!f) return;
      const QString kind = f->value(QStringLiteral("t")).toString();
      auto send = [s](const QString& k, const QCborMap& body = {}) { s->sendBinaryMessage(rt::encodeFrame(k, body)); };
      // Built with the port of `front_` and not of `ws_`, so the connections to /service and /room
      // run through the pipe as well and can fall silent.
      const QString base = QStringLiteral("ws://127.0.0.1:%1").arg(front_.serverPort());
      if (kind == QLatin1String("auth")) {
        if (role == QLatin1String("/names")) return send(QStringLiteral("authOk"), {{QStringLiteral("addr"), base + "/service"}});
        // Returns before any answer is sent, and the silence covers the whole relay, so the
        // client's own time limit has to end the attempt.
        if (role == QLatin1String("/service") && !answerSignIn) return fallSilent();  // it hangs
        if (role == QLatin1String("/service") && refuseSignIn) {
          send(QStringLiteral("err"), {{QStringLiteral("code"), 3301}, {QStringLiteral("msg"), "refused"}});
          return s->close();
        }
        // Reached by /room and by a /service that accepts; no address goes along, since the client
        // stays on this connection.
        return send(QStringLiteral("authOk"));
      }
      // Sent back unchanged with the answers to a join, so that each answer names the request it
      // belongs to.
      const qint64 req = f->value(QStringLiteral("req")).toInteger();
      if (kind == QLatin1String("lobby")) send(QStringLiteral("lobby"), {{QStringLiteral("rooms"), QCborArray()}});
      // The service does not admit anyone itself: `go` names the room and the address where the
      // client has to join again.
      if (kind == QLatin1String("join") && role == QLatin1String("/service"))
        send(QStringLiteral("go"), {{QStringLiteral("req"), req}, {QStringLiteral("name"), "r1"}, {QStringLiteral("addr"), base + "/room"}});
      if (kind == QLatin1String("join") && role == QLatin1String("/room")) {
        // The joining client is the one actor in the room, so `me` and `master` below both point
        // to number 1.
        QCborMap actor{{QStringLiteral("nr"), 1}, {QStringLiteral("name"), "A"}, {QStringLiteral("active"), true}};
        send(QStringLiteral("joined"), {{QStringLiteral("req"), req},
                                       {QStringLiteral("room"), QCborMap{{QStringLiteral("name"), "r1"}, {QStringLiteral("max"), 4},
                                                                 {QStringLiteral("open"), true}, {QStringLiteral("visible"), true}}},
                                       {QStringLiteral("actors"), QCborArray{actor}},
                                       {QStringLiteral("me"), 1},
                                       {QStringLiteral("master"), 1}});
      }
    });
  }
  QWebSocketServer ws_;
  QTcpServer front_;
  QList<QWebSocket*> sockets_;
  bool silent_ = false;
};

struct Reports {
  QList<int> states, errors;
  QList<std::pair<int, int>> results;  // code, request
};
// Works for both kinds of client, as they share these two slots. The handlers keep a reference to
// `r`, so the Reports must outlive the client; the tests declare them first for that.
template <class C>
void record(C& c, Reports& r) {
  c.onStateChange = [&r](int s) { r.states << s; };
  c.onError = [&r](int code, const QString&) { r.errors << code; };
}


// The room codes the home scene acts on, and those the table acts on.
const QList<int> kHomeActsOn{1001, 1003, 1004, 2003};
const QList<int> kTableActsOn{1001, 1003, 2001, 2003};

class AgainstAScriptedRelay : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApp();
    rt::RelayLink::setTimeouts(100, 400);
  }
  // Runs after a failed ASSERT too, so the shortened limits of SetUp cannot leak into other tests.
  void TearDown() override { rt::RelayLink::setTimeouts(2000, 4500); }
  std::unique_ptr<RoomClient> roomClient(ScriptedRelay& relay, Reports& r) {
    auto c = std::make_unique<RoomClient>(RealtimeAppInfo{relay.address(), QString::fromLatin1(kRelayApp), "1.2"});
    c->setUserId(QStringLiteral("alice"));
    record(*c, r);
    c->onRequestResult = [&r](int code, const QString&, int request, const QVariantMap&) {
      r.results << std::make_pair(code, request);
    };
    return c;
  }
  std::unique_ptr<ChatServiceClient> chatClient(ScriptedRelay& relay, Reports& r) {
    auto c = std::make_unique<ChatServiceClient>(ChatAppInfo{relay.address(), QString::fromLatin1(kChatApp), "1.2"});
    record(*c, r);
    return c;
  }
  // A room client or a chat client, set off towards the region.
  std::unique_ptr<rt::RelayPeer> start(ScriptedRelay& relay, Reports& r, const std::string& which) {
    // Both branches return the common base, so one table can drive either client; the caller has
    // to remember which kind it asked for.
    if (which == "chat") {
      auto chat = chatClient(relay, r);
      chat->start(QStringLiteral("alice"));
      return chat;
    }
    auto room = roomClient(relay, r);
    room->connectToRegion(QStringLiteral("US"));
    return room;
  }
  static void end(ScriptedRelay& relay, const std::string& how) {
    if (how == "closes") relay.closeAll(false);
    if (how == "sends an error") relay.closeAll(true);
    if (how == "falls silent") relay.fallSilent();
  }
};

TEST_F(AgainstAScriptedRelay, ADroppedConnectionReportsErrorThenACodeItsScreenActsOn) {
  struct Case {
    std::string where, how;
    int code;
    QList<int> actedOn;  // what the screen listening there acts on
  };
  const QList<int> chatActsOn{rt::ChatServiceError::ChatServerError};
  const std::vector<Case> cases = {
      {"lobby", "closes", rt::RoomClientError::MatchmakingConnectClosed, kHomeActsOn},
      {"lobby", "falls silent", rt::RoomClientError::MatchmakingConnectClosed, kHomeActsOn},
      {"lobby", "sends an error", rt::RoomClientError::MatchmakingError, kHomeActsOn},
      {"room", "closes", rt::RoomClientError::RoomServerConnectClosed, kTableActsOn},
      {"room", "falls silent", rt::RoomClientError::RoomServerConnectClosed, kTableActsOn},
      {"room", "sends an error", rt::RoomClientError::RoomServerError, kTableActsOn},
      {"chat", "closes", rt::ChatServiceError::ChatServerError, chatActsOn},
      {"chat", "falls silent", rt::ChatServiceError::ChatServerError, chatActsOn},
      {"chat", "sends an error", rt::ChatServiceError::ChatServerError, chatActsOn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where + ", the server " + c.how);
    // A new relay for each case, because silence cannot be lifted again. It is declared before the
    // client and so destroyed after it.
    ScriptedRelay relay;
    Reports r;
    std::unique_ptr<rt::RelayPeer> client = start(relay, r, c.where == "chat" ? "chat" : "room");
    if (c.where == "chat") {
      ASSERT_TRUE(spinUntil([&] { return client->state() == rt::ChatConnected; }));
    } else {
      // The cast holds because start() was given "room" for all cases other than "chat".
      auto* room = static_cast<RoomClient*>(client.get());
      ASSERT_TRUE(spinUntil([&] { return room->isInLobby(); }));
      if (c.where == "room") {
        // The lobby comes first because the join is sent there; the client then changes over to a
        // connection of its own for the room.
        room->joinRoom(QStringLiteral("r1"));
        ASSERT_TRUE(spinUntil([&] { return room->isInRoom(); }));
      }
    }
    // Drops the states of the way up, so what remains was caused by the ending alone.
    r.states.clear();
    end(relay, c.how);
    ASSERT_TRUE(spinUntil([&] { return !r.errors.isEmpty(); }));
    // One state and one error, however the connection ended. The error frame is followed by a
    // close, and that close must not add a second report.
    EXPECT_EQ(r.states, QList<int>{-1});
    EXPECT_EQ(r.errors, QList<int>{c.code});
    // For the room client the lists hold plain numbers, so a renumbered constant would pass the
    // line above and fail here.
    EXPECT_TRUE(c.actedOn.contains(c.code));
  }
}

TEST_F(AgainstAScriptedRelay, ASignInThatFailsIsARefusalOrATimeoutOfItsFamily) {
  struct Case {
    std::string client, how;
    int code;
  };
  const std::vector<Case> cases = {
      {"room", "refuses", rt::RoomClientError::MatchmakingAuthFailed},
      {"room", "never answers", rt::RoomClientError::MatchmakingTimeout},
      {"chat", "refuses", rt::ChatServiceError::ChatAuthFailed},
      {"chat", "never answers", rt::ChatServiceError::ChatTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client + ": the service " + c.how);
    ScriptedRelay relay;
    // Both switches are set before the client starts, since the relay looks at them when the
    // sign-in arrives.
    relay.refuseSignIn = c.how == "refuses";
    relay.answerSignIn = c.how != "never answers";
    Reports r;
    std::unique_ptr<rt::RelayPeer> client = start(relay, r, c.client);
    ASSERT_TRUE(spinUntil([&] { return !r.errors.isEmpty(); }));
    // The name server has already let the client through, so it gets as far as state 3 in all four
    // cases and fails there. Room and chat clients use the same numbers for this stretch.
    EXPECT_EQ(r.states, (QList<int>{1, 2, 3, -1}));
    EXPECT_EQ(r.errors, QList<int>{c.code});
  }
}

TEST_F(AgainstAScriptedRelay, DisconnectReportsDisconnectedInsideEveryCall) {
  // Four starting points, including a client that has not connected yet and one that is already
  // disconnected: disconnect has to report each time, so a caller may rely on the answer.
  for (const std::string before : {"idle", "failed", "connected", "disconnected"}) {
    SCOPED_TRACE("a client " + before);
    ScriptedRelay relay;
    relay.refuseSignIn = before == "failed";
    Reports rr, cr;
    auto room = roomClient(relay, rr);
    auto chat = chatClient(relay, cr);
    if (before != "idle") {
      room->connectToRegion(QStringLiteral("US"));
      chat->start(QStringLiteral("alice"));
      ASSERT_TRUE(spinUntil([&] {
        // A "failed" client is ready once its error is in. The other two have to be fully
        // connected first, and "disconnected" is taken down again below.
        return before == "failed" ? !rr.errors.isEmpty() && !cr.errors.isEmpty()
                                  : room->isInLobby() && chat->isChatConnected();
      }));
    }
    if (before == "disconnected") {
      room->disconnect();
      chat->disconnect();
    }
    // Clears what the preparation reported, including the first disconnect, so just the calls
    // below are judged.
    rr.states.clear();
    cr.states.clear();
    room->disconnect();
    chat->disconnect();
    // Checked without running the event loop, so the report must have come inside the call.
    EXPECT_EQ(rr.states, QList<int>{rt::Disconnected});
    EXPECT_EQ(cr.states, QList<int>{rt::ChatDisconnected});
  }
}

TEST_F(AgainstAScriptedRelay, AStartForAnotherPlayerSignsTheChatInAgainAndOneForTheSameChangesNothing) {
  ScriptedRelay relay;
  Reports r;
  auto chat = chatClient(relay, r);
  chat->start(QStringLiteral("alice"));
  ASSERT_TRUE(spinUntil([&] { return chat->isChatConnected(); }));
  r.states.clear();
  chat->start(QStringLiteral("alice"));
  // Leaves time for a late report; without the wait, a new sign-in that starts a little later
  // would go unnoticed.
  spinFor(100);
  EXPECT_TRUE(r.states.isEmpty());
  EXPECT_TRUE(chat->isChatConnected());
  chat->start(QStringLiteral("bob"));
  // This wait works because start() leaves the connected state inside the call; otherwise it would
  // end at once on the old connection.
  ASSERT_TRUE(spinUntil([&] { return chat->isChatConnected(); }));
  // The old session ends first with 10, then the new player goes through the whole sign-in from 1
  // to 4.
  EXPECT_EQ(r.states, (QList<int>{10, 1, 2, 3, 4}));
  EXPECT_EQ(chat->userId(), "bob");
}

TEST_F(AgainstAScriptedRelay, RequestsOnALinkThatIsNoLongerOpenAreReportedWithMinusOne) {
  ScriptedRelay relay;
  Reports r;
  auto client = roomClient(relay, r);
  client->connectToRegion(QStringLiteral("US"));
  ASSERT_TRUE(spinUntil([&] { return client->isInLobby(); }));
  client->joinRoom(QStringLiteral("r1"));
  ASSERT_TRUE(spinUntil([&] { return client->isInRoom(); }));
  // No service step from here on: the link ends while its report waits in the queue.
  const_cast<QTimer&>(client->serviceTimer()).stop();
  r.results.clear();
  relay.closeAll(false);
  // Tells that the relay's side is closed; the pause after it gives the client's socket time to
  // notice too.
  ASSERT_TRUE(spinUntil([&] { return relay.idle(); }));
  spinFor(100);
  // The client still counts itself in the room, because the end of the link is queued and has not
  // been serviced. The requests below fall into exactly this gap.
  ASSERT_TRUE(client->isInRoom());
  client->sendEvent(110, {{QStringLiteral("card"), 7}});
  client->joinedRoom().setOpen(false);
  // Each request fails inside its call with -1 and its own kind, so the caller can tell which of
  // the two was lost.
  EXPECT_EQ(r.results, (QList<std::pair<int, int>>{{-1, rt::RoomRequest::RaiseEvent}, {-1, rt::RoomRequest::SetRoomProperty}}));
  // The end of the link itself stays unreported until the single service step below brings it out.
  EXPECT_TRUE(r.errors.isEmpty());
  client->service();
  EXPECT_EQ(r.errors, QList<int>{rt::RoomClientError::RoomServerConnectClosed});
  // Out of the room an event is still nothing at all.
  r.results.clear();
  // That report has taken the client out of the room, so the same call now gives no result, not
  // even -1.
  client->sendEvent(110, {});
  EXPECT_TRUE(r.results.isEmpty());
}

}  // namespace
