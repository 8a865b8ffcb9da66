// The map a new player follows: one signed-in player on a running corvane-services walks
// through every screen of the hub on the real stage, with the real home scene, its popups
// and the table scene, by taps on what is drawn. Each screen is saved as a PNG (into
// $CORVANE_SCREENSHOTS, or the test's build folder) and checked for what the player sees.
//
// CORVANE_DEVICE=WxH walks on another device size (640x960 by default).
#include <QDir>
#include <QJsonArray>
#include <QTest>

#include "clanTouch.h"
#include "config.h"
#include "feedReading.h"
#include "popupTestSupport.h"
#include "quickHarness.h"
#include "realtime-app-info.h"
#include "servicesProcess.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clan.h"
#include "src/popup/clan/clanCreate.h"
#include "src/popup/clan/clanHome.h"
#include "src/popup/clan/clanSearch.h"
#include "src/popup/createGame.h"
#include "src/popup/gameModes.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/profile/avatar.h"
#include "src/popup/profile/player.h"
#include "src/popup/profile/playerEdit.h"
#include "src/popup/social/friendList.h"
#include "src/popup/social/hiscore.h"
#include "src/popup/social/inbox.h"
#include "src/popup/social/socialLinks.h"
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
using corvane::testing::QuickHarness;

namespace e2e {
namespace {

QSize deviceSize() {
  if (auto s = config::parseDeviceSize(qEnvironmentVariable("CORVANE_DEVICE"))) return config::portrait(*s);
  return {640, 960};
}

class Walk : public BackendClientTest {
 protected:
  void SetUp() override {
    BackendClientTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(data.isValid());
    saveTable::setFolder(data.path());
    shots = qEnvironmentVariable("CORVANE_SCREENSHOTS", QStringLiteral(WALK_SHOTS_DIR));
    ASSERT_TRUE(QDir().mkpath(shots));
    const QSize size = deviceSize();
    SceneManager::instance().reset();
    AppState::instance().startUp(config::contentArea(size.width(), size.height()), "linux", "device",
                                 QDateTime::currentSecsSinceEpoch());
    h = std::make_unique<QuickHarness>(size.width(), size.height());
    ASSERT_NE(h->load(QStringLiteral("qrc:/StageView.qml")), nullptr) << qPrintable(h->lastError());
    SceneManager::instance().createBackground(1);
    // The popups reach the services through the app's own backend client, as on a phone.
    auto& be = backend::BackendClient::instance();
    be.setTitleId(AppState::backendAppId());
    be.setBackendUrl(services->backendUrl());
    be.setFunctionsUrl(services->functionsUrl());
  }
  void TearDown() override {
    HomeScene::setLinks({});
    gameModes::setLinks({});
    clan::setLinks({});
    social::setLinks({});
    player::setLinks({});
    TableScene::setRoomClient(nullptr);
    SceneManager::instance().reset();
    if (room) {
      room->resetListners();
      room->onRoomsChanged = {};
      room->onLobbyCounts = {};
      room->disconnect();
    }
    if (chat) {
      chat->onChannelMessages = {};
      chat->onSubscribed = {};
      chat->onError = {};
      chat->onPublishRefused = {};
      chat->disconnect();
    }
    popupTest::flushDeletes();
    room.reset();
    chat.reset();
    h.reset();
    backend::BackendClient::instance().setSessionTicket({});
    AppState::instance().clearAccount();
    saveTable::setFolder({});
  }

