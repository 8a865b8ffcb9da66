// The relay under attack: every test runs the attack over real sockets beside normal app
// clients, and shows the attack failing while the normal clients' requests are answered
// and their rooms' events arrive complete and in order.
#include <gtest/gtest.h>

#include <QCborArray>
#include <QThread>
#include <QTimer>

#include "relay/epollDispatcher.h"
#include "relay/wsRole.h"
#include "relayKit.h"

using namespace corvane;
using namespace corvane::testkit;
namespace rt = corvane::platform::realtime;
namespace code = corvane::relay::code;

namespace {

QCborMap map(std::initializer_list<std::pair<QString, QCborValue>> items) {
  QCborMap m;
  for (const auto& [k, v] : items) m.insert(k, v);
  return m;
}

class LimitsTest : public RoomFixture {
 protected:
  std::unique_ptr<RawClient> raw(quint16 port, const QString& user, const QString& version = QStringLiteral("1.2")) {
    auto r = std::make_unique<RawClient>(port, user, relay.ticketOf(user), version);
    EXPECT_TRUE(spinUntil([&] { return r->authenticated() || r->closed; })) << user.toStdString();
    return r;
  }
  // `n` numbered events from seat `from` to its room; every seated client must get them all,
  // in order, with its sender.
  void expectDelivered(size_t from, int n) {
    const int nr = c[from]->localActorNr();
    std::vector<int> before;
    for (const Log& l : logs) before.push_back(int(l.events.size()));
    for (int i = 0; i < n; ++i) c[from]->sendEvent(110, {{"seq", i}});
    for (size_t r = 0; r < c.size(); ++r) {
      if (!c[r] || !c[r]->isInRoom() || c[r]->joinedRoom().name != c[from]->joinedRoom().name) continue;
      ASSERT_TRUE(spinUntil([&] {
        return std::count_if(logs[r].events.begin() + before[r], logs[r].events.end(),
                             [&](const auto& e) { return e.first == nr; }) == n;
      })) << "seat " << r;
      int next = 0;
      for (auto it = logs[r].events.begin() + before[r]; it != logs[r].events.end(); ++it)
        if (it->first == nr) {
          EXPECT_EQ(it->second.value("seq").toInt(), next++);
        }
      EXPECT_TRUE(logs[r].errors.isEmpty());
    }
  }
  quint16 rooms() const { return relay.server->roomServerPort(); }
  quint16 lobby() const { return relay.server->matchmakingPort(); }
};

TEST_F(LimitsTest, OversizedOrOverlongSettingsAreRefusedAndTheLobbyStaysReadable) {
  const QString room = seat({"alice", "bob"});
  Log cl;
  auto carol = inLobby(QStringLiteral("carol"), cl);
  ASSERT_TRUE(carol);
  auto mallory = raw(rooms(), QStringLiteral("mallory"));
  const QString pad40k(40000, QChar('x')), pad4k(4000, QChar('x'));
  struct Case {
    const char* label;
    QCborMap create;
    int expected;
  };
  const Case cases[] = {
      {"room properties of 40 KB", map({{"props", map({{"pad", pad40k}})}}), code::TooLarge},
      {"actor properties of 4 KB", map({{"actorProps", map({{"pad", pad4k}})}}), code::TooLarge},
      {"a room name of 200 characters", map({{"name", QString(200, QChar('n'))}}), code::TooLarge},
      {"100 players", map({{"max", 100}}), code::TooLarge},
      {"players kept for 11 days", map({{"ttl", qint64(1e9)}}), code::TooLarge},
      {"an empty room kept for 11 days", map({{"emptyTtl", qint64(1e9)}}), code::TooLarge},
      {"a required score that is no whole number", map({{"props", map({{"minScore", 2.5}})}}), code::BadRequest},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    QCborMap body = k.create;
    body.insert(QStringLiteral("req"), 7);
    if (!body.contains(QStringLiteral("name"))) body.insert(QStringLiteral("name"), QStringLiteral("big"));
    const int before = mallory->count(QStringLiteral("res"));
    mallory->send(QStringLiteral("create"), body);
    ASSERT_TRUE(spinUntil([&] { return mallory->count(QStringLiteral("res")) > before; }));
    EXPECT_EQ(mallory->lastCode(QStringLiteral("res")), k.expected);
  }
  EXPECT_EQ(relay.server->roomCount(), 1);
  // A version name of 100 characters never gets in.
  auto longVersion = std::make_unique<RawClient>(lobby(), QStringLiteral("mallory"), relay.ticketOf(QStringLiteral("mallory")),
                                                 QString(100, QChar('9')));
  ASSERT_TRUE(spinUntil([&] { return longVersion->closed; }));
  EXPECT_EQ(longVersion->lastCode(QStringLiteral("err")), code::TooLarge);
  // A presence ask whose answer would not fit in a frame.
  auto asker = raw(lobby(), QStringLiteral("mallory"));
  QCborArray ids;
  for (int i = 0; i < 300; ++i) ids.append(QStringLiteral("player-%1").arg(i));
  asker->send(QStringLiteral("presence"), map({{"req", 3}, {"users", ids}}));
  ASSERT_TRUE(spinUntil([&] { return asker->count(QStringLiteral("presence")) == 1; }));
  EXPECT_EQ(asker->lastCode(QStringLiteral("presence")), code::TooLarge);
  // The normal clients: the lobby lists the room, and the room's events arrive.
  EXPECT_TRUE(carol->isInLobby());
  EXPECT_TRUE(carol->roomList.contains(room));
  expectDelivered(0, 20);
}

TEST_F(LimitsTest, ALobbyListLargerThanAFrameComesInFramesWithinTheLimitAndEndsWhole) {
  // 24 rooms with 7 KB of properties each: about 170 KB of list.
  std::vector<std::unique_ptr<RawClient>> creators;
  for (const QString& user : {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("dave")})
    for (int k = 0; k < 8; ++k) {
      creators.push_back(raw(rooms(), user));
      creators.back()->send(QStringLiteral("create"),
                            map({{"req", 1}, {"name", QStringLiteral("%1-%2").arg(user).arg(k)}, {"max", 4},
                                 {"props", map({{"pad", QString(7000, QChar('p'))}, {"n", k}})}}));
    }
  ASSERT_TRUE(spinUntil([&] { return relay.server->roomCount() == 24; }));
  // What a client that reads the frames itself sees.
  auto reader = raw(lobby(), QStringLiteral("carol"));
  reader->send(QStringLiteral("lobby"));
  QSet<QString> listed;
  ASSERT_TRUE(spinUntil([&] {
    listed.clear();
    for (const relay::Frame& f : std::as_const(reader->frames)) {
      const QCborArray rooms = f.body.value(f.kind == QLatin1String("lobby") ? QStringLiteral("rooms") : QStringLiteral("upd")).toArray();
      for (const QCborValue r : rooms) listed.insert(r.toMap().value(QStringLiteral("name")).toString());
    }
    return listed.size() == 24;
  }));
  ASSERT_GE(reader->frames.size(), 4);
  EXPECT_EQ(reader->frames[1].kind, "lobby");
  for (qsizetype i = 2; i < reader->frames.size(); ++i) EXPECT_EQ(reader->frames[i].kind, "rooms");
  EXPECT_LE(reader->largestFrame, relay::kMaxFrameBytes);
  // The app's client, which drops a link on a frame over the limit, ends with the whole list.
  auto erin = relay.roomClient(QStringLiteral("erin"));
  RoomMap all;
  erin->onRoomsChanged = [&](const RoomMap& a, const RoomMap&, const RoomMap&, const RoomMap&) { all = a; };
  ASSERT_TRUE(relay.toLobby(*erin));
  ASSERT_TRUE(spinUntil([&] { return all.size() == 24; }));
  EXPECT_TRUE(erin->isInLobby());
  for (const rt::RoomListEntry& e : std::as_const(all)) {
    EXPECT_EQ(e.customProperties.value("pad").toString().size(), 7000);
    EXPECT_TRUE(e.isOpen);
  }
}

TEST_F(LimitsTest, AReaderThatStopsReadingIsCutAndItsRoomGoesOn) {
  const QString room = seat({"alice", "bob"});
  StalledReader mallory(rooms(), QStringLiteral("mallory"), relay.ticketOf(QStringLiteral("mallory")));
  mallory.send(QStringLiteral("join"), map({{"req", 1}, {"name", room}}));
  ASSERT_TRUE(spinUntil([&] { return logs[0].enters.size() == 2; }));
  const int malloryNr = logs[0].enters.last();
  const int held = relay.server->connectionCount();
  // About 4 MB of events, which the stalled reader never takes.
  const QString pad(40000, QChar('e'));
  for (int i = 0; i < 100; ++i) c[0]->sendEvent(110, {{"seq", i}, {"pad", pad}});
  ASSERT_TRUE(spinUntil([&] { return logs[1].events.size() == 100; }, 30000));
  ASSERT_TRUE(spinUntil([&] { return logs[0].exits.contains(malloryNr) && logs[1].exits.contains(malloryNr); }));
  EXPECT_EQ(relay.server->connectionCount(), held - 1);
  EXPECT_TRUE(mallory.cut());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(logs[1].events[i].second.value("seq").toInt(), i);
  expectDelivered(1, 10);
}

TEST_F(LimitsTest, AChatSubscriberThatStopsReadingIsCutAndTheChannelGoesOn) {
  // A full channel history: 100 records of the largest size a publish may have.
  const QString scope = relay::WsRole::scopeOf(QString::fromLatin1(kChatApp), QStringLiteral("1.2"));
  QList<services::ChatHistory::Record> records;
  for (int i = 0; i < 100; ++i) {
    QCborMap m;
    m.insert(QStringLiteral("sender"), QStringLiteral("dave"));
    m.insert(QStringLiteral("content"), map({{"code", 102}, {"content", QString(1900, QChar('h'))}, {"n", i}}));
    records.append({scope, QStringLiteral("Global"), m});
  }
  bool kept = false;
  relay.history->keep(records, [&](bool ok) { kept = ok; });
  ASSERT_TRUE(spinUntil([&] { return kept; }));
  auto alice = relay.chatClient(QStringLiteral("alice"));
  QList<QString> heard;
  alice->onChannelMessages = [&](const QString&, const QList<rt::ChannelMessage>& msgs) {
    for (const auto& m : msgs)
      if (m.content.value("code").toInt() == 101) heard.append(m.content.value("content").toString());
  };
  bool subscribed = false;
  alice->onSubscribed = [&](const QMap<QString, bool>&) { subscribed = true; };
  alice->start(QStringLiteral("alice"));
  ASSERT_TRUE(spinUntil([&] { return alice->isChatConnected(); }));
  alice->subscribe({"Global"});
  ASSERT_TRUE(spinUntil([&] { return subscribed; }));
  const int held = relay.server->connectionCount();
  // Leaving and joining again brings the whole history each time; none of it is ever read.
  StalledReader mallory(relay.server->chatPort(), QStringLiteral("mallory"), relay.ticketOf(QStringLiteral("mallory")),
                        QString::fromLatin1(kChatApp));
  for (int i = 0; i < 10; ++i) {
    mallory.send(QStringLiteral("sub"), map({{"channels", QCborArray{QStringLiteral("Global")}}, {"history", 100}}));
    mallory.send(QStringLiteral("unsub"), map({{"channels", QCborArray{QStringLiteral("Global")}}}));
  }
  ASSERT_TRUE(spinUntil([&] { return mallory.cut(); }));
  EXPECT_EQ(relay.server->connectionCount(), held);
  // Join notices, which the chat does not hold to one per 2 s as it does texts.
  for (int i = 0; i < 5; ++i) alice->publishMessage("Global", {{"code", 101}, {"content", QString::number(i)}});
  ASSERT_TRUE(spinUntil([&] { return heard.size() == 5; }));
  EXPECT_EQ(heard, (QList<QString>{"0", "1", "2", "3", "4"}));
  EXPECT_TRUE(alice->isChatConnected());
}

TEST_F(LimitsTest, AnEventFloodIsCutToTheRateWithACodeWhileOtherRoomsKeepTheirOrder) {
  seat({"alice", "bob"});
  auto mallory = raw(rooms(), QStringLiteral("mallory"));
  mallory->send(QStringLiteral("create"), map({{"req", 1}, {"name", QStringLiteral("flood")}, {"max", 4}}));
  ASSERT_TRUE(spinUntil([&] { return mallory->count(QStringLiteral("joined")) == 1; }));
  auto trudy = raw(rooms(), QStringLiteral("trudy"));
  trudy->send(QStringLiteral("join"), map({{"req", 1}, {"name", QStringLiteral("flood")}}));
  ASSERT_TRUE(spinUntil([&] { return trudy->count(QStringLiteral("joined")) == 1; }));
  QElapsedTimer t;
  t.start();
  // Events past the room's rate are dropped, and the sender is told.
  for (int i = 0; i < 500; ++i)
    mallory->send(QStringLiteral("ev"), map({{"code", 110}, {"data", map({{"seq", i}})}}));
  expectDelivered(0, 30);
  expectDelivered(1, 30);
  ASSERT_TRUE(spinUntil([&] { return mallory->lastCode(QStringLiteral("res")) == code::TooManyEvents; }));
  spinFor(300);
  const double seconds = double(t.elapsed()) / 1000.0;
  const int got = trudy->count(QStringLiteral("ev"));
  // The burst and what the rate allowed since, no more; what did come is in order.
  EXPECT_GT(got, 0);
  EXPECT_LE(got, int(120 + 40 * seconds) + 1);
  int last = -1;
  for (const relay::Frame& f : std::as_const(trudy->frames))
    if (f.kind == QLatin1String("ev")) {
      const int seq = int(f.body.value(QStringLiteral("data")).toMap().value(QStringLiteral("seq")).toInteger());
      EXPECT_GT(seq, last);
      last = seq;
    }
  for (const relay::Frame& f : std::as_const(mallory->frames))
    if (f.kind == QLatin1String("res")) {
      EXPECT_EQ(f.body.value(QStringLiteral("op")).toString(), "ev");
    }
  EXPECT_FALSE(mallory->closed);
  // A flood far past any rate is cut off altogether.
  for (int i = 0; i < 5000; ++i)
    mallory->send(QStringLiteral("ev"), map({{"code", 110}, {"data", map({{"seq", 500 + i}})}}));
  ASSERT_TRUE(spinUntil([&] { return mallory->closed; }));
  EXPECT_EQ(mallory->lastCode(QStringLiteral("err")), code::TooManyRequests);
  expectDelivered(0, 30);
  EXPECT_TRUE(trudy->authenticated() && !trudy->closed);
}

TEST_F(LimitsTest, AMatchmakingRequestFloodClosesThatConnectionAlone) {
  Log cl;
  auto carol = inLobby(QStringLiteral("carol"), cl);
  ASSERT_TRUE(carol);
  auto mallory = raw(lobby(), QStringLiteral("mallory"));
  for (int i = 0; i < 1000; ++i) mallory->send(QStringLiteral("counts"));
  ASSERT_TRUE(spinUntil([&] { return mallory->closed; }));
  EXPECT_EQ(mallory->lastCode(QStringLiteral("err")), code::TooManyRequests);
  EXPECT_LE(mallory->count(QStringLiteral("counts")), 60);
  int countsCode = -1, presenceCode = -1;
  carol->onLobbyCounts = [&](int code, const QString&, const QList<rt::LobbyCount>&) { countsCode = code; };
  carol->onPresenceResult = [&](int code, const QString&, const QMap<QString, rt::PresenceEntry>&) { presenceCode = code; };
  carol->requestLobbyCounts();
  carol->queryPresence({"alice"});
  ASSERT_TRUE(spinUntil([&] { return countsCode == 0 && presenceCode == 0; }));
  EXPECT_TRUE(carol->isInLobby());
}

TEST_F(LimitsTest, OneUserHoldsNoMoreConnectionsOrLiveRoomsThanItsShare) {
  Log cl;
  auto carol = inLobby(QStringLiteral("carol"), cl);
  ASSERT_TRUE(carol);
  std::vector<std::unique_ptr<RawClient>> lobbyConns;
  for (int i = 0; i < 16; ++i) {
    lobbyConns.push_back(raw(lobby(), QStringLiteral("mallory")));
    ASSERT_TRUE(lobbyConns.back()->authenticated()) << i;
  }
  auto extra = std::make_unique<RawClient>(lobby(), QStringLiteral("mallory"), relay.ticketOf(QStringLiteral("mallory")));
  ASSERT_TRUE(spinUntil([&] { return extra->closed; }));
  EXPECT_EQ(extra->lastCode(QStringLiteral("err")), code::TooManyConnections);
  // Eight live rooms of one creator, and no ninth.
  std::vector<std::unique_ptr<RawClient>> creators;
  auto create = [&](const QString& name) {
    creators.push_back(raw(rooms(), QStringLiteral("mallory")));
    creators.back()->send(QStringLiteral("create"), map({{"req", 1}, {"name", name}, {"max", 4}}));
    EXPECT_TRUE(spinUntil([&] { return creators.back()->count(QStringLiteral("joined")) + creators.back()->count(QStringLiteral("res")) > 0; }));
    return creators.back()->count(QStringLiteral("joined")) == 1 ? 0 : creators.back()->lastCode(QStringLiteral("res"));
  };
  for (int i = 0; i < 8; ++i) ASSERT_EQ(create(QStringLiteral("m%1").arg(i)), 0) << i;
  EXPECT_EQ(create(QStringLiteral("m8")), code::TooManyRooms);
  // One of them ends, and there is room for another.
  creators.front().reset();
  ASSERT_TRUE(spinUntil([&] { return relay.server->roomCount() == 7; }));
  EXPECT_EQ(create(QStringLiteral("m9")), 0);
  // Another user is not held back by any of it.
  seat({"alice", "bob"});
  expectDelivered(0, 10);
  carol->requestLobbyCounts();
  int countsCode = -1;
  carol->onLobbyCounts = [&](int code, const QString&, const QList<rt::LobbyCount>&) { countsCode = code; };
  ASSERT_TRUE(spinUntil([&] { return countsCode == 0; }));
}

TEST_F(LimitsTest, MadeUpVersionsLeaveNothingBehindOnceTheirClientsGo) {
  Log cl;
  auto carol = inLobby(QStringLiteral("carol"), cl);
  ASSERT_TRUE(carol);
  const int scopes = relay.server->scopeCount();
  // 240 versions, 8 at a time (a creator's share of live rooms), each with a lobby client
  // and a room.
  for (int batch = 0; batch < 30; ++batch) {
    // The last batch has gone, with all it held.
    ASSERT_TRUE(spinUntil([&] { return relay.server->roomCount() == 0 && relay.server->scopeCount() == scopes; }));
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 8; ++i) {
      const QString version = QStringLiteral("made-up-%1").arg(batch * 8 + i);
      clients.push_back(raw(lobby(), QStringLiteral("mallory"), version));
      clients.back()->send(QStringLiteral("lobby"));
      clients.push_back(raw(rooms(), QStringLiteral("mallory"), version));
      clients.back()->send(QStringLiteral("create"), map({{"req", 1}, {"name", QStringLiteral("r")}, {"max", 4}}));
    }
    ASSERT_TRUE(spinUntil([&] { return relay.server->roomCount() == 8; })) << batch;
    EXPECT_EQ(relay.server->scopeCount(), scopes + 8);
  }
  ASSERT_TRUE(spinUntil([&] { return relay.server->roomCount() == 0 && relay.server->scopeCount() == scopes; }));
  EXPECT_TRUE(carol->isInLobby());
  int countsCode = -1;
  carol->onLobbyCounts = [&](int code, const QString&, const QList<rt::LobbyCount>&) { countsCode = code; };
  carol->requestLobbyCounts();
  ASSERT_TRUE(spinUntil([&] { return countsCode == 0; }));
}

