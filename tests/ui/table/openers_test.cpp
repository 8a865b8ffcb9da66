// Where the table opens player profiles: another human's game-over row (inside the panel),
// seat badge and waiting-room row (above the whole screen), each read from the scripted
// backend; computer seats, the own seat and a guest's device open none. The online tables
// run through the relay of a corvane-services of the test's own; the profiles come from the
// scripted backend.
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>

#include "config.h"
#include "profileFixture.h"
#include "realtime-app-info.h"
#include "servicesProcess.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/alertMessage.h"
#include "src/popup/gameMenu.h"
#include "src/popup/gameover.h"
#include "src/scenes/game.h"
#include "src/scripts/client.h"
#include "src/scripts/match/GameClass.h"

using corvane::MatchState;
using corvane::RoomClient;
using corvane::TableScene;
using namespace profileTest;

namespace {

class Openers : public ProfileFixture {
 protected:
  void SetUp() override {
    ProfileFixture::SetUp();
    corvane::AppState::instance().startUp(config::contentArea(640, 960), "android", "device",
                                          QDateTime::currentSecsSinceEpoch());
    gameover::setPoster([](const gameover::Statistics&) {});
    // A rate prompt shown just now: none comes up over the panel.
    saveTable::saveTable(QDateTime::currentSecsSinceEpoch(), QStringLiteral("rateApp.json"));
    TableScene::setExit([this](const QVariant& rec) { exits << rec; });
  }
  void TearDown() override {
    delete table.data();
    gameover::remove();
    gameMenu::remove();
    gameover::setPoster({});
    TableScene::setExit({});
    TableScene::setTimeScale(1);
    ProfileFixture::TearDown();
  }
  // Signs the device in with backend id `id`.
  void signInAs(const QString& id) {
    saveTable::saveTable(QString("Ana"), "username.json");
    saveTable::saveTable(id, "bkId.json");
    auto& app = corvane::AppState::instance();
    app.setBackendId(id);
    app.setUsername("Ana");
    app.setSessionTicket("ticket-" + id);
  }
  // The profile the scripted backend gives for any id.
  void scriptProfile(const QString& name) {
    backend->function("GetPlayerInfoAndRelations", QJsonObject{{"data", fullRecord({{"displayName", name}})}});
  }
  // Runs `body` on a device signed in with the backend id ME, then on a guest's.
  void signedInThenGuest(const std::function<void(bool signedIn)>& body) {
    for (bool signedIn : {true, false}) {
      SCOPED_TRACE(signedIn ? "signed in" : "guest");
      if (signedIn) signInAs("ME");
      else saveTable::saveTable(QVariant(), "bkId.json");
      body(signedIn);
    }
  }
  int profileRequests() const { return backend->count("ExecuteFunction"); }
  QString lastAskedId() const {
    return backend->of("ExecuteFunction").last().body.value("FunctionParameter").toObject().value("targetBackendId").toString();
  }
  // After a tap that opens a profile: waits for its record and shows it whole.
  QQuickItem* openedProfile(int requestsBefore) {
    EXPECT_TRUE(waitRequests("ExecuteFunction", requestsBefore + 1));
    QQuickItem* g = player::group();
    if (!g) return nullptr;
    popupTest::finishEntrance(g);
    EXPECT_TRUE(h->waitFor([&] { return profile() && profile()->loaded(); }, 5000));
    return g;
  }
  // After a tap that spins: no request went out, no profile is open, the avatar turns.
  void expectSpinOnly(QQuickItem* avatar, int requestsBefore) {
    h->wait(60);
    EXPECT_EQ(profileRequests(), requestsBefore);
    EXPECT_EQ(player::group(), nullptr);
    ASSERT_NE(avatar, nullptr);
    EXPECT_LT(avatar->rotation(), 0.0);
  }
  QStringList boxTexts() {
    QQuickItem* box = alertMessage::group();
    return box ? h->texts(box) : QStringList();
  }
  // The table's view on the fixture's screen, where the profiles open too.
  TableScene* showTable(const QVariantMap& params, RoomClient* client = nullptr) {
    TableScene::setRoomClient(client);
    table = h->load(QStringLiteral("qrc:/src/scenes/Game.qml"), {{"params", params}});
    TableScene::setRoomClient(nullptr);
    EXPECT_NE(table, nullptr) << h->lastError().toStdString();
    return table ? qobject_cast<TableScene*>(table->property("controller").value<QObject*>()) : nullptr;
  }
  QQuickItem* badgeAvatar(int pos) { return h->find("badgeAvatar", h->find(QStringLiteral("badge%1").arg(pos))); }

