/*
 * Runs the launcher scene against a scripted backend and recorded client calls, from the stored
 * credentials to the scene it hands over to. A typical test scripts the replies first, because
 * entering the launcher can start the automatic login, then waits for the requests and feeds state
 * numbers to the controller in place of the room and chat clients. The room counts up to 5 and the
 * chat up to 4; their sum lights the dots of the connecting panel, and 9 opens home. Outcomes are
 * read from the shared app state, the saved tables and the fixture's record. The last two tests
 * put the real scene change back and go through the scene manager.
 */
#include <QFile>
#include <QJsonArray>
#include <QTest>

#include "credentialWait.h"
#include "launcherTestSupport.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/guestPlay.h"
#include "src/popup/login.h"
#include "src/popup/instructions.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/chatClient.h"
#include "src/scripts/client.h"
#include "src/scripts/loader.h"

using namespace launcherTest;
using corvane::AppState;
using corvane::LauncherScene;

namespace {
// Account data with awkward entries on purpose. The score must come out as 1234, not as the 9 of
// another statistic or the later 7 under the same name. The comma lists hold empty parts that must
// be dropped: "3,,5," becomes 3 and 5, and ",B1,,B2," becomes B1 and B2. The ban arrives as the
// text "true", not as a boolean.
QJsonObject fullInfo() {
  return QJsonObject{
      {"PlayerStatistics", QJsonArray{QJsonObject{{"StatisticName", "Best Score"}, {"Value", 9}},
                                      QJsonObject{{"StatisticName", "High Score"}, {"Value", 1234}},
                                      QJsonObject{{"StatisticName", "High Score"}, {"Value", 7}}}},
      {"UserData", QJsonObject{{"shadowBan", QJsonObject{{"Value", "true"}}},
                               {"emotes", QJsonObject{{"Value", "3,,5,"}}},
                               {"blocked", QJsonObject{{"Value", ",B1,,B2,"}}}}},
      {"PlayerProfile", QJsonObject{{"DisplayName", "Ana"}, {"AvatarUrl", "42"}}}};
}
// Number of lit dots, or -1 while no connecting panel exists, so that a comparison fails cleanly
// instead of going through a null controller.
int lit() { return loader::controller() ? loader::controller()->lit() : -1; }
}  // namespace

// Two of the three values are stored, so the missing name alone has to keep the automatic login
// from starting.
TEST_F(LauncherFixture, WithoutAllThreeStoredValuesTheMenuShowsAndNothingIsSent) {
  saveTable::saveTable(QString("ana@example.com"), "email.json");
  // The password goes to the credential service rather than into a saved table. It has to be
  // stored for certain here: with two values missing, the test would no longer show that one is
  // enough.
  ASSERT_TRUE(credentialWait::save(QString("secret123")));
  // "username.json" is missing.
  LauncherScene* c = enterLauncher();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->menuVisible());
  EXPECT_TRUE(c->pulsing());
  EXPECT_EQ(loader::group(), nullptr);
  EXPECT_FALSE(c->autoLoginSent());
  EXPECT_TRUE(sounds->names.contains("shuffle"));
  const QStringList texts = h->texts(scene);
  EXPECT_TRUE(texts.contains("Version: 1.2.1"));
  EXPECT_TRUE(texts.contains(AppState::instance().text("JoinNow")));
  EXPECT_TRUE(texts.contains(AppState::instance().text("PlayGuest")));
  h->screenshot("launcher");
  // A request sent by mistake would need a moment to arrive; without this pause the empty list
  // could simply mean that it was read too early.
  h->wait(100);
  EXPECT_TRUE(backend->requests.isEmpty());
}

