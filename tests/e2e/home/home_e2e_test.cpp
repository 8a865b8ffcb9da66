// The home hub end to end: devices signed in to accounts of their own on a running
// corvane-services, each with its own room and chat client. One device at a time has the
// real home scene on screen (with the real Game Center and Create Game); tables are the
// table scene's controller on the device's room client.
#include <QTest>

#include "config.h"
#include "popupTestSupport.h"
#include "quickHarness.h"
#include "realtime-app-info.h"
#include "servicesProcess.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/alertMessage.h"
#include "src/popup/createGame.h"
#include "src/popup/gameModes.h"
#include "src/scenes/game.h"
#include "src/scenes/home.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/chatClient.h"
#include "src/scripts/client.h"

using corvane::AppState;
using corvane::ChatServiceClient;
using corvane::HomeScene;
using corvane::RoomClient;
using corvane::SceneManager;
using corvane::TableScene;

namespace e2e {
namespace {

struct Device {
  QString name, id, ticket;
  qint64 highScore = 0;
  std::unique_ptr<backend::BackendClient> backend;
  std::unique_ptr<RoomClient> room;
  std::unique_ptr<ChatServiceClient> chat;
  std::unique_ptr<TableScene> table;
};

class HomeE2e : public BackendClientTest {
 protected:
  void SetUp() override {
    BackendClientTest::SetUp();
    ASSERT_TRUE(data.isValid());
    saveTable::setFolder(data.path());
    SceneManager::instance().reset();
    AppState::instance().startUp(config::contentArea(640, 960), "linux", "device", QDateTime::currentSecsSinceEpoch());
    h = std::make_unique<corvane::testing::QuickHarness>();
    ASSERT_NE(h->load(QStringLiteral("qrc:/StageView.qml")), nullptr) << qPrintable(h->lastError());
    SceneManager::instance().createBackground(1);
    TableScene::setTimeScale(40);
    TableScene::setExit([this](const QVariant& r) { tableExits << r; });
  }
  void TearDown() override {
    HomeScene::setLinks({});
    gameModes::setLinks({});
    SceneManager::instance().reset();
    for (auto& d : devices) {
      d->table.reset();
      d->room->resetListners();
      d->room->onRoomsChanged = {};
      d->room->onLobbyCounts = {};
      d->room->disconnect();
      d->chat->onError = {};
      d->chat->disconnect();
    }
    popupTest::flushDeletes();
    devices.clear();
    h.reset();
    TableScene::setTimeScale(1);
    TableScene::setExit({});
    saveTable::setFolder({});
  }

  // A registered player whose room client stands in the lobby and whose chat is connected.
  Device& device(const QString& name, qint64 highScore = 0) {
    auto d = std::make_unique<Device>();
    d->name = name;
    d->highScore = highScore;
    d->backend = newClient();
    const QJsonObject reg = registerPlayer(*d->backend, name);
    d->id = reg.value("BackendId").toString();
    d->ticket = reg.value("SessionTicket").toString();
    const QString version = QString::fromUtf8(corvane::multiplayerVersion);
    d->room = std::make_unique<RoomClient>(
        corvane::RealtimeAppInfo{services->nameServer(), QString::fromUtf8(keys::RELAY_APP_ID), version});
    d->chat = std::make_unique<ChatServiceClient>(
        corvane::ChatAppInfo{services->nameServer(), QString::fromUtf8(keys::CHAT_APP_ID), version});
    d->chat->setSessionTicket(d->ticket);
    d->chat->start(d->id);
    EXPECT_TRUE(toLobby(*d));
    EXPECT_TRUE(runUntil([&] { return d->chat->isChatConnected(); }, 15000));
    devices.push_back(std::move(d));
    return *devices.back();
  }

  static bool toLobby(Device& d) {
    d.room->setUserId(d.id);
    d.room->setSessionTicket(d.ticket);
    d.room->setLocalActorName(d.name);
    d.room->connectToRegion(QString::fromUtf8(corvane::relayRegion));
    return runUntil([&] { return d.room->isInLobby(); }, 15000);
  }

  // The device's player as the launcher leaves the app after its login, and home on screen
  // with the device's clients. Its ways to the table start the device's table scene.
  HomeScene* enterHome(Device& d) {
    auto& app = AppState::instance();
    app.setBackendId(d.id);
    app.setUsername(d.name);
    app.setSessionTicket(d.ticket);
    app.setHighScore(d.highScore);
    app.setClan({});
    // No interstitial in front of the Game Center.
    app.setLastInter(QDateTime::currentSecsSinceEpoch());
    saveTable::saveTable(d.name, "username.json");
    saveTable::saveTable(int(devices.size()) + 10, "avatar.json");
    saveTable::saveTable(d.id, "bkId.json");
    corvane::HomeLinks links = corvane::HomeLinks::withClients(*d.room, *d.chat, *d.backend);
    // The house banner would stand over the lower buttons of the popups (its layer is the
    // ads' own); these tests are about the rooms.
    links.showBanner = [] {};
    Device* dp = &d;
    links.enterScene = [this, dp](const QString& scene, const QVariant& params) {
      scenes << std::make_pair(scene, params);
      if (QQuickItem* home = SceneManager::instance().currentScene()) home->deleteLater();
      if (scene == "src/scenes/game") {
        dp->table = std::make_unique<TableScene>();
        dp->table->setClient(dp->room.get());
        dp->table->start(params);
      }
      return true;
    };
    HomeScene::setLinks(links);
    RoomClient* room = d.room.get();
    gameModes::setLinks({[room] { return room->isConnectedToMatchmaking(); }, [room] { return room->roomList; }});
    if (!SceneManager::instance().enter("src/scenes/home")) return nullptr;
    QQuickItem* view = SceneManager::instance().currentScene();
    return qobject_cast<HomeScene*>(view->property("controller").value<QObject*>());
  }