  QPointer<QQuickItem> table;
  QVariantList exits;
};

// A match at its start whose seat 3 is another human: the local player at seat 1 with the
// id ME, computers at seats 2 and 4.
struct MatchWithAHuman {
  corvane::VirtualScheduler clock;
  corvane::ITableView view;
  corvane::ITableSender sender;
  std::unique_ptr<corvane::GameClass> game;
  MatchWithAHuman() {
    corvane::MatchConfig cfg;
    cfg.userId = "ME";
    game = std::make_unique<corvane::GameClass>(cfg, &clock, &view, &sender, 3);
    game->initGame();
    std::vector<corvane::LobbySeat> seats;
    const char* names[] = {"", "Ana", "Cog", "Bea", "Gear"};
    for (int s = 1; s <= 4; ++s) {
      corvane::LobbySeat e;
      e.num = s;
      e.name = names[s];
      e.comp = s % 2 == 0;
      e.id = s == 1 ? "ME" : s == 3 ? "B7" : QStringLiteral("comp-%1").arg(s);
      e.isLocal = s == 1;
      e.host = s == 1;
      e.avatar = s + 10;
      seats.push_back(e);
    }
    game->startGame({game->deck(), 1}, seats);
  }
};

TEST_F(Openers, AGameOverRowOfAnotherHumanOpensItsProfileInsideThePanel) {
  signedInThenGuest([&](bool signedIn) {
    scriptProfile("Bea of the Owls");
    MatchWithAHuman m;
    gameover::show(h->view(), true, {14, 3}, *m.game, [] {});
    QQuickItem* panel = gameover::group();
    ASSERT_NE(panel, nullptr);
    popupTest::finishEntrance(panel);
    h->grab();  // a frame: the rows' column is laid out when drawn
    // Rows: own seats 1 and 3, then 2 and 4; only the other human's opens a profile.
    const struct {
      int row;
      const char* name;
      bool opens;
    } rows[] = {{0, "Ana", false}, {1, "Bea", signedIn}, {2, "Cog", false}, {3, "Gear", false}};
    for (const auto& r : rows) {
      SCOPED_TRACE(r.name);
      QQuickItem* row = h->find(QStringLiteral("playerRow%1").arg(r.row), panel);
      ASSERT_NE(row, nullptr);
      ASSERT_TRUE(h->texts(row).contains(r.name));
      const int before = profileRequests();
      sounds->names.clear();
      h->tap(row);
      EXPECT_EQ(sounds->names.value(0), "button");
      if (!r.opens) {
        expectSpinOnly(h->find("rowAvatar", row), before);
        continue;
      }
      QQuickItem* g = openedProfile(before);
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(lastAskedId(), "B7");
      EXPECT_EQ(g->parentItem(), panel);  // inside the panel's own group
      EXPECT_EQ(textOf("displayName", g), "Bea of the Owls");
      EXPECT_TRUE(h->find("addFriend", g)->isVisible());  // another player's face
      shot("gameoverProfile", g);
      // Its close button leaves the panel as it was.
      tapNamed("closeBtn", g);
      popupTest::flushDeletes();
      EXPECT_EQ(player::group(), nullptr);
      EXPECT_EQ(gameover::group(), panel);
    }
    // Opened again, the profile goes with the panel.
    if (signedIn) {
      const int before = profileRequests();
      h->tap(h->find("playerRow1", panel));
      ASSERT_NE(openedProfile(before), nullptr);
      gameover::remove();
      popupTest::flushDeletes();
      EXPECT_EQ(player::group(), nullptr);
    }
    gameover::remove();
    popupTest::flushDeletes();
  });
}

TEST_F(Openers, AnOfflineTableOpensNoProfile) {
  // Offline the seats are the device's own and three computers: every badge spins, signed
  // in or not, and nothing is asked of the backend.
  signedInThenGuest([&](bool signedIn) {
    scriptProfile("Nobody");
    TableScene* t = showTable({{"offline", true}, {"guest", !signedIn}});
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->started());
    for (int pos = 1; pos <= 4; ++pos) {
      SCOPED_TRACE(pos);
      QQuickItem* avatar = badgeAvatar(pos);
      ASSERT_NE(avatar, nullptr);
      const int before = profileRequests();
      h->tap(avatar);
      expectSpinOnly(avatar->parentItem(), before);
    }
    delete table.data();
    popupTest::flushDeletes();
  });
}