// Follows one login through to home: reply, clan call, client connections, then the gate. Room 5
// plus chat 4 makes the 9 that opens it.
TEST_F(LauncherFixture, AutoLoginFillsTheSlotsAndTheGateOpensHomeAtNine) {
  storeCredentials();
  backend->succeed("LoginWithEmail", loginReply("B0A", fullInfo()));
  backend->function("GetClientClanDetails",
                    QJsonObject{{"groupName", "Sharks"}, {"groupId", "G1"},
                                {"friends", QJsonArray{QJsonObject{{"BackendId", "F1"}}}}});
  LauncherScene* c = enterLauncher();
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->menuVisible());
  ASSERT_NE(loader::group(), nullptr);
  // One dot is lit from the start, before either client has reported anything.
  EXPECT_EQ(lit(), 1);
  EXPECT_FALSE(c->watchdogArmed()) << "no watchdog while the login runs";
  // The clan call follows the login reply, and the connections follow the clan call's answer.
  // Waiting for this last request therefore covers the login as well, and the records below can be
  // read directly.
  ASSERT_TRUE(waitRequests("ExecuteFunction"));
  ASSERT_EQ(rec->rooms.size(), 1);
  EXPECT_EQ(rec->rooms[0].id, "B0A");
  EXPECT_EQ(rec->rooms[0].name, "Ana");
  EXPECT_EQ(rec->rooms[0].ticket, "ticket-B0A");
  EXPECT_EQ(rec->rooms[0].region, "US");
  EXPECT_EQ(rec->chats, QList<QString>{"B0A"});
  const auto login = backend->of("LoginWithEmail");
  ASSERT_EQ(login.size(), 1);
  EXPECT_EQ(login[0].body.value("Email").toString(), "ana@example.com");
  // The clan call carries two different ids from the login reply: the title player's "TB0A" as the
  // entity and the account's own "B0A".
  const QJsonObject clanParams = backend->of("ExecuteFunction")[0].body.value("FunctionParameter").toObject();
  EXPECT_EQ(clanParams.value("clientEntityId").toString(), "TB0A");
  EXPECT_EQ(clanParams.value("backendId").toString(), "B0A");

  auto& app = AppState::instance();
  EXPECT_EQ(app.backendId(), "B0A");
  EXPECT_EQ(app.titlePlayerId(), "TB0A");
  EXPECT_EQ(app.sessionTicket(), "ticket-B0A");
  EXPECT_EQ(app.highScore(), 1234);
  EXPECT_TRUE(app.isShadowBanned());
  EXPECT_EQ(app.blockList(), (QStringList{"B1", "B2"}));
  EXPECT_EQ(app.clan().value("Name").toString(), "Sharks");
  EXPECT_EQ(app.clan().value("Id").toString(), "G1");
  // The clan reply has no details, so the key must be absent rather than present with an empty
  // value. The rejoin test covers a reply that has a sprite.
  EXPECT_FALSE(app.clan().contains("Sprite"));
  EXPECT_EQ(app.friendList().size(), 1);
  EXPECT_EQ(saveTable::loadTable("emotes.json").toStringList(), (QStringList{"3", "5"}));
  EXPECT_EQ(saveTable::loadTable("bkId.json").toString(), "B0A");
  EXPECT_EQ(saveTable::loadTable("avatar.json").toString(), "42");
  EXPECT_EQ(saveTable::loadTable("sessionTicket.json").toString(), "ticket-B0A");
  EXPECT_EQ(c->idLabel(), "ID: B0A");
  EXPECT_TRUE(c->watchdogArmed());

  // The room client reaches the lobby first: the dots show the sum, home waits for chat.
  for (int s = 1; s <= 5; ++s) c->roomStateChanged(s);
  // The dot lit at the start is not added to the sum: room 5 and chat 0 give 5, and chat 2 then
  // gives 7.
  EXPECT_EQ(lit(), 5);
  c->chatStateChanged(1);
  c->chatStateChanged(2);
  EXPECT_EQ(lit(), 7);
  h->screenshot("connecting");
  // States outside the accepted ranges change nothing.
  c->roomStateChanged(0);
  c->roomStateChanged(6);
  c->chatStateChanged(10);
  EXPECT_EQ(lit(), 7);
  EXPECT_TRUE(rec->scenes.isEmpty());
  // Chat 4 completes 5 + 4 = 9 and home is entered once. This also proves that the ignored room
  // state 0 left the 5 in place; the dots could not show it, because the panel never darkens one.
  c->chatStateChanged(3);
  c->chatStateChanged(4);
  ASSERT_EQ(rec->scenes.size(), 1);
  EXPECT_EQ(rec->scenes[0].first, "src/scenes/home");
  // Home is entered without parameters, unlike the game scene, which gets a map.
  EXPECT_FALSE(rec->scenes[0].second.isValid());
  EXPECT_EQ(loader::group(), nullptr);
  EXPECT_FALSE(c->watchdogArmed());
  EXPECT_FALSE(c->pulsing());
}

