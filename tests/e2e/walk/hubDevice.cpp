/*
 * Points the app's process-wide state, and the client links of its screens, at one signed-in
 * device at a time. The stage is loaded in SetUp, signIn builds a device with its own three
 * clients, and enterHome writes that device's account into the app state, sets the links and
 * enters home. The remaining helpers tap, wait for and read what that scene and its popups draw,
 * with `current` and `home` telling whose turn it is. The links hold plain pointers into
 * `devices`, so TearDown clears them before it destroys the devices.
 */
#include "hubDevice.h"

#include <QDir>

#include "clanTouch.h"
#include "config.h"
#include "feedReading.h"
#include "popupTestSupport.h"
#include "realtime-app-info.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clan.h"
#include "src/popup/gameModes.h"
#include "src/popup/profile/player.h"
#include "src/popup/social/socialLinks.h"
#include "src/scenes/game.h"
#include "src/scenes/sceneManager.h"

using corvane::AppState;
using corvane::HomeScene;
using corvane::RoomClient;
using corvane::SceneManager;
using corvane::TableScene;

namespace e2e {

namespace {
// A CORVANE_DEVICE that does not parse gives the base size, as an unset one does.
QSize deviceSize() {
  if (auto s = config::parseDeviceSize(qEnvironmentVariable("CORVANE_DEVICE"))) return config::portrait(*s);
  return {int(config::kBaseWidth), int(config::kBaseHeight)};
}
}  // namespace

void HubE2e::SetUp() {
  BackendClientTest::SetUp();
  // A failed ASSERT in the base SetUp only returns from that function, so the failure has to be
  // looked up here before the services are used.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(data.isValid());
  // The save folder moves to the temporary directory before the app state starts, so nothing below
  // touches the saves of the machine.
  saveTable::setFolder(data.path());
  const QSize size = deviceSize();
  SceneManager::instance().reset();
  AppState::instance().startUp(config::contentArea(size.width(), size.height()), "linux", "device",
                               QDateTime::currentSecsSinceEpoch());
  h = std::make_unique<corvane::testing::QuickHarness>(size.width(), size.height());
  ASSERT_NE(h->load(QStringLiteral("qrc:/StageView.qml")), nullptr) << qPrintable(h->lastError());
  SceneManager::instance().createBackground(1);
}

// The order matters: links go first, then the scene and alert, then the clients' callbacks and
// connections, and the devices last. Clearing `devices` earlier would leave screens holding
// pointers to deleted clients.
void HubE2e::TearDown() {
  HomeScene::setLinks({});
  gameModes::setLinks({});
  clan::setLinks({});
  social::setLinks({});
  player::setLinks({});
  TableScene::setRoomClient(nullptr);
  SceneManager::instance().reset();
  alertMessage::remove();
  for (auto& d : devices) {
    // Handlers are emptied before each disconnect, so that a late event cannot call into the scene
    // that was just reset.
    d->room->resetListners();
    d->room->onRoomsChanged = {};
    d->room->onLobbyCounts = {};
    d->room->onPresenceResult = {};
    d->room->disconnect();
    d->chat->onChannelMessages = {};
    d->chat->onSubscribed = {};
    d->chat->onError = {};
    d->chat->onPublishRefused = {};
    d->chat->disconnect();
  }
  // Items waiting for deferred deletion are destroyed here, while the clients and the window they
  // may refer to still exist.
  popupTest::flushDeletes();
  devices.clear();
  h.reset();
  // The shared client and the app state outlive the fixture, so the account is taken out of them
  // for the next test.
  backend::BackendClient::instance().setSessionTicket({});
  auto& app = AppState::instance();
  app.clearAccount();
  app.setFriendList({});
  app.setBlockList({});
  saveTable::setFolder({});
}

// Timeouts are recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value; the device is returned even then. The reference stays valid across later calls: the
// vector holds pointers, so its growth moves those and not the devices.
HubDevice& HubE2e::signIn(const QString& name, qint64 highScore) {
  auto d = std::make_unique<HubDevice>();
  d->name = name;
  d->highScore = highScore;
  d->backend = newClient();
  const QJsonObject reg = registerPlayer(*d->backend, name);
  d->id = reg.value("BackendId").toString();
  d->ticket = reg.value("SessionTicket").toString();
  d->title = reg.value("EntityToken").toObject().value("Entity").toObject().value("Id").toString();
  d->backend->setSessionTicket(d->ticket);
  const QString version = QString::fromUtf8(corvane::multiplayerVersion);
  d->room = std::make_unique<RoomClient>(
      corvane::RealtimeAppInfo{services->nameServer(), QString::fromUtf8(keys::RELAY_APP_ID), version});
  d->room->setUserId(d->id);
  d->room->setSessionTicket(d->ticket);
  d->room->setLocalActorName(name);
  d->room->connectToRegion(QString::fromUtf8(corvane::relayRegion));
  EXPECT_TRUE(runUntil([&] { return d->room->isInLobby(); }, 15000)) << qPrintable(name);
  d->chat = std::make_unique<corvane::ChatServiceClient>(
      corvane::ChatAppInfo{services->nameServer(), QString::fromUtf8(keys::CHAT_APP_ID), version});
  d->chat->setSessionTicket(d->ticket);
  d->chat->start(d->id);
  EXPECT_TRUE(runUntil([&] { return d->chat->isChatConnected(); }, 15000)) << qPrintable(name);
  devices.push_back(std::move(d));
  return *devices.back();
}

// With devices A and B, entering B stores the app state's clan in A, and entering A again puts it
// back through setClan. Returns null when the scene manager refuses the scene.
HomeScene* HubE2e::enterHome(HubDevice& d) {
  // The device whose turn ends keeps its clan; the scene it had on show goes.
  if (current && current != &d) current->clan = AppState::instance().clan();
  current = &d;
  auto& app = AppState::instance();
  app.setBackendId(d.id);
  app.setTitlePlayerId(d.title);
  app.setUsername(d.name);
  app.setSessionTicket(d.ticket);
  app.setHighScore(d.highScore);
  app.setClan(d.clan);
  app.setFriendList({});
  app.setBlockList({});
  app.setLastMsg(QDateTime::currentSecsSinceEpoch() - 10);
  // No interstitial in front of the Game Center.
  app.setLastInter(QDateTime::currentSecsSinceEpoch());
  saveTable::saveTable(d.name, "username.json");
  saveTable::saveTable(d.id, "bkId.json");
  // Screens that reach for the app's one backend client find the device's account there; its
  // room and chat clients are bound to the built-in relay address, so the device's stand in.
  auto& shared = backend::BackendClient::instance();
  shared.setTitleId(AppState::backendAppId());
  shared.setBackendUrl(services->backendUrl());
  shared.setFunctionsUrl(services->functionsUrl());
  shared.setSessionTicket(d.ticket);
  HomeScene::setLinks(corvane::HomeLinks::withClients(*d.room, *d.chat, *d.backend));
  RoomClient* r = d.room.get();
  // The lambdas copy the raw room pointer, which stays good until TearDown, where the links are
  // dropped before the device.
  gameModes::setLinks({[r] { return r->isConnectedToMatchmaking(); }, [r] { return r->roomList; }});
  clan::Links c;
  c.backend = d.backend.get();
  c.queryPresence = clan::presenceThrough(*d.room);
  clan::setLinks(c);
  social::Links s;
  s.backend = d.backend.get();
  s.room = d.room.get();
  social::setLinks(s);
  player::Links p;
  p.backend = d.backend.get();
  p.setActorAvatar = [r](int n) { r->setLocalActorProperty("avatar", n); };
  player::setLinks(p);
  TableScene::setRoomClient(d.room.get());
  // All links are in place by now, so the new scene cannot start on the previous device's clients.
  if (!SceneManager::instance().enter("src/scenes/home")) return nullptr;
  home = qobject_cast<HomeScene*>(scene()->property("controller").value<QObject*>());
  return home;
}

QQuickItem* HubE2e::scene() const { return SceneManager::instance().currentScene(); }

void HubE2e::tap(const QString& name, QQuickItem* from) {
  clanTouch::tap(*h, name, from);
  QCoreApplication::processEvents();
}

// Takes the group function and not an item, because the popup may not exist yet; it is asked again
// on each poll. Null after a timeout, with the failure already recorded.
QQuickItem* HubE2e::opened(QQuickItem* (*group)()) {
  // A popup that hands over to another reports once its panel is deleted.
  popupTest::flushDeletes();
  EXPECT_TRUE(runUntil([&] { return group() != nullptr; }, 15000));
  QQuickItem* g = group();
  if (g) popupTest::finishEntrance(g);
  return g;
}

// If no popup came, titleOf yields an empty string, so the title check fails without a null
// access.
QQuickItem* HubE2e::openBy(const QString& button, QQuickItem* from, QQuickItem* (*group)(), const QString& title) {
  tap(button, from);
  QQuickItem* g = opened(group);
  EXPECT_EQ(titleOf(g), title) << qPrintable(button);
  return g;
}

QQuickItem* HubE2e::profileOnShow() {
  QQuickItem* g = opened(player::group);
  if (!g) return nullptr;
  auto* c = g->findChild<player::PlayerController*>();
  EXPECT_TRUE(settles([&] { return c->loaded(); })) << qPrintable(alertTexts().join(" / "));
  return c->loaded() ? g : nullptr;
}

void HubE2e::closePopup(QQuickItem* (*group)()) {
  ASSERT_NE(group(), nullptr);
  tap("closeBtn", group());
  popupTest::flushDeletes();
  EXPECT_TRUE(runUntil([&] { return group() == nullptr; }, 5000));
}

// Both conditions must hold in the same poll, so a row drawn while another request is still out
// does not end the wait. Before the first enterHome there is no current device and `what` alone
// decides.
bool HubE2e::settles(const std::function<bool()>& what) {
  return runUntil([&] { return what() && !(current && current->backend->busy()); }, 15000);
}

QString HubE2e::titleOf(QQuickItem* popup) const { return textOf("title", popup); }

// A missing item and an item with no text both give an empty string.
QString HubE2e::textOf(const QString& name, QQuickItem* from) const {
  QQuickItem* t = from ? h->find(name, from) : nullptr;
  return t ? t->property("text").toString() : QString();
}

void HubE2e::say(const QString& text) {
  QQuickItem* field = inHome("chatInput");
  ASSERT_NE(field, nullptr);
  field->setProperty("text", text);
  // Setting the property from code does not raise textEdited, which Qt keeps for user input, so
  // the signal is invoked by hand.
  QMetaObject::invokeMethod(field, "textEdited");
  QCoreApplication::processEvents();
  tap("sendBtn", scene());
}

QStringList HubE2e::feedTexts() const {
  QCoreApplication::processEvents();
  return feedReading::drawnTexts(*h, inHome("feed"));
}

QStringList HubE2e::feedLines() const {
  QCoreApplication::processEvents();
  return feedReading::drawnLines(inHome("feed"));
}

// Judges by the label alone, which can change before the channel is joined; wait for the feed's
// "Joined Chat" line before sending.
bool HubE2e::onChannel(const QString& channel) {
  return runUntil([&] { return home && home->chatLabel() == "Chat: " + channel; }, 15000);
}

QStringList HubE2e::alertTexts() const { return clanTouch::alertTexts(*h); }

void HubE2e::shot(const QString& name) {
  const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOTS", defaultShots);
  // A variable that is set but empty overrides `defaultShots` and turns the pictures off.
  if (folder.isEmpty()) return;
  ASSERT_TRUE(QDir().mkpath(folder));
  clanTouch::imagesReady(*h, nullptr);
  h->wait(50);
  const QString path = QDir(folder).filePath(name + ".png");
  EXPECT_TRUE(h->grab().save(path)) << qPrintable(path);
}

// The condition is never true, so the full time passes, with events still handled, unlike in a
// plain sleep.
void HubE2e::pause(int ms) { runUntil([] { return false; }, ms); }

}  // namespace e2e