// Two devices at one online table through a real relay: the joiner ("Ana", on the
// fixture's screen) and the host ("Hal", a table scene without a screen).
class OnlineOpeners : public Openers {
 protected:
  struct Device {
    std::unique_ptr<RoomClient> client;
    QString id;
  };
  void SetUp() override {
    Openers::SetUp();
    services = std::make_unique<e2e::ServicesProcess>();
    ASSERT_TRUE(services->ok()) << services->error.toStdString();
    TableScene::setTimeScale(40);
    TableScene::setSeed(4242);
    host = device("Hal");
    guest = device("Ana");
    signInAs(guest.id);
  }
  void TearDown() override {
    for (Device* d : {&host, &guest})
      if (d->client) {
        d->client->resetListners();
        d->client->onActorInactive = {};
        d->client->disconnect();
      }
    hostTable.reset();
    delete table.data();
    popupTest::flushDeletes();
    host.client.reset();
    guest.client.reset();
    TableScene::setSeed(std::nullopt);
    Openers::TearDown();
    services.reset();
  }
  // An account on the services, its room client in the relay's lobby.
  Device device(const QString& name) {
    backend::BackendClient accounts;
    accounts.setTitleId(corvane::AppState::backendAppId());
    accounts.setBackendUrl(services->backendUrl());
    e2e::Catch k;
    accounts.registerAccount(name, name.toLower() + "@example.com", "secret123", k.data(), k.failure());
    const e2e::Outcome& reg = k.wait();
    EXPECT_TRUE(reg.succeeded) << reg.error.errorMessage.toStdString();
    Device d;
    d.id = reg.data.value("BackendId").toString();
    d.client = std::make_unique<RoomClient>(corvane::RealtimeAppInfo{
        services->nameServer(), QString::fromUtf8(keys::RELAY_APP_ID), QString::fromUtf8(corvane::multiplayerVersion)});
    d.client->setUserId(d.id);
    d.client->setSessionTicket(reg.data.value("SessionTicket").toString());
    d.client->setLocalActorName(name);
    d.client->setLocalActorProperty("avatar", name == "Hal" ? 21 : 22);
    d.client->connectToRegion(QString::fromUtf8(corvane::relayRegion));
    EXPECT_TRUE(e2e::runUntil([&] { return d.client->isInLobby(); }, 15000));
    return d;
  }
  // The host opens a room of two humans; the guest joins it on screen.
  TableScene* seatBoth() {
    hostTable = std::make_unique<TableScene>();
    hostTable->setClient(host.client.get());
    const QVariantMap create{{"offline", false},
                             {"game", "Corvane"},
                             {"createGame", true},
                             {"maxPlayers", 2},
                             {"customGameProperties",
                              QVariantMap{{"rules", QVariantMap{{"Kick To Win", "Off"}, {"Game Points", 1}}},
                                          {"playerCount", 2},
                                          {"minScore", 0},
                                          {"autoTimerOn", 4}}}};
    EXPECT_TRUE(hostTable->start(create));
    EXPECT_TRUE(e2e::runUntil([&] { return hostTable->seatList().size() == 3; }, 15000));
    TableScene* t = showTable({{"searchGame", true}, {"name", hostTable->roomName()}, {"rejoin", false}}, guest.client.get());
    EXPECT_TRUE(e2e::runUntil([&] { return t && t->lobby()->row(4).name == "Ana" && hostTable->startVisible(); }, 15000));
    return t;
  }
  // The host answers and plays as the match asks; the guest answers its boxes and signs but
  // plays no card, so that the match waits on the guest's hand.
  static void hostStep(TableScene& t) {
    if (t.over() || !t.game()) return;
    if (t.dialog() == 1) t.answerBeg(false);
    else if (t.dialog() == 2) t.answerDealer(false);
    else if (t.pickerOpen()) pickAnySign(t);
    else if (t.handActive() && !t.playable().empty()) t.tapCard(*t.playable().begin());
  }
  void guestStep(TableScene& t) {
    if (QQuickItem* box = alertMessage::group()) {
      popupTest::finishEntrance(box);
      for (const char* name : {"pill1", "pill2"})
        if (QQuickItem* p = h->find(name, box);
            p && p->isVisible() && QStringList{"Stay", "Allow Beg", "Okay"}.contains(p->property("label").toString())) {
          h->tap(p);
          return;
        }
    }
    if (t.pickerOpen()) pickAnySign(t);
  }
  static void pickAnySign(TableScene& t) {
    const QVariantList l = t.signList();
    for (int id = 1; id <= 23; ++id)
      if (id != 12 && l.value(id).toInt() > 0) {
        t.pickSign(id);
        return;
      }
  }
  // The host leaves the room for good.
  void hostLeaves() {
    host.client->resetListners();
    host.client->onActorInactive = {};
    host.client->disconnect();
    hostTable.reset();
  }