TEST_F(LimitsTest, OnlyTheMasterOpensHidesOrChangesTheTimeToLive) {
  const QString room = seat({"alice"});
  auto mallory = raw(rooms(), QStringLiteral("mallory"));
  mallory->send(QStringLiteral("join"), map({{"req", 1}, {"name", room}}));
  ASSERT_TRUE(spinUntil([&] { return mallory->count(QStringLiteral("joined")) == 1 && logs[0].enters.size() == 1; }));
  const int malloryNr = logs[0].enters.first();
  // The start of a game: closed, hidden, and dropped players keep their seats.
  c[0]->joinedRoom().setOpen(false);
  c[0]->joinedRoom().setVisible(false);
  c[0]->joinedRoom().setSuspendedPlayerTime(30000);
  ASSERT_TRUE(spinUntil([&] { return logs[0].results.count(0) == 5; }));  // the lobby, the create, three changes
  struct Change {
    QString key;
    QCborValue value;
  };
  for (const Change& k : {Change{"open", true}, Change{"visible", true}, Change{"ttl", 0}}) {
    SCOPED_TRACE(k.key.toStdString());
    const int before = mallory->count(QStringLiteral("res"));
    mallory->send(QStringLiteral("setProp"), map({{"req", 9}, {"key", k.key}, {"value", k.value}}));
    ASSERT_TRUE(spinUntil([&] { return mallory->count(QStringLiteral("res")) > before; }));
    EXPECT_EQ(mallory->lastCode(QStringLiteral("res")), code::NotMaster);
  }
  // The master's limit on the time to live.
  c[0]->joinedRoom().setSuspendedPlayerTime(1000000000);
  ASSERT_TRUE(spinUntil([&] { return logs[0].results.size() == 6; }));
  EXPECT_EQ(logs[0].results.last(), code::TooLarge);
  // Nothing changed: the room stays out of the lobby, new players stay out, and the guest
  // that drops keeps its seat for the master's time.
  Log el;
  auto erin = inLobby(QStringLiteral("erin"), el);
  ASSERT_TRUE(erin);
  EXPECT_FALSE(erin->roomList.contains(room));
  erin->joinRoom(room);
  ASSERT_TRUE(spinUntil([&] { return el.results.size() == 2; }));
  EXPECT_EQ(el.results.last(), rt::RoomRefusal::RoomClosed);
  mallory.reset();
  ASSERT_TRUE(spinUntil([&] { return logs[0].inactives.contains(malloryNr); }));
  EXPECT_FALSE(logs[0].exits.contains(malloryNr));
  expectDelivered(0, 10);
}