  QQuickItem* inHome(const QString& name) { return h->find(name, SceneManager::instance().currentScene()); }
  void tap(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    h->tap(item);
    QCoreApplication::processEvents();
  }
  QQuickItem* openGameCenter() {
    tap(inHome("playBtn"));
    QQuickItem* g = gameModes::group();
    if (g) popupTest::finishEntrance(g);
    return g;
  }
  void typeIntoPrompt(const QString& text) { popupTest::typeIntoPrompt(*h, text); }
  QStringList alertTexts() {
    QQuickItem* g = alertMessage::group();
    if (!g) return {};
    popupTest::finishEntrance(g);
    return h->texts(g);
  }
  // The drawn room card of the feed, as "<host line>|<player line>|join" or "...|-".
  QString drawnCard() {
    QCoreApplication::processEvents();
    QQuickItem* card = inHome("roomCard");
    if (!card) return {};
    QQuickItem* join = h->find("joinBtn", card);
    return h->find("roomHost", card)->property("text").toString() + "|" +
           h->find("roomPlayers", card)->property("text").toString() + "|" + (join->isVisible() ? "join" : "-");
  }

  QTemporaryDir data;
  std::unique_ptr<corvane::testing::QuickHarness> h;
  std::vector<std::unique_ptr<Device>> devices;
  QList<std::pair<QString, QVariant>> scenes;
  QVariantList tableExits;
};

}  // namespace

TEST_F(HomeE2e, APasswordRoomWithARequiredScoreIsMadeInHomeAndJoinedFromTheGameCenterOnlyWithItsPassword) {
  Device& a = device("Ana", 1500);
  ASSERT_NE(enterHome(a), nullptr);
  // A: Play, Create Game, two human seats, a password, a required score of 1,000.
  ASSERT_NE(openGameCenter(), nullptr);
  tap(h->find("createGame", gameModes::group()));
  QQuickItem* form = createGame::group();
  ASSERT_NE(form, nullptr);
  popupTest::finishEntrance(form);
  tap(h->find("tile_players", form));
  tap(h->find("tile_password", form));
  typeIntoPrompt("Owls Nest");
  tap(h->find("tile_score", form));
  EXPECT_TRUE(popupTest::visibleTexts(*h, h->find("tile_password", form)).contains("owls nest"));
  EXPECT_TRUE(popupTest::visibleTexts(*h, h->find("tile_score", form)).contains("1,000"));
  tap(h->find("submit", form));
  ASSERT_EQ(scenes.size(), 1);
  ASSERT_NE(a.table, nullptr);
  TableScene& host = *a.table;
  ASSERT_TRUE(runUntil([&] { return !host.roomName().isEmpty() && host.seatList().size() == 3; }, 15000));
  const QString room = host.roomName();

  // B comes to the lobby and opens its Game Center: the room is listed with a lock, and the
  // lobby tells B that there is a password, never what it is.
  Device& b = device("Bob", 500);
  ASSERT_TRUE(runUntil([&] { return b.room->roomList.contains(room); }, 15000));
  EXPECT_EQ(b.room->roomList.value(room).customProperties.value("password"), QVariant(true));
  EXPECT_EQ(b.room->roomList.value(room).customProperties.value("minScore"), QVariant(1000));
  ASSERT_NE(enterHome(b), nullptr);
  QQuickItem* center = openGameCenter();
  ASSERT_NE(center, nullptr);
  QQuickItem* row = h->find("room_" + room, center);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(h->find("lock", row)->isVisible());
  EXPECT_TRUE(popupTest::visibleTexts(*h, row).contains("Host: Ana"));
  // A score below the required one: refused in the Game Center's words.
  tap(h->find("join", row));
  EXPECT_TRUE(alertTexts().contains(
      "Your Hiscore of 500 is too low to join this game. The minimum High Score required is: 1,000."));
  tap(h->find("pill1", alertMessage::group()));
  ASSERT_NE(gameModes::group(), nullptr);
  // B's score reaches 1,000 (in the store too, where the relay reads it).
  Catch posted;
  b.backend->postStatistics({{"High Score", 1000}}, posted.data(), posted.failure());
  ASSERT_TRUE(posted.wait().succeeded);
  b.highScore = 1000;
  AppState::instance().setHighScore(1000);
  // A wrong password goes to the relay with the join and comes back as its refusal.
  tap(h->find("join", row));
  typeIntoPrompt("crow");
  EXPECT_EQ(gameModes::group(), nullptr);
  ASSERT_EQ(scenes.size(), 2);
  EXPECT_EQ(scenes[1].second.toMap().value("password"), "crow");
  ASSERT_NE(b.table, nullptr);
  ASSERT_TRUE(runUntil([&] { return !b.table->alertTitle().isEmpty(); }, 15000));
  EXPECT_EQ(b.table->alertTitle(), "Cannot Join");
  EXPECT_EQ(b.table->alertText(), "Wrong password entered.");
  b.table->alertButton("Okay");
  EXPECT_EQ(host.seatList().size(), 3u);

  // Back in the lobby and home, the right password (typed in capitals) seats B in the waiting room.
  ASSERT_TRUE(toLobby(b));
  ASSERT_TRUE(runUntil([&] { return b.room->roomList.contains(room); }, 15000));
  ASSERT_NE(enterHome(b), nullptr);
  center = openGameCenter();
  ASSERT_NE(center, nullptr);
  tap(h->find("join", h->find("room_" + room, center)));
  typeIntoPrompt("OWLS NEST");
  ASSERT_EQ(scenes.size(), 3);
  ASSERT_TRUE(runUntil([&] { return host.seatList().size() == 4; }, 15000));
  // B's waiting room lists B among the players.
  ASSERT_TRUE(runUntil([&] {
    if (!b.table->lobby()->shown()) return false;
    for (int seat = 1; seat <= 4; ++seat)
      if (b.table->lobby()->row(seat).name == "Bob") return true;
    return false;
  }, 15000));
  EXPECT_TRUE(b.table->alertTitle().isEmpty());
  EXPECT_TRUE(b.room->isInRoom());
  EXPECT_EQ(b.table->roomName(), room);
}

TEST_F(HomeE2e, ARoomCardFollowsTheRoomUntilItsGameHasStarted) {
  Device& c = device("Cyd");
  ASSERT_NE(enterHome(c), nullptr);
  Device& a = device("Ana");
  Device& b = device("Bob");
  // A opens a room of two human seats; C's feed gets its card.
  a.table = std::make_unique<TableScene>();
  a.table->setClient(a.room.get());
  ASSERT_TRUE(a.table->start(QVariantMap{
      {"offline", false}, {"game", "Corvane"}, {"createGame", true}, {"maxPlayers", 4},
      {"customGameProperties", QVariantMap{{"creator", "Ana"}, {"host", "Ana"}, {"playerCount", 2}, {"playerMax", 2},
                                           {"botCount", 2}, {"minScore", 0}, {"autoTimerOn", 4},
                                           {"rules", QVariantMap{{"Kick To Win", "Off"}, {"Game Points", 1}}}}}}));
  ASSERT_TRUE(runUntil([&] { return !a.table->roomName().isEmpty(); }, 15000));
  ASSERT_TRUE(runUntil([&] { return drawnCard() == "Host: Ana|Players: 1 / 2|join"; }, 15000)) << qPrintable(drawnCard());
  // B joins by name: the room is full, the join button goes.
  b.table = std::make_unique<TableScene>();
  b.table->setClient(b.room.get());
  ASSERT_TRUE(b.table->start(QVariantMap{{"searchGame", true}, {"name", a.table->roomName()}, {"rejoin", false}}));
  ASSERT_TRUE(runUntil([&] { return drawnCard() == "Host: Ana|Players: 2 / 2|-"; }, 15000)) << qPrintable(drawnCard());
  // Start Game closes and hides the room.
  ASSERT_TRUE(runUntil([&] { return a.table->startVisible(); }, 15000));
  a.table->startGameTapped();
  ASSERT_TRUE(runUntil([&] { return !c.room->roomList.contains(a.table->roomName()); }, 15000));
  EXPECT_EQ(drawnCard(), "Host: Ana|Game has started.|-");
  EXPECT_TRUE(c.room->isInLobby());
  EXPECT_TRUE(scenes.isEmpty());
}

TEST_F(HomeE2e, QuickPlayFromTheGameCenterReachesAnOfflineTable) {
  Device& a = device("Ana");
  ASSERT_NE(enterHome(a), nullptr);
  QQuickItem* center = openGameCenter();
  ASSERT_NE(center, nullptr);
  tap(h->find("quickPlay", center));
  ASSERT_EQ(scenes.size(), 1);
  EXPECT_EQ(scenes[0].second.toMap(), (QVariantMap{{"offline", true}, {"game", "Corvane"}}));
  ASSERT_NE(a.table, nullptr);
  EXPECT_TRUE(a.table->started());
  EXPECT_TRUE(a.table->offline());
  // Offline: the room client and the chat let go of the relay.
  EXPECT_FALSE(a.room->isConnectedToMatchmaking());
  EXPECT_FALSE(a.chat->isChatConnected());
  ASSERT_NE(a.table->game(), nullptr);
  EXPECT_EQ(a.table->game()->seatCount(), 4);
  for (int s = 2; s <= 4; ++s) EXPECT_TRUE(a.table->game()->seat(s).comp) << s;
}

}  // namespace e2e