// Fills the slots with another account's values, then logs in with a reply that has neither
// statistics nor user data and lets the clan call fail. Whatever is still set afterwards can only
// come from the account before.
TEST_F(LauncherFixture, AnAutoLoginReplyDoesNotInheritTheSlotsOfTheAccountBefore) {
  auto& app = AppState::instance();
  app.setHighScore(9000);
  app.setShadowBan(QString("true"));
  app.setBlockList({"OLD1"});
  app.setFriendList({QVariantMap{{"BackendId", "OLDF"}}});
  storeCredentials();
  backend->succeed("LoginWithEmail", loginReply("NEW", QJsonObject{{"PlayerProfile", QJsonObject{{"DisplayName", "Neo"}}}}));
  backend->functionFails("GetClientClanDetails", 1500);
  LauncherScene* c = enterLauncher();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(waitRequests("ExecuteFunction"));
  EXPECT_EQ(app.highScore(), 0);
  // The slot has to be empty again, not merely false: an invalid value means that the reply said
  // nothing about a ban.
  EXPECT_FALSE(app.shadowBan().isValid());
  EXPECT_FALSE(app.isShadowBanned());
  EXPECT_TRUE(app.blockList().isEmpty());
  EXPECT_TRUE(app.friendList().isEmpty());
  EXPECT_TRUE(app.clan().isEmpty());
  // A failed clan call still starts the connections once.
  EXPECT_EQ(rec->rooms.size(), 1);
  EXPECT_EQ(rec->chats.size(), 1);
  // No avatar in the profile: the stored one is cleared.
  EXPECT_FALSE(saveTable::loadTable("avatar.json").isValid());
  // The name saved for the login was "Ana"; the profile's name replaces it.
  EXPECT_EQ(saveTable::loadTable("username.json").toString(), "Neo");
}

// The player did not ask for this login, so its refusal only leads to the menu, even when the
// error carries ban details.
TEST_F(LauncherFixture, ARefusedAutoLoginShowsTheMenuWithoutMessageOrSound) {
  storeCredentials();
  backend->fail("LoginWithEmail", 1002, QJsonObject{{"Cheating", QJsonArray{"Indefinite"}}});
  LauncherScene* c = enterLauncher();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(waitRequests("LoginWithEmail"));
  EXPECT_TRUE(h->waitFor([&] { return c->menuVisible(); }));
  EXPECT_EQ(loader::group(), nullptr);
  EXPECT_EQ(alertMessage::group(), nullptr);
  EXPECT_FALSE(sounds->names.contains("error"));
  EXPECT_FALSE(c->signedIn());
  // Without a successful login there is no account to ask a clan for, so the chain has to stop
  // before the clan call.
  EXPECT_EQ(backend->count("ExecuteFunction"), 0);
  // The stored credentials stay.
  EXPECT_EQ(saveTable::loadTable("email.json").toString(), "ana@example.com");
}