  // The account as the launcher leaves it after a login: the slots, the stored values, the
  // room client in the lobby, the chat connected.
  void signIn(const QString& name) {
    auto& be = backend::BackendClient::instance();
    const QJsonObject reg = registerPlayer(be, name);
    id = reg.value("BackendId").toString();
    ticket = reg.value("SessionTicket").toString();
    title = reg.value("EntityToken").toObject().value("Entity").toObject().value("Id").toString();
    be.setSessionTicket(ticket);
    auto& app = AppState::instance();
    app.setBackendId(id);
    app.setTitlePlayerId(title);
    app.setUsername(name);
    app.setSessionTicket(ticket);
    app.setHighScore(1200);
    app.setClan(QVariantMap{});
    app.setLastMsg(QDateTime::currentSecsSinceEpoch() - 10);
    // No interstitial in front of the Game Center.
    app.setLastInter(QDateTime::currentSecsSinceEpoch());
    saveTable::saveTable(name, "username.json");
    saveTable::saveTable(id, "bkId.json");
    const QString version = QString::fromUtf8(corvane::multiplayerVersion);
    room = std::make_unique<RoomClient>(
        corvane::RealtimeAppInfo{services->nameServer(), QString::fromUtf8(keys::RELAY_APP_ID), version});
    room->setUserId(id);
    room->setSessionTicket(ticket);
    room->setLocalActorName(name);
    room->connectToRegion(QString::fromUtf8(corvane::relayRegion));
    ASSERT_TRUE(runUntil([&] { return room->isInLobby(); }, 15000));
    chat = std::make_unique<ChatServiceClient>(
        corvane::ChatAppInfo{services->nameServer(), QString::fromUtf8(keys::CHAT_APP_ID), version});
    chat->setSessionTicket(ticket);
    chat->start(id);
    ASSERT_TRUE(runUntil([&] { return chat->isChatConnected(); }, 15000));
  }

  // Home on screen as the launcher enters it; the screens it opens are the real ones, on the
  // device's own room and chat clients (the app's are bound to the built-in relay address).
  HomeScene* enterHome() {
    corvane::HomeLinks links = corvane::HomeLinks::withClients(*room, *chat, backend::BackendClient::instance());
    HomeScene::setLinks(links);
    RoomClient* r = room.get();
    gameModes::setLinks({[r] { return r->isConnectedToMatchmaking(); }, [r] { return r->roomList; }});
    clan::Links c;
    c.queryPresence = clan::presenceThrough(*room);
    clan::setLinks(c);
    social::Links s;
    s.room = room.get();
    social::setLinks(s);
    player::Links p;
    p.setActorAvatar = [r](int n) { r->setLocalActorProperty("avatar", n); };
    player::setLinks(p);
    TableScene::setRoomClient(room.get());
    if (!SceneManager::instance().enter("src/scenes/home")) return nullptr;
    QQuickItem* view = SceneManager::instance().currentScene();
    home = qobject_cast<HomeScene*>(view->property("controller").value<QObject*>());
    return home;
  }

  QQuickItem* scene() { return SceneManager::instance().currentScene(); }
  QQuickItem* inHome(const QString& name) { return h->find(name, scene()); }
  void tap(const QString& name, QQuickItem* from) {
    clanTouch::tap(*h, name, from);
    QCoreApplication::processEvents();
  }
  // The popup of `group` once it is open and has finished its entrance.
  QQuickItem* opened(QQuickItem* (*group)()) {
    EXPECT_TRUE(runUntil([&] { return group() != nullptr; }, 15000));
    QQuickItem* g = group();
    if (g) popupTest::finishEntrance(g);
    return g;
  }
  // Waits until `what` of `g` holds and its requests are answered.
  bool settles(const std::function<bool()>& what) {
    return runUntil([&] { return what() && !backend::BackendClient::instance().busy(); }, 15000);
  }
  QString titleOf(QQuickItem* g) {
    QQuickItem* t = g ? h->find("title", g) : nullptr;
    return t ? t->property("text").toString() : QString();
  }
  QString textOf(const QString& name, QQuickItem* from) {
    QQuickItem* t = h->find(name, from);
    return t ? t->property("text").toString() : QString();
  }
  QStringList seen(QQuickItem* from) { return popupTest::visibleTexts(*h, from); }
  // Saves the window as it is drawn now; the screen's PNG is checked by eye, its texts here.
  void shot(const QString& name) {
    clanTouch::imagesReady(*h, nullptr);
    h->wait(50);
    const QString path = QDir(shots).filePath(name + ".png");
    EXPECT_TRUE(h->grab().save(path)) << qPrintable(path);
  }
  void closePopup(QQuickItem* (*group)()) {
    ASSERT_NE(group(), nullptr);
    tap("closeBtn", group());
    popupTest::flushDeletes();
    EXPECT_TRUE(runUntil([&] { return group() == nullptr; }, 5000));
  }

