// Four devices in one process, each a table scene with its own room client signed in to its
// own account, play online tables through the relay of a running corvane-services.
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "config.h"
#include "quickHarness.h"
#include "realtime-app-info.h"
#include "servicesProcess.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/gameover.h"
#include "src/scenes/game.h"
#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/popup/gameMenu.h"
#include "src/scripts/client.h"
#include "startup.h"

using corvane::MatchState;
using corvane::RoomClient;
using corvane::TableScene;

namespace e2e {
namespace {

struct Device {
  std::unique_ptr<RoomClient> client;
  std::unique_ptr<TableScene> scene;
  QString id;
  QVariantList exits;
  // A device that shows its table: the scene lives in the window's Game.qml.
  std::unique_ptr<corvane::testing::QuickHarness> screen;
  TableScene* shown = nullptr;
};

class OnlineTable : public BackendClientTest {
 protected:
  void SetUp() override {
    BackendClientTest::SetUp();
    ASSERT_TRUE(data.isValid());
    saveTable::setFolder(data.path());
    TableScene::setTimeScale(40);
    TableScene::setSeed(777);
    TableScene::setExit({});
  }
  void TearDown() override {
    gameover::remove();
    gameMenu::remove();
    alertMessage::remove();
    TableScene::setRoomClient(nullptr);
    for (auto& d : devices) {
      d->screen.reset();
      d->scene.reset();
      d->client->resetListners();
      d->client->onActorInactive = {};
      d->client->disconnect();
    }
    devices.clear();
  }

  Device& device(const QString& name) {
    auto d = std::make_unique<Device>();
    auto c = newClient();
    const QJsonObject reg = registerPlayer(*c, name);
    d->id = reg.value("BackendId").toString();
    d->client = std::make_unique<RoomClient>(corvane::RealtimeAppInfo{
        services->nameServer(), QString::fromUtf8(keys::RELAY_APP_ID), QString::fromUtf8(corvane::multiplayerVersion)});
    d->client->setUserId(d->id);
    d->client->setSessionTicket(reg.value("SessionTicket").toString());
    d->client->setLocalActorName(name);
    d->client->setLocalActorProperty("avatar", int(devices.size()) + 3);
    d->client->setLocalActorProperty("id", d->id);
    EXPECT_TRUE(toLobby(*d));
    Device* raw = d.get();
    devices.push_back(std::move(d));
    return *raw;
  }

  // Connects the device's client to the lobby and gives it a fresh table scene.
  static bool toLobby(Device& d) {
    d.client->connectToRegion(QString::fromUtf8(corvane::relayRegion));
    const bool inLobby = runUntil([&] { return d.client->isInLobby(); }, 15000);
    d.scene = std::make_unique<TableScene>();
    d.scene->setClient(d.client.get());
    return inLobby;
  }

  // Opens the device's table on a screen: Game.qml with the record, on the device's client.
  static TableScene* onScreen(Device& d, const QVariantMap& params) {
    corvane::Startup::fillAppState(config::contentArea(640, 960));
    d.scene.reset();
    d.screen = std::make_unique<corvane::testing::QuickHarness>();
    TableScene::setRoomClient(d.client.get());
    QQuickItem* item = d.screen->load(QStringLiteral("qrc:/src/scenes/Game.qml"), {{"params", params}});
    TableScene::setRoomClient(nullptr);
    EXPECT_NE(item, nullptr) << d.screen->lastError().toStdString();
    d.shown = item ? qobject_cast<TableScene*>(item->property("controller").value<QObject*>()) : nullptr;
    return d.shown;
  }

  // The device goes away as the app leaves a table: its scene hears nothing of it.
  static void leave(Device& d) {
    d.client->resetListners();
    d.client->onActorInactive = {};
    d.client->disconnect();
    d.scene.reset();
    d.screen.reset();
    d.shown = nullptr;
  }

  static QVariantMap createRecord(int humans, int timer = 4) {
    return {{"offline", false},
            {"game", "Corvane"},
            {"createGame", true},
            {"maxPlayers", humans},
            {"customGameProperties",
             QVariantMap{{"rules", QVariantMap{{"Kick To Win", "Off"}, {"Game Points", 1}}},
                         {"playerCount", humans},
                         {"minScore", 0},
                         {"autoTimerOn", timer}}}};
  }
  static QVariantMap joinRecord(const QString& name) {
    return {{"searchGame", true}, {"name", name}, {"rejoin", false}};
  }

  // Every human answers its decisions at once: stay, no beg, the first legal card, any sign.
  static void playStep(TableScene& t) {
    if (t.over() || !t.game()) return;
    if (t.dialog() == 1) t.answerBeg(false);
    else if (t.dialog() == 2) t.answerDealer(false);
    else if (t.pickerOpen()) {
      const QVariantList l = t.signList();
      for (int id = 1; id <= 23; ++id)
        if (id != 12 && l.value(id).toInt() > 0) {
          t.pickSign(id);
          return;
        }
    } else if (t.handActive() && !t.playable().empty()) {
      t.tapCard(*t.playable().begin());
    }
  }