// An empty id still counts as signed in, but neither the clan call nor a connection follows. No
// client will ever report then, which leaves the watchdog as the only way off the connecting
// panel.
TEST_F(LauncherFixture, AReplyWithoutBackendIdConnectsNothingUntilTheWatchdogShowsTheAlert) {
  storeCredentials();
  backend->succeed("LoginWithEmail", loginReply(""));
  LauncherScene* c = enterLauncher();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(waitRequests("LoginWithEmail"));
  EXPECT_TRUE(c->signedIn());
  EXPECT_TRUE(c->watchdogArmed());
  EXPECT_TRUE(rec->rooms.isEmpty());
  EXPECT_EQ(backend->count("ExecuteFunction"), 0);
  // Called by hand so that the test need not wait for the timer. Both clients are told to
  // disconnect although neither was started in this attempt.
  c->watchdogFired();
  EXPECT_EQ(rec->roomDisconnects, 1);
  EXPECT_EQ(rec->chatDisconnects, 1);
  EXPECT_EQ(loader::group(), nullptr);
  const QStringList texts = alertTexts();
  EXPECT_TRUE(texts.contains(AppState::instance().text("ConnectAlertTitle")));
  EXPECT_TRUE(texts.contains(AppState::instance().text("ConnectAlertDescription")));
  h->screenshot("connectAlert");
  // The menu stays hidden behind the message and returns only with the tap on its button.
  EXPECT_FALSE(c->menuVisible());
  tapNamed("pill1", alertMessage::group());
  EXPECT_TRUE(c->menuVisible());
  EXPECT_TRUE(c->pulsing());
}

// Covers two attempts on one launcher: the first fails with progress already made, and the second
// must neither inherit that progress nor be held back by the failure already shown.
TEST_F(LauncherFixture, OneAlertPerAttemptAndANewAttemptStartsItsProgressAfresh) {
  storeCredentials();
  backend->succeed("LoginWithEmail", loginReply("B7", fullInfo()));
  backend->function("GetClientClanDetails", std::nullopt);
  LauncherScene* c = enterLauncher();
  ASSERT_TRUE(waitRequests("ExecuteFunction"));
  EXPECT_TRUE(AppState::instance().clan().isEmpty()) << "no function result: no clan";
  for (int s = 1; s <= 5; ++s) c->roomStateChanged(s);
  c->chatStateChanged(1);
  // The -1 is the first failure report of this attempt, made at 5 + 1 = 6. The two errors after it
  // belong to the same attempt, so the disconnect count has to stay at 1.
  c->chatStateChanged(-1);
  c->chatError(1002);
  c->roomError(1001);
  EXPECT_EQ(rec->roomDisconnects, 1) << "only the first failure report acts";
  ASSERT_NE(alertMessage::group(), nullptr);
  tapNamed("pill1", alertMessage::group());
  popupTest::flushDeletes();
  ASSERT_TRUE(c->menuVisible());

  // Log in again through the popup: the clients' first reports replace the old progress.
  backend->succeed("LoginWithEmail", loginReply("B7", fullInfo()));
  // This login goes through the popup on the same launcher, so the controller still has the failed
  // attempt behind it and has to reset itself.
  tapNamed("loginBtn", scene);
  ASSERT_NE(login::group(), nullptr);
  popupTest::finishEntrance(login::group());
  // The stored password fills its field once the protected store answers.
  ASSERT_TRUE(h->waitFor([&] { return h->find("acceptBtn", login::group())->isEnabled(); }));
  tapNamed("acceptBtn", login::group());
  // Requests are counted over the whole test, so the second attempt's clan call is number 2.
  ASSERT_TRUE(waitRequests("ExecuteFunction", 2));
  ASSERT_EQ(rec->rooms.size(), 2);
  EXPECT_FALSE(c->failureShown());
  EXPECT_EQ(lit(), 1);
  c->roomStateChanged(1);
  c->chatStateChanged(1);
  // Room 1 and chat 1 give 2. Had the room's 5 survived from the failed attempt, the panel would
  // show 6 here.
  EXPECT_EQ(lit(), 2) << "progress from the failed attempt never completes the gate";
  // The chat finishes first this time, and both clients skip states. Reports are absolute values,
  // not steps: 1 + 4 = 5 keeps the gate shut, and 5 + 4 = 9 opens it.
  c->chatStateChanged(4);
  c->roomStateChanged(5);
  ASSERT_EQ(rec->scenes.size(), 1);
  EXPECT_EQ(rec->scenes[0].first, "src/scenes/home");
}

