/*
 * Brings the player from the start screen to the home scene or the table. Entering either reads a
 * stored password and logs in on its own, or shows the menu, whose popups report a login, a
 * registration or a guest game. A successful login starts the room and chat clients, and their
 * state reports come back through the installed handlers to be added up. Enough progress leaves
 * for the next scene, while an error, a lost client or a silent watchdog period ends the attempt
 * with one alert and brings the menu back. Everything outside the scene goes through one
 * replaceable set of links.
 */
#include "src/scenes/launcher.h"

#include <QDebug>
#include <QQmlEngine>

#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/guestPlay.h"
#include "src/popup/instructions.h"
#include "src/popup/login.h"
#include "src/popup/register.h"
#include "src/qmlRegistry.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/ad.h"
#include "src/scripts/chatClient.h"
#include "src/scripts/client.h"
#include "src/scripts/firework.h"
#include "src/scripts/loader.h"
#include "src/scripts/sfx.h"
#include "src/com/storedNames.h"

namespace corvane {

namespace {
void registerLauncher() { qmlRegisterType<LauncherScene>("Corvane", 1, 0, "LauncherScene"); }
CORVANE_QML_REGISTRAR(registerLauncher);

AppState& app() { return AppState::instance(); }

// An invalid variant and an empty text both count as nothing stored; a text of blanks still counts
// as text.
bool hasText(const QVariant& v) { return v.isValid() && !v.toString().isEmpty(); }
}  // namespace

// Params that are not a map give an empty one, so reconnect stays empty; a reconnect holding an
// empty text ends up the same way, as a normal start.
LauncherSceneParams LauncherSceneParams::from(const QVariant& params) {
  LauncherSceneParams p;
  const QVariant reconnect = params.toMap().value(QStringLiteral("reconnect"));
  // Only a text names a room; false, nothing or any other value is a normal start.
  if (reconnect.typeId() == QMetaType::QString) p.reconnect = reconnect.toString();
  return p;
}

LauncherLinks LauncherLinks::defaults() {
  LauncherLinks l;
  // The shared clients can outlive the scene, so each handler holds a guarded pointer: once the
  // scene is destroyed, a late report is still logged but goes no further.
  l.installHandlers = [](LauncherScene* scene) {
    QPointer<LauncherScene> s(scene);
    RoomClient& room = client::instance();
    room.onStateChange = [s](int state) {
      qInfo().noquote() << "Room client state:" << state;
      if (s) s->roomStateChanged(state);
    };
    room.onError = [s](int code, const QString& message) {
      qInfo().noquote() << "Room client error:" << code << message;
      if (s) s->roomError(code);
    };
    ChatServiceClient& chat = chatClient::instance();
    chat.onStateChange = [s](int state) {
      qInfo().noquote() << "State:" << state;
      if (s) s->chatStateChanged(state);
    };
    chat.onError = [s](int code, const QString& message) {
      qInfo().noquote() << "Chat client error:" << code << message;
      if (s) s->chatError(code);
    };
  };
  // Identity, ticket and name are set before connectToRegion, so that the connection starts with
  // this player's values rather than those of an earlier sign-in.
  l.connectRoom = [](const QString& id, const QString& name, const QString& ticket, const QString& region) {
    RoomClient& room = client::instance();
    room.setUserId(id);
    // The relay checks every authentication's session with the backend.
    room.setSessionTicket(ticket);
    room.setLocalActorName(name);
    room.connectToRegion(region);
  };
  l.startChat = [](const QString& id, const QString& ticket) {
    ChatServiceClient& chat = chatClient::instance();
    chat.setSessionTicket(ticket);
    chat.start(id);
  };
  l.chatConnected = [] { return chatClient::instance().isChatConnected(); };
  l.disconnectRoom = [] { client::instance().disconnect(); };
  l.disconnectChat = [] { chatClient::instance().disconnect(); };
  l.enterScene = [](const QString& scene, const QVariant& params) { return SceneManager::instance().enter(scene, params); };
  // With no current scene the answer is false, even for a launcher whose view is null too.
  l.isCurrent = [](const LauncherScene* s) {
    QQuickItem* current = SceneManager::instance().currentScene();
    return current && current == s->view();
  };
  l.firework = [](int repeats) { firework::emitFirework(repeats); };
  return l;
}

LauncherLinks& LauncherScene::links() {
  static LauncherLinks l = LauncherLinks::defaults();
  return l;
}

// A member left empty falls back to its default, so a test can replace one link and an empty set
// restores them all. A link added to the struct needs its line here, or a replacement for it is
// ignored.
void LauncherScene::setLinks(const LauncherLinks& l) {
  LauncherLinks d = LauncherLinks::defaults();
  LauncherLinks& cur = links();
  cur.installHandlers = l.installHandlers ? l.installHandlers : d.installHandlers;
  cur.connectRoom = l.connectRoom ? l.connectRoom : d.connectRoom;
  cur.startChat = l.startChat ? l.startChat : d.startChat;
  cur.chatConnected = l.chatConnected ? l.chatConnected : d.chatConnected;
  cur.disconnectRoom = l.disconnectRoom ? l.disconnectRoom : d.disconnectRoom;
  cur.disconnectChat = l.disconnectChat ? l.disconnectChat : d.disconnectChat;
  cur.enterScene = l.enterScene ? l.enterScene : d.enterScene;
  cur.isCurrent = l.isCurrent ? l.isCurrent : d.isCurrent;
  cur.firework = l.firework ? l.firework : d.firework;
}

LauncherScene::LauncherScene(QObject* parent) : QObject(parent) {
  watchdog_.setSingleShot(true);
  watchdog_.setInterval(kWatchdogMs);
  connect(&watchdog_, &QTimer::timeout, this, &LauncherScene::watchdogFired);
}

// After leave() the panel is already removed, so the destructor does not touch one that has been
// put up since.
LauncherScene::~LauncherScene() {
  // The panel lives in the launcher's view; it goes with it.
  if (!left_) loader::remove();
}

// The parsed copy decides the panel title, whether chat is started and where the scene leads, so
// the params have to be in place before start().
void LauncherScene::setParams(const QVariant& params) {
  params_ = params;
  parsed_ = LauncherSceneParams::from(params);
  emit paramsChanged();
}

QString LauncherScene::panelTitle() const {
  return parsed_.reconnect.isEmpty() ? QStringLiteral("Connecting") : QStringLiteral("Rejoining Game");
}

void LauncherScene::setView(QQuickItem* v) {
  if (view_ == v) return;
  view_ = v;
  emit viewChanged();
}

void LauncherScene::start() {
  if (entered_) return;
  entered_ = true;
  enterScene();
}

QString LauncherScene::versionLabel() const {
  return app().text(QStringLiteral("AppVersion")) + QStringLiteral(": ") + AppState::appVersion();
}

QString LauncherScene::text(const QString& key) const { return app().text(key); }

void LauncherScene::setMenuVisible(bool v) {
  if (v == menuVisible_) return;
  menuVisible_ = v;
  emit menuChanged();
}

void LauncherScene::setPulsing(bool p) {
  if (p == pulsing_) return;
  pulsing_ = p;
  emit pulsingChanged();
}

void LauncherScene::showIdLabel(const QString& id) {
  idLabel_ = QStringLiteral("ID: ") + id;
  emit idLabelChanged();
}

// left_ covers the time between leave() and the scene layer's own switch, when this view may still
// be the current one.
bool LauncherScene::isCurrent() const { return !left_ && links().isCurrent(this); }

void LauncherScene::enterScene() {
  ad::hide();
  // The stored sound setting is applied first, so that the shuffle below already plays at the
  // player's volume.
  sfx::setVolume(sfx::volumeFromSetting(saveTable::loadTable(stored::kSoundOff)));
  sfx::play(QStringLiteral("shuffle"));
  // Both values are needed for the automatic login. A guest game stores a username but no email,
  // so a device that has only played as guest gets the menu.
  const bool named = hasText(saveTable::loadTable(stored::kEmail)) && hasText(saveTable::loadTable(stored::kUsername));
  if (named) {
    // The password comes from the protected store, which answers later: the panel shows
    // while it does, as it will for the login.
    loader::show(view_, panelTitle());
    QPointer<LauncherScene> self(this);
    saveTable::loadCredential(stored::kPassword, [self](const saveTable::CredentialRead& read) {
      if (self) self->passwordRead(read);
    });
  } else {
    signedIn_ = failureShown_ = false;
    setMenuVisible(true);
  }
  setPulsing(true);
  // Comes before any connection is started: that happens after a login reply or a menu press, so
  // the first state report already finds its handler.
  links().installHandlers(this);
}

// A password leads to the automatic login. Without one the menu appears, silently if the store
// answered and had none, with an explanation if it did not answer. The left_ test covers a scene
// that has left but is not destroyed yet.
void LauncherScene::passwordRead(const saveTable::CredentialRead& read) {
  if (left_) return;
  if (hasText(read.password)) {
    autoLogin(read.password.toString());
    return;
  }
  loader::remove();
  signedIn_ = failureShown_ = false;
  setMenuVisible(true);
  // Not silently: the player learns why the login is needed again.
  if (!read.storeAnswered) login::tellPasswordNotKept();
}

void LauncherScene::autoLogin(const QString& password) {
  autoLoginSent_ = true;
  const QString email = saveTable::loadTable(stored::kEmail).toString();
  QPointer<LauncherScene> self(this);
  // No watchdog while the login runs; no activity indicator: the panel shows progress.
  login::sendLogin(
      email, password,
      [self](const QJsonObject& reply) {
        if (self) self->applyAutoLoginReply(reply);
      },
      [self](int, const QString&, const QString&) {
        if (!self) return;
        // With signedIn_ false, reportConnectFailure() ignores later client errors, so no
        // connection alert appears over the menu.
        self->signedIn_ = self->failureShown_ = false;
        loader::remove();
        self->setMenuVisible(true);
      },
      false, this);
}

// Takes over the account from the login reply, then asks for the clan and connects once that call
// is done. The resetting of the slots has to come before the values from the reply are written, or
// it would wipe them again.
void LauncherScene::applyAutoLoginReply(const QJsonObject& reply) {
  const QString id = reply.value(QStringLiteral("BackendId")).toString();
  if (!id.isEmpty()) showIdLabel(id);
  // Slots the reply does not set return to their start values.
  login::resetAccountSlots();
  const QJsonObject entity = reply.value(QStringLiteral("EntityToken")).toObject().value(QStringLiteral("Entity")).toObject();
  if (entity.contains(QStringLiteral("Id"))) app().setTitlePlayerId(entity.value(QStringLiteral("Id")).toString());
  signedIn_ = true;
  failureShown_ = false;
  login::applyStatisticsAndUserData(reply);
  const QJsonObject info = reply.value(QStringLiteral("InfoResultPayload")).toObject();
  const bool hasProfile = info.contains(QStringLiteral("PlayerProfile"));
  const QJsonObject profile = info.value(QStringLiteral("PlayerProfile")).toObject();
  const QJsonValue displayName = profile.value(QStringLiteral("DisplayName"));
  // A player without a display name joins rooms as "Guest", but that substitute is not written to
  // the app's username.
  actorName_ = displayName.isString() ? displayName.toString() : QStringLiteral("Guest");
  if (displayName.isString()) app().setUsername(displayName.toString());
  // Armed before the clan call, so that a clan reply that does not come also ends in the
  // connection alert.
  armWatchdog();
  if (id.isEmpty()) return;  // nothing connects; the watchdog ends the attempt
  app().setBackendId(id);
  saveTable::saveTable(id, stored::kBkId);
  if (reply.contains(QStringLiteral("SessionTicket"))) {
    const QString ticket = reply.value(QStringLiteral("SessionTicket")).toString();
    saveTable::saveTable(ticket, stored::kSessionTicket);
    app().setSessionTicket(ticket);
  }
  // Without a profile in the reply the stored avatar and username stay as they were; with one, a
  // missing field overwrites the old value with an empty one.
  if (hasProfile) {
    const QJsonValue avatar = profile.value(QStringLiteral("AvatarUrl"));
    saveTable::saveTable(avatar.isUndefined() ? QVariant() : avatar.toVariant(), stored::kAvatar);
    saveTable::saveTable(displayName.isString() ? QVariant(displayName.toString()) : QVariant(),
                         stored::kUsername);
  }
  QPointer<LauncherScene> self(this);
  login::clanCall(
      [self] {
        // A clan reply after the attempt already failed starts nothing behind the alert.
        if (self && !self->failureShown_) self->startConnections();
      },
      false, this);
}

// When rejoining a table the chat is not started, since the room client reaching state 5 is enough
// to leave.
void LauncherScene::startConnections() {
  links().connectRoom(app().backendId(), actorName_, app().sessionTicket(), AppState::relayRegion());
  if (parsed_.reconnect.isEmpty()) startChat(app().backendId());
}

void LauncherScene::startChat(const QString& id) {
  links().startChat(id, app().sessionTicket());
  // A chat that stayed connected reports no state on a new start; it counts as reached.
  if (links().chatConnected()) chatStateChanged(kChatConnected);
}

// The shared end of the login and register popups. signedIn_ is set before connecting, because a
// failure reported earlier than that would be dropped and leave the panel standing.
void LauncherScene::signedInWith(const QString& id, const QString& name, bool registered) {
  if (registered) links().firework(3);
  setMenuVisible(false);
  loader::show(view_, panelTitle());
  showIdLabel(id);
  signedIn_ = true;
  failureShown_ = false;
  armWatchdog();
  actorName_ = name;
  links().connectRoom(id, name, app().sessionTicket(), AppState::relayRegion());
  startChat(id);
}

// The three popup buttons work alike: a hidden menu ignores the press, the pulse rests while the
// popup is open, and it resumes if the popup closes without a result. The guarded pointer covers a
// scene destroyed in the meantime.
void LauncherScene::joinNowPressed() {
  if (!menuVisible_) return;
  setPulsing(false);
  sfx::play(QStringLiteral("button"));
  QPointer<LauncherScene> self(this);
  register_::show(view_, [self](std::optional<register_::Signed> s) {
    if (!self) return;
    if (s) self->signedInWith(s->backendId, s->name, true);
    else self->setPulsing(true);
  });
}

void LauncherScene::loginPressed() {
  if (!menuVisible_) return;
  setPulsing(false);
  sfx::play(QStringLiteral("button"));
  QPointer<LauncherScene> self(this);
  login::show(view_, [self](std::optional<login::Signed> s) {
    if (!self) return;
    if (s) self->signedInWith(s->backendId, s->name, false);
    else self->setPulsing(true);
  });
}

void LauncherScene::guestPressed() {
  if (!menuVisible_) return;
  setPulsing(false);
  sfx::play(QStringLiteral("button"));
  QPointer<LauncherScene> self(this);
  guestPlay::show(view_, [self](bool play) {
    if (!self) return;
    if (play) self->startGuestGame();
    else self->setPulsing(true);
  });
}

void LauncherScene::codeOfConductPressed() {
  if (!menuVisible_) return;
  sfx::play(QStringLiteral("button"));
  instructions::show(view_, QStringLiteral("coc.html"));
}

// Restarts the full interval. Since each step of progress calls it, the limit applies to the
// silence between two steps and not to the whole connection.
void LauncherScene::armWatchdog() {
  watchdog_.stop();
  watchdog_.start();
}

// States 1 to 5 are progress and -1 is a failure; any other value, such as 0, changes nothing and
// does not restart the watchdog.
void LauncherScene::roomStateChanged(int state) {
  if (state >= 1 && state <= 5) {
    roomProgress_ = state;
    updateConnectProgress();
  } else if (state == -1) {
    reportConnectFailure();
  }
}

// The same scheme as for the room client, but with 4 as the highest step.
void LauncherScene::chatStateChanged(int state) {
  if (state >= 1 && state <= 4) {
    chatProgress_ = state;
    updateConnectProgress();
  } else if (state == -1) {
    reportConnectFailure();
  }
}

void LauncherScene::roomError(int) { reportConnectFailure(); }
void LauncherScene::chatError(int) { reportConnectFailure(); }
void LauncherScene::watchdogFired() { reportConnectFailure(); }

// Room steps reach 5 and chat steps 4, so 9 means both are through: room 5 with chat 3 gives 8,
// moves the panel and rearms the watchdog, and chat 4 then opens home. A rejoin goes to the table
// at room 5, whatever the chat's step.
void LauncherScene::updateConnectProgress() {
  if (!isCurrent()) return;
  const int sum = roomProgress_ + chatProgress_;
  loader::updateState(qMin(sum, 9));
  if (!parsed_.reconnect.isEmpty() && roomProgress_ == 5) {
    leave(QStringLiteral("src/scenes/game"),
          QVariantMap{{QStringLiteral("searchGame"), true},
                      {QStringLiteral("name"), parsed_.reconnect},
                      {QStringLiteral("rejoin"), true}});
    return;
  }
  if (sum == 9) {
    leave(QStringLiteral("src/scenes/home"), QVariant());
    return;
  }
  armWatchdog();
}

// Errors, state -1 and the watchdog all end here, and one attempt can bring several. failureShown_
// is set before the disconnects, so anything they report in turn stops at the first test and a
// single alert appears. It is cleared again by the next login.
void LauncherScene::reportConnectFailure() {
  if (!signedIn_ || failureShown_) return;
  failureShown_ = true;
  watchdog_.stop();
  if (!isCurrent()) return;
  links().disconnectRoom();
  links().disconnectChat();
  loader::remove();
  QPointer<LauncherScene> self(this);
  alertMessage::show(view_, app().text(QStringLiteral("ConnectAlertTitle")),
                     app().text(QStringLiteral("ConnectAlertDescription")),
                     app().text(QStringLiteral("ConnectAlertButton1")), std::nullopt, [self](std::optional<QString>) {
                       if (!self) return;
                       self->setPulsing(true);
                       self->setMenuVisible(true);
                     });
}

// The stored username becomes "Guest" and the stored backend id is emptied, while the stored email
// is not touched. No client is connected on this path.
void LauncherScene::startGuestGame() {
  loader::remove();
  setMenuVisible(false);
  saveTable::saveTable(QStringLiteral("Guest"), stored::kUsername);
  saveTable::saveTable(QVariant(), stored::kBkId);
  leave(QStringLiteral("src/scenes/game"),
        QVariantMap{{QStringLiteral("offline"), true}, {QStringLiteral("guest"), true}});
}

// Each way out of the launcher passes here. The watchdog is stopped and left_ is set before the
// next scene is entered, so reports arriving during the switch can neither raise the alert nor
// leave a second time.
void LauncherScene::leave(const QString& scene, const QVariant& params) {
  loader::remove();
  watchdog_.stop();
  setPulsing(false);
  left_ = true;
  links().enterScene(scene, params);
}

}  // namespace corvane
