// Room clients against the relay on loopback: the lobby, rooms, actors, events,
// drops and rejoins, the master client, presence, counts and authentication.
#include <gtest/gtest.h>

#include "relayKit.h"

using namespace corvane;
using namespace corvane::testkit;
namespace rt = corvane::platform::realtime;

namespace {

using RoomsTest = RoomFixture;

// Calls that must report before they return are checked with no spinning in between, so a report
// that came later through the event loop would fail the test.
TEST_F(RoomsTest, ConnectionWalksTheStatesToTheLobbyAndLeavesWithinTheCall) {
  auto client = relay.roomClient(QStringLiteral("alice"));
  Log log;
  record(*client, log);
  client->connectToRegion(QStringLiteral("US"));
  // LocatingRegion is reported inside the call.
  ASSERT_EQ(log.states, QList<int>{rt::LocatingRegion});
  ASSERT_TRUE(spinUntil([&] { return client->isInLobby(); }));
  // These are the raw state values, from LocatingRegion as 1 to the lobby as 5. Comparing the
  // whole list also catches a state that is skipped or reported twice.
  EXPECT_EQ(log.states, (QList<int>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(client->isConnectedToMatchmaking());
  // A second connect while connected does nothing.
  client->connectToRegion(QStringLiteral("US"));
  // Still five: the second connect added no state inside its call.
  EXPECT_EQ(log.states.size(), 5);
  client->disconnect();
  EXPECT_EQ(log.exits.size(), 1);  // the local actor alone
  EXPECT_EQ(log.states.last(), rt::Disconnected);
  client->reset();
  EXPECT_EQ(client->state(), rt::Idle);
  EXPECT_EQ(log.states.last(), rt::Disconnected);  // no report for Idle
}

// Each of the four sends 25 events, interleaved, and each must receive all 100, its own included.
// Order is required per sender only, not between senders.
TEST_F(RoomsTest, FourActorsGetEveryEventCompleteAndInOrderWithTheirSender) {
  seat({"alice", "bob", "carol", "dave"});
  QSet<int> numbers;
  for (auto& client : c) numbers.insert(client->localActorNr());
  ASSERT_EQ(numbers.size(), 4);
  EXPECT_EQ(c[2]->roomActors().size(), 4);
  EXPECT_EQ(c[3]->roomActors().value(c[0]->localActorNr()).getCustomProperty("id").toString(), "alice");
  const int perSender = 25;
  for (int n = 0; n < perSender; ++n) {
    for (int i = 0; i < 4; ++i) {
      QVariantMap content;
      content.insert("seq", n);
      content.insert("who", i);
      content.insert("flag", false);
      content.insert("sign", QStringLiteral("7"));
      // An empty list sits in the middle, so a size of 3 on arrival shows that it was not dropped.
      content.insert("hand", QVariantList{QVariantList{1, 2}, QVariantList{}, QVariantList{"x"}});
      c[i]->sendEvent(110, content);
    }
  }
  // Waits for at least 100 events in every log; the exact comparison below then fails if more have
  // come.
  ASSERT_TRUE(spinUntil([&] {
    for (auto& l : logs)
      if (l.events.size() < 4 * perSender) return false;
    return true;
  }));
  for (int r = 0; r < 4; ++r) {
    ASSERT_EQ(logs[r].events.size(), 4 * perSender);
    // A missing key starts at 0, so each sender's events must run 0, 1, 2 and so on. No sender has
    // more than 25, so 100 events in unbroken sequences means that none is missing.
    QHash<int, int> nextSeq;
    for (const auto& [sender, content] : logs[r].events) {
      const int who = content.value("who").toInt();
      EXPECT_EQ(sender, c[who]->localActorNr()) << "stamped with the sender's actor number";
      EXPECT_EQ(content.value("seq").toInt(), nextSeq[sender]++) << "per-sender order";
      // The types are checked as well as the values, because QVariant converts freely: the text 7
      // would also pass as the number 7.
      EXPECT_EQ(content.value("flag").typeId(), QMetaType::Bool);
      EXPECT_FALSE(content.contains("absent"));
      EXPECT_EQ(content.value("sign").typeId(), QMetaType::QString);
      EXPECT_EQ(content.value("hand").toList().size(), 3);
      EXPECT_EQ(content.value("hand").toList().at(0).toList().at(1).toInt(), 2);
    }
  }
}

// Follows one seat through a drop and a return. The seat keeps its actor number and properties on
// the relay, the others see the actor go inactive and enter again, and the closed room still lets
// its old player in.
TEST_F(RoomsTest, DroppedActorRejoinsWithinItsTimeWithItsOldNumberAndProperties) {
  const QString room = seat({"alice", "bob", "carol", "dave"});
  // Start of a game: closed, hidden, dropped players kept.
  c[0]->joinedRoom().setOpen(false);
  c[0]->joinedRoom().setVisible(false);
  c[0]->joinedRoom().setSuspendedPlayerTime(30000);
  // The suspended time must be in force before bob drops, or he would leave at once. Accepted
  // requests report 0, and entering the lobby already gave one of them.
  ASSERT_TRUE(spinUntil([&] { return logs[0].results.count(0) >= 4; }));
  const int bobNr = c[1]->localActorNr();
  // Destroying the client ends the connection without a call to disconnect(), which is how these
  // tests make a player drop.
  c[1].reset();  // bob's connection ends
  ASSERT_TRUE(spinUntil([&] { return logs[0].inactives.contains(bobNr) && logs[3].inactives.contains(bobNr); }));
  EXPECT_TRUE(logs[0].exits.isEmpty());

  Log backLog;
  auto back = inLobby(QStringLiteral("bob"), backLog);  // a fresh client: no actor properties of its own
  ASSERT_TRUE(back);
  // The first option asks for a rejoin, the second is the room's password.
  back->joinRoom(room, rt::JoinRoomOptions{true, {}});
  ASSERT_TRUE(spinUntil([&] { return backLog.joined; }));
  EXPECT_EQ(back->localActorNr(), bobNr);
  EXPECT_EQ(back->roomActors().value(bobNr).getCustomProperty("id").toString(), "bob");
  // The first enter was bob's original join, the second is his return; a rejoin is reported to the
  // others as an enter.
  ASSERT_TRUE(spinUntil([&] { return logs[0].enters.count(bobNr) == 2; }));
  EXPECT_EQ(c[0]->roomActors().value(bobNr).name, "BOB");
  EXPECT_EQ(back->masterActorNr(), c[0]->localActorNr());
  // A new player cannot get into the closed room, nor may the rejoiner enter twice.
  Log erinLog;
  auto erin = inLobby(QStringLiteral("erin"), erinLog);
  ASSERT_TRUE(erin);
  erin->joinRoom(room);
  // Entering the lobby gave the first result, so the answer to the join is the second.
  ASSERT_TRUE(spinUntil([&] { return erinLog.results.size() == 2; }));
  EXPECT_EQ(erinLog.results.last(), rt::RoomRefusal::RoomClosed);
  erin->joinRoom(room, rt::JoinRoomOptions{true, {}});
  ASSERT_TRUE(spinUntil([&] { return erinLog.results.size() == 3; }));
  // Erin never had a seat here, so there is nothing to take back, and the code differs from the
  // RoomClosed of a plain join.
  EXPECT_EQ(erinLog.results.last(), rt::RoomRefusal::RejoinRefused);
  // Events after the return reach the returning actor.
  c[0]->sendEvent(119, {{"id", "bob"}});
  ASSERT_TRUE(spinUntil([&] { return !backLog.events.isEmpty(); }));
  EXPECT_EQ(backLog.events.first().first, c[0]->localActorNr());
}

// The drop shows first as inactive and, once the time is over, as an exit. The log lists only
// grow, so waiting for the inactive report cannot miss it even if the exit has come by then.
TEST_F(RoomsTest, DroppedActorLeavesWhenItsTimeRunsOutAndRejoinIsThenRefused) {
  rt::CreateRoomOptions o;
  // In milliseconds: long enough to pass through the inactive stage, and far below the ten seconds
  // that spinUntil allows.
  o.suspendedPlayerTime = 300;
  const QString room = seat({"alice", "bob", "carol"}, o);
  const int carolNr = c[2]->localActorNr();
  c[2].reset();
  ASSERT_TRUE(spinUntil([&] { return logs[0].inactives.contains(carolNr); }));
  ASSERT_TRUE(spinUntil([&] { return logs[0].exits.contains(carolNr) && logs[1].exits.contains(carolNr); }));
  EXPECT_FALSE(c[0]->roomActors().contains(carolNr));
  Log backLog;
  auto back = inLobby(QStringLiteral("carol"), backLog);
  ASSERT_TRUE(back);
  back->joinRoom(room, rt::JoinRoomOptions{true, {}});
  ASSERT_TRUE(spinUntil([&] { return backLog.results.size() == 2; }));
  EXPECT_EQ(backLog.results.last(), rt::RoomRefusal::RejoinRefused);
  EXPECT_FALSE(backLog.joined);
}

// With no suspended time set, bob's drop is an exit straight away, with no inactive report before
// it. When alice leaves as well, the room has nobody left, so the lobby is told of its removal and
// the server's room count falls to 0.
TEST_F(RoomsTest, WithoutTimeToLiveADropLeavesAtOnceAndTheEmptyRoomEnds) {
  const QString room = seat({"alice", "bob"});
  auto watcher = relay.roomClient(QStringLiteral("carol"));
  Log wl;
  record(*watcher, wl);
  RoomMap removed;
  // Set before connecting, so that the first list is caught too. The handler stores the full list
  // in the client itself because the checks below read it there, and it gathers removals over
  // several reports.
  watcher->onRoomsChanged = [&](const RoomMap& all, const RoomMap&, const RoomMap&, const RoomMap& rem) {
    watcher->roomList = all;
    for (auto it = rem.begin(); it != rem.end(); ++it) removed.insert(it.key(), it.value());
  };
  ASSERT_TRUE(relay.toLobby(*watcher));
  ASSERT_TRUE(watcher->roomList.contains(room));
  EXPECT_EQ(watcher->roomList.value(room).playerCount, 2);
  const int bobNr = c[1]->localActorNr();
  c[1].reset();
  ASSERT_TRUE(spinUntil([&] { return logs[0].exits.contains(bobNr); }));
  EXPECT_TRUE(logs[0].inactives.isEmpty());
  c[0]->disconnect();
  ASSERT_TRUE(spinUntil([&] { return removed.contains(room); }));
  EXPECT_TRUE(removed.value(room).removed);
  EXPECT_FALSE(watcher->roomList.contains(room));
  EXPECT_EQ(relay.server->roomCount(), 0);
}

// A master who is only inactive keeps the role; it passes on when the seat is given up. Bob, who
// joined before carol, is then the expected successor, and both remaining clients must agree on
// him.
TEST_F(RoomsTest, CreatorStaysMasterWhileInactiveThenTheLowestActiveActorTakesOver) {
  rt::CreateRoomOptions o;
  // Long enough for the check that the role stays while the creator is inactive, short enough to
  // run out within one wait.
  o.suspendedPlayerTime = 1500;
  seat({"alice", "bob", "carol"}, o);
  const int creator = c[0]->localActorNr();
  EXPECT_EQ(c[1]->masterActorNr(), creator);
  EXPECT_EQ(c[2]->masterActorNr(), creator);
  c[0].reset();
  ASSERT_TRUE(spinUntil([&] { return logs[1].inactives.contains(creator); }));
  EXPECT_EQ(c[1]->masterActorNr(), creator);
  ASSERT_TRUE(spinUntil([&] { return logs[2].exits.contains(creator); }));
  ASSERT_TRUE(spinUntil([&] { return c[2]->masterActorNr() == c[1]->localActorNr(); }));
  EXPECT_EQ(c[1]->masterActorNr(), c[1]->localActorNr());
}

// Bob's first client is still connected when the second one rejoins. The second gets the same
// actor number, the first ends in the Error state, and alice sees no exit because the seat only
// changed hands.
TEST_F(RoomsTest, RejoinOverAStaleConnectionTakesTheSeatAndTheOldOneGetsAnError) {
  const QString room = seat({"alice", "bob"});
  const int bobNr = c[1]->localActorNr();
  Log sl;
  auto second = inLobby(QStringLiteral("bob"), sl);
  ASSERT_TRUE(second);
  second->joinRoom(room, rt::JoinRoomOptions{true, {}});
  ASSERT_TRUE(spinUntil([&] { return sl.joined; }));
  EXPECT_EQ(second->localActorNr(), bobNr);
  ASSERT_TRUE(spinUntil([&] { return !logs[1].errors.isEmpty(); }));
  EXPECT_EQ(logs[1].errors.last(), rt::RoomClientError::RoomServerError);
  EXPECT_EQ(logs[1].states.last(), rt::Error);
  EXPECT_TRUE(logs[0].exits.isEmpty());
}

// One client tries several rooms in turn, which works only because a refusal leaves it in the
// lobby.
TEST_F(RoomsTest, RefusedJoinsReportTheirCodeAndKeepTheLobby) {
  rt::CreateRoomOptions o;
  o.maxPlayers = 2;
  const QString room = seat({"alice", "bob"}, o);
  struct Case {
    QString room;
    int expected;
  };
  // A full room, a room that does not exist, and the second actor of a user id.
  Log el;
  auto erin = inLobby(QStringLiteral("erin"), el);
  ASSERT_TRUE(erin);
  for (const Case& k : {Case{room, rt::RoomRefusal::RoomFull},
                        Case{QStringLiteral("no-such-room"), rt::RoomRefusal::RoomNotFound}}) {
    // The count is taken before each join, so that an earlier refusal is not mistaken for the
    // answer to this one.
    const int before = el.results.size();
    erin->joinRoom(k.room);
    ASSERT_TRUE(spinUntil([&] { return el.results.size() > before; }));
    EXPECT_EQ(el.results.last(), k.expected);
    EXPECT_TRUE(erin->isInLobby());
  }
  Log bl;
  auto bob2 = inLobby(QStringLiteral("bob"), bl);
  ASSERT_TRUE(bob2);
  // The room is also full, yet the expected code is AlreadyInRoom: the check for a second actor of
  // the same user comes before the one for free seats.
  bob2->joinRoom(room);
  ASSERT_TRUE(spinUntil([&] { return bl.results.size() == 2; }));
  EXPECT_EQ(bl.results.last(), rt::RoomRefusal::AlreadyInRoom);
  EXPECT_FALSE(bl.joined);
}

// Only the creator's client holds the password as text. Bob is in the lobby before the room
// exists, so he learns of it through a list update and sees a flag in the password's place.
TEST_F(RoomsTest, PasswordStaysWithTheCreatorAndAWrongOneIsRefused) {
  Log al;
  auto alice = inLobby(QStringLiteral("alice"), al);
  ASSERT_TRUE(alice);
  Log bl;
  auto bob = inLobby(QStringLiteral("bob"), bl);
  ASSERT_TRUE(bob);
  rt::CreateRoomOptions o;
  o.maxPlayers = 4;
  o.customGameProperties = {{"password", "s3cret"}, {"minScore", 0}, {"rules", QVariantMap{{"Game Points", 2}}}};
  RoomMap lobby;
  bob->onRoomsChanged = [&](const RoomMap& all, const RoomMap&, const RoomMap&, const RoomMap&) { lobby = all; };
  alice->createRoom(QString(), o);
  ASSERT_TRUE(spinUntil([&] { return al.joined; }));
  const QString room = alice->joinedRoom().name;
  EXPECT_EQ(alice->joinedRoom().customProperties.value("password").toString(), "s3cret");
  // The lobby lists only that there is a password.
  ASSERT_TRUE(spinUntil([&] { return lobby.contains(room); }));
  // The type has to be checked, since the text itself would also convert to true and pass the next
  // line.
  EXPECT_EQ(lobby.value(room).customProperties.value("password").typeId(), QMetaType::Bool);
  EXPECT_TRUE(lobby.value(room).customProperties.value("password").toBool());
  EXPECT_EQ(lobby.value(room).customProperties.value("rules").toMap().value("Game Points").toInt(), 2);
  bob->joinRoom(room, rt::JoinRoomOptions{false, QStringLiteral("guess")});
  // Waits for the lobby as well as the refusal, because the next join starts from there.
  ASSERT_TRUE(spinUntil([&] { return bl.results.contains(rt::RoomRefusal::WrongPassword) && bob->isInLobby(); }));
  EXPECT_FALSE(bl.joined);
  bob->joinRoom(room, rt::JoinRoomOptions{false, QStringLiteral("s3cret")});
  ASSERT_TRUE(spinUntil([&] { return bl.joined; }));
  // Giving the right password does not reveal it either: inside the room bob still holds only the
  // flag.
  EXPECT_EQ(bob->joinedRoom().customProperties.value("password").typeId(), QMetaType::Bool);
}

// Closing and hiding are separate steps here: a closed room stays listed with isOpen false, and
// only a hidden one is removed.
TEST_F(RoomsTest, HidingARoomTakesItOutOfTheLobbyList) {
  const QString room = seat({"alice"});
  auto bob = relay.roomClient(QStringLiteral("bob"));
  ASSERT_TRUE(relay.toLobby(*bob));
  ASSERT_TRUE(bob->roomList.contains(room));
  RoomMap all, removed;
  bob->onRoomsChanged = [&](const RoomMap& a, const RoomMap&, const RoomMap&, const RoomMap& r) {
    all = a;
    removed.insert(r);
  };
  c[0]->joinedRoom().setOpen(false);
  // The room must be present as well, because value() on a missing key returns a default entry
  // that says nothing about this room.
  ASSERT_TRUE(spinUntil([&] { return all.contains(room) && !all.value(room).isOpen; }));
  c[0]->joinedRoom().setVisible(false);
  ASSERT_TRUE(spinUntil([&] { return removed.contains(room); }));
  EXPECT_FALSE(all.contains(room));
  // A client entering the lobby later does not see it either.
  auto carol = relay.roomClient(QStringLiteral("carol"));
  ASSERT_TRUE(relay.toLobby(*carol));
  EXPECT_FALSE(carol->roomList.contains(room));
}

// Unlike the test above, there is no wait between the changes, so the relay must not merge them
// into a bare removal.
TEST_F(RoomsTest, ARoomClosedAndHiddenInOneGoIsListedClosedBeforeItLeavesTheLobby) {
  const QString room = seat({"alice"});
  auto bob = relay.roomClient(QStringLiteral("bob"));
  ASSERT_TRUE(relay.toLobby(*bob));
  ASSERT_TRUE(bob->roomList.contains(room));
  QList<QString> seen;  // "open:<flag>" for every update of the room, "gone" for its removal
  bob->onRoomsChanged = [&](const RoomMap&, const RoomMap& updated, const RoomMap&, const RoomMap& removed) {
    if (updated.contains(room)) seen.append(QStringLiteral("open:%1").arg(updated.value(room).isOpen));
    if (removed.contains(room)) seen.append(QStringLiteral("gone"));
  };
  // The start of a game: the three changes leave together and reach the server together.
  c[0]->joinedRoom().setOpen(false);
  c[0]->joinedRoom().setVisible(false);
  c[0]->joinedRoom().setSuspendedPlayerTime(30000);
  ASSERT_TRUE(spinUntil([&] { return seen.contains("gone"); }));
  // The whole sequence is compared, so a repeated update or a removal with no closed update before
  // it fails.
  EXPECT_EQ(seen, (QList<QString>{"open:0", "gone"}));
}

// Presence is asked per user, not per connection: alice is online with her room's name, carol
// online with no room, and the unknown zed still gets an entry, marked offline.
TEST_F(RoomsTest, PresenceAndLobbyCounts) {
  const QString room = seat({"alice", "bob"});
  auto carol = relay.roomClient(QStringLiteral("carol"));
  ASSERT_TRUE(relay.toLobby(*carol));
  auto carolAgain = relay.roomClient(QStringLiteral("carol"));  // a second device of one account
  ASSERT_TRUE(relay.toLobby(*carolAgain));
  QMap<QString, rt::PresenceEntry> presence;
  // -2 stands for no answer yet, and is set again before the second query so that the first answer
  // cannot satisfy its wait.
  int presenceCode = -2;
  carol->onPresenceResult = [&](int code, const QString&, const QMap<QString, rt::PresenceEntry>& m) {
    presenceCode = code;
    presence = m;
  };
  carol->queryPresence({"alice", "carol", "zed"});
  ASSERT_TRUE(spinUntil([&] { return presenceCode != -2; }));
  EXPECT_EQ(presenceCode, 0);
  EXPECT_TRUE(presence.value("alice").online);
  EXPECT_EQ(presence.value("alice").roomId, room);
  EXPECT_TRUE(presence.value("carol").online);
  EXPECT_EQ(presence.value("carol").roomId, "");
  ASSERT_TRUE(presence.contains("zed"));
  EXPECT_FALSE(presence.value("zed").online);
  // Presence stays online while one of carol's connections is.
  carolAgain.reset();
  QList<rt::LobbyCount> counts;
  carol->onLobbyCounts = [&](int code, const QString&, const QList<rt::LobbyCount>& l) {
    if (code == 0) counts = l;
  };
  carol->requestLobbyCounts();
  ASSERT_TRUE(spinUntil([&] { return !counts.isEmpty(); }));
  // Alice and bob in the room and carol in the lobby make 3.
  EXPECT_EQ(counts.first().peerCount, 3);
  EXPECT_EQ(counts.first().gameCount, 1);
  presenceCode = -2;
  carol->queryPresence({"carol"});
  ASSERT_TRUE(spinUntil([&] { return presenceCode != -2; }));
  EXPECT_TRUE(presence.value("carol").online);
}

// A client in a room has left matchmaking, so it answers these queries itself. The checks follow
// each call without spinning, which shows that the callback ran inside it. The room list from the
// lobby remains readable.
TEST_F(RoomsTest, InARoomPresenceAndCountsAnswerAtOnceWith1001AndRoomListIsKept) {
  const QString first = seat({"alice"});
  Log bl;
  auto bob = inLobby(QStringLiteral("bob"), bl);
  ASSERT_TRUE(bob);
  ASSERT_TRUE(bob->roomList.contains(first));
  bob->createRoom();
  ASSERT_TRUE(spinUntil([&] { return bl.joined; }));
  EXPECT_TRUE(bl.created);
  EXPECT_FALSE(bob->isConnectedToMatchmaking());
  EXPECT_TRUE(bob->roomList.contains(first));
  int code = 0;
  bool answered = false;
  bob->onPresenceResult = [&](int got, const QString&, const QMap<QString, rt::PresenceEntry>& m) {
    code = got;
    // True only if the callback ran and its result was empty, so one flag checks both.
    answered = m.isEmpty();
  };
  bob->queryPresence({"alice"});
  EXPECT_TRUE(answered);
  EXPECT_EQ(code, 1001);
  answered = false;
  bob->onLobbyCounts = [&](int got, const QString&, const QList<rt::LobbyCount>& l) {
    code = got;
    answered = l.isEmpty();
  };
  bob->requestLobbyCounts();
  EXPECT_TRUE(answered);
  EXPECT_EQ(code, 1001);
}

// The four exits include bob's own. These handlers replace the ones from record() because Log does
// not keep the cleanup flag.
TEST_F(RoomsTest, DisconnectInARoomReportsEveryActorThenDisconnectedInsideTheCall) {
  seat({"alice", "bob", "carol", "dave"});
  QList<std::pair<int, bool>> exits;
  QList<int> states;
  c[1]->onActorExit = [&](const RoomActor& a, bool cleanup) { exits.append({a.actorNr, cleanup}); };
  c[1]->onStateChange = [&](int s) { states.append(s); };
  c[1]->disconnect();
  ASSERT_EQ(exits.size(), 4);
  for (const auto& e : exits) EXPECT_TRUE(e.second);
  EXPECT_EQ(states, QList<int>{rt::Disconnected});
}

// After resetListners the client still reports a player going inactive, but its own disconnect
// adds no exits and no state.
TEST_F(RoomsTest, AfterResetListnersDisconnectReportsNothingButInactiveStillArrives) {
  rt::CreateRoomOptions o;
  // Keeps carol inactive for the whole test, so that no exit of hers can disturb the counts
  // compared below.
  o.suspendedPlayerTime = 30000;
  seat({"alice", "bob", "carol"}, o);
  c[0]->resetListners();
  const int carolNr = c[2]->localActorNr();
  c[2].reset();
  ASSERT_TRUE(spinUntil([&] { return logs[0].inactives.contains(carolNr); }));
  const int before = logs[0].exits.size() + logs[0].states.size();
  c[0]->disconnect();
  EXPECT_EQ(logs[0].exits.size() + logs[0].states.size(), before);
}

// Bob is only in the lobby when he sends. Alice's own event comes back to her as proof that events
// flow, and the extra 100 ms give a stray one time to show up.
TEST_F(RoomsTest, SendEventOutsideARoomDeliversNothingAndRaisesNoError) {
  seat({"alice"});
  Log bl;
  auto bob = inLobby(QStringLiteral("bob"), bl);
  ASSERT_TRUE(bob);
  bob->sendEvent(110, {{"sign", 3}});
  c[0]->sendEvent(111, {{"sign", 4}});  // a marker that must be the only event
  ASSERT_TRUE(spinUntil([&] { return !logs[0].events.isEmpty(); }));
  spinFor(100);
  EXPECT_EQ(logs[0].events.size(), 1);
  EXPECT_TRUE(bl.errors.isEmpty());
  EXPECT_TRUE(bl.results.size() == 1 && bl.results.first() == 0);  // entering the lobby only
}

// One way of connecting with wrong credentials. An expectedError of -1 accepts whichever error
// comes.
struct AuthCase {
  const char* label;
  QString appId;
  QString version;
  bool goodTicket;
  int expectedError;
};

// Each case must end in the Error state and never in the lobby. The chat's application id is the
// exception to the title: the label places its refusal at matchmaking, so its code is left open.
TEST_F(RoomsTest, WrongApplicationIdOrTicketIsRefusedAtTheRegionLookup) {
  const AuthCase cases[] = {
      {"wrong app id", QStringLiteral("00000000-0000-4000-8000-000000000000"), "1.2", true,
       rt::RoomClientError::RegionLookupAuthFailed},
      {"chat app id for rooms at matchmaking", QString::fromLatin1(kChatApp), "1.2", true, -1},
      {"wrong ticket", QString::fromLatin1(kRelayApp), "1.2", false, rt::RoomClientError::RegionLookupAuthFailed},
      {"no version", QString::fromLatin1(kRelayApp), "", true, rt::RoomClientError::RegionLookupAuthFailed},
  };
  for (const AuthCase& k : cases) {
    SCOPED_TRACE(k.label);
    auto client = relay.roomClient(QStringLiteral("alice"), k.version, k.appId);
    // Replaces the valid ticket that roomClient() has set, and so must come before the connect.
    if (!k.goodTicket) client->setSessionTicket(QStringLiteral("forged"));
    Log log;
    record(*client, log);
    client->connectToRegion(QStringLiteral("US"));
    ASSERT_TRUE(spinUntil([&] { return !log.errors.isEmpty(); }));
    EXPECT_EQ(log.states.last(), rt::Error);
    if (k.expectedError > 0) {
      EXPECT_EQ(log.errors.last(), k.expectedError);
    }
    EXPECT_FALSE(client->isInLobby());
  }
}

// The ticket is a real one, but bob's, presented under alice's id. A role that only looked for a
// known ticket would let it in, so each must check the pair.
TEST_F(RoomsTest, EveryRoleChecksTheTicketItself) {
  // A client that skips the region lookup and goes straight to a role with a forged ticket.
  for (quint16 port : {relay.server->matchmakingPort(), relay.server->roomServerPort()}) {
    QCborMap auth;
    auth.insert(QStringLiteral("app"), QString::fromLatin1(kRelayApp));
    auth.insert(QStringLiteral("ver"), QStringLiteral("1.2"));
    auth.insert(QStringLiteral("user"), QStringLiteral("alice"));
    auth.insert(QStringLiteral("ticket"), QStringLiteral("ticket-bob"));
    rt::RelayLink link(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)), auth, nullptr);
    QList<QString> kinds;
    bool closed = false;
    ASSERT_TRUE(spinUntil([&] {
      rt::RelayLink::Item item;
      // Several items may be waiting at once, so each round empties the link before looking at
      // closed.
      while (link.take(&item)) {
        if (item.what == rt::RelayLink::Happening::Frame) kinds.append(item.frame.value("t").toString());
        if (item.what == rt::RelayLink::Happening::Closed) closed = true;
      }
      return closed;
    }));
    // Exactly one error frame before the close: any other frame, such as an acceptance, fails the
    // test.
    EXPECT_EQ(kinds, QList<QString>{"err"});
  }
}

// Both clients use the same application id, and only the versions differ, 1.2 and 1.1. Knowing the
// room's exact name does not help: the join is answered as if the room did not exist.
TEST_F(RoomsTest, ClientsOfAnotherVersionNeverMeet) {
  const QString room = seat({"alice"});
  Log ol;
  auto old = inLobby(QStringLiteral("bob"), ol, QStringLiteral("1.1"));
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->roomList.contains(room));
  EXPECT_TRUE(old->roomList.isEmpty());
  old->joinRoom(room);
  ASSERT_TRUE(spinUntil([&] { return ol.results.size() == 2; }));
  EXPECT_EQ(ol.results.last(), rt::RoomRefusal::RoomNotFound);
}

}  // namespace