// With a room to return to, the gate counts the room client alone: it stays shut at 4 and opens at
// 5, into the game scene instead of home.
TEST_F(LauncherFixture, ARejoinVisitWaitsOnlyForTheLobbyAndStartsNoChat) {
  storeCredentials();
  backend->succeed("LoginWithEmail", loginReply("B9", fullInfo()));
  backend->function("GetClientClanDetails", QJsonObject{{"groupName", "X"}, {"groupId", "G"}, {"details", QJsonObject{{"sprite", 4}}}});
  LauncherScene* c = enterLauncher(QVariantMap{{"reconnect", "room-17"}});
  ASSERT_NE(c, nullptr);
  ASSERT_NE(loader::controller(), nullptr);
  EXPECT_EQ(loader::controller()->title(), "Rejoining Game");
  ASSERT_TRUE(waitRequests("ExecuteFunction"));
  // The sprite sits one level down in the reply, under "details", and is lifted into the clan's
  // own map.
  EXPECT_EQ(AppState::instance().clan().value("Sprite").toInt(), 4);
  EXPECT_EQ(rec->rooms.size(), 1);
  EXPECT_TRUE(rec->chats.isEmpty());
  for (int s = 1; s <= 4; ++s) c->roomStateChanged(s);
  EXPECT_TRUE(rec->scenes.isEmpty());
  EXPECT_EQ(lit(), 4);
  c->roomStateChanged(5);
  ASSERT_EQ(rec->scenes.size(), 1);
  EXPECT_EQ(rec->scenes[0].first, "src/scenes/game");
  const QVariantMap p = rec->scenes[0].second.toMap();
  EXPECT_EQ(p.value("searchGame"), QVariant(true));
  // The room name given on entering the launcher is passed on unchanged, so the game scene knows
  // which room to search for.
  EXPECT_EQ(p.value("name"), QVariant("room-17"));
  EXPECT_EQ(p.value("rejoin"), QVariant(true));
}

// A chat client that is already connected will not report its states again, so the launcher has to
// credit them when it starts the chat; otherwise the sum would stop at 5.
TEST_F(LauncherFixture, AChatStillConnectedFromARejoinVisitCountsAndTheGateOpensHome) {
  storeCredentials();
  backend->succeed("LoginWithEmail", loginReply("B5", fullInfo()));
  backend->function("GetClientClanDetails", std::nullopt);
  // The rejoin visit's login started the chat, and the table left it connected.
  rec->chatConnected = true;
  LauncherScene* c = enterLauncher();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(waitRequests("ExecuteFunction"));
  EXPECT_EQ(rec->chats, QList<QString>{"B5"});
  // No chat report is sent in this test: the 4 comes from the client's answer on being started.
  // Room 4 then gives 8, one short of the gate, and room 5 gives 9.
  EXPECT_EQ(c->chatProgress(), 4);
  for (int s = 1; s <= 4; ++s) c->roomStateChanged(s);
  EXPECT_EQ(lit(), 8);
  EXPECT_TRUE(rec->scenes.isEmpty());
  c->roomStateChanged(5);
  ASSERT_EQ(rec->scenes.size(), 1);
  EXPECT_EQ(rec->scenes[0].first, "src/scenes/home");
  EXPECT_FALSE(c->watchdogArmed());
}