  // Creates the room on the first device and joins the others to it by name.
  void fill(int humans) {
    TableScene& host = *devices[0]->scene;
    ASSERT_TRUE(host.start(createRecord(humans)));
    ASSERT_TRUE(runUntil([&] { return !host.roomName().isEmpty() && host.seatList().size() == std::size_t(4 - humans + 1); }, 15000));
    const QString room = host.roomName();
    for (std::size_t i = 1; i < devices.size(); ++i) {
      ASSERT_TRUE(devices[i]->scene->start(joinRecord(room)));
      ASSERT_TRUE(runUntil([&] { return host.seatList().size() == 4 - humans + 1 + i; }, 15000));
    }
    ASSERT_TRUE(runUntil([&] {
        for (auto& d : devices)
        if (d->scene->lobby()->row(4).name == "Player") return false;
      return true;
    }, 15000));
  }

  // The first device hosts a table of two humans that the second joins; played until dealt.
  void playTwoUntilDealt() {
    TableScene& host = *devices[0]->scene;
    TableScene& guest = *devices[1]->scene;
    ASSERT_TRUE(host.start(createRecord(2)));
    ASSERT_TRUE(runUntil([&] { return host.seatList().size() == 3; }, 15000));
    ASSERT_TRUE(guest.start(joinRecord(host.roomName())));
    ASSERT_TRUE(runUntil([&] { return host.startVisible(); }, 15000));
    host.startGameTapped();
    ASSERT_TRUE(runUntil([&] {
      playStep(host);
      playStep(guest);
      return guest.game() && int(guest.game()->state()) > int(MatchState::Dealt);
    }, 60000));
  }

  // Every device plays on until each one's game is over.
  bool playAllToTheEnd() {
    return runUntil([&] {
      bool all = true;
      for (auto& d : devices) {
        playStep(*d->scene);
        all = all && d->scene->over();
      }
      return all;
    }, 240000);
  }