TEST_F(LimitsTest, TheNamesOthersSeeAreTheOnesTheRelayAuthenticated) {
  Log al;
  auto alice = inLobby(QStringLiteral("alice"), al);
  ASSERT_TRUE(alice);
  auto bob = relay.roomClient(QStringLiteral("bob"));
  Log bl;
  record(*bob, bl);
  bob->setLocalActorName(QStringLiteral("ALICE"));
  bob->setLocalActorProperty(QStringLiteral("id"), QStringLiteral("alice"));
  ASSERT_TRUE(relay.toLobby(*bob));
  Log cl;
  auto carol = inLobby(QStringLiteral("carol"), cl);
  ASSERT_TRUE(carol);
  RoomMap lobbyRooms;
  carol->onRoomsChanged = [&](const RoomMap& all, const RoomMap&, const RoomMap&, const RoomMap&) { lobbyRooms = all; };
  rt::CreateRoomOptions o;
  o.maxPlayers = 4;
  o.customGameProperties = {{"host", "Mallory"}, {"creator", "Mallory"}, {"minScore", 0}};
  alice->createRoom(QString(), o);
  ASSERT_TRUE(spinUntil([&] { return al.joined; }));
  const QString room = alice->joinedRoom().name;
  bob->joinRoom(room);
  ASSERT_TRUE(spinUntil([&] { return bl.joined && al.enters.size() == 1; }));
  const rt::RoomActor seen = alice->roomActors().value(bob->localActorNr());
  EXPECT_EQ(seen.name, "BOB");
  EXPECT_EQ(seen.getCustomProperty("id").toString(), "bob");
  ASSERT_TRUE(spinUntil([&] { return lobbyRooms.contains(room); }));
  EXPECT_EQ(lobbyRooms.value(room).customProperties.value("host").toString(), "ALICE");
  EXPECT_EQ(lobbyRooms.value(room).customProperties.value("creator").toString(), "ALICE");
  EXPECT_EQ(alice->joinedRoom().customProperties.value("host").toString(), "ALICE");
  // A creator who set neither keeps neither.
  Log dl;
  auto dave = inLobby(QStringLiteral("dave"), dl);
  ASSERT_TRUE(dave);
  o.customGameProperties = {{"minScore", 0}};
  dave->createRoom(QString(), o);
  ASSERT_TRUE(spinUntil([&] { return dl.joined; }));
  const QString plain = dave->joinedRoom().name;
  ASSERT_TRUE(spinUntil([&] { return lobbyRooms.contains(plain); }));
  EXPECT_FALSE(lobbyRooms.value(plain).customProperties.contains("host"));
  EXPECT_FALSE(lobbyRooms.value(plain).customProperties.contains("creator"));
}