TEST_F(LauncherFixture, ReportsAfterTheLauncherLeftTheScreenChangeNothing) {
  storeCredentials();
  backend->succeed("LoginWithEmail", loginReply("B3", fullInfo()));
  backend->function("GetClientClanDetails", std::nullopt);
  LauncherScene* c = enterLauncher();
  ASSERT_TRUE(waitRequests("ExecuteFunction"));
  // Set before the reports, which together would make 9 and open home if the launcher were still
  // on the screen.
  rec->current = false;
  c->roomStateChanged(5);
  c->chatStateChanged(4);
  EXPECT_TRUE(rec->scenes.isEmpty());
  // A late failure must stay just as quiet: no disconnect and no message over the scene that is
  // now showing.
  c->roomError(2003);
  EXPECT_EQ(rec->roomDisconnects, 0);
  EXPECT_EQ(alertMessage::group(), nullptr);
}

// Starts as a guest after a refused login, then enters the launcher a second time to show that the
// guest start did not cost the player the account.
TEST_F(LauncherFixture, GuestStartStoresGuestAndEntersTheOfflineTable) {
  storeCredentials();
  saveTable::saveTable(QString("B1"), "bkId.json");
  backend->fail("LoginWithEmail", 1003);
  LauncherScene* c = enterLauncher();
  ASSERT_TRUE(waitRequests("LoginWithEmail"));
  ASSERT_TRUE(h->waitFor([&] { return c->menuVisible(); }));
  tapNamed("guestBtn", scene);
  ASSERT_NE(guestPlay::group(), nullptr);
  EXPECT_FALSE(c->pulsing());
  popupTest::finishEntrance(guestPlay::group());
  h->screenshot("guestPlay");
  tapNamed("playNowBtn", guestPlay::group());
  ASSERT_EQ(rec->scenes.size(), 1);
  EXPECT_EQ(rec->scenes[0].first, "src/scenes/game");
  EXPECT_EQ(rec->scenes[0].second.toMap(), (QVariantMap{{"offline", true}, {"guest", true}}));
  EXPECT_EQ(saveTable::loadTable("username.json").toString(), "Guest");
  // The id saved above must go, since a guest plays without an account; the e-mail stays for the
  // next launch.
  EXPECT_FALSE(saveTable::loadTable("bkId.json").isValid());
  EXPECT_EQ(saveTable::loadTable("email.json").toString(), "ana@example.com") << "credentials stay";
  // The next launch logs in from them, "Guest" counting as the stored name, and takes the
  // profile's name again.
  popupTest::flushDeletes();
  backend->succeed("LoginWithEmail", loginReply("B1", QJsonObject{{"PlayerProfile", QJsonObject{{"DisplayName", "Ana"}}}}));
  backend->function("GetClientClanDetails", std::nullopt);
  // The first launcher has to be gone before the second one is entered. The pointer is cleared so
  // that the deleted item is not used again.
  scene->deleteLater();
  scene = nullptr;
  popupTest::flushDeletes();
  LauncherScene* next = enterLauncher();
  ASSERT_NE(next, nullptr);
  // The password comes from the credential service with some delay, so the login is awaited rather
  // than expected right after entering.
  EXPECT_TRUE(h->waitFor([&] { return next->autoLoginSent(); }));
  ASSERT_TRUE(waitRequests("ExecuteFunction"));
  EXPECT_EQ(saveTable::loadTable("username.json").toString(), "Ana");
}