namespace {

// An inactive player counts towards maxPlayers: alice active and bob inactive fill a room for two,
// so erin is refused.
TEST_F(RoomsTest, InactiveActorsHoldTheirSeatsAndKeepARoomOfOnlyInactiveActorsAlive) {
  rt::CreateRoomOptions o;
  o.maxPlayers = 2;
  o.suspendedPlayerTime = 1500;
  const QString room = seat({"alice", "bob"}, o);
  const int bobNr = c[1]->localActorNr();
  c[1].reset();
  ASSERT_TRUE(spinUntil([&] { return logs[0].inactives.contains(bobNr); }));
  Log el;
  auto erin = inLobby(QStringLiteral("erin"), el);
  ASSERT_TRUE(erin);
  erin->joinRoom(room);
  ASSERT_TRUE(spinUntil([&] { return el.results.size() == 2; }));
  EXPECT_EQ(el.results.last(), rt::RoomRefusal::RoomFull);
  // Now the creator drops too: nobody is active, and the room still takes a rejoin.
  c[0].reset();
  // The one connection left is erin's, which shows that the relay has noticed alice's drop before
  // she returns, while the room lives on without an active player.
  ASSERT_TRUE(spinUntil([&] { return relay.server->roomCount() == 1 && relay.server->connectionCount() == 1; }));
  Log al;
  auto alice = inLobby(QStringLiteral("alice"), al);
  ASSERT_TRUE(alice);
  alice->joinRoom(room, rt::JoinRoomOptions{true, {}});
  ASSERT_TRUE(spinUntil([&] { return al.joined; }));
  EXPECT_EQ(alice->masterActorNr(), alice->localActorNr());
  // Bob's time runs out while alice is back; then alice leaves and the room ends.
  ASSERT_TRUE(spinUntil([&] { return !alice->roomActors().contains(bobNr); }));
  alice->disconnect();
  ASSERT_TRUE(spinUntil([&] { return relay.server->roomCount() == 0; }));
}

// Both clients lose the same server, but the code depends on where each one was: 1003 for bob in
// the lobby, 2003 for alice in her room. Both must end in the Error state.
TEST_F(RoomsTest, WhenTheServerGoesAwayALobbyClientGets1003AndARoomClient2003) {
  seat({"alice"});
  Log bl;
  auto bob = inLobby(QStringLiteral("bob"), bl);
  ASSERT_TRUE(bob);
  // Destroys the server while its clients are still connected. The harness stops again when the
  // test ends, which then has nothing left to do.
  relay.stop();
  ASSERT_TRUE(spinUntil([&] { return !bl.errors.isEmpty() && !logs[0].errors.isEmpty(); }));
  EXPECT_EQ(bl.errors.last(), rt::RoomClientError::MatchmakingConnectClosed);
  EXPECT_EQ(logs[0].errors.last(), rt::RoomClientError::RoomServerConnectClosed);
  EXPECT_EQ(bl.states.last(), rt::Error);
  EXPECT_EQ(logs[0].states.last(), rt::Error);
}

}  // namespace