  QTemporaryDir data;
  std::vector<std::unique_ptr<Device>> devices;
};

TEST_F(OnlineTable, FourHumansPlayAWholeGameAndEveryDeviceShowsTheSameResult) {
  for (const char* n : {"OnHost", "OnTwo", "OnThree", "OnFour"}) device(n);
  fill(4);
  TableScene& host = *devices[0]->scene;

  // Every waiting room shows the host's list; only the host has the Start Game button.
  EXPECT_TRUE(host.startVisible());
  for (std::size_t i = 1; i < devices.size(); ++i) {
    EXPECT_FALSE(devices[i]->scene->startVisible());
    EXPECT_EQ(devices[i]->scene->lobby()->statusText(), "Waiting on Host to Start");
    EXPECT_EQ(devices[i]->scene->lobby()->row(1).name, "OnHost (Host)");
  }
  EXPECT_FALSE(host.lobby()->statusVisible());
  EXPECT_EQ(host.lobby()->row(4).name, "OnFour");
  EXPECT_EQ(devices[1]->scene->lobby()->row(2).team, 2);

  host.startGameTapped();
  EXPECT_FALSE(host.startVisible());
  ASSERT_TRUE(runUntil([&] {
    for (auto& d : devices)
      if (d->scene->lobby()->statusText() != "Game Starting In: 3" && !d->scene->controlsShown()) return false;
    return true;
  }, 15000));
  EXPECT_FALSE(devices[0]->client->joinedRoom().isOpen);
  EXPECT_EQ(devices[0]->client->joinedRoom().suspendedPlayerTime, 30000);

  ASSERT_TRUE(playAllToTheEnd());

  const corvane::ScorePair hostScore = host.game()->score();
  const int winner = hostScore[0] >= 14 ? 1 : 2;
  EXPECT_TRUE(hostScore[0] >= 14 || hostScore[1] >= 14);
  for (std::size_t i = 0; i < devices.size(); ++i) {
    TableScene& t = *devices[i]->scene;
    EXPECT_EQ(t.game()->score(), hostScore) << "device " << i + 1;
    EXPECT_EQ(t.game()->localNum(), int(i) + 1);
    // The device's own frame: seats 2 and 4 see the pair swapped.
    const corvane::ScorePair own = t.game()->deviceScore();
    const int ownTeam = (i % 2 == 0) ? 1 : 2;
    EXPECT_EQ(own[0] >= 14, ownTeam == winner) << "device " << i + 1;
    EXPECT_EQ(t.game()->state(), MatchState::MatchOver);
  }
}

TEST_F(OnlineTable, TwoHumansAndTwoComputersWithASeatMoveAndTheCountdown) {
  device("DuoHost");
  device("DuoGuest");
  TableScene& host = *devices[0]->scene;
  TableScene& guest = *devices[1]->scene;
  ASSERT_TRUE(host.start(createRecord(2)));
  ASSERT_TRUE(runUntil([&] { return host.seatList().size() == 3; }, 15000));
  EXPECT_FALSE(host.startVisible());
  EXPECT_EQ(host.seatList()[1].id, "comp-1");
  EXPECT_EQ(host.seatList()[2].id, "comp-2");
  EXPECT_NE(host.seatList()[1].name, host.seatList()[2].name);
  // The host's own panel follows the list it sent once the relay brings it back.
  EXPECT_TRUE(runUntil([&] { return host.lobby()->statusText() == "Waiting on Players: 3/4"; }, 15000));
  EXPECT_EQ(host.lobby()->row(2).name.endsWith(" (Bot)"), true);

  ASSERT_TRUE(guest.start(joinRecord(host.roomName())));
  ASSERT_TRUE(runUntil([&] { return guest.lobby()->row(4).name == "DuoGuest" && host.lobby()->row(4).name == "DuoGuest"; }, 15000));
  EXPECT_TRUE(host.startVisible());
  EXPECT_EQ(host.seatList()[3].id, devices[1]->id);
  // The guest's waiting room shows the room's rules.
  EXPECT_EQ(guest.lobby()->ruleLines().value(2), "Minimum Score to Play: 0");
  EXPECT_EQ(guest.lobby()->ruleLines().value(3), "Auto Play Timer: Off");

  // The guest's press changes nothing; the host's makes the guest its partner.
  guest.lobby()->onDownButtonRelease(3);
  host.lobby()->onDownButtonRelease(3);
  ASSERT_TRUE(runUntil([&] { return guest.lobby()->row(3).name == "DuoGuest"; }, 15000));
  EXPECT_EQ(host.seatList()[2].id, devices[1]->id);
  EXPECT_EQ(host.seatList()[3].id, "comp-2");
  EXPECT_TRUE(host.seatList()[3].comp);

  host.startGameTapped();
  ASSERT_TRUE(runUntil([&] { return guest.lobby()->statusText() == "Game Starting In: 3"; }, 15000));
  EXPECT_FALSE(guest.lobby()->cancelVisible());
  QStringList seen;
  ASSERT_TRUE(runUntil([&] {
    const QString t = guest.lobby()->statusText();
    if (!t.isEmpty() && (seen.isEmpty() || seen.last() != t)) seen << t;
    return guest.controlsShown();
  }, 15000));
  EXPECT_EQ(seen, QStringList({"Game Starting In: 3", "Game Starting In: 2", "Game Starting In: 1"}));
  EXPECT_FALSE(guest.lobby()->shown());

  ASSERT_TRUE(runUntil([&] {
    playStep(host);
    playStep(guest);
    return host.over() && guest.over();
  }, 240000));
  EXPECT_EQ(guest.game()->localNum(), 3);
  EXPECT_EQ(guest.game()->score(), host.game()->score());
  EXPECT_EQ(guest.game()->deviceScore(), host.game()->deviceScore());  // partners
}

TEST_F(OnlineTable, ADroppedPlayerComesBackToItsSeatAndAnotherIsPlayedByTheComputer) {
  for (const char* n : {"DrHost", "DrTwo", "DrThree", "DrFour"}) device(n);
  fill(4);
  TableScene& host = *devices[0]->scene;
  host.startGameTapped();
  // Play until the host waits for a card in the middle of a trick.
  ASSERT_TRUE(runUntil([&] {
    for (std::size_t i = 0; i < devices.size(); ++i) playStep(*devices[i]->scene);
    const auto* g = host.game();
    return g && g->state() == MatchState::TurnPending && !g->tableCards().empty() && g->currPlayer() != 3;
  }, 120000));

  // Seat 3 drops and seat 4 drops for good.
  for (int i : {2, 3}) leave(*devices[std::size_t(i)]);
  ASSERT_TRUE(runUntil([&] { return host.game()->seat(3).comp && host.game()->seat(4).comp; }, 15000));
  EXPECT_TRUE(devices[1]->scene->game()->seat(3).comp);

  // Seat 3 rejoins within the time-to-live: the same seat and the host's hand for it.
  Device& back = *devices[2];
  ASSERT_TRUE(toLobby(back));
  ASSERT_TRUE(back.scene->start(QVariantMap{{"searchGame", true}, {"name", host.roomName()}, {"rejoin", true}}));
  ASSERT_TRUE(runUntil([&] {
    playStep(host);
    playStep(*devices[1]->scene);
    return back.scene->game() && back.scene->game()->seatCount() == 4 && !host.game()->seat(3).comp;
  }, 15000));
  EXPECT_EQ(back.scene->game()->localNum(), 3);
  EXPECT_EQ(back.scene->game()->seat(3).hand, host.game()->seat(3).hand);
  EXPECT_EQ(back.scene->game()->score(), host.game()->score());

  devices.erase(devices.begin() + 3);
  ASSERT_TRUE(playAllToTheEnd());
  for (auto& d : devices) EXPECT_EQ(d->scene->game()->score(), host.game()->score());
  EXPECT_TRUE(host.game()->seat(4).comp);
}

TEST_F(OnlineTable, WhenTheHostLeavesTheOthersFinishOffline) {
  device("HlHost");
  device("HlGuest");
  ASSERT_NO_FATAL_FAILURE(playTwoUntilDealt());
  TableScene& guest = *devices[1]->scene;

  leave(*devices[0]);
  ASSERT_TRUE(runUntil([&] { return guest.alertTitle() == "The host has left"; }, 15000));
  EXPECT_EQ(guest.alertText(), "You can keep playing the game to win your points");
  guest.alertButton("Okay");
  EXPECT_TRUE(guest.game()->config().offline);
  ASSERT_TRUE(runUntil([&] {
    playStep(guest);
    return guest.over();
  }, 240000));
  const corvane::ScorePair s = guest.game()->score();
  EXPECT_TRUE(s[0] >= 14 || s[1] >= 14);
}

// What a table looks like on one device, for comparing before and after forged events.
std::string tableState(const corvane::GameClass& g) {
  std::string out = std::to_string(int(g.state())) + "/" + std::to_string(g.currPlayer()) + "/" +
                    std::to_string(g.score()[0]) + ":" + std::to_string(g.score()[1]) + "/";
  for (const auto& c : g.tableCards()) out += std::to_string(c.card) + ",";
  for (int s = 1; s <= g.seatCount(); ++s) {
    out += "|";
    for (auto c : g.seat(s).hand) out += std::to_string(c) + ",";
  }
  return out;
}

TEST_F(OnlineTable, ForgedRequestsAndHostEventsChangeNothing) {
  for (const char* n : {"FgHost", "FgTwo", "FgThree", "FgFour"}) device(n);
  fill(4);
  TableScene& host = *devices[0]->scene;
  RoomClient& cheat = *devices[3]->client;
  corvane::TableEncoder forge([&](int code, const QVariantMap& c) { cheat.sendEvent(code, c); });
  forge.setLocal(4, cheat.localActorNr());

  // Emotes arrive in order behind the forged events: once every device showed it, all came in.
  int marks = 0;
  for (auto& d : devices)
    QObject::connect(d->scene.get(), &TableScene::emoteShown, [&marks](int, int) { ++marks; });
  auto settle = [&] {
    const int want = marks + 4;
    cheat.sendEvent(corvane::evEmote, {{"sign", 5}});
    return runUntil([&] { return marks >= want; }, 15000);
  };

  // In the waiting room: a seat move and a seat list from someone who is not the host.
  const auto before = host.seatList();
  forge.moveSeat(2);
  std::vector<corvane::LobbySeat> fake = before;
  std::swap(fake[1].name, fake[3].name);
  forge.lobbyUpdate(fake);
  forge.startGame({host.game()->deck(), 2}, before);
  // Not yet in a match: the marker emote is not shown anywhere, so give the relay a round trip
  // with a host event that every device does apply.
  host.lobby()->onDownButtonRelease(2);
  ASSERT_TRUE(runUntil([&] { return devices[3]->scene->lobby()->row(2).name == "FgThree"; }, 15000));
  EXPECT_EQ(host.seatList()[1].name, "FgThree");
  EXPECT_EQ(host.seatList()[3].name, "FgFour");
  for (auto& d : devices) {
    EXPECT_EQ(d->scene->lobby()->row(4).name, "FgFour");
    EXPECT_EQ(d->scene->game()->state(), MatchState::Waiting);
    EXPECT_NE(d->scene->lobby()->statusText(), "Game Starting In: 3");
  }

  // Plays every seat but `seat` until all devices agree that `seat` is to play and rest.
  auto waitTurn = [&](int seat) {
    return runUntil([&] {
      for (auto& d : devices)
        if (d->scene->game() && d->scene->game()->localNum() != seat) playStep(*d->scene);
      const std::string first = devices[0]->scene->game() ? tableState(*devices[0]->scene->game()) : "";
      for (auto& d : devices) {
        const auto* g = d->scene->game();
        if (!g || g->state() != MatchState::TurnPending || g->currPlayer() != seat || g->stepPending() ||
            tableState(*g) != first)
          return false;
      }
      return true;
    }, 120000);
  };
  auto snapshotAll = [&] {
    std::vector<std::string> out;
    for (auto& d : devices) out.push_back(tableState(*d->scene->game()));
    return out;
  };

  host.startGameTapped();
  // Seat 2 is to play: seat 4 asks out of turn and for another seat, and sends host events.
  ASSERT_TRUE(waitTurn(2));
  auto states = snapshotAll();
  const auto& own = host.game()->seat(4).hand;
  const auto& other = host.game()->seat(2).hand;
  forge.cardRequest({own.front(), 4, false});
  forge.cardRequest({other.front(), 2, false});
  corvane::CardPlayed played;
  played.sync = host.game()->snapshot(true);
  played.card = other.front();
  played.player = 2;
  forge.cardPlayed(played);
  forge.gameOver(2, {0, 14});
  forge.newRound({host.game()->deck(), 3, corvane::ScorePair{9, 9}});
  ASSERT_TRUE(settle());
  EXPECT_EQ(snapshotAll(), states);
  for (auto& d : devices) EXPECT_FALSE(d->scene->over());

  // Seat 4's own turn: a card it does not hold changes nothing either.
  ASSERT_TRUE(waitTurn(4));
  states = snapshotAll();
  const corvane::CardId notHeld = host.game()->seat(1).hand.empty() ? host.game()->seat(2).hand.front()
                                                                     : host.game()->seat(1).hand.front();
  forge.cardRequest({notHeld, 4, false});
  ASSERT_TRUE(settle());
  EXPECT_EQ(snapshotAll(), states);
}

TEST_F(OnlineTable, ChatLinesReachTheRoomTeamLinesOnlyTheTeamAndSignsShowNoBubble) {
  device("ChatHost");
  device("ChatGuest");
  TableScene& host = *devices[0]->scene;
  TableScene& guest = *devices[1]->scene;
  fill(2);  // the guest sits at seat 4: the host's opponent
  host.startGameTapped();
  ASSERT_TRUE(runUntil([&] { return host.controlsShown() && guest.controlsShown(); }, 15000));

  auto hasLine = [](TableScene& t, const QString& line) {
    for (const QVariant& l : t.logLines())
      if (l.toMap().value("text").toString() == line) return true;
    return false;
  };
  host.sendChat("Psst partner", true);
  host.sendChat("Good luck all", false);
  guest.sendChat("Thanks", false);
  ASSERT_TRUE(runUntil([&] {
    return hasLine(host, "ChatGuest: Thanks") && hasLine(guest, "ChatGuest: Thanks");
  }, 15000));
  EXPECT_TRUE(hasLine(host, "ChatHost: Psst partner"));  // the sender's own team
  EXPECT_FALSE(hasLine(guest, "ChatHost: Psst partner"));  // the other team drops it
  EXPECT_TRUE(hasLine(guest, "ChatHost: Good luck all"));
  EXPECT_TRUE(host.teamChat() == false);

  // On receipt: a line with a bad word is dropped everywhere, and a player on the local block
  // list is not heard (the devices share one process, so both block the host here).
  corvane::AppState::instance().setBlockList({devices[0]->id});
  devices[1]->client->sendEvent(corvane::evChatMessage, {{"msg", "you wanker"}, {"teamChat", false}});
  host.sendChat("Blocked line", false);
  QElapsedTimer sent;
  sent.start();
  runUntil([&] { return sent.elapsed() > 500; }, 2000);
  guest.sendChat("After the block", false);
  ASSERT_TRUE(runUntil([&] { return hasLine(guest, "ChatGuest: After the block"); }, 15000));
  corvane::AppState::instance().setBlockList({});
  EXPECT_FALSE(hasLine(guest, "ChatGuest: you wanker"));
  EXPECT_FALSE(hasLine(host, "ChatGuest: you wanker"));
  EXPECT_FALSE(hasLine(guest, "ChatHost: Blocked line"));

  // Online a picked partner sign goes to the room; the picking device shows no bubble.
  int picks = 0, bubbles = 0;
  QObject::connect(&host, &TableScene::signShown, [&](int pos, int) { bubbles += pos == 1; });
  ASSERT_TRUE(runUntil([&] {
    if (host.pickerOpen()) ++picks;
    playStep(host);
    playStep(guest);
    return host.over() && guest.over();
  }, 240000));
  EXPECT_EQ(bubbles, 0);
  EXPECT_EQ(guest.game()->score(), host.game()->score());
  if (picks == 0) GTEST_SKIP() << "no partner sign was offered in this seeded game";
}

TEST_F(OnlineTable, LeavingTheWaitingRoomMovesTheOthersUpAndTheHostsLeavingSendsThemHome) {
  for (const char* n : {"WrHost", "WrTwo", "WrThree", "WrFour"}) device(n);
  fill(4);
  TableScene& host = *devices[0]->scene;
  QVariantList exits;
  TableScene::setExit([&](const QVariant& r) { exits << r; });

  devices[2]->scene->lobby()->cancelButton();
  ASSERT_EQ(exits.size(), 1);
  EXPECT_EQ(exits[0].toMap().value("reconnect"), QVariant(false));
  ASSERT_TRUE(runUntil([&] { return host.seatList().size() == 3; }, 15000));
  EXPECT_FALSE(host.startVisible());
  EXPECT_EQ(host.seatList()[2].name, "WrFour");
  EXPECT_EQ(host.seatList()[2].num, 3);
  ASSERT_TRUE(runUntil([&] { return devices[3]->scene->lobby()->row(3).name == "WrFour"; }, 15000));
  EXPECT_EQ(devices[3]->scene->lobby()->row(4).name, "Player");
  EXPECT_EQ(devices[3]->scene->lobby()->statusText(), "Waiting on Players: 3/4");

  // The host leaves before the start: every other device is told and goes to the launcher.
  host.lobby()->cancelButton();
  for (int i : {1, 3}) {
    TableScene& t = *devices[std::size_t(i)]->scene;
    ASSERT_TRUE(runUntil([&] { return t.alertTitle() == "The host has left"; }, 15000)) << i;
    EXPECT_EQ(t.alertText(), "The game did not start, you will return to the home lobby");
    EXPECT_FALSE(t.lobby()->shown());
    t.alertButton("Okay");
  }
  EXPECT_EQ(exits.size(), 4);
}

TEST_F(OnlineTable, ALostConnectionOffersReconnectToTheGuestAndEndsTheHostsTable) {
  device("ClHost");
  device("ClGuest");
  ASSERT_NO_FATAL_FAILURE(playTwoUntilDealt());
  TableScene& host = *devices[0]->scene;
  TableScene& guest = *devices[1]->scene;
  QVariantList exits;
  TableScene::setExit([&](const QVariant& r) { exits << r; });

  ASSERT_TRUE(services->restart()) << services->error.toStdString();
  ASSERT_TRUE(runUntil([&] { return guest.alertTitle() == "Connection Lost" && host.alertTitle() == "Connection Lost"; }, 15000));
  EXPECT_EQ(guest.alertText(), "You have beeen disconnected from the game, do you want to reconnect to the game?.");
  EXPECT_EQ(host.alertText(), "You have beeen disconnected from the game. As the host the game has now ended.");
  const QString room = guest.roomName();
  guest.alertButton("Reconnect");
  ASSERT_EQ(exits.size(), 1);
  EXPECT_EQ(exits[0].toMap().value("reconnect").toString(), room);
  host.alertButton("Okay");
  ASSERT_EQ(exits.size(), 2);
  EXPECT_EQ(exits[1].toMap().value("reconnect"), QVariant(false));
}

// What one device's screen shows, read from the drawn items.
struct Screen {
  corvane::testing::QuickHarness& h;
  QQuickItem* item(const QString& name) const { return h.find(name); }
  bool shows(const QString& name) const {
    QQuickItem* i = item(name);
    return i && i->isVisible() && i->opacity() > 0;
  }
  int frame(const QString& name) const { return item(name) ? item(name)->property("frame").toInt() : 0; }
  QString text(const QString& name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
};

// The texts of the open message box, or nothing.
QStringList boxTexts(corvane::testing::QuickHarness& h) {
  QQuickItem* box = alertMessage::group();
  return box ? h.texts(box) : QStringList();
}

TEST_F(OnlineTable, ARejoinedDeviceDrawsItsTableAndPlaysItsOwnTurnByTouch) {
  TableScene::setTimeScale(10);
  device("RjHost");
  device("RjGuest");
  TableScene& host = *devices[0]->scene;
  ASSERT_TRUE(host.start(createRecord(2)));
  ASSERT_TRUE(runUntil([&] { return host.seatList().size() == 3; }, 15000));
  ASSERT_TRUE(devices[1]->scene->start(joinRecord(host.roomName())));
  ASSERT_TRUE(runUntil([&] { return host.startVisible() && host.lobby()->row(4).name == "RjGuest"; }, 15000));
  host.lobby()->onDownButtonRelease(3);  // the guest becomes the host's partner at seat 3
  ASSERT_TRUE(runUntil([&] { return host.seatList()[2].id == devices[1]->id; }, 15000));
  host.startGameTapped();
  ASSERT_TRUE(runUntil([&] {
    playStep(host);
    playStep(*devices[1]->scene);
    const auto* g = devices[1]->scene->game();
    return g && g->state() == MatchState::TurnPending;
  }, 60000));

  // The guest drops; its seat is played by the computer, through the host's sign picker.
  leave(*devices[1]);
  ASSERT_TRUE(runUntil([&] {
    playStep(host);
    return host.game()->seat(3).comp;
  }, 15000));
  ASSERT_TRUE(runUntil([&] {
    const auto* g = host.game();
    if (g->state() == MatchState::TurnPending && g->currPlayer() == 3 && host.pickerOpen()) return true;
    if (!host.pickerOpen()) playStep(host);
    return false;
  }, 120000));

  // The guest comes back while its seat is to play, with the table on its screen.
  Device& back = *devices[1];
  ASSERT_TRUE(toLobby(back));
  TableScene* t = onScreen(back, {{"searchGame", true}, {"name", host.roomName()}, {"rejoin", true}});
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(runUntil([&] { return t->game() && t->game()->seatCount() == 4 && t->handActive(); }, 20000));
  EXPECT_FALSE(host.pickerOpen());  // its partner is back: the host no longer picks for it
  back.screen->wait(200);           // the hand's cards come in
  Screen screen{*back.screen};
  const auto* g = t->game();
  const auto* hg = host.game();
  ASSERT_EQ(g->localNum(), 3);
  EXPECT_EQ(g->seat(3).hand, hg->seat(3).hand);
  QStringList lines;
  for (const QVariant& l : t->logLines()) lines << l.toMap().value("text").toString();
  EXPECT_TRUE(lines.contains("Rejoning game, please wait.")) << lines.join(" | ").toStdString();
  EXPECT_TRUE(lines.contains("Its your turn!"));

  // Its hand is drawn face up in slots without gaps; the trick, the kicks and the score too.
  std::set<int> slotsUsed;
  for (corvane::CardId c : g->seat(3).hand) {
    const QString name = QString("card%1").arg(c);
    ASSERT_TRUE(screen.shows(name)) << c;
    EXPECT_EQ(screen.frame(name), c);
    slotsUsed.insert(t->cardSlot(c));
  }
  EXPECT_EQ(int(slotsUsed.size()), int(g->seat(3).hand.size()));
  EXPECT_EQ(slotsUsed.empty() ? -1 : *slotsUsed.rbegin(), int(g->seat(3).hand.size()) - 1);
  for (const auto& e : hg->tableCards()) {
    const QString name = QString("trick%1").arg(g->offsetPos(e.seat));
    EXPECT_TRUE(screen.shows(name)) << e.card;
    EXPECT_EQ(screen.frame(name), e.card);
  }
  for (std::size_t i = 0; i < hg->trump().size(); ++i) {
    EXPECT_TRUE(screen.shows(QString("kick%1").arg(i)));
    EXPECT_EQ(screen.frame(QString("kick%1").arg(i)), hg->trump()[i]);
  }
  const corvane::ScorePair own = g->deviceScore();
  EXPECT_EQ(screen.text("score0"), QString::number(own[0]));
  EXPECT_EQ(screen.text("score1"), QString::number(own[1]));
  EXPECT_EQ(hg->deviceScore()[0], own[0]);  // partners: the same pair
  EXPECT_TRUE(t->badges()[0].toMap().value("lit").toBool());  // its own seat is to move

  // A touch on a lit card plays it for the seat; the hand closes up at once.
  corvane::CardId chosen = 0;
  for (corvane::CardId c : g->seat(3).hand)
    if (t->cardLit(c)) {
      chosen = c;
      break;
    }
  ASSERT_NE(chosen, 0);
  const std::size_t before = g->seat(3).hand.size();
  back.screen->tap(screen.item(QString("card%1").arg(chosen)));
  ASSERT_TRUE(runUntil([&] {
    for (const auto& p : hg->roundPlays())
      if (p.player == 3 && p.card == chosen) return true;
    return false;
  }, 15000));
  ASSERT_TRUE(runUntil([&] { return g->seat(3).hand.size() == before - 1; }, 15000));
  EXPECT_FALSE(screen.shows(QString("card%1").arg(chosen)));
  for (corvane::CardId c : g->seat(3).hand) EXPECT_LT(t->cardSlot(c), int(before) - 1) << c;
}

TEST_F(OnlineTable, AfterTheHostLeavesTheTableLooksAndActsOffline) {
  device("TkHost");
  device("TkGuest");
  TableScene& host = *devices[0]->scene;
  ASSERT_TRUE(host.start(createRecord(2)));
  ASSERT_TRUE(runUntil([&] { return host.seatList().size() == 3; }, 15000));
  Device& guestDevice = *devices[1];
  TableScene* t = onScreen(guestDevice, joinRecord(host.roomName()));
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(runUntil([&] { return host.startVisible(); }, 15000));
  host.startGameTapped();
  ASSERT_TRUE(runUntil([&] {
    playStep(host);
    playStep(*t);
    return t->game() && int(t->game()->state()) >= int(MatchState::Dealt);
  }, 60000));
  auto& h = *guestDevice.screen;
  Screen screen{h};
  EXPECT_EQ(h.find("chatBtn")->opacity(), 1.0);

  leave(*devices[0]);
  ASSERT_TRUE(runUntil([&] { return boxTexts(h).contains("The host has left"); }, 15000));
  EXPECT_TRUE(boxTexts(h).contains("You can keep playing the game to win your points"));
  QQuickItem* okay = h.find("pill1", alertMessage::group());
  ASSERT_NE(okay, nullptr);
  h.tap(okay);
  EXPECT_TRUE(t->offline());

  // The chat button is dimmed and does nothing.
  EXPECT_EQ(h.find("chatBtn")->opacity(), 0.5);
  // An emote shows at once at the player's own seat: nothing goes to a room.
  ASSERT_TRUE(runUntil([&] {
    if (screen.shows("emoteBtn")) return true;
    playStep(*t);  // an open sign picker or dialog hides the button
    return false;
  }, 20000));
  h.tap(h.find("emoteBtn"));
  h.tap(h.find("emoteSlot3"));
  EXPECT_TRUE(screen.shows("emoteBubble1"));
  EXPECT_EQ(screen.frame("emoteBubble1"), 3);
  // The menu offers the solo entries and pauses the match until it closes.
  h.tap(h.find("menuBtn"));
  QQuickItem* menu = gameMenu::group();
  ASSERT_NE(menu, nullptr);
  const QStringList menuTexts = h.texts(menu);
  EXPECT_TRUE(menuTexts.contains("Mode: Solo Play"));
  EXPECT_TRUE(menuTexts.contains("Leave"));
  EXPECT_FALSE(menuTexts.contains("Resign"));
  EXPECT_TRUE(t->game()->isPaused());
  h.tap(h.find("closeBtn", menu));
  EXPECT_FALSE(t->game()->isPaused());
  // Only the real host keeps the host mark.
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(t->game()->seat(s).host, s == 1) << s;

  ASSERT_TRUE(runUntil([&] {
    if (QQuickItem* box = alertMessage::group()) {
      for (const char* p : {"pill1", "pill2"})
        if (QQuickItem* pill = h.find(p, box); pill && pill->isVisible()) {
          h.tap(pill);
          break;
        }
    }
    playStep(*t);
    return t->over();
  }, 240000));
  QQuickItem* panel = gameover::group();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(h.texts(panel).count("Host"), 1);
}

TEST_F(OnlineTable, ATimedRoomShowsItsTimerToTheJoinerAndWarnsOfTheAutoPlay) {
  device("WnHost");
  device("WnGuest");
  TableScene& host = *devices[0]->scene;
  ASSERT_TRUE(host.start(createRecord(2, 1)));
  ASSERT_TRUE(runUntil([&] { return host.seatList().size() == 3; }, 15000));
  Device& guestDevice = *devices[1];
  TableScene* t = onScreen(guestDevice, joinRecord(host.roomName()));
  ASSERT_NE(t, nullptr);
  auto& h = *guestDevice.screen;
  ASSERT_TRUE(runUntil([&] { return host.startVisible() && t->lobby()->row(4).name == "WnGuest"; }, 15000));
  // The joiner's waiting room reads the room's timer.
  h.tap(h.find("lobbyListBtn"));
  ASSERT_TRUE(h.find("ruleLines")->isVisible());
  EXPECT_TRUE(h.texts(h.find("ruleLines")).contains("Auto Play Timer: On"));
  EXPECT_TRUE(host.lobby()->ruleLines().contains("Auto Play Timer: On"));

  // The guest never answers: its own timer decides for it and says so.
  host.startGameTapped();
  ASSERT_TRUE(runUntil([&] {
    playStep(host);
    return boxTexts(h).contains("Warning");
  }, 120000));
  // The player's own card or beg, or the computer partner's card behind a sign not picked.
  const QStringList box = boxTexts(h);
  EXPECT_TRUE(box.contains("You auto-played because you took too long to play a card.") ||
              box.contains("Your partner auto-played because you took too pick a Partner Sign."))
      << box.join("|").toStdString();
  EXPECT_TRUE(box.contains("Okay"));
  // It took the place of the beg or answer box.
  for (const char* other : {"Beg", "Stay", "Allow Beg", "Give Point"}) EXPECT_FALSE(box.contains(other));
  // The match goes on for the silent player.
  ASSERT_TRUE(runUntil([&] {
    playStep(host);
    for (const auto& p : host.game()->roundPlays())
      if (p.player == 4 || p.player == 2) return true;
    return false;
  }, 60000));
}

TEST_F(OnlineTable, APasswordRoomRefusesAWrongPasswordInTheGameCentersWordsAndSeatsTheRightOne) {
  device("PwHost");
  Device& guest = device("PwGuest");
  TableScene& host = *devices[0]->scene;
  corvane::RoomMap listed;
  guest.client->onRoomsChanged = [&](const corvane::RoomMap& all, const corvane::RoomMap&, const corvane::RoomMap&,
                                     const corvane::RoomMap&) { listed = all; };
  QVariantMap record = createRecord(2);
  QVariantMap props = record.value("customGameProperties").toMap();
  props.insert("password", "owls");
  record.insert("customGameProperties", props);
  ASSERT_TRUE(host.start(record));
  ASSERT_TRUE(runUntil([&] { return host.seatList().size() == 3; }, 15000));
  // The lobby lists that there is a password, never the text.
  ASSERT_TRUE(runUntil([&] { return listed.contains(host.roomName()); }, 15000));
  EXPECT_EQ(listed.value(host.roomName()).customProperties.value("password"), QVariant(true));
  guest.client->roomList = listed;
  QVariantList exits;
  TableScene::setExit([&](const QVariant& r) { exits << r; });

  QVariantMap wrong = joinRecord(host.roomName());
  wrong.insert("password", "crow");
  ASSERT_TRUE(guest.scene->start(wrong));
  ASSERT_TRUE(runUntil([&] { return !guest.scene->alertTitle().isEmpty(); }, 15000));
  EXPECT_EQ(guest.scene->alertTitle(), "Cannot Join");
  EXPECT_EQ(guest.scene->alertText(), "Wrong password entered.");
  guest.scene->alertButton("Okay");
  ASSERT_EQ(exits.size(), 1);
  EXPECT_EQ(host.seatList().size(), 3u);

  ASSERT_TRUE(toLobby(guest));
  QVariantMap right = joinRecord(host.roomName());
  right.insert("password", "owls");
  ASSERT_TRUE(guest.scene->start(right));
  ASSERT_TRUE(runUntil([&] { return host.seatList().size() == 4; }, 15000));
  EXPECT_TRUE(guest.scene->alertTitle().isEmpty());
}

}  // namespace
}  // namespace e2e