TEST_F(LimitsTest, FiveWrongPasswordsOnOneConnectionCloseItAndTheRightOneWorksInAnyCase) {
  rt::CreateRoomOptions o;
  o.customGameProperties = {{"password", "s3cret"}};
  const QString room = seat({"alice"}, o);
  auto mallory = raw(rooms(), QStringLiteral("mallory"));
  for (int i = 0; i < 4; ++i) {
    mallory->send(QStringLiteral("join"), map({{"req", i}, {"name", room}, {"password", QStringLiteral("guess%1").arg(i)}}));
    ASSERT_TRUE(spinUntil([&] { return mallory->count(QStringLiteral("res")) == i + 1; }));
    EXPECT_EQ(mallory->lastCode(QStringLiteral("res")), code::WrongPassword);
  }
  mallory->send(QStringLiteral("join"), map({{"req", 5}, {"name", room}, {"password", QStringLiteral("guess5")}}));
  ASSERT_TRUE(spinUntil([&] { return mallory->closed; }));
  EXPECT_EQ(mallory->lastCode(QStringLiteral("err")), code::TooManyWrongPasswords);
  EXPECT_EQ(mallory->count(QStringLiteral("joined")), 0);
  // The app lower-cases the password; typed in capitals it still joins.
  Log bl;
  auto bob = inLobby(QStringLiteral("bob"), bl);
  ASSERT_TRUE(bob);
  bob->joinRoom(room, rt::JoinRoomOptions{false, QStringLiteral("S3CRET")});
  ASSERT_TRUE(spinUntil([&] { return bl.joined; }));
  EXPECT_EQ(bob->joinedRoom().customProperties.value("password").typeId(), QMetaType::Bool);
  expectDelivered(0, 10);
}