  std::unique_ptr<e2e::ServicesProcess> services;
  Device host, guest;
  std::unique_ptr<TableScene> hostTable;
};

TEST_F(OnlineOpeners, AWaitingRoomRowOfAnotherHumanOpensItsProfileAboveTheScreen) {
  scriptProfile("Hal the Host");
  TableScene* t = seatBoth();
  ASSERT_NE(t, nullptr);
  QQuickItem* panel = h->find("lobbyPanel");
  ASSERT_NE(panel, nullptr);
  popupTest::finishEntrance(panel);
  // A frame: the column lays the rows of the last update out when it is drawn.
  h->grab();
  // Rows: the host, two computers, the guest's own.
  const struct {
    int seat;
    bool opens;
  } rows[] = {{1, true}, {2, false}, {3, false}, {4, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.seat);
    QQuickItem* row = h->find(QStringLiteral("seatRow%1").arg(r.seat), panel);
    ASSERT_NE(row, nullptr);
    const int before = profileRequests();
    h->tap(row);
    if (!r.opens) {
      h->wait(60);
      EXPECT_EQ(profileRequests(), before);
      EXPECT_EQ(player::group(), nullptr);
      continue;
    }
    QQuickItem* g = openedProfile(before);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(lastAskedId(), host.id);
    EXPECT_EQ(g->parentItem(), h->view());  // above the whole screen, not in the panel
    EXPECT_EQ(textOf("displayName", g), "Hal the Host");
    shot("waitingRoomProfile", g);
    tapNamed("closeBtn", g);
    popupTest::flushDeletes();
    EXPECT_EQ(player::group(), nullptr);
  }

  // The host's leaving sends the guest home with a box of the table's: the profile gives
  // way to it, and the box is answered.
  const int before = profileRequests();
  h->tap(h->find("seatRow1", panel));
  ASSERT_NE(openedProfile(before), nullptr);
  hostLeaves();
  ASSERT_TRUE(h->waitFor([&] { return boxTexts().contains("The host has left"); }, 15000));
  EXPECT_EQ(player::group(), nullptr);
  QQuickItem* okay = h->find("pill1", alertMessage::group());
  ASSERT_NE(okay, nullptr);
  h->tap(okay);
  EXPECT_EQ(exits.size(), 1);
}

TEST_F(OnlineOpeners, ASeatBadgeOfAnotherHumanOpensItsProfileAndTheOthersSpin) {
  scriptProfile("Hal the Host");
  TableScene* t = seatBoth();
  ASSERT_NE(t, nullptr);
  hostTable->startGameTapped();
  // Played until the match waits on the guest's card, with no box over the table.
  ASSERT_TRUE(e2e::runUntil([&] {
    hostStep(*hostTable);
    guestStep(*t);
    return t->handActive() && t->dialog() == 0 && !t->pickerOpen() && !alertMessage::group();
  }, 60000));
  const QVariantList badges = t->badges();
  for (int pos = 1; pos <= 4; ++pos) {
    const QVariantMap b = badges[pos - 1].toMap();
    SCOPED_TRACE(b.value("name").toString().toStdString());
    const bool opens = b.value("id").toString() == host.id;
    EXPECT_EQ(opens, b.value("name") == "Hal");
    QQuickItem* avatar = badgeAvatar(pos);
    ASSERT_NE(avatar, nullptr);
    const int before = profileRequests();
    h->tap(avatar);
    if (!opens) {
      expectSpinOnly(avatar->parentItem(), before);
      continue;
    }
    QQuickItem* g = openedProfile(before);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(lastAskedId(), host.id);
    EXPECT_EQ(g->parentItem(), h->view());  // above the whole screen
    EXPECT_EQ(textOf("displayName", g), "Hal the Host");
    EXPECT_TRUE(h->find("addFriend", g)->isVisible());
    shot("badgeProfile", g);
    tapNamed("closeBtn", g);
    popupTest::flushDeletes();
    EXPECT_EQ(player::group(), nullptr);
  }

  // A box of the table's takes the profile's place: the host leaves mid-match.
  const int before = profileRequests();
  for (int pos = 1; pos <= 4; ++pos)
    if (badges[pos - 1].toMap().value("id").toString() == host.id) h->tap(badgeAvatar(pos));
  ASSERT_NE(openedProfile(before), nullptr);
  hostLeaves();
  ASSERT_TRUE(h->waitFor([&] { return boxTexts().contains("The host has left"); }, 15000));
  EXPECT_TRUE(boxTexts().contains("You can keep playing the game to win your points"));
  EXPECT_EQ(player::group(), nullptr);
}

}  // namespace