TEST_F(LauncherFixture, ClosingTheGuestConfirmationResumesThePulse) {
  LauncherScene* c = enterLauncher();
  tapNamed("guestBtn", scene);
  EXPECT_FALSE(c->pulsing());
  ASSERT_NE(guestPlay::group(), nullptr);
  popupTest::finishEntrance(guestPlay::group());
  // Just below the 540 x 660 panel around the centre: cancel without a sound.
  sounds->names.clear();
  // The centre is at y = 480 and half the panel's height is 330, so the panel ends at 810 and the
  // tap at 818 misses it by 8.
  h->tapAt(QPointF(320, 480 + 330 + 8));
  EXPECT_EQ(guestPlay::group(), nullptr);
  EXPECT_TRUE(c->pulsing());
  EXPECT_TRUE(sounds->names.isEmpty());
  EXPECT_TRUE(rec->scenes.isEmpty());
}

// Uses the connecting panel on its own, without a launcher. It is shared state, so the test
// removes it at the end.
TEST_F(LauncherFixture, ConnectingPanelTipsCycleAndTipThreeNamesTheWebSite) {
  const QStringList tips = loader::tips();
  ASSERT_EQ(tips.size(), 12);
  EXPECT_EQ(tips[2], "Soon you will be able to play Corvane on computer at corvane.example");
  // An empty title makes the panel fall back to "Connecting"; the rejoin visit passes its own.
  loader::show(h->view(), QString());
  auto* c = loader::controller();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->title(), "Connecting");
  EXPECT_EQ(c->lit(), 1);
  // Consecutive dots follow hearts, clubs, diamonds, spades.
  const QList<int> f = c->dotFrames();
  ASSERT_EQ(f.size(), 9);
  for (int i = 1; i < 9; ++i) {
    // Finds the suit of the dot before and expects the next one, with % 4 wrapping from the last
    // suit to the first. Only the steps are checked, so the row may begin with any suit.
    const int prev = int(std::find(std::begin(loader::kSuitFrames), std::end(loader::kSuitFrames), f[i - 1]) - loader::kSuitFrames);
    EXPECT_EQ(f[i], loader::kSuitFrames[(prev + 1) % 4]);
  }
  loader::updateState(6);
  loader::updateState(3);
  EXPECT_EQ(c->lit(), 6) << "never darkens a dot";
  // There are nine dots, so larger sums are cut to 9.
  loader::updateState(40);
  EXPECT_EQ(c->lit(), 9);
  // The starting tip is not fixed, so the checks are relative to it. Twelve taps go once round the
  // list and a thirteenth moves one on; from index 11 that would be index 0.
  const int first = c->tipIndex();
  for (int i = 0; i < 12; ++i) tapNamed("tipArea", loader::group());
  EXPECT_EQ(c->tipIndex(), first);
  tapNamed("tipArea", loader::group());
  EXPECT_EQ(c->tipIndex(), (first + 1) % 12);
  loader::remove();
  // With the panel gone, a late update and a second removal must both pass without effect.
  loader::updateState(3);
  loader::remove();
  EXPECT_EQ(loader::group(), nullptr);
}

TEST_F(LauncherFixture, TheCodeOfConductOpensOverTheMenuWhileJoinNowPulses) {
  LauncherScene* c = enterLauncher();
  ASSERT_TRUE(c->menuVisible());
  tapNamed("cocBtn", scene);
  ASSERT_NE(instructions::group(), nullptr);
  EXPECT_EQ(instructions::group()->parentItem(), scene) << "inside the launcher's view";
  EXPECT_TRUE(c->pulsing());
  EXPECT_EQ(sounds->names.count("button"), 1);
  instructions::remove();
}

// Installs the real handlers on the shared room and chat clients, with a bare controller and no
// scene, and calls the slots as the clients would.
TEST_F(LauncherFixture, TheSharedClientsSlotsReachTheLauncherUntilItIsGone) {
  auto* s = new LauncherScene;
  corvane::LauncherLinks::defaults().installHandlers(s);
  corvane::RoomClient& room = corvane::client::instance();
  corvane::ChatServiceClient& chat = corvane::chatClient::instance();
  room.onStateChange(3);
  chat.onStateChange(2);
  EXPECT_EQ(s->roomProgress(), 3);
  EXPECT_EQ(s->chatProgress(), 2);
  // The clients outlive the launcher, so their handlers must notice that it is gone; a call
  // through the old pointer would be undefined behaviour. No expectation follows: the test passes
  // if the four calls below return normally.
  delete s;
  // The handlers stay in the slots after the launcher is gone and do nothing.
  room.onStateChange(5);
  room.onError(1001, "gone");
  chat.onStateChange(4);
  chat.onError(1001, "gone");
}