  QTemporaryDir data;
  QString shots;
  std::unique_ptr<QuickHarness> h;
  std::unique_ptr<RoomClient> room;
  std::unique_ptr<ChatServiceClient> chat;
  QPointer<HomeScene> home;
  QString id, ticket, title;
};

}  // namespace

TEST_F(Walk, ASignedInPlayerWalksThroughEveryScreenOfTheHubAndBackToATable) {
  // A friend, a board with the walker on it and a news item, so that no screen is empty.
  std::unique_ptr<backend::BackendClient> bob = newClient();
  const QString bobId = registerPlayer(*bob, "Bob").value("BackendId").toString();
  QString out;
  ASSERT_EQ(services->admin({"news", "add", "--title", "Clans are here", "--body", "Make a clan of your own."}, &out), 0)
      << qPrintable(out);
  signIn("Walker");
  if (HasFatalFailure()) return;
  auto& be = backend::BackendClient::instance();
  Catch friended, posted;
  be.addToFriends(bobId, friended.data(), friended.failure());
  ASSERT_TRUE(friended.wait().succeeded);
  be.postStatistics({{"High Score", 1200}}, posted.data(), posted.failure());
  ASSERT_TRUE(posted.wait().succeeded);

  // --- home ---
  ASSERT_NE(enterHome(), nullptr);
  ASSERT_TRUE(runUntil([&] { return home->chatLabel() == "Chat: Global"; }, 15000)) << qPrintable(home->chatLabel());
  ASSERT_TRUE(runUntil([&] { return home->changeChatVisible(); }, 15000));
  EXPECT_EQ(textOf("stripName", scene()), "Walker");
  EXPECT_EQ(textOf("chatLabel", scene()), "Chat: Global");
  EXPECT_TRUE(runUntil([&] { return feedReading::drawnLines(inHome("feed")).contains("Joined Chat: Global"); }, 15000));
  EXPECT_TRUE(inHome("playBtn")->isVisible());
  shot("01-home");

  // --- Game Center ---
  tap("playBtn", scene());
  QQuickItem* center = opened(gameModes::group);
  ASSERT_NE(center, nullptr);
  EXPECT_EQ(titleOf(center), "Game Center");
  EXPECT_TRUE(h->find("quickPlay", center)->isVisible());
  EXPECT_TRUE(h->find("createGame", center)->isVisible());
  shot("02-game-center");

  // --- Create Game, from the Game Center ---
  tap("createGame", center);
  QQuickItem* form = opened(createGame::group);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(gameModes::group(), nullptr);
  EXPECT_EQ(titleOf(form), "Create Game");
  EXPECT_TRUE(h->find("submit", form)->isVisible());
  EXPECT_TRUE(h->find("tile_players", form)->isVisible());
  shot("03-create-game");
  closePopup(createGame::group);

  // --- chat: Change Chat, then a text ---
  ASSERT_TRUE(inHome("changeChatBtn")->isVisible());
  tap("changeChatBtn", scene());
  QQuickItem* channels = opened(pickerScroll::group);
  ASSERT_NE(channels, nullptr);
  EXPECT_EQ(titleOf(channels), "Change Chat");
  // A High Score of 1,200 and no clan: the two open channels.
  const QStringList offered = channels->findChild<pickerScroll::PickerController*>()->options();
  EXPECT_EQ(offered, (QStringList{"Global", "Limers"}));
  for (const QString& c : offered) EXPECT_TRUE(seen(channels).contains(c)) << qPrintable(c);
  shot("04-change-chat");
  tap(QStringLiteral("option%1").arg(offered.indexOf("Limers")), channels);
  ASSERT_TRUE(runUntil([&] { return home->chatLabel() == "Chat: Limers"; }, 15000));
  ASSERT_TRUE(runUntil([&] { return home->changeChatVisible(); }, 15000));
  QQuickItem* field = inHome("chatInput");
  ASSERT_NE(field, nullptr);
  field->setProperty("text", QStringLiteral("Hello Limers"));
  QMetaObject::invokeMethod(field, "textEdited");
  QCoreApplication::processEvents();
  tap("sendBtn", scene());
  ASSERT_TRUE(runUntil([&] {
    return feedReading::drawnTexts(*h, inHome("feed")).contains("me Walker: Hello Limers");
  }, 15000)) << qPrintable(feedReading::drawnTexts(*h, inHome("feed")).join(";"));
  EXPECT_EQ(textOf("chatLabel", scene()), "Chat: Limers");
  EXPECT_EQ(field->property("text").toString(), "");
  shot("05-chat");

  // --- own profile ---
  tap("profileBtn", scene());
  QQuickItem* profile = opened(player::group);
  ASSERT_NE(profile, nullptr);
  auto* pc = profile->findChild<player::PlayerController*>();
  ASSERT_TRUE(settles([&] { return pc->loaded(); })) << qPrintable(clanTouch::alertTexts(*h).join(" / "));
  EXPECT_EQ(textOf("displayName", profile), "Walker");
  EXPECT_EQ(textOf("lastLogin", profile), "Last Login: Today");
  EXPECT_EQ(textOf("clanName", profile), "No Clan");
  EXPECT_TRUE(h->find("friends", profile)->isVisible());
  EXPECT_TRUE(h->find("inbox", profile)->isVisible());
  QQuickItem* add = h->find("addFriend", profile);
  EXPECT_TRUE(!add || !add->isVisible());
  shot("06-profile");

  // --- the editor: a new avatar, saved; home's strip and the reopened profile show it ---
  tap("avatarCircle", profile);
  QQuickItem* editor = opened(playerEdit::group);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(titleOf(editor), "Edit Profile");
  EXPECT_TRUE(h->find("submit", editor)->isVisible());
  EXPECT_EQ(h->find("avatarCircle", editor)->property("avatar"), h->find("avatarCircle", profile)->property("avatar"));
  tap("avatarCircle", editor);
  QQuickItem* avatars = opened(avatar::group);
  ASSERT_NE(avatars, nullptr);
  EXPECT_EQ(titleOf(avatars), "Avatar Selection");
  tap("avatar7", avatars);
  popupTest::flushDeletes();
  EXPECT_EQ(avatar::group(), nullptr);
  EXPECT_EQ(h->find("avatarCircle", editor)->property("avatar").toInt(), 7);
  shot("07-profile-editor");
  tap("submit", editor);
  ASSERT_TRUE(runUntil([&] { return playerEdit::group() == nullptr; }, 15000))
      << qPrintable(clanTouch::alertTexts(*h).join(" / "));
  popupTest::flushDeletes();
  profile = opened(player::group);
  ASSERT_NE(profile, nullptr);
  pc = profile->findChild<player::PlayerController*>();
  ASSERT_TRUE(settles([&] { return pc->loaded(); }));
  EXPECT_EQ(h->find("avatarCircle", profile)->property("avatar").toInt(), 7);
  EXPECT_EQ(home->avatar(), 7);
  EXPECT_EQ(saveTable::loadTable("avatar.json").toString(), "7");

  // --- friends ---
  tap("friends", profile);
  QQuickItem* friends = opened(friendList::group);
  ASSERT_NE(friends, nullptr);
  EXPECT_EQ(titleOf(friends), "Friend List");
  ASSERT_TRUE(settles([&] { return h->find("row0", friends) != nullptr; }));
  EXPECT_EQ(textOf("name", h->find("row0", friends)), "Bob");
  EXPECT_EQ(h->find("row1", friends), nullptr);
  shot("08-friends");
  closePopup(friendList::group);

  // --- news inbox ---
  tap("inbox", profile);
  QQuickItem* news = opened(inbox::group);
  ASSERT_NE(news, nullptr);
  EXPECT_EQ(titleOf(news), "News Inbox");
  ASSERT_TRUE(settles([&] { return h->find("card0", news) != nullptr; }));
  EXPECT_EQ(textOf("title", h->find("card0", news)), "Clans are here");
  shot("09-news-inbox");
  closePopup(inbox::group);

  // --- boards: they take the profile's place ---
  tap("leaderboards", profile);
  popupTest::flushDeletes();
  QQuickItem* boards = opened(hiscore::group);
  ASSERT_NE(boards, nullptr);
  EXPECT_EQ(player::group(), nullptr);
  EXPECT_EQ(titleOf(boards), "Highscores");
  ASSERT_TRUE(settles([&] { return h->find("row0", boards) != nullptr; }));
  QQuickItem* top = h->find("row0", boards);
  EXPECT_EQ(textOf("name", top), "Walker");
  EXPECT_EQ(textOf("value", top), "1,200");
  EXPECT_TRUE(seen(boards).contains("High Score")) << qPrintable(seen(boards).join(";"));
  shot("10-boards");
  closePopup(hiscore::group);

  // --- clan directory: no clan yet, so the clan button opens it ---
  tap("clanBtn", scene());
  QQuickItem* directory = opened(clanSearch::group);
  ASSERT_NE(directory, nullptr);
  EXPECT_EQ(titleOf(directory), "Clan Search");
  ASSERT_TRUE(settles([&] { return !directory->findChild<clanSearch::SearchController*>()->busy(); }));
  EXPECT_TRUE(h->find("noClans", directory)->isVisible());
  EXPECT_TRUE(h->find("addBtn", directory)->isVisible());
  shot("11-clan-directory");

  // --- create clan ---
  tap("addBtn", directory);
  popupTest::flushDeletes();
  QQuickItem* make = opened(clanCreate::group);
  ASSERT_NE(make, nullptr);
  EXPECT_EQ(clanSearch::group(), nullptr);
  EXPECT_EQ(titleOf(make), "Create Clan");
  clanTouch::type(*h, make, "name", "Walkers Guild");
  clanTouch::type(*h, make, "description", "Every screen, every night.");
  QCoreApplication::processEvents();
  shot("12-create-clan");
  tap("submit", make);

  // --- clan page: the new clan, with its leader, and the chat on its channel ---
  ASSERT_TRUE(runUntil([&] { return clanHome::group() != nullptr || clanTouch::alertTexts(*h).size(); }, 15000))
      << qPrintable(clanTouch::alertTexts(*h).join(" / "));
  QQuickItem* page = opened(clanHome::group);
  ASSERT_NE(page, nullptr);
  auto* clanPage = page->findChild<clanHome::PageController*>();
  ASSERT_TRUE(settles([&] { return clanPage->loaded(); })) << qPrintable(clanTouch::alertTexts(*h).join(" / "));
  ASSERT_TRUE(settles([&] { return h->find("member0", page) != nullptr; }));
  EXPECT_EQ(textOf("clanName", page), "Walkers Guild");
  EXPECT_EQ(textOf("description", page), "Every screen, every night.");
  EXPECT_EQ(textOf("memberName", h->find("member0", page)), "Walker");
  EXPECT_TRUE(h->find("leaderLabel", h->find("member0", page))->isVisible());
  EXPECT_TRUE(h->find("settingsBtn", page)->isVisible());
  EXPECT_TRUE(h->find("leaveBtn", page)->isVisible());
  EXPECT_EQ(AppState::instance().clan().value("Name"), "Walkers Guild");
  EXPECT_TRUE(runUntil([&] { return home->chatLabel() == "Chat: Walkers Guild"; }, 15000)) << qPrintable(home->chatLabel());
  shot("13-clan-page");
  closePopup(clanHome::group);
  EXPECT_EQ(textOf("chatLabel", scene()), "Chat: Walkers Guild");
  EXPECT_TRUE(inHome("stripShield")->isVisible());

  // --- back to a table: Quick Play from the Game Center ---
  tap("playBtn", scene());
  center = opened(gameModes::group);
  ASSERT_NE(center, nullptr);
  tap("quickPlay", center);
  popupTest::flushDeletes();
  ASSERT_TRUE(runUntil([&] { return scene() && scene()->objectName() == "game"; }, 15000));
  EXPECT_EQ(gameModes::group(), nullptr);
  EXPECT_TRUE(home.isNull() || home->hasLeft());
  QQuickItem* table = scene();
  // The deal: the player's own hand is drawn, the three computer players sit around it.
  auto held = [&] {
    int n = 0;
    for (QQuickItem* c : h->find("hand", table)->childItems())
      // Face up: its frame is the card itself, not the back.
      if (c->objectName().startsWith("card") && c->isVisible() &&
          c->property("frame").toString() == c->objectName().mid(4))
        ++n;
    return n;
  };
  ASSERT_TRUE(runUntil([&] { return held() >= 6; }, 30000)) << held();
  QStringList seats;
  for (int seat = 2; seat <= 4; ++seat) {
    QQuickItem* name = h->find("badgeName", h->find(QStringLiteral("badge%1").arg(seat), table));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isVisible()) << seat;
    seats << name->property("text").toString();
  }
  EXPECT_EQ(seats.size(), 3);
  EXPECT_FALSE(seats.contains("")) << qPrintable(seats.join(";"));
  EXPECT_FALSE(seats.contains("Walker"));
  EXPECT_TRUE(h->find("scoreboard", table)->isVisible());
  EXPECT_EQ(h->find("badgeAvatar", h->find("badge1", table))->parentItem()->property("source").toString(),
            "image://sprite/avatars/7");
  // The deal's cards come to rest.
  runUntil([] { return false; }, 1000);
  shot("14-table");
}

}  // namespace e2e
