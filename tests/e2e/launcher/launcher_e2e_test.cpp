/*
 * Drives the real launcher scene and its popups against a services process started for each test,
 * from the tap on a button to the scene that is asked for at the end. The fixture starts the
 * services, points the backend client at them, and hands the launcher a set of links that tie it
 * to one room client and one chat client. Client callbacks go back to the launcher through those
 * links, while scene changes and fireworks are only recorded for the tests to read. The relay
 * address and any stored credentials have to be in place before the launcher is entered, because
 * it can log in by itself.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include "accountStart.h"
#include "credentialWait.h"
#include "common/serviceHooks.h"
#include "platform/backend/backendClient.h"
#include "relay/relayServer.h"
#include "popupTestSupport.h"
#include "quickHarness.h"
#include "servicesWithRelay.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/alertMessage.h"
#include "src/popup/banned.h"
#include "src/popup/forgotPwd.h"
#include "src/popup/login.h"
#include "src/popup/register.h"
#include "src/popup/settings.h"
#include "src/popup/textEntry.h"
#include "src/scenes/launcher.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/chatClient.h"
#include "src/scripts/client.h"
#include "src/scripts/helper.h"
#include "src/scripts/loader.h"

using corvane::AppState;
using corvane::LauncherScene;
using namespace launcherE2e;

namespace {

// For a relay in this process: the session the backend gave the signed-in player is the
// only one it accepts.
class SignedInAuthority : public corvane::services::SessionAuthority {
 public:
  // Reads AppState at the time of the call, so it follows whoever is signed in at that moment. The
  // empty checks matter after a logout: an empty id or ticket would otherwise equal the empty one
  // in AppState and be accepted.
  std::optional<corvane::services::VerifiedUser> verify(const QString& userId, const QString& ticket) override {
    auto& app = AppState::instance();
    if (userId.isEmpty() || userId != app.backendId() || ticket.isEmpty() || ticket != app.sessionTicket())
      return std::nullopt;
    return corvane::services::VerifiedUser{userId, app.username()};
  }
};

class MemoryHistory : public corvane::services::ChatHistory {
 public:
  // Stores the records at once but answers from the event loop, so `done` never runs inside the
  // call to keep().
  void keep(QList<Record> records, std::function<void(bool)> done) override {
    for (const Record& r : records) kept[r.channel] << r.message;
    QTimer::singleShot(0, [done] { done(true); });
  }
  // Ignores the user and the time argument. qMax keeps the start in range: with 5 kept and a count
  // of 2 it starts at 3, and with 3 kept and a count of 10 it starts at 0 and returns all three.
  QList<QCborMap> last(const QString&, const QString& channel, int count, qint64) override { return kept[channel].mid(qMax(0, int(kept[channel].size()) - count)); }
  QHash<QString, QList<QCborMap>> kept;
};

class LauncherE2e : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test body but not TearDown, which therefore has to cope with
  // clients that were not made yet.
  void SetUp() override {
    services = std::make_unique<ServicesWithRelay>();
    ASSERT_TRUE(services->ok()) << qPrintable(services->error);
    auto& c = backend::BackendClient::instance();
    // The backend client is a singleton that outlives the test, while the ports are new for each
    // services process, so both addresses are set again every time.
    c.setBackendUrl(services->backendUrl());
    c.setFunctionsUrl(services->functionsUrl());
    launcherTest::useFreshAccount(dir.path(), QStringLiteral("corvane-launcher-e2e"));
    h = std::make_unique<corvane::testing::QuickHarness>();
    corvane::SceneManager::instance().setTopLayer(h->view());
    QString nameServer = services->nameServer();
    // An empty address means the services process reported no name server port. A relay inside the
    // test process then takes its place, with the same app ids as the clients.
    if (nameServer.isEmpty()) {
      relay = std::make_unique<corvane::relay::RelayServer>();
      corvane::services::RelayConfig config;
      // Port 0 lets the system choose a free port; the real one is read back with nameServerPort()
      // once the relay has started.
      config.nameServerPort = 0;
      config.relayAppId = QString::fromUtf8(keys::RELAY_APP_ID);
      config.chatAppId = QString::fromUtf8(keys::CHAT_APP_ID);
      QString error;
      ASSERT_TRUE(relay->start(config, &authority, &history, &error)) << qPrintable(error);
      nameServer = QStringLiteral("ws://127.0.0.1:%1").arg(relay->nameServerPort());
    }
    useRelay(nameServer);
  }

  // The links go first, since their lambdas hold the fixture and raw client pointers. Scenes and
  // popups are removed and their deferred deletes flushed while the view still exists; only then
  // is the harness released.
  void TearDown() override {
    corvane::LauncherScene::setLinks({});
    dropLauncher();
    alertMessage::remove();
    if (room) room->reset();
    if (chat) chat->reset();
    popupTest::flushDeletes();
    corvane::SceneManager::instance().setTopLayer(nullptr);
    h.reset();
    launcherTest::leaveFreshAccount();
  }

  // The room and chat clients the launcher drives, pointed at `nameServer`.
  void useRelay(const QString& nameServer) {
    // Calling this again replaces both clients, and the links installed at the end then point to
    // the new ones. A test that wants another relay calls it before enterLauncher(), while no
    // launcher is using the old clients.
    room = std::make_unique<corvane::RoomClient>(
        corvane::RealtimeAppInfo{nameServer, QString::fromUtf8(keys::RELAY_APP_ID), "1.2"});
    chat = std::make_unique<corvane::ChatServiceClient>(
        corvane::ChatAppInfo{nameServer, QString::fromUtf8(keys::CHAT_APP_ID), "1.2"});
    corvane::LauncherLinks l;
    corvane::RoomClient* r = room.get();
    corvane::ChatServiceClient* ch = chat.get();
    l.installHandlers = [r, ch](LauncherScene* s) {
      // The clients outlive a launcher scene, so a late callback may find it gone. The QPointer
      // turns null by then and the callback does nothing.
      QPointer<LauncherScene> p(s);
      r->onStateChange = [p](int st) { if (p) p->roomStateChanged(st); };
      r->onError = [p](int code, const QString&) { if (p) p->roomError(code); };
      ch->onStateChange = [p](int st) { if (p) p->chatStateChanged(st); };
      ch->onError = [p](int code, const QString&) { if (p) p->chatError(code); };
    };
    l.connectRoom = [r](const QString& id, const QString& name, const QString& ticket, const QString& region) {
      // The identity is set before connectToRegion(), so the connection starts with the id, ticket
      // and name of this login.
      r->setUserId(id);
      r->setSessionTicket(ticket);
      r->setLocalActorName(name);
      r->connectToRegion(region);
    };
    l.startChat = [ch](const QString& id, const QString& ticket) {
      ch->setSessionTicket(ticket);
      ch->start(id);
    };
    l.chatConnected = [ch] { return ch->isChatConnected(); };
    l.disconnectRoom = [r] { r->disconnect(); };
    l.disconnectChat = [ch] { ch->disconnect(); };
    // Records the request and reports success without switching scenes, which leaves the launcher
    // loaded for the checks that follow.
    l.enterScene = [this](const QString& s, const QVariant& p) {
      scenes << std::make_pair(s, p);
      return true;
    };
    // The harness loads the scene itself, so the launcher is simply told that it is the current
    // one.
    l.isCurrent = [](const LauncherScene*) { return true; };
    l.firework = [this](int n) { fireworks << n; };
    LauncherScene::setLinks(l);
  }

  // Replaces any launcher still loaded and forgets the recorded scenes, but keeps `fireworks`,
  // which adds up over a whole test. The returned controller belongs to the loaded scene: do not
  // use it after the next enterLauncher() or dropLauncher(). Returns null when the QML fails to
  // load.
  LauncherScene* enterLauncher(const QVariant& params = QVariant()) {
    dropLauncher();
    scenes.clear();
    QVariantMap props;
    if (params.isValid()) props.insert("params", params);
    scene = h->load("qrc:/src/scenes/Launcher.qml", props);
    EXPECT_NE(scene, nullptr) << qPrintable(h->lastError());
    if (!scene) return nullptr;
    scene->setSize(h->view()->size());
    return scene->property("controller").value<LauncherScene*>();
  }
  void dropLauncher() {
    // Detaching the item takes it off the view at once, and the flush carries out the
    // deleteLater(), so no old launcher remains beside a new one. With no scene loaded this does
    // no harm.
    loader::remove();
    if (scene) {
      scene->setParentItem(nullptr);
      scene->deleteLater();
      scene = nullptr;
    }
    popupTest::flushDeletes();
  }
  // What the home scene does with the clients when it logs out.
  void resetClients() {
    room->reset();
    chat->reset();
  }

  // Popups may still be moving in, so the entrance is finished before the tap to have the item at
  // its final place. A failed ASSERT leaves this helper only, not the test that called it.
  void tap(const QString& name, QQuickItem* from) {
    QQuickItem* item = h->find(name, from);
    ASSERT_NE(item, nullptr) << qPrintable(name);
    popupTest::finishEntrance(from);
    h->tap(item);
    QCoreApplication::processEvents();
  }
  void setText(QQuickItem* g, const QString& field, const QString& text) { launcherTest::typeInto(*h, g, field, text); }
  bool wait(const std::function<bool()>& cond, int ms = 20000) { return h->waitFor(cond, ms); }
  // Waits for the first scene request, whatever it is, and then checks its name, so a wrong scene
  // fails at once instead of using up the timeout.
  bool arrivedHome() {
    return wait([&] { return !scenes.isEmpty(); }) && scenes.back().first == "src/scenes/home";
  }

  // An account made straight through the backend client.
  void registerDirect(const QString& name, const QString& email, const QString& password) {
    // Both answers set `done`, so a refusal ends the wait early, and `ok` tells them apart. The
    // callbacks write to these locals, which is why the helper waits for the answer before it
    // returns.
    bool done = false, ok = false;
    auto& c = backend::BackendClient::instance();
    c.setTitleId(AppState::backendAppId());
    c.registerAccount(name, email, password, [&](const QJsonObject&) { done = ok = true; },
                      [&](const backend::Error&) { done = true; });
    ASSERT_TRUE(wait([&] { return done; }));
    ASSERT_TRUE(ok);
  }
  // Returns right after the accept tap. The outcome differs by test (home, table or ban notice),
  // so the caller waits for it.
  void loginThroughPopup(LauncherScene* c, const QString& email, const QString& password) {
    ASSERT_TRUE(wait([&] { return c->menuVisible(); }));
    tap("loginBtn", scene);
    QQuickItem* g = login::group();
    ASSERT_NE(g, nullptr);
    popupTest::finishEntrance(g);
    setText(g, "email", email);
    setText(g, "password", password);
    tap("acceptBtn", g);
  }

  std::unique_ptr<ServicesWithRelay> services;
  SignedInAuthority authority;
  MemoryHistory history;
  // Declared after `authority` and `history`, to which it was given pointers, so it is destroyed
  // before them. The clients below are destroyed before the relay in turn.
  std::unique_ptr<corvane::relay::RelayServer> relay;
  std::unique_ptr<corvane::testing::QuickHarness> h;
  std::unique_ptr<corvane::RoomClient> room;
  std::unique_ptr<corvane::ChatServiceClient> chat;
  QList<std::pair<QString, QVariant>> scenes;
  QList<int> fireworks;
  QTemporaryDir dir;
  QQuickItem* scene = nullptr;
};

}  // namespace

// One account goes through three launcher visits: registration, a login by hand after the logout,
// and an automatic login. The id is kept from the first visit to show that the later ones reach
// the same account.
TEST_F(LauncherE2e, RegisterLogOutLogInAndLogInAutomaticallyOnTheNextStart) {
  LauncherScene* c = enterLauncher();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->menuVisible());
  tap("joinNowBtn", scene);
  QQuickItem* g = register_::group();
  ASSERT_NE(g, nullptr);
  popupTest::finishEntrance(g);
  setText(g, "username", "Ana");
  setText(g, "email", "ana@example.com");
  setText(g, "password", "secret123");
  tap("acceptBtn", g);
  ASSERT_TRUE(arrivedHome());
  // Home is to be requested only after both connections stand, so the states are read here without
  // a further wait.
  EXPECT_EQ(room->state(), corvane::platform::realtime::InLobby);
  EXPECT_EQ(chat->state(), corvane::platform::realtime::ChatConnected);
  EXPECT_EQ(room->getUserId(), AppState::instance().backendId());
  EXPECT_EQ(fireworks, QList<int>{3});
  EXPECT_EQ(saveTable::loadTable("username.json").toString(), "Ana");
  const QString id = AppState::instance().backendId();
  ASSERT_FALSE(id.isEmpty());

  // Logout from the Home Menu; the home scene then resets both clients.
  dropLauncher();
  settings::show(h->view(), "Ana", [](std::optional<bool>) {});
  popupTest::finishEntrance(settings::group());
  // Item 8 asks for confirmation in a message box, and its second pill carries out the logout.
  settings::group()->findChild<settings::SettingsController*>()->runItem(8);
  tap("pill2", alertMessage::group());
  EXPECT_EQ(settings::group(), nullptr);
  // With no stored email the next launcher has nothing to log in with, which is why it shows its
  // menu below.
  EXPECT_FALSE(saveTable::loadTable("email.json").isValid());
  resetClients();

  // The next launcher shows its menu; a login goes home again.
  c = enterLauncher();
  ASSERT_TRUE(c->menuVisible());
  EXPECT_FALSE(c->autoLoginSent());
  loginThroughPopup(c, "ana@example.com", "secret123");
  ASSERT_TRUE(arrivedHome());
  EXPECT_EQ(AppState::instance().backendId(), id);
  EXPECT_EQ(AppState::instance().username(), "Ana");
  EXPECT_EQ(room->state(), corvane::platform::realtime::InLobby);
  // The list still holds the entry from the registration, so a size of one means the login added
  // none.
  EXPECT_TRUE(fireworks.size() == 1) << "no firework after a login";

  // The next start logs in from the stored credentials.
  resetClients();
  // Only the clients were reset this time. No logout ran, so the credentials stored by the popup
  // login are still there.
  c = enterLauncher();
  EXPECT_TRUE(wait([&] { return c->autoLoginSent(); }));
  EXPECT_FALSE(c->menuVisible());
  ASSERT_TRUE(arrivedHome());
  EXPECT_EQ(c->idLabel(), "ID: " + id);
  EXPECT_EQ(chat->state(), corvane::platform::realtime::ChatConnected);
}

TEST_F(LauncherE2e, TheRecoveryMailLandsInTheOutbox) {
  registerDirect("Kim", "kim@example.com", "secret123");
  LauncherScene* c = enterLauncher();
  ASSERT_TRUE(wait([&] { return c->menuVisible(); }));
  tap("loginBtn", scene);
  tap("forgotBtn", login::group());
  QQuickItem* f = forgotPwd::group();
  ASSERT_NE(f, nullptr);
  popupTest::finishEntrance(f);
  setText(f, "email", "kim@example.com");
  tap("acceptBtn", f);
  // The popup closes when the request has been answered, so the mail can be looked for from here
  // on.
  ASSERT_TRUE(wait([&] { return forgotPwd::group() == nullptr; }));
  QStringList texts = h->texts(alertMessage::group());
  EXPECT_TRUE(texts.contains("Success"));
  const QDir outbox(services->dataDir() + "/outbox");
  const QStringList mails = outbox.entryList({"*.eml"}, QDir::Files);
  // The data folder is new for this test, so exactly one mail can be expected.
  ASSERT_EQ(mails.size(), 1);
  QFile mail(outbox.filePath(mails[0]));
  ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
  EXPECT_TRUE(mail.readAll().contains("kim@example.com"));
}

// The ban is set by the operator command while the services are running, and the login that
// follows has to meet it. The player stays at the launcher menu with no scene requested.
TEST_F(LauncherE2e, ABannedAccountGetsTheNoticeWithItsReasonAndEnd) {
  registerDirect("Bob", "bob@example.com", "secret123");
  QString out;
  ASSERT_EQ(services->admin({"ban", "bob@example.com", "--reason", "Cheating", "--until", "2099-01-31T12:00:00Z"}, &out), 0)
      << qPrintable(out);
  LauncherScene* c = enterLauncher();
  loginThroughPopup(c, "bob@example.com", "secret123");
  ASSERT_TRUE(wait([&] { return banned::group() != nullptr; }));
  popupTest::finishEntrance(banned::group());
  const QStringList texts = h->texts(banned::group());
  auto& app = AppState::instance();
  EXPECT_TRUE(texts.contains(app.text("BanReason") + ": Cheating")) << qPrintable(texts.join(" | "));
  // The expected text goes through the same conversion as the notice, so the check holds in any
  // time zone.
  EXPECT_TRUE(texts.contains(app.text("BanTime") + ": " + convertToLocalTime("2099-01-31T12:00:00Z")));
  EXPECT_EQ(login::group(), nullptr);
  EXPECT_TRUE(c->menuVisible());
  h->screenshot("banNoticeFromServices");
  EXPECT_TRUE(scenes.isEmpty());
}

// Needs no launcher: the register and settings popups are shown straight on the harness view, and
// their callbacks deliver the results.
TEST_F(LauncherE2e, DeletingTheAccountEndsItForGood) {
  std::optional<register_::Signed> made;
  bool answered = false;
  register_::show(h->view(), [&](std::optional<register_::Signed> s) { made = s; answered = true; });
  QQuickItem* g = register_::group();
  popupTest::finishEntrance(g);
  setText(g, "username", "Del");
  setText(g, "email", "del@example.com");
  setText(g, "password", "secret123");
  tap("acceptBtn", g);
  ASSERT_TRUE(wait([&] { return answered; }));
  ASSERT_TRUE(made.has_value());

  std::optional<bool> closed;
  settings::show(h->view(), "Del", [&](std::optional<bool> v) { closed = v; });
  popupTest::finishEntrance(settings::group());
  settings::group()->findChild<settings::SettingsController*>()->runItem(9);
  tap("pill2", alertMessage::group());
  QQuickItem* entry = textEntry::group();
  ASSERT_NE(entry, nullptr);
  QQuickItem* field = h->find("field", entry);
  field->setProperty("text", "Delete");
  // Setting the property from code does not count as typing, so textEdited is raised by hand to
  // let the entry take in the word, and accepted then submits it.
  QMetaObject::invokeMethod(field, "textEdited");
  QMetaObject::invokeMethod(field, "accepted");
  ASSERT_TRUE(wait([&] { return closed.has_value(); }));
  EXPECT_TRUE(*closed);
  EXPECT_FALSE(saveTable::loadTable("bkId.json").isValid());
  EXPECT_TRUE(AppState::instance().backendId().isEmpty());

  // The account is gone: its credentials log in no more.
  int code = 0;
  bool done = false;
  backend::BackendClient::instance().loginWithEmail(
      "del@example.com", "secret123", {}, [&](const QJsonObject&) { done = true; },
      [&](const backend::Error& e) { code = e.errorCode; done = true; });
  ASSERT_TRUE(wait([&] { return done; }));
  // A login that still worked would leave `code` at 0 and fail here.
  EXPECT_EQ(code, backend::errorCodes::InvalidEmailOrPassword);
}

// The second visit begins with the chat already connected and the room disconnected. The launcher
// has to count the chat as ready although no new connection is made for it, or it would wait until
// the alert.
TEST_F(LauncherE2e, AfterARejoinVisitThroughTheLoginPopupTheNextVisitStillReachesHome) {
  registerDirect("Rae", "rae@example.com", "secret123");
  // Lost at a table and not logged in on this device: the rejoin visit logs in by hand,
  // which starts the chat too, and goes back to the table at the lobby.
  LauncherScene* c = enterLauncher(QVariantMap{{"reconnect", "room-9"}});
  loginThroughPopup(c, "rae@example.com", "secret123");
  ASSERT_TRUE(wait([&] { return !scenes.isEmpty(); }));
  EXPECT_EQ(scenes.back().first, "src/scenes/game");
  ASSERT_TRUE(wait([&] { return chat->isChatConnected(); }));
  // The table ends: the room client leaves, the chat stays as it was.
  room->disconnect();
  c = enterLauncher();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(h->waitFor([&] { return c->autoLoginSent(); }));
  // Ends on either outcome, so that a connect alert is reported as such and not as a plain
  // timeout.
  ASSERT_TRUE(wait([&] { return !scenes.isEmpty() || alertMessage::group() != nullptr; }, 15000));
  ASSERT_FALSE(scenes.isEmpty()) << "the connect alert showed instead of home";
  EXPECT_EQ(scenes.back().first, "src/scenes/home");
  EXPECT_EQ(c->chatProgress(), 4);
  EXPECT_EQ(room->state(), corvane::platform::realtime::InLobby);
}

TEST_F(LauncherE2e, TheConnectAlertShowsWhenTheRelayIsDown) {
  registerDirect("Dan", "dan@example.com", "secret123");
  // Listening on port 0 and closing again yields a port that was free a moment ago, so connecting
  // to it is expected to be refused.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 dead = probe.serverPort();
  probe.close();
  useRelay(QStringLiteral("ws://127.0.0.1:%1").arg(dead));
  // Email, password and name are stored as an earlier login would leave them, which makes the
  // launcher log in by itself. The backend is up, so only the relay connection fails.
  saveTable::saveTable(QString("dan@example.com"), "email.json");
  ASSERT_TRUE(credentialWait::save(QString("secret123")));
  saveTable::saveTable(QString("Dan"), "username.json");
  LauncherScene* c = enterLauncher();
  ASSERT_TRUE(wait([&] { return c->autoLoginSent(); }));
  ASSERT_TRUE(wait([&] { return alertMessage::group() != nullptr; }));
  const QStringList texts = h->texts(alertMessage::group());
  EXPECT_TRUE(texts.contains(AppState::instance().text("ConnectAlertTitle")));
  EXPECT_EQ(loader::group(), nullptr);
  EXPECT_TRUE(scenes.isEmpty());
  EXPECT_EQ(saveTable::loadTable("email.json").toString(), "dan@example.com") << "a failed connection keeps the credentials";
  tap("pill1", alertMessage::group());
  EXPECT_TRUE(c->menuVisible());
}

TEST_F(LauncherE2e, TheConnectAlertShowsWhenTheRelayStalls) {
  registerDirect("Sue", "sue@example.com", "secret123");
  // Accepts connections and never answers.
  QTcpServer silent;
  // Keeps the accepted sockets for the wait below; the server object owns them and closes them
  // when it goes out of scope.
  QList<QTcpSocket*> held;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&silent, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* s = silent.nextPendingConnection()) held << s;
  });
  useRelay(QStringLiteral("ws://127.0.0.1:%1").arg(silent.serverPort()));
  saveTable::saveTable(QString("sue@example.com"), "email.json");
  ASSERT_TRUE(credentialWait::save(QString("secret123")));
  saveTable::saveTable(QString("Sue"), "username.json");
  LauncherScene* c = enterLauncher();
  // Signed in, connecting, the watchdog armed and no further progress.
  ASSERT_TRUE(wait([&] { return c->roomProgress() == 1 && c->chatProgress() == 1 && !held.isEmpty(); }));
  EXPECT_TRUE(c->watchdogArmed());
  EXPECT_EQ(alertMessage::group(), nullptr);
  // Its 20000 ms end without a report.
  c->watchdogFired();
  ASSERT_NE(alertMessage::group(), nullptr);
  EXPECT_EQ(room->state(), corvane::platform::realtime::Disconnected);
  EXPECT_EQ(chat->state(), corvane::platform::realtime::ChatDisconnected);
  EXPECT_TRUE(scenes.isEmpty());
}
