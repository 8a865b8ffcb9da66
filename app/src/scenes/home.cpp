/*
 * Drives the home scene: greets the player, counts who is online, runs the chat and its feed,
 * shows room cards and opens the popups that lead to a table. HomeScene reaches the network
 * clients, ads, popups and scene changes mostly through the HomeLinks table of functions, which
 * setLinks can replace one by one. start() installs the client handlers, and from then on rooms,
 * messages and errors arrive as callbacks. The flag left_ ends it all: leaveForTable and
 * logoutToLauncher set it before entering the next scene, and late callbacks that find it set
 * change nothing more on screen.
 */
#include "src/scenes/home.h"

#include <QDateTime>
#include <QDebug>
#include <QGuiApplication>
#include <QInputMethod>
#include <QJsonArray>
#include <QQmlEngine>
#include <QRandomGenerator>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/com/storedNames.h"
#include "src/popup/createGame.h"
#include "src/popup/alertMessage.h"
#include "src/popup/gameModes.h"
#include "src/popup/clan/clanCreate.h"
#include "src/popup/clan/clanHome.h"
#include "src/popup/clan/clanSearch.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/social/hiscore.h"
#include "src/popup/kit/spriteImages.h"
#include "src/popup/profile/player.h"
#include "src/popup/settings.h"
#include "src/qmlRegistry.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/ad.h"
#include "src/scripts/chatClient.h"
#include "src/scripts/client.h"
#include "src/scripts/helper.h"
#include "src/scripts/profanity.h"
#include "src/scripts/sfx.h"