TEST_F(LauncherFixture, GuestPlayThroughTheSceneLayerReachesTheOfflineTable) {
  auto& sm = corvane::SceneManager::instance();
  sm.reset();
  QQuickItem* layer = h->load(QUrl::fromLocalFile(LAUNCHER_SCENE_LAYER_QML).toString());
  ASSERT_NE(layer, nullptr) << qPrintable(h->lastError());
  sm.setSceneLayer(layer);
  // Only the scene change and the check for the current scene become real. The other links stay as
  // the fixture set them, so no real connection is made.
  corvane::LauncherLinks links = corvane::LauncherScene::links();
  links.enterScene = corvane::LauncherLinks::defaults().enterScene;
  links.isCurrent = corvane::LauncherLinks::defaults().isCurrent;
  corvane::LauncherScene::setLinks(links);
  ASSERT_TRUE(sm.enter("src/scenes/launcher"));
  QQuickItem* launcherView = sm.currentScene();
  ASSERT_NE(launcherView, nullptr);
  tapNamed("guestBtn", launcherView);
  ASSERT_NE(guestPlay::group(), nullptr);
  popupTest::finishEntrance(guestPlay::group());
  tapNamed("playNowBtn", guestPlay::group());
  EXPECT_EQ(sm.currentName(), "src/scenes/game");
  popupTest::flushDeletes();
  EXPECT_NE(sm.currentScene(), launcherView);
  // The scene manager is shared between tests, so its scene and its pointer to this test's layer
  // are given up before the fixture is taken down.
  sm.reset();
  sm.setSceneLayer(nullptr);
}

// Like the test before it, but through a login and the gate, which shows that the real home scene
// loads and not just that its name was asked for.
TEST_F(LauncherFixture, AtTheGatesEndTheHomeSceneIsEntered) {
  auto& sm = corvane::SceneManager::instance();
  sm.reset();
  QQuickItem* layer = h->load(QUrl::fromLocalFile(LAUNCHER_SCENE_LAYER_QML).toString());
  ASSERT_NE(layer, nullptr);
  sm.setSceneLayer(layer);
  corvane::LauncherLinks links = corvane::LauncherScene::links();
  links.enterScene = corvane::LauncherLinks::defaults().enterScene;
  links.isCurrent = corvane::LauncherLinks::defaults().isCurrent;
  corvane::LauncherScene::setLinks(links);
  storeCredentials();
  backend->succeed("LoginWithEmail", loginReply("H1", fullInfo()));
  backend->function("GetClientClanDetails", std::nullopt);
  ASSERT_TRUE(sm.enter("src/scenes/launcher"));
  // The scene manager loaded this view, so the controller is taken from the view's property
  // instead of from the fixture's helper.
  auto* c = sm.currentScene()->property("controller").value<LauncherScene*>();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(waitRequests("ExecuteFunction"));
  ASSERT_EQ(rec->rooms.size(), 1);
  // Both clients jump straight to their last state: 5 + 4 = 9.
  c->roomStateChanged(5);
  c->chatStateChanged(4);
  EXPECT_EQ(sm.currentName(), "src/scenes/home");
  ASSERT_NE(sm.currentScene(), nullptr);
  EXPECT_EQ(sm.currentScene()->objectName(), "home");
  EXPECT_EQ(loader::group(), nullptr);
  EXPECT_FALSE(c->watchdogArmed());
  sm.reset();
  sm.setSceneLayer(nullptr);
}