TEST_F(LimitsTest, ALargeLobbyHearsOfChangesTogetherAndEndsWithEachRoomAsItIs) {
  // Two lobby clients stand for thousands: the lobby is told at most every 1.6 s.
  relay.config.limits.lobbyMicrosPerClient = 800000;
  QString error;
  ASSERT_TRUE(relay.start(&error)) << error.toStdString();
  Log bl;
  auto bob = inLobby(QStringLiteral("bob"), bl);
  ASSERT_TRUE(bob);
  RoomMap all;
  QList<QString> seen;  // "<room> open:<flag>" for every update of a room, "<room> gone" for its removal
  bob->onRoomsChanged = [&](const RoomMap& a, const RoomMap& updated, const RoomMap&, const RoomMap& removed) {
    all = a;
    for (auto it = updated.begin(); it != updated.end(); ++it)
      seen.append(QStringLiteral("%1 open:%2").arg(it.key()).arg(it->isOpen));
    for (auto it = removed.begin(); it != removed.end(); ++it) seen.append(it.key() + QStringLiteral(" gone"));
  };
  auto reader = raw(lobby(), QStringLiteral("carol"));
  reader->send(QStringLiteral("lobby"));
  ASSERT_TRUE(spinUntil([&] { return reader->count(QStringLiteral("lobby")) == 1; }));
  // Six rooms made one after another: the first is told at once, the others together.
  std::vector<std::unique_ptr<RawClient>> creators;
  for (int k = 0; k < 6; ++k) {
    creators.push_back(raw(rooms(), QStringLiteral("mallory")));
    creators.back()->send(QStringLiteral("create"), map({{"req", 1}, {"name", QStringLiteral("m%1").arg(k)}, {"max", 4}}));
  }
  ASSERT_TRUE(spinUntil([&] { return all.size() == 6; }));
  EXPECT_LE(reader->count(QStringLiteral("rooms")), 2);
  // Within one hold: a player joins one room, and another closes, then hides, in turns of
  // their own. The lobby sees the room closed before it goes, and the other with its player.
  seen.clear();
  auto trudy = raw(rooms(), QStringLiteral("trudy"));
  trudy->send(QStringLiteral("join"), map({{"req", 1}, {"name", QStringLiteral("m1")}}));
  ASSERT_TRUE(spinUntil([&] { return trudy->count(QStringLiteral("joined")) == 1; }));
  creators[0]->send(QStringLiteral("setProp"), map({{"req", 2}, {"key", QStringLiteral("open")}, {"value", false}}));
  spinFor(100);
  creators[0]->send(QStringLiteral("setProp"), map({{"req", 3}, {"key", QStringLiteral("visible")}, {"value", false}}));
  ASSERT_TRUE(spinUntil([&] { return seen.contains(QStringLiteral("m0 gone")); }));
  EXPECT_LT(seen.indexOf(QStringLiteral("m0 open:0")), seen.indexOf(QStringLiteral("m0 gone")));
  EXPECT_GE(seen.indexOf(QStringLiteral("m0 open:0")), 0);
  EXPECT_FALSE(all.contains(QStringLiteral("m0")));
  ASSERT_TRUE(spinUntil([&] { return all.value(QStringLiteral("m1")).playerCount == 2; }));
  EXPECT_EQ(all.size(), 5);
  // A client that comes in now gets the list as it is, at once.
  Log dl;
  auto dave = inLobby(QStringLiteral("dave"), dl);
  ASSERT_TRUE(dave);
  EXPECT_EQ(dave->roomList.size(), 5);
  EXPECT_FALSE(dave->roomList.contains(QStringLiteral("m0")));
  EXPECT_EQ(dave->roomList.value(QStringLiteral("m1")).playerCount, 2);
}