namespace corvane {

namespace {
// Makes HomeScene creatable from QML as a type of the Corvane 1.0 module; the registrar macro
// below takes this function.
void registerHome() { qmlRegisterType<HomeScene>("Corvane", 1, 0, "HomeScene"); }
CORVANE_QML_REGISTRAR(registerHome);

AppState& app() { return AppState::instance(); }

// Tells a stored value that can be used from one that is absent, null or an empty string. The test
// is on the text form, so a stored number 0 becomes "0" and counts as present.
bool hasText(const QVariant& v) { return v.isValid() && !v.isNull() && !v.toString().isEmpty(); }

const QString kGameScene = QStringLiteral("src/scenes/game");
const QString kLauncherScene = QStringLiteral("src/scenes/launcher");

// The codes of the two clients on which home returns to the launcher.
bool isRoomConnectionLost(int code) {
  namespace E = platform::realtime::RoomClientError;
  // Codes outside these four are logged by the handler but leave the player on home, see
  // roomError.
  return code == E::MatchmakingError || code == E::MatchmakingConnectClosed || code == E::MatchmakingTimeout ||
         code == E::RoomServerConnectClosed;
}
// The one chat error that chatError answers with a return to the launcher.
constexpr int kChatServerError = 1001;

// The chat service's refusals of a publish.
namespace chatRefusal {
// publishRefused sorts these codes twice: the first three concern the channel and can also move
// the player to the default one, while TextTooSoon and TooFast share the message that asks the
// player to wait.
constexpr int NotSubscribed = 3401;
constexpr int NotAMember = 3402;
constexpr int ScoreTooLow = 3403;
constexpr int TextTooSoon = 3407;
constexpr int TooFast = 3408;
constexpr int NotKept = 3409;
}  // namespace chatRefusal

// This is both the text on a card and the mark by which relayRoomListUpdate recognises a room that
// closed because its game began, so writer and reader must share this constant.
const QString kGameStarted = QStringLiteral("Game has started.");

// Takes the place of the room list handler when it is muted, so the client still holds something
// it can call.
void noRoomsChanged(const RoomMap&, const RoomMap&, const RoomMap&, const RoomMap&) {}
}  // namespace

// Binds the links to the app's shared clients; setLinks falls back to these.
HomeLinks HomeLinks::defaults() {
  return withClients(client::instance(), chatClient::instance(), backend::BackendClient::instance());
}

// Builds the full set of links around the given clients. The lambdas keep plain pointers to them,
// so the clients must outlive the returned links and each copy of them.
HomeLinks HomeLinks::withClients(RoomClient& roomClient, ChatServiceClient& chatClient, backend::BackendClient& backendClient) {
  HomeLinks l;
  RoomClient* room = &roomClient;
  ChatServiceClient* chat = &chatClient;
  backend::BackendClient* be = &backendClient;
  l.installHandlers = [room, chat](HomeScene* scene) {
    // The handlers stay in the clients after the scene is gone. The QPointer then reads as null
    // and each handler does nothing more than log.
    QPointer<HomeScene> s(scene);
    room->onError = [s](int code, const QString& message) {
      qInfo().noquote() << "Room client error:" << code << message;
      if (s) s->roomError(code, message);
    };
    room->onLobbyCounts = [s](int code, const QString& message, const QList<LobbyCount>& lobbies) {
      if (s) s->lobbyCounts(code, message, lobbies);
    };
    room->onRoomsChanged = [s](const RoomMap& all, const RoomMap& updated, const RoomMap& added,
                               const RoomMap& removed) {
      if (s) s->relayRoomListUpdate(all, updated, added, removed);
    };
    chat->onError = [s](int code, const QString& message) {
      qInfo().noquote() << "Chat client error:" << code << message;
      if (s) s->chatError(code, message);
    };
    chat->onChannelMessages = [s](const QString& channel, const QList<ChannelMessage>& messages) {
      if (s) s->channelMessages(channel, messages);
    };
    chat->onSubscribed = [s](const QMap<QString, bool>& results) {
      if (s) s->subscribed(results);
    };
    chat->onPublishRefused = [s](const QString& channel, int code, const QString& message) {
      if (s) s->publishRefused(channel, code, message);
    };
  };
  // Swaps in an empty handler instead of clearing the old one. The next installHandlers call puts
  // a working one back, so muting lasts until a scene starts again.
  l.muteRoomList = [room] { room->onRoomsChanged = noRoomsChanged; };
  l.muteChatMessages = [chat] { chat->onChannelMessages = [](const QString&, const QList<ChannelMessage>&) {}; };
  l.isConnectedToMatchmaking = [room] { return room->isConnectedToMatchmaking(); };
  l.isInLobby = [room] { return room->isInLobby(); };
  l.userId = [room] { return room->getUserId(); };
  l.setActorProperty = [room](const QString& key, const QVariant& value) { room->setLocalActorProperty(key, value); };
  l.setActorName = [room](const QString& name) { room->setLocalActorName(name); };
  l.requestLobbyCounts = [room] { room->requestLobbyCounts(); };
  l.storeRoomList = [room](const RoomMap& all) { room->roomList = all; };
  l.disconnectRoom = [room] { room->disconnect(); };
  l.disconnectChat = [chat] { chat->disconnect(); };
  l.resetRoom = [room] { room->reset(); };
  l.resetChat = [chat] { chat->reset(); };
  l.isChatConnected = [chat] { return chat->isChatConnected(); };
  l.defaultChannel = [chat] { return chat->defaultChannel; };
  l.currentChannel = [chat] { return chat->currentChannel; };
  l.setCurrentChannel = [chat](const QString& channel) { chat->currentChannel = channel; };
  l.subscribedChannels = [chat] { return chat->subscribedChannels().keys(); };
  // `history` is handed on as the subscription's option for earlier messages; subscribeTo passes
  // kHistoryLength.
  l.subscribe = [chat](const QStringList& channels, int history) {
    chat->subscribe(channels, platform::realtime::SubscribeOptions{history});
  };
  l.unsubscribe = [chat](const QStringList& channels) { chat->unsubscribe(channels); };
  l.publish = [chat](const QString& channel, const QVariantMap& record) { return chat->publishMessage(channel, record); };
  // The title id is set before each request. The rows start at position 0, the error's details are
  // dropped, and `context` travels in the request options.
  l.fetchLeaderboard = [be](const QString& statistic, int rows, std::function<void(const QJsonObject&)> onReply,
                            std::function<void()> onFailure, QObject* context) {
    be->setTitleId(AppState::backendAppId());
    be->fetchLeaderboard(statistic, 0, rows, std::move(onReply),
                         [onFailure](const backend::Error&) { onFailure(); }, backend::RequestOptions{false, context});
  };
  l.showBanner = [] { ad::showBanner(); };
  l.loadInter = [] { ad::loadInter(); };
  l.hideBanner = [] { ad::hide(); };
  l.showInter = [](std::function<void()> onDone) { ad::showInter(std::move(onDone)); };
  l.hideActivity = [] { backend::BackendClient::instance().hideActivity(); };
  l.cancelReminders = [] { platform::notifications::instance(saveTable::folder()).cancelAll(); };
  l.scheduleReminder = [](qint64 seconds, const platform::notifications::Notification& n) {
    platform::notifications::instance(saveTable::folder()).schedule(seconds, n);
  };
  l.enterScene = [](const QString& scene, const QVariant& params) { return SceneManager::instance().enter(scene, params); };
  // Compares the view and not the scene object, because the scene manager knows QML items. With no
  // current scene the answer is false, so a scene whose view is not set is not taken for current.
  l.isCurrent = [](const HomeScene* s) {
    QQuickItem* current = SceneManager::instance().currentScene();
    return current && current == s->view();
  };
  l.now = [] { return QDateTime::currentSecsSinceEpoch(); };
  // The system's generator: the app's shared one starts from the same seed on every run,
  // and every first visit would draw the same avatar and the same board.
  l.random = [](int low, int high) { return int(QRandomGenerator::global()->bounded(low, high + 1)); };
  // The context object matters: Qt drops the pending call when that object is destroyed before the
  // time is up.
  l.runLater = [](int ms, QObject* context, std::function<void()> fn) { QTimer::singleShot(ms, context, std::move(fn)); };
  l.openSettings = [](QQuickItem* view, const QString& name, std::function<void(std::optional<bool>)> onClose) {
    settings::show(view, name, std::move(onClose));
  };
  // The links use their own small records (GameCenterChoice, HomeReport), so each popup's result
  // is copied into one here and the scene does not depend on the popup's type. The profile and
  // clan links below do the same.
  l.openGameCenter = [](std::function<void(const GameCenterChoice&)> onDone) {
    gameModes::show(nullptr, [onDone](const gameModes::Result& r) {
      if (onDone) onDone(GameCenterChoice{r.action, r.roomName, r.password});
    });
  };
  l.gameCenterAddRoom = [](const QString& name, const RoomListEntry& entry) { gameModes::addRoom(name, entry); };
  l.gameCenterUpdateRoom = [](const QString& name, const RoomListEntry& entry) { gameModes::updateRoom(name, entry); };
  l.gameCenterRemoveRoom = [](const QString& name, const RoomListEntry& entry) { gameModes::removeRoom(name, entry); };
  l.removeGameCenter = [] { gameModes::remove(); };
  l.openCreateGame = [](QQuickItem* view, std::function<void(std::optional<roomSettings::RoomSettings>)> onDone) {
    createGame::show(view, createGame::Options{QStringLiteral("corvane"), false}, std::move(onDone));
  };
  l.openPlayerProfile = [](QQuickItem* view, const QString& playerId, bool own,
                           std::function<void(const HomeReport&)> onAction) {
    player::show(view, playerId, own, [onAction](const player::ProfileAction& a) {
      if (onAction) onAction(HomeReport{a.action, a.argument});
    });
  };
  l.openClanHome = [](QQuickItem* view, const QString& clan, int, std::function<void(const HomeReport&)> onClose) {
    clanHome::show(view, clan, [onClose](const clan::Report& r) {
      if (onClose) onClose(HomeReport{r.action, r.argument});
    });
  };
  l.openClanSearch = [](QQuickItem* view, std::function<void(const HomeReport&)> onClose) {
    clanSearch::show(view, [onClose](const clan::Report& r) {
      if (onClose) onClose(HomeReport{r.action, r.argument});
    });
  };
  l.openClanCreate = [](QQuickItem* view, std::function<void(std::optional<QString>)> onDone) {
    clanCreate::show(view, std::move(onDone));
  };
  l.openLeaderboards = [](QQuickItem* view, std::function<void()> onClose) { hiscore::show(view, {}, std::move(onClose)); };
  l.openChangeChat = [](QQuickItem* view, const QStringList& channels, std::function<void(std::optional<QString>)> onPick) {
    pickerScroll::show(view, QStringLiteral("Change Chat"), channels, std::move(onPick));
  };
  // The message has a single "Okay" button, so the answer carries no choice and every way of
  // closing is reported alike.
  l.showMessage = [](QQuickItem* view, const QString& title, const QString& message, std::function<void()> onClosed) {
    alertMessage::show(view, title, message, QStringLiteral("Okay"), std::nullopt,
                       [onClosed](std::optional<QString>) {
                         if (onClosed) onClosed();
                       });
  };
  return l;
}

// One table shared by all home scenes and built on first use. It is returned by reference, so a
// change made by setLinks is seen at once by code that already holds it.
HomeLinks& HomeScene::links() {
  static HomeLinks l = HomeLinks::defaults();
  return l;
}

// Replaces the whole table: a link left empty in `l` goes back to its default and does not keep
// its previous value. Passing an empty HomeLinks therefore restores all the defaults.
void HomeScene::setLinks(const HomeLinks& l) {
  const HomeLinks d = HomeLinks::defaults();
  HomeLinks& cur = links();
  // The lambda is generic because the links have different function types; an empty std::function
  // tests false and selects the fallback. A link added to HomeLinks needs a line below, or a
  // replacement given for it is silently ignored.
  auto pick = [](auto& to, const auto& given, const auto& fallback) { to = given ? given : fallback; };
  pick(cur.installHandlers, l.installHandlers, d.installHandlers);
  pick(cur.muteRoomList, l.muteRoomList, d.muteRoomList);
  pick(cur.muteChatMessages, l.muteChatMessages, d.muteChatMessages);
  pick(cur.isConnectedToMatchmaking, l.isConnectedToMatchmaking, d.isConnectedToMatchmaking);
  pick(cur.isInLobby, l.isInLobby, d.isInLobby);
  pick(cur.userId, l.userId, d.userId);
  pick(cur.setActorProperty, l.setActorProperty, d.setActorProperty);
  pick(cur.setActorName, l.setActorName, d.setActorName);
  pick(cur.requestLobbyCounts, l.requestLobbyCounts, d.requestLobbyCounts);
  pick(cur.storeRoomList, l.storeRoomList, d.storeRoomList);
  pick(cur.disconnectRoom, l.disconnectRoom, d.disconnectRoom);
  pick(cur.disconnectChat, l.disconnectChat, d.disconnectChat);
  pick(cur.resetRoom, l.resetRoom, d.resetRoom);
  pick(cur.resetChat, l.resetChat, d.resetChat);
  pick(cur.isChatConnected, l.isChatConnected, d.isChatConnected);
  pick(cur.defaultChannel, l.defaultChannel, d.defaultChannel);
  pick(cur.currentChannel, l.currentChannel, d.currentChannel);
  pick(cur.setCurrentChannel, l.setCurrentChannel, d.setCurrentChannel);
  pick(cur.subscribedChannels, l.subscribedChannels, d.subscribedChannels);
  pick(cur.subscribe, l.subscribe, d.subscribe);
  pick(cur.unsubscribe, l.unsubscribe, d.unsubscribe);
  pick(cur.publish, l.publish, d.publish);
  pick(cur.fetchLeaderboard, l.fetchLeaderboard, d.fetchLeaderboard);
  pick(cur.showBanner, l.showBanner, d.showBanner);
  pick(cur.loadInter, l.loadInter, d.loadInter);
  pick(cur.hideBanner, l.hideBanner, d.hideBanner);
  pick(cur.showInter, l.showInter, d.showInter);
  pick(cur.hideActivity, l.hideActivity, d.hideActivity);
  pick(cur.cancelReminders, l.cancelReminders, d.cancelReminders);
  pick(cur.scheduleReminder, l.scheduleReminder, d.scheduleReminder);
  pick(cur.enterScene, l.enterScene, d.enterScene);
  pick(cur.isCurrent, l.isCurrent, d.isCurrent);
  pick(cur.now, l.now, d.now);
  pick(cur.random, l.random, d.random);
  pick(cur.runLater, l.runLater, d.runLater);
  pick(cur.openSettings, l.openSettings, d.openSettings);
  pick(cur.openGameCenter, l.openGameCenter, d.openGameCenter);
  pick(cur.gameCenterAddRoom, l.gameCenterAddRoom, d.gameCenterAddRoom);
  pick(cur.gameCenterUpdateRoom, l.gameCenterUpdateRoom, d.gameCenterUpdateRoom);
  pick(cur.gameCenterRemoveRoom, l.gameCenterRemoveRoom, d.gameCenterRemoveRoom);
  pick(cur.removeGameCenter, l.removeGameCenter, d.removeGameCenter);
  pick(cur.openCreateGame, l.openCreateGame, d.openCreateGame);
  pick(cur.openPlayerProfile, l.openPlayerProfile, d.openPlayerProfile);
  pick(cur.openClanHome, l.openClanHome, d.openClanHome);
  pick(cur.openClanSearch, l.openClanSearch, d.openClanSearch);
  pick(cur.openClanCreate, l.openClanCreate, d.openClanCreate);
  pick(cur.openLeaderboards, l.openLeaderboards, d.openLeaderboards);
  pick(cur.openChangeChat, l.openChangeChat, d.openChangeChat);
  pick(cur.showMessage, l.showMessage, d.showMessage);
}

// Only prepares the scene: the timer has its interval but does not run, and no handler is
// installed until start().
HomeScene::HomeScene(QObject* parent) : QObject(parent) {
  lobbyTimer_.setInterval(kLobbyCountMs);
  // The links are looked up on each tick and not captured, so links replaced while the timer runs
  // are used from the next tick on.
  connect(&lobbyTimer_, &QTimer::timeout, this, [] { links().requestLobbyCounts(); });
  // The strip shows clan data kept in the app state, so a change made there by another part of the
  // app must redraw it too.
  connect(&app(), &AppState::clanChanged, this, &HomeScene::stripChanged);
  playersOnline_ = QStringLiteral("Players Online: 0");
  chatLabel_ = QStringLiteral("Chat connecting...");
}

// Covers a scene destroyed without leaving through leaveForTable or logoutToLauncher, which close
// the feed themselves.
HomeScene::~HomeScene() { feed_.close(); }

void HomeScene::setView(QQuickItem* v) {
  if (view_ == v) return;
  view_ = v;
  emit viewChanged();
}

QString HomeScene::storedName() const { return saveTable::loadTable(stored::kUsername).toString(); }

// The clan record holds the frame under "Sprite", and clampFrame brings it into the range of the
// shield sheet. A clan record without that key still gives a number here, so hasShield must be
// asked whether there is a shield to draw.
int HomeScene::shield() const {
  return popupKit::clampFrame(QStringLiteral("shield"), app().clan().value(QStringLiteral("Sprite")));
}

bool HomeScene::hasShield() const { return app().clan().contains(QStringLiteral("Sprite")); }

// Runs once per scene; a second call returns at once, so handlers, timer and welcome line are not
// set up twice. The order counts: name and avatar come first because the actor properties and the
// welcome line use them, and the handlers come before the first count request so that its answer
// finds one.
void HomeScene::start() {
  if (started_) return;
  started_ = true;
  HomeLinks& l = links();
  // 1. No keyboard, the banner, an interstitial for later.
  dismissKeyboard();
  l.showBanner();
  l.loadInter();
  // 2. The visit's avatar and name.
  const QVariant storedAvatar = saveTable::loadTable(stored::kAvatar);
  // A player without a stored avatar gets a random one of 1 to 180. It is not saved here, so it
  // holds for this visit and the next visit may draw another.
  avatar_ = hasText(storedAvatar) ? popupKit::clampFrame(QStringLiteral("avatars"), storedAvatar) : l.random(1, 180);
  // Two copies with different lives: avatar_ stays as drawn for the visit and goes out with the
  // actor and the join notice, while stripAvatar_ follows a change made in the profile.
  stripAvatar_ = avatar_;
  const QString stored = storedName();
  displayName_ = stored.isEmpty() ? QStringLiteral("Guest") : stored;
  emit stripChanged();
  // 3. Reminders count from the last entry into home.
  if (!app().inSimulator()) scheduleReminders();
  // 4, 5. The lobby counts every 2500 ms; the clients' handlers.
  lobbyTimer_.start();
  // Takes over the callbacks of the shared clients. A scene started later replaces them, so the
  // last one started receives the events.
  l.installHandlers(this);
  // 6. What travels with the next create or join.
  const bool connected = l.isConnectedToMatchmaking();
  // Read once for both uses. Without a matchmaking connection no properties and no immediate
  // request go out; the timer still asks at its next tick.
  if (connected) {
    l.setActorProperty(QStringLiteral("avatar"), avatar_);
    l.setActorProperty(QStringLiteral("id"), l.userId());
    l.setActorName(displayName_);
  }
  // 7. The count at once.
  setPulsing(true);
  if (connected) l.requestLobbyCounts();
  // 8, 10. The feed, with the welcome line.
  QPointer<HomeScene> self(this);
  // The feed calls back for four touches: joining a room from its card, opening the leaderboards,
  // liking a message and tapping a sender. Each checks that the scene still exists, since the feed
  // may hold the functions longer than the scene lives.
  feed_.init([self](const QString& room) { if (self) self->joinRoomFromChat(room); },
             [self] {
               if (!self || self->left_) return;
               self->dismissKeyboard();
               self->showChatField(false);
               // The chat field was hidden for the popup, so it is shown again when the
               // leaderboards close.
               links().openLeaderboards(self->view_, [self] { if (self) self->showChatField(true); });
             },
             [self](const QString& id, bool like) { if (self) self->publishLike(id, like); },
             [self](const QString& sender) {
               if (!self || self->left_) return;
               self->dismissKeyboard();
               self->openPlayerProfile(sender, false);
             });
  // The sender is empty because the line comes from the app and not from a player.
  feed_.newMessage({}, QVariantMap{{QStringLiteral("code"), homeChat::FeedCode::SystemNotice},
                                   {QStringLiteral("content"), app().text(QStringLiteral("WelcomeBack")) +
                                                                   QLatin1Char(' ') + displayName_}});
  // 11. One top-players card: the daily board or the weekly one, at even odds.
  requestTopPlayers(l.random(1, 100) <= 50);
  // 13. The chat's first channel a second later.
  l.runLater(kSubscribeDelayMs, this, [self] {
    // Delayed, so the player may have left by then; firstSubscription checks left_ itself.
    if (self) self->firstSubscription();
  });
}

// Starts the series of reminders afresh. The old ones are cancelled first, otherwise each visit to
// home would add another full set. All delays share one notification record and differ in nothing
// but their time.
void HomeScene::scheduleReminders() {
  HomeLinks& l = links();
  l.cancelReminders();
  const platform::notifications::Notification n{QString::fromLatin1(kReminderText), 1, QStringLiteral("sfx/cuckoo.wav")};
  for (qint64 seconds : kReminderDelays) l.scheduleReminder(seconds, n);
}

// Signals a real change and nothing else, so callers may repeat a state without restarting the
// animation in QML.
void HomeScene::setPulsing(bool p) {
  if (p == pulsing_) return;
  pulsing_ = p;
  emit pulsingChanged();
}

// Hidden before each popup and shown again when it closes. A path that hides it and opens nothing
// further must show it again, or the player is left without a field to type in.
void HomeScene::showChatField(bool show) {
  if (show == chatFieldVisible_) return;
  chatFieldVisible_ = show;
  emit chatFieldChanged();
}

// The platform may have no input method, hence the null check.
void HomeScene::dismissKeyboard() {
  if (QInputMethod* im = QGuiApplication::inputMethod()) im->hide();
}

// The scene counts as current until it has begun to leave, even if the scene manager still shows
// its view for a moment after that.
bool HomeScene::isCurrent() const { return !left_ && links().isCurrent(this); }

// --- players online ---

void HomeScene::lobbyCounts(int code, const QString&, const QList<LobbyCount>& lobbies) {
  // A failed request leaves the last count standing.
  if (code != 0 || left_) return;
  // The sum is wider than the single counts. Each count is held to 0..10000000 first, so lobbies
  // reporting -5, 12 and 30 give 42 and not 37.
  qint64 sum = 0;
  for (const LobbyCount& c : lobbies) sum += qBound(0, c.peerCount, 10000000);
  const QString text = QStringLiteral("Players Online: ") + QString::number(sum);
  // The poll comes back with the same number often, and an equal text causes no redraw.
  if (text == playersOnline_) return;
  playersOnline_ = text;
  emit playersOnlineChanged();
}

// --- the Game Center and its reports ---

void HomeScene::playPressed() {
  if (left_) return;
  sfx::play(QStringLiteral("button"));
  showChatField(false);
  dismissKeyboard();
  openGameCenter();
}

// Opens the Game Center, with an interstitial first when one is due. If the last one was at second
// 1000, a press at 1299 opens at once, since 299 is below the gap, and a press at 1300 shows the
// ad.
void HomeScene::openGameCenter() {
  // No interstitial within 300 s of the last one (or of the app's start).
  if (links().now() - app().lastInter() < kInterGapSeconds) {
    openGameCenterNow();
    return;
  }
  QPointer<HomeScene> self(this);
  links().showInter([self] {
    // Other things can happen while the ad is up. If the scene was destroyed, has left or is no
    // longer in front, the Game Center must not open over whatever is shown instead.
    if (self && self->isCurrent()) self->openGameCenterNow();
  });
}

void HomeScene::openGameCenterNow() {
  if (left_) return;
  // Two flags: gameCenterOpen_ is true while the popup waits for a choice and routes room changes
  // to it. gameCenterOpened_ stays true after the first opening, so that logoutToLauncher knows
  // there may be something to remove.
  gameCenterOpen_ = true;
  gameCenterOpened_ = true;
  QPointer<HomeScene> self(this);
  links().openGameCenter([self](const GameCenterChoice& choice) {
    if (self) self->gameCenterReport(choice);
  });
}

// Turns the player's choice into the next step. "create" opens another popup, "quickPlay" and
// "search" leave for the table, and anything else, including a search without a room name, returns
// to home with its chat field.
void HomeScene::gameCenterReport(const GameCenterChoice& choice) {
  gameCenterOpen_ = false;
  if (left_) return;
  if (choice.action == QLatin1String("create")) {
    QPointer<HomeScene> self(this);
    links().openCreateGame(view_, [self](std::optional<roomSettings::RoomSettings> settings) {
      if (self) self->createGameDone(settings);
    });
  } else if (choice.action == QLatin1String("quickPlay")) {
    // A quick game is played offline, so the room connection is given up. The search below passes
    // false because the table needs that connection to join.
    leaveForTable(quickPlayParams(), true);
  } else if (choice.action == QLatin1String("search") && !choice.roomName.isEmpty()) {
    leaveForTable(joinParams(choice.roomName, choice.password), false);
  } else {
    showChatField(true);
  }
}

// Without settings the player closed the popup and stays on home. Otherwise the room connection is
// kept exactly when the new game is online.
void HomeScene::createGameDone(const std::optional<roomSettings::RoomSettings>& settings) {
  if (left_) return;
  if (!settings) {
    showChatField(true);
    return;
  }
  leaveForTable(createParams(*settings), !settings->isOnline);
}

// The keys are those of the GameSceneParams record that the table scene reads. `offline` is the
// reverse of the setting isOnline.
QVariantMap HomeScene::createParams(const roomSettings::RoomSettings& s) {
  return QVariantMap{{QStringLiteral("offline"), !s.isOnline},
                     {QStringLiteral("game"), s.game},
                     {QStringLiteral("createGame"), true},
                     {QStringLiteral("customGameProperties"), roomSettings::customGameProperties(s)},
                     {QStringLiteral("maxPlayers"), s.maxPlayers}};
}

// Just an offline table of the standard game; the fields left out keep the table scene's own
// defaults.
QVariantMap HomeScene::quickPlayParams() {
  return QVariantMap{{QStringLiteral("offline"), true}, {QStringLiteral("game"), QStringLiteral("Corvane")}};
}

// `rejoin` is false because this is a first entry into the room, found by its name.
QVariantMap HomeScene::joinParams(const QString& roomName, const QString& password) {
  QVariantMap p{{QStringLiteral("searchGame"), true}, {QStringLiteral("name"), roomName}, {QStringLiteral("rejoin"), false}};
  // The relay checks the password; it is passed on only for a room that has one.
  if (!password.isEmpty()) p.insert(QStringLiteral("password"), password);
  return p;
}

// A tap on a room card in the feed. No password goes with it, unlike a join from the Game Center,
// which passes on the one that was typed.
void HomeScene::joinRoomFromChat(const QString& roomName) {
  if (left_ || roomName.isEmpty()) return;
  sfx::play(QStringLiteral("button"));
  leaveForTable(joinParams(roomName), false);
}

// The one way from home to a table. left_ is set first, so a second tap or a callback raised by
// the steps below cannot enter the table twice. The room list and chat are muted before the chat
// disconnects, so late updates do not reach a closed feed, and the scene change comes last.
void HomeScene::leaveForTable(const QVariantMap& params, bool disconnectRoom) {
  if (left_) return;
  left_ = true;
  HomeLinks& l = links();
  l.muteRoomList();
  l.muteChatMessages();
  l.disconnectChat();
  lobbyTimer_.stop();
  setPulsing(false);
  feed_.close();
  // An online table takes over the same shared room client, so its connection must survive the
  // change of scene.
  if (disconnectRoom) l.disconnectRoom();
  l.enterScene(kGameScene, params);
}

// --- the Home Menu, the profile, the clan ---

void HomeScene::menuPressed() {
  if (left_) return;
  sfx::play(QStringLiteral("button"));
  showChatField(false);
  dismissKeyboard();
  QPointer<HomeScene> self(this);
  links().openSettings(view_, storedName(), [self](std::optional<bool> loggedOut) {
    if (!self) return;
    // The field comes back first for the player who merely closed the menu; after a logout the
    // scene is left anyway.
    self->showChatField(true);
    if (loggedOut.value_or(false)) self->logoutToLauncher();
  });
}

void HomeScene::profilePressed() {
  if (left_) return;
  sfx::play(QStringLiteral("button"));
  openPlayerProfile(app().backendId(), true);
}

// The sound confirms the touch even when nothing opens. The profile needs either a lobby
// connection or a stored value under kBkId; with neither, the touch ends here.
void HomeScene::stripReleased() {
  if (left_) return;
  sfx::play(QStringLiteral("button"));
  if (!links().isInLobby() && !hasText(saveTable::loadTable(stored::kBkId))) return;
  dismissKeyboard();
  openPlayerProfile(app().backendId(), true);
}

// The way into a profile for the player's own and for others; `own` tells the popup which it is.
// The id and the flag are kept for the report, because "update" opens the same profile again.
void HomeScene::openPlayerProfile(const QString& playerId, bool own) {
  if (left_) return;
  showChatField(false);
  dismissKeyboard();
  QPointer<HomeScene> self(this);
  links().openPlayerProfile(view_, playerId, own, [self, playerId, own](const HomeReport& report) {
    if (self) self->profileAction(playerId, own, report);
  });
}

// Handles what the closed profile asks for. The field is shown first as the normal end; the
// branches that open another profile hide it again in openPlayerProfile.
void HomeScene::profileAction(const QString& playerId, bool own, const HomeReport& report) {
  if (left_) return;
  showChatField(true);
  if (report.action == QLatin1String("logout")) {
    logoutToLauncher();
  } else if (report.action == QLatin1String("search")) {
    const QString id = report.argument.toString();
    // The profile's search found another player, so it opens as a foreign profile. An empty id
    // means there is nothing to show and the player stays on home.
    if (!id.isEmpty()) openPlayerProfile(id, false);
  } else if (report.action == QLatin1String("update")) {
    // An update may come without an avatar. The strip then stays as it is and the profile is just
    // opened again with fresh data.
    if (report.argument.isValid() && !report.argument.isNull()) {
      stripAvatar_ = popupKit::clampFrame(QStringLiteral("avatars"), report.argument);
      emit stripChanged();
    }
    openPlayerProfile(playerId, own);
  }
}

// The clan name in the app state decides: a member goes to the clan's page, a player without a
// clan to the search.
void HomeScene::clanPressed() {
  if (left_) return;
  sfx::play(QStringLiteral("button"));
  showChatField(false);
  const QString clan = app().clan().value(QStringLiteral("Name")).toString();
  if (!clan.isEmpty())
    openClanHome(clan);
  else
    openClanSearch();
}

void HomeScene::openClanHome(const QString& clan) {
  if (left_) return;
  showChatField(false);
  QPointer<HomeScene> self(this);
  links().openClanHome(view_, clan, shield(), [self, clan](const HomeReport& report) {
    if (self) self->clanHomeReport(clan, report);
  });
}

// Continues after the clan page closes. Reports that keep the player in clan matters open a clan
// popup again; leaving the clan or closing the page returns to home. "joined", "edited", "remove"
// and "promote" need a clan name, and without one they end like a plain close.
void HomeScene::clanHomeReport(const QString& openedWith, const HomeReport& report) {
  if (left_) return;
  const QString a = report.action;
  const QString name = report.argument.toString();
  if (a == QLatin1String("search")) {
    openClanSearch();
  } else if (a == QLatin1String("joined") && !name.isEmpty()) {
    // The record holds just the name at this point, so hasShield is false until a fuller record
    // with a "Sprite" is set.
    app().setClan(QVariantMap{{QStringLiteral("Name"), name}});
    openClanHome(name);
    resubscribeChat(openedWith);
  } else if ((a == QLatin1String("edited") || a == QLatin1String("remove") || a == QLatin1String("promote")) &&
             !name.isEmpty()) {
    openClanHome(name);
  } else if (a == QLatin1String("leave")) {
    // The empty record makes the strip and the clan button act as for a player without a clan, and
    // the missing channel below sends the chat to the default one.
    app().setClan(QVariantMap{});
    resubscribeChat(std::nullopt);
    showChatField(true);
  } else if (a == QLatin1String("banned")) {
    logoutToLauncher();
  } else {
    showChatField(true);
  }
}

// The search ends in one of three ways: a chosen clan is shown, the creation popup opens, or home
// gets its field back. "show" without a name counts as the last.
void HomeScene::openClanSearch() {
  if (left_) return;
  showChatField(false);
  QPointer<HomeScene> self(this);
  links().openClanSearch(view_, [self](const HomeReport& report) {
    if (!self || self->left_) return;
    const QString name = report.argument.toString();
    if (report.action == QLatin1String("show") && !name.isEmpty())
      self->openClanHome(name);
    else if (report.action == QLatin1String("create"))
      self->openClanCreate();
    else
      self->showChatField(true);
  });
}

void HomeScene::openClanCreate() {
  if (left_) return;
  showChatField(false);
  QPointer<HomeScene> self(this);
  links().openClanCreate(view_, [self](std::optional<QString> clan) {
    if (!self || self->left_) return;
    if (clan && !clan->isEmpty()) {
      // The page of the new clan opens at once, while the chat moves to the clan's channel in the
      // background after a delay.
      self->openClanHome(*clan);
      self->resubscribeChat(*clan);
    } else {
      self->showChatField(true);
    }
  });
}

// --- the chat's buttons ---

void HomeScene::chatPressed() {
  if (left_) return;
  sfx::play(QStringLiteral("button"));
  // The field belongs to QML, so the scene can do no more than ask for the focus by a signal.
  emit chatFocusRequested();
}

void HomeScene::changeChatPressed() {
  if (left_ || !changeChatVisible()) return;
  sfx::play(QStringLiteral("button"));
  dismissKeyboard();
  showChatField(false);
  QPointer<HomeScene> self(this);
  links().openChangeChat(view_, chatChannels(app().clan(), app().highScore()), [self](std::optional<QString> picked) {
    if (!self || self->left_) return;
    self->showChatField(true);
    // Choosing the current channel again, or nothing, must not drop the subscription and announce
    // the player a second time.
    if (!picked || picked->isEmpty() || *picked == links().currentChannel()) return;
    // Leaves the old channels before joining the new one, so messages of two channels do not mix
    // in the one feed.
    self->unsubscribeAllChannels();
    self->subscribeTo(*picked);
  });
}

// The order is the order of the picker. A player without a clan and below kProsOnlyScore gets
// "Global" and "Limers"; a member of a clan with a score at or above it gets "Global", the clan,
// "Limers" and "Pros Only".
QStringList HomeScene::chatChannels(const QVariantMap& clan, qint64 highScore) {
  QStringList channels{QStringLiteral("Global")};
  const QString name = clan.value(QStringLiteral("Name")).toString();
  if (!name.isEmpty()) channels << name;
  channels << QStringLiteral("Limers");
  if (highScore >= kProsOnlyScore) channels << QStringLiteral("Pros Only");
  return channels;
}

// --- the chat: channels ---

void HomeScene::setChatLabel(const QString& text) {
  if (text == chatLabel_) return;
  chatLabel_ = text;
  emit chatLabelChanged();
}

// Puts a notice into this device's feed. It is not published, so other players do not see it.
void HomeScene::systemLine(const QString& text) {
  feed_.newMessage({}, QVariantMap{{QStringLiteral("code"), homeChat::FeedCode::SystemNotice},
                                   {QStringLiteral("content"), text}});
}

// Asks the client for the current list each time, so channels joined by any path are covered. An
// empty list sends no request.
void HomeScene::unsubscribeAllChannels() {
  const QStringList channels = links().subscribedChannels();
  if (!channels.isEmpty()) links().unsubscribe(channels);
}

void HomeScene::subscribeTo(const QString& channel) {
  // Nothing goes out while the chat is not connected, and no answer will come.
  if (links().isChatConnected()) pendingChannel_ = channel;
  // The pending channel is set before this call, so an answer that comes back at once can already
  // be matched against it.
  links().subscribe({channel}, kHistoryLength);
}

// A clan member starts in the clan's channel, everybody else in the default one.
void HomeScene::firstSubscription() {
  if (left_) return;
  unsubscribeAllChannels();
  const QString clan = app().clan().value(QStringLiteral("Name")).toString();
  subscribeTo(clan.isEmpty() ? links().defaultChannel() : clan);
}

// Moves the chat after a change of clan; no channel or an empty name means the default one. The
// old channels go at once and the new one is asked for after the delay, so for that time the
// player is subscribed to none.
void HomeScene::resubscribeChat(const std::optional<QString>& channel) {
  if (left_) return;
  unsubscribeAllChannels();
  const QString target = channel && !channel->isEmpty() ? *channel : links().defaultChannel();
  QPointer<HomeScene> self(this);
  links().runLater(kSubscribeDelayMs, this, [self, target] {
    if (!self || self->left_) return;
    if (links().isChatConnected()) self->subscribeTo(target);
    // Set even without a connection: the label then names the intended channel although no
    // subscription was sent.
    self->setChatLabel(QStringLiteral("Chat: ") + target);
  });
}

// Answer to a subscription, with one verdict per channel. Accepted channels become the current
// one, and one acceptance is enough to skip the fallback for those refused in the same answer.
// With several accepted, the last in key order stays current, since the map is sorted by name.
void HomeScene::subscribed(const QMap<QString, bool>& results) {
  if (left_) return;
  HomeLinks& l = links();
  subscribedOnce_ = true;
  // The field is told to read its state again now that a first answer has arrived.
  emit chatFieldChanged();
  QStringList refused;
  bool joined = false;
  for (auto it = results.begin(); it != results.end(); ++it) {
    // Either verdict settles the request. A pending channel left standing would keep
    // publishRefused from falling back later.
    if (pendingChannel_ == it.key()) pendingChannel_.reset();
    if (!it.value()) {
      refused << it.key();
      continue;
    }
    joined = true;
    l.setCurrentChannel(it.key());
    setChatLabel(app().text(QStringLiteral("ChatChannel")) + QStringLiteral(": ") + it.key());
  }
  if (joined) {
    const QString current = l.currentChannel();
    // The line is drawn just while home is in front; the notice to the channel goes out in either
    // case.
    if (isCurrent()) systemLine(QStringLiteral("Joined Chat: ") + current);
    l.publish(current, QVariantMap{{QStringLiteral("code"), homeChat::FeedCode::JoinNotice},
                                   {QStringLiteral("username"), displayName_},
                                   {QStringLiteral("avatar"), avatar_},
                                   {QStringLiteral("content"), displayName_},
                                   {QStringLiteral("id"), GenerateUniqueId()}});
    return;
  }
  // A channel the service did not let the player into is no channel to talk on: back to
  // the default one, which everybody may join.
  for (const QString& channel : std::as_const(refused)) fallBackToDefault(channel);
}

// Tells the player about the lost channel and moves to the default one. The current channel is
// switched before the answer arrives, so a message sent meanwhile is not aimed at the lost
// channel.
void HomeScene::fallBackToDefault(const QString& lost) {
  HomeLinks& l = links();
  systemLine(QStringLiteral("Cannot join chat: ") + lost);
  const QString fallback = l.defaultChannel();
  // If the default channel itself was refused there is nowhere left to go. Without this stop,
  // refusal and new request would follow each other without end.
  if (lost == fallback) return;
  l.setCurrentChannel(fallback);
  unsubscribeAllChannels();
  subscribeTo(fallback);
}

void HomeScene::channelMessages(const QString&, const QList<platform::realtime::ChannelMessage>& messages) {
  if (left_) return;
  const QString me = links().userId();
  for (const platform::realtime::ChannelMessage& m : messages) {
    // The empty test is needed because a user id may be empty as well, and two empty ids would
    // mark a stranger's message as the player's own.
    const bool isMe = !m.sender.isEmpty() && m.sender == me;
    feed_.newChatMessage(m.sender, m.content, isMe, m.name);
  }
}

// Each refusal draws one line, chosen by its code; codes without a case of their own get the
// general text. The text in the chat field is not brought back.
void HomeScene::publishRefused(const QString& channel, int code, const QString&) {
  if (left_) return;
  namespace C = chatRefusal;
  switch (code) {
    case C::TextTooSoon:
    case C::TooFast:
      systemLine(QStringLiteral("Please wait before sending another message."));
      break;
    case C::NotKept:
      systemLine(QStringLiteral("Your message could not be sent. Please try again."));
      break;
    default:
      systemLine(QStringLiteral("Your message cannot be sent."));
      break;
  }
  // Refused for the channel itself: the player is on a channel they no longer receive.
  const bool channelLost = code == C::NotSubscribed || code == C::NotAMember || code == C::ScoreTooLow;
  // Falls back if the refused channel is still the current one and no subscription is under way.
  // Otherwise a late refusal from an old channel would throw the player out of the one just
  // chosen.
  if (channelLost && channel == links().currentChannel() && !pendingChannel_) fallBackToDefault(channel);
}

// --- the chat: sending ---

void HomeScene::setChatText(const QString& text) {
  // The limit counts bytes and not characters, so a text with accented letters or emoji reaches it
  // sooner than its length suggests.
  const QString cut = popupKit::cutToBytes(text, kChatMaxBytes);
  if (cut == chatText_) {
    if (cut != text) emit chatTextChanged();  // the field shows the cut text again
    return;
  }
  // The field's state is signalled again when the text goes from empty to not empty or back, not
  // on every letter.
  const bool wasEmpty = chatText_.isEmpty();
  chatText_ = cut;
  emit chatTextChanged();
  if (wasEmpty != chatText_.isEmpty()) emit chatFieldChanged();
}

void HomeScene::sendPressed() {
  if (left_) return;
  sfx::play(QStringLiteral("button"));
  sendChatMessage();
}

void HomeScene::returnPressed() {
  if (left_) return;
  sendChatMessage();
}

// Shows a warning with the chat field hidden meanwhile. `closed` runs after the field is back, and
// not at all if the scene has gone or been left while the message was open.
void HomeScene::alert(const QString& message, std::function<void()> closed) {
  showChatField(false);
  QPointer<HomeScene> self(this);
  links().showMessage(view_, QStringLiteral("Warning"), message, [self, closed] {
    if (!self || self->left_) return;
    self->showChatField(true);
    if (closed) closed();
  });
}

// The checks run from account to text: a new account in the default channel, then an empty or
// overlong text, the waiting time and the word check. The first that fails ends the call, and the
// result says which. The typed text survives each refusal except the one for a new account, where
// it is cleared once the warning closes.
HomeScene::Sent HomeScene::sendChatMessage() {
  if (left_) return Sent::Nothing;
  HomeLinks& l = links();
  const QString channel = l.currentChannel();
  // The score rule applies to the default channel alone; in another channel a player with score 0
  // may write.
  if (channel == l.defaultChannel() && app().highScore() <= 0) {
    QPointer<HomeScene> self(this);
    alert(QStringLiteral("New accounts cannot send messages in ") + l.defaultChannel() +
              QStringLiteral(" chat. Please complete one game before messaging in this chat."),
          [self] {
            if (!self) return;
            self->setChatText({});
            self->dismissKeyboard();
          });
    return Sent::NewAccount;
  }
  const QString text = chatText_;
  if (text.isEmpty() || popupKit::byteLength(text) > kChatMaxBytes) return Sent::Nothing;
  const qint64 now = l.now();
  // The gap itself is still too soon: after a message at second 100, the next may go at 100 plus
  // kChatGapSeconds plus 1. Published messages move lastMsg on here; refused ones do not make the
  // player wait longer.
  if (now - app().lastMsg() <= kChatGapSeconds) {
    alert(QStringLiteral("Please wait before sending another message."));
    return Sent::TooSoon;
  }
  // check returns true for a text that may be sent.
  if (!profanity::check(text)) {
    alert(QStringLiteral("Your message cannot be sent."));
    return Sent::BadWord;
  }
  dismissKeyboard();
  // The player's state picks the code, and the rest of the record is the same for both. The sender
  // sees no message box and gets the result Published either way.
  QVariantMap record{{QStringLiteral("code"), app().isShadowBanned() ? homeChat::FeedCode::ShadowText
                                                                     : homeChat::FeedCode::TextMessage},
                     {QStringLiteral("username"), displayName_},
                     {QStringLiteral("content"), text},
                     {QStringLiteral("id"), GenerateUniqueId()}};
  const QVariant storedAvatar = saveTable::loadTable(stored::kAvatar);
  // Unlike the join notice, which carries the visit's avatar, a message carries the stored one, so
  // a change in the profile shows at once. Without a stored avatar the key is left out.
  if (hasText(storedAvatar)) record.insert(QStringLiteral("avatar"), popupKit::clampFrame(QStringLiteral("avatars"), storedAvatar));
  // Nothing is drawn now: the chat service's copy comes back and is drawn like any other.
  if (!l.publish(channel, record)) {
    // The text stays in the field and the waiting time does not start, so the player can press
    // send again right away.
    systemLine(QStringLiteral("Your message could not be sent. Please try again."));
    return Sent::Failed;
  }
  app().setLastMsg(now);
  setChatText({});
  return Sent::Published;
}

// A like is a record of its own on the current channel: `id` names the message it belongs to, and
// the content is the word "true" or "false", so the same call also takes a like back.
void HomeScene::publishLike(const QString& messageId, bool like) {
  if (left_) return;
  links().publish(links().currentChannel(),
                  QVariantMap{{QStringLiteral("code"), homeChat::FeedCode::LikeToggle},
                              {QStringLiteral("content"), like ? QStringLiteral("true") : QStringLiteral("false")},
                              {QStringLiteral("id"), messageId}});
}

// --- top players ---

void HomeScene::requestTopPlayers(bool daily) {
  // The daily board's name is the entry at index 2 of the list, so the order of leaderboardNames
  // matters here; value() gives an empty name instead of failing when there is no such entry.
  const QString statistic = daily ? leaderboardNames().value(2) : QStringLiteral("Weekly Leaderboard");
  // A short screen gets a smaller card, 5 rows in place of 7.
  const int rows = app().isShort() ? 5 : 7;
  QPointer<HomeScene> self(this);
  links().fetchLeaderboard(
      statistic, rows,
      [self, daily](const QJsonObject& reply) {
        // The reply may come after the player left, when the feed is already closed. A failed
        // request draws no card and no message.
        if (!self || self->left_) return;
        self->feed_.newMessage({}, QVariantMap{{QStringLiteral("code"), homeChat::FeedCode::TopPlayersCard},
                                               {QStringLiteral("content"),
                                                reply.value(QStringLiteral("Leaderboard")).toArray().toVariantList()},
                                               {QStringLiteral("version"), reply.value(QStringLiteral("Version")).toVariant()},
                                               {QStringLiteral("isDaily"), daily}});
      },
      [] {}, this);
}

// --- the lobby's room list ---

void HomeScene::refreshCard(const QString& name, const RoomListEntry& entry) {
  // Writes a room's present state onto its card. A closed or hidden room reads as started and
  // cannot be joined. An open one shows its players and can be joined while a seat is free: 3 of 4
  // can, 4 of 4 cannot.
  const roomSettings::RoomView r = roomSettings::RoomView::from(entry);
  if (!r.isOpen || !r.isVisible) {
    feed_.setRoomCard(name, kGameStarted, false);
    return;
  }
  feed_.setRoomCard(name, homeChat::Feed::playersLine(r.playerCount, r.maxPlayers), r.playerCount < r.maxPlayers);
}

// Spreads one change of the lobby's list to three places: the client's stored list, the Game
// Center while it is open, and the cards in the feed. The full list is stored first, so code
// called from the loops finds the new state.
void HomeScene::relayRoomListUpdate(const RoomMap& all, const RoomMap& updated, const RoomMap& added,
                                    const RoomMap& removed) {
  if (left_) return;
  HomeLinks& l = links();
  l.storeRoomList(all);
  for (auto it = updated.begin(); it != updated.end(); ++it) {
    if (gameCenterOpen_) l.gameCenterUpdateRoom(it.key(), it.value());
    // Called for each updated room; whether it has a card is left to the feed.
    refreshCard(it.key(), it.value());
  }
  for (auto it = added.begin(); it != added.end(); ++it) {
    if (gameCenterOpen_) l.gameCenterAddRoom(it.key(), it.value());
    // A room listed again keeps its one card, refreshed.
    if (feed_.roomCardRow(it.key()) >= 0) {
      refreshCard(it.key(), it.value());
      continue;
    }
    const RoomListEntry& entry = it.value();
    // A new card is drawn just for a room this player could enter with the present score. The
    // other verdicts leave the feed as it is, though an open Game Center has been told of the room
    // already.
    switch (roomSettings::cardVerdict(entry, app().highScore())) {
      case roomSettings::CardVerdict::NotJoinable:
        break;
      case roomSettings::CardVerdict::ScoreNotMet:
        qInfo().noquote() << "Skipping room added, min score not met:" << entry.name;
        break;
      case roomSettings::CardVerdict::Card: {
        const roomSettings::RoomView r = roomSettings::RoomView::from(entry);
        // The card carries the room's name, by which later updates and removals find it and by
        // which a tap joins. A room without a creator's name shows "Player".
        feed_.newMessage({}, QVariantMap{{QStringLiteral("code"), homeChat::FeedCode::RoomCard},
                                         {QStringLiteral("roomName"), r.name},
                                         {QStringLiteral("username"), r.creator.isEmpty() ? QStringLiteral("Player") : r.creator},
                                         {QStringLiteral("avatar"), r.avatar},
                                         {QStringLiteral("playerCount"), r.playerCount},
                                         {QStringLiteral("maxPlayers"), r.maxPlayers}});
        break;
      }
    }
  }
  for (auto it = removed.begin(); it != removed.end(); ++it) {
    if (gameCenterOpen_) l.gameCenterRemoveRoom(it.key(), it.value());
    // Start Game closes the room and then hides it, and a hidden room leaves the list: its
    // card goes on saying why it went.
    const int row = feed_.roomCardRow(it.key());
    if (row < 0) continue;
    // The card's text serves as memory: an earlier update that closed the room made refreshCard
    // write kGameStarted. A room that goes from "started" to removed keeps that text, while one
    // removed when still open says it is no longer available.
    const bool started = feed_.item(row).playerCountText == kGameStarted;
    // In both cases the card stays in the feed but can no longer be tapped to join.
    feed_.setRoomCard(it.key(), started ? kGameStarted : QStringLiteral("Game no longer available"), false);
  }
}

// --- lost connections and the way back to the launcher ---

void HomeScene::roomError(int code, const QString&) {
  // Home depends on the lobby connection for its counts and room list, so losing it sends the
  // player back to connect again.
  if (isRoomConnectionLost(code)) logoutToLauncher();
}

void HomeScene::chatError(int code, const QString&) {
  if (code == kChatServerError) logoutToLauncher();
}

// Ends home for a logout, a ban or a lost connection. Unlike leaveForTable it resets both clients,
// so the launcher begins with fresh connections. The activity display and the timer are stopped
// before the left_ check, so this happens even if the scene has already begun to leave.
void HomeScene::logoutToLauncher() {
  HomeLinks& l = links();
  l.hideActivity();
  lobbyTimer_.stop();
  if (left_) return;
  l.hideBanner();
  // Asks whether the Game Center was ever opened, not whether it is open now, because it may still
  // exist after reporting a choice.
  if (gameCenterOpened_) l.removeGameCenter();
  gameCenterOpen_ = false;
  // Set before the resets: an error that a client reports while it is being reset calls this
  // method again, and that call must end at the check above.
  left_ = true;
  l.resetChat();
  l.resetRoom();
  l.muteRoomList();
  setPulsing(false);
  feed_.close();
  // The launcher gets an invalid variant, which means it is entered without parameters.
  l.enterScene(kLauncherScene, QVariant());
}

}  // namespace corvane