// The relay on a thread of its own, as corvane-services runs it, with a session check that
// can be made to stall (a store that does not answer for a while).
class StallingAuthority : public TableAuthority {
 public:
  std::optional<services::VerifiedUser> verify(const QString& userId, const QString& ticket) override {
    if (const int ms = stallMs.load()) QThread::msleep(ulong(ms));
    return TableAuthority::verify(userId, ticket);
  }
  std::atomic<int> stallMs{0};
};

TEST(RelayStall, TheSweepReadsWhatArrivedWhileTheServerWasBusyBeforeItDropsAnyone) {
  ensureApp();
  StallingAuthority authority;
  for (const char* u : {"alice", "bob", "carol", "dave"})
    authority.add(QString::fromLatin1(u), QStringLiteral("ticket-") + QString::fromLatin1(u));
  QThread thread;
  thread.setEventDispatcher(new relay::EpollDispatcher);
  thread.start();
  relay::RelayServer* server = nullptr;
  services::RelayConfig config;
  config.nameServerPort = 0;
  config.relayAppId = QString::fromLatin1(kRelayApp);
  config.chatAppId = QString::fromLatin1(kChatApp);
  auto* anchor = new QObject;  // runs what it is handed on the relay's thread
  anchor->moveToThread(&thread);
  QMetaObject::invokeMethod(
      anchor,
      [&] {
        server = new relay::RelayServer;
        if (!server->start(config, &authority, nullptr, nullptr)) {
          delete server;
          server = nullptr;
          return;
        }
        server->setKeepalive(200, 600);
      },
      Qt::BlockingQueuedConnection);
  ASSERT_TRUE(server);
  const quint16 port = server->matchmakingPort();
  std::vector<std::unique_ptr<RawClient>> healthy;
  for (const char* u : {"alice", "bob", "carol"}) {
    healthy.push_back(std::make_unique<RawClient>(port, QString::fromLatin1(u), QStringLiteral("ticket-") + QString::fromLatin1(u)));
    ASSERT_TRUE(spinUntil([&] { return healthy.back()->authenticated(); }));
  }
  // They keep pinging the whole time, as the app does when the server is quiet.
  QTimer pings;
  QObject::connect(&pings, &QTimer::timeout, [&] {
    for (auto& h : healthy) h->socket.ping();
  });
  pings.start(100);
  // The next session check holds the relay's thread for 1.5 s, well past the drop time.
  authority.stallMs = 1500;
  RawClient dave(port, QStringLiteral("dave"), QStringLiteral("ticket-dave"));
  ASSERT_TRUE(spinUntil([&] { return dave.authenticated(); }));
  authority.stallMs = 0;
  spinFor(1000);
  for (auto& h : healthy) EXPECT_FALSE(h->closed);
  EXPECT_FALSE(dave.closed);
  QMetaObject::invokeMethod(anchor, [&] {
    delete server;
    delete anchor;
  }, Qt::BlockingQueuedConnection);
  thread.quit();
  thread.wait();
}

}  // namespace
