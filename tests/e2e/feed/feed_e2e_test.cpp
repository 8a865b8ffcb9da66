// The home feed end to end: one device with the real home scene on screen and its own chat
// client, signed in on a running corvane-services, and other signed-in players whose chat
// clients talk to it (or try to fool it) on the same channels.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "config.h"
#include "feedReading.h"
#include "popupTestSupport.h"
#include "quickHarness.h"
#include "realtime-app-info.h"
#include "servicesProcess.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/pickerScroll.h"
#include "src/scenes/home.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/chatClient.h"
#include "src/scripts/client.h"

using corvane::AppState;
using corvane::ChatServiceClient;
using corvane::HomeScene;
using corvane::RoomClient;
using corvane::SceneManager;
using corvane::platform::realtime::ChannelMessage;

namespace e2e {
namespace {

// One signed-in player with a chat client of their own.
struct Player {
  // player() fills these from the registration reply: id is its BackendId, which chat uses as the
  // sender, while title is the Id inside the EntityToken, which clanCall passes along and the clan
  // bodies carry as titlePlayerId.
  QString name, id, title, ticket;
  std::unique_ptr<backend::BackendClient> backend;
  std::unique_ptr<ChatServiceClient> chat;
  std::unique_ptr<RoomClient> room;  // the home device's: its user id tells its own records
  // Holds the player's own records as well, since the service brings them back to the sender;
  // counts taken from it must include them. It grows for the whole test and spans every channel
  // listened to.
  QList<ChannelMessage> heard;
  // Channels whose subscription came back true. A refused one is left out, so listen() on it runs
  // into its time limit.
  QStringList joined;
  // What this player heard on a channel, as "<code>|<name>|<content>".
  QStringList said(const QString& sender = {}) const {
    QStringList out;
    // The name is the one delivered with the message, not the "username" inside its content, so a
    // record that claims another name shows up here under its sender's. A like has "true" or
    // "false" as content and reads, for example, "103|Ana|true".
    for (const ChannelMessage& m : heard)
      if (sender.isEmpty() || m.sender == sender)
        out << m.content.value("code").toString() + "|" + m.name + "|" + m.content.value("content").toString();
    return out;
  }
};

// The id is what a later like refers to, so texts of one test need different ids. The username is
// just a claim by the sender, which the forging test makes use of.
QVariantMap record(int code, const QString& content, const QString& id, const QString& username) {
  return {{"code", code}, {"username", username}, {"avatar", 3}, {"content", content}, {"id", id}};
}

// One player is the device under test, with the real home scene; the others are bare chat clients
// made by player() and listen(). AppState, SceneManager and the save folder are shared by the
// whole process, so a test can put one player at most through enterHome().
class FeedE2e : public BackendClientTest {
 protected:
  void SetUp() override {
    BackendClientTest::SetUp();
    ASSERT_TRUE(data.isValid());
    // Saved tables go to this test's own temporary folder, so that nothing stored by an earlier
    // run or by the user is read or overwritten.
    saveTable::setFolder(data.path());
    SceneManager::instance().reset();
    AppState::instance().startUp(config::contentArea(640, 960), "linux", "device", QDateTime::currentSecsSinceEpoch());
    h = std::make_unique<corvane::testing::QuickHarness>();
    ASSERT_NE(h->load(QStringLiteral("qrc:/StageView.qml")), nullptr) << qPrintable(h->lastError());
    SceneManager::instance().createBackground(1);
  }
  void TearDown() override {
    // The links were built from references to a player's room, chat and backend clients. They are
    // dropped and the scene is taken down before players.clear() destroys those clients.
    HomeScene::setLinks({});
    SceneManager::instance().reset();
    for (auto& p : players) {
      // The handlers set by listen() hold a raw pointer to the Player. They are emptied before
      // disconnect(), so that nothing arriving during the shutdown calls into a test that has
      // ended.
      p->chat->onChannelMessages = {};
      p->chat->onSubscribed = {};
      p->chat->onError = {};
      p->chat->onPublishRefused = {};
      p->chat->disconnect();
      if (p->room) {
        p->room->resetListners();
        p->room->disconnect();
      }
    }
    // Deferred deletions run here, while the clients and the harness still exist; after this the
    // players go, then the harness.
    popupTest::flushDeletes();
    players.clear();
    h.reset();
    saveTable::setFolder({});
  }

  // A registered player whose chat is connected.
  Player& player(const QString& name) {
    // Each Player lives on the heap, so the reference returned below stays valid when a later call
    // makes the vector grow. Tests keep several of them at once.
    auto p = std::make_unique<Player>();
    p->name = name;
    p->backend = newClient();
    const QJsonObject reg = registerPlayer(*p->backend, name);
    p->id = reg.value("BackendId").toString();
    p->ticket = reg.value("SessionTicket").toString();
    p->title = reg.value("EntityToken").toObject().value("Entity").toObject().value("Id").toString();
    const QString version = QString::fromUtf8(corvane::multiplayerVersion);
    p->chat = std::make_unique<ChatServiceClient>(
        corvane::ChatAppInfo{services->nameServer(), QString::fromUtf8(keys::CHAT_APP_ID), version});
    // The ticket has to be in place before start(), which opens the connection under the player's
    // id.
    p->chat->setSessionTicket(p->ticket);
    p->chat->start(p->id);
    // An EXPECT, since an ASSERT cannot be used in a function that returns a value: a player who
    // fails to connect is still returned, and the test goes on with the failure recorded.
    EXPECT_TRUE(runUntil([&] { return p->chat->isChatConnected(); }, 15000)) << name.toStdString();
    players.push_back(std::move(p));
    return *players.back();
  }

  // Another player's client joins these channels and keeps what it hears.
  void listen(Player& p, const QStringList& channels) {
    Player* pp = &p;
    // Both handlers are set before subscribe(), so an early answer is not missed. A second call
    // for the same player replaces them with equal ones and keeps what was heard and joined
    // before, which is how Bob adds a clan channel to Global.
    p.chat->onChannelMessages = [pp](const QString&, const QList<ChannelMessage>& m) { pp->heard += m; };
    p.chat->onSubscribed = [pp](const QMap<QString, bool>& r) {
      for (auto it = r.begin(); it != r.end(); ++it)
        if (it.value()) pp->joined << it.key();
    };
    p.chat->subscribe(channels, {});
    // Every requested channel must be confirmed, not just one, before the test lets others talk;
    // otherwise a text could be sent before this player is there to hear it.
    ASSERT_TRUE(runUntil([&] {
      for (const QString& c : channels)
        if (!p.joined.contains(c)) return false;
      return true;
    }, 15000));
  }

  // The player as the launcher leaves the app after the login, and home on screen with the
  // player's clients; back once home holds its first channel.
  HomeScene* enterHome(Player& p, qint64 highScore, const QVariantMap& clan = {}) {
    // The scene takes the player from this shared state, so all of it is set before enter() below.
    // The clan is empty by default; a test that passes one makes home try that clan's channel.
    auto& app = AppState::instance();
    app.setBackendId(p.id);
    app.setUsername(p.name);
    app.setSessionTicket(p.ticket);
    app.setHighScore(highScore);
    app.setClan(clan);
    // Ten seconds in the past, so the first text typed is not held back by the spacing between
    // texts.
    app.setLastMsg(QDateTime::currentSecsSinceEpoch() - 10);
    saveTable::saveTable(p.name, "username.json");
    saveTable::saveTable(42, "avatar.json");
    saveTable::saveTable(p.id, "bkId.json");
    p.room = std::make_unique<RoomClient>(corvane::RealtimeAppInfo{
        services->nameServer(), QString::fromUtf8(keys::RELAY_APP_ID), QString::fromUtf8(corvane::multiplayerVersion)});
    p.room->setUserId(p.id);
    corvane::HomeLinks links = corvane::HomeLinks::withClients(*p.room, *p.chat, *p.backend);
    links.showBanner = [] {};
    links.enterScene = [](const QString&, const QVariant&) { return true; };
    HomeScene::setLinks(links);
    // The links must be set by now, as the scene starts up inside this call. A refused entry gives
    // nullptr and leaves home as it was.
    if (!SceneManager::instance().enter("src/scenes/home")) return nullptr;
    QQuickItem* view = SceneManager::instance().currentScene();
    home = qobject_cast<HomeScene*>(view->property("controller").value<QObject*>());
    return home;
  }
  // Home on screen for a player with a High Score, on Global.
  bool homeOnGlobal(Player& p) { return enterHome(p, 10) && onChannel("Global"); }
  bool onChannel(const QString& channel) {
    // home is checked on each round: it is null when the entry failed or the scene has been
    // deleted, and the wait then ends in false instead of a crash.
    return runUntil([&] { return home && home->chatLabel() == "Chat: " + channel; }, 15000);
  }

  QQuickItem* inHome(const QString& name) { return h->find(name, SceneManager::instance().currentScene()); }
  QStringList feedTexts() {
    // Pending events run first, so that a record which has just arrived is already drawn when the
    // feed is read. The home player's own texts start with "me ", as in "me Ana: Hello from Ana";
    // others start with the name alone.
    QCoreApplication::processEvents();
    return feedReading::drawnTexts(*h, inHome("feed"));
  }
  // Unlike feedTexts(), used for the bubbles, this is where tests look for notices such as "Joined
  // Chat: Global".
  QStringList feedLines() {
    QCoreApplication::processEvents();
    return feedReading::drawnLines(inHome("feed"));
  }
  bool feedShows(const QString& text) {
    return runUntil([&] { return feedTexts().contains(text); }, 15000);
  }
  // The home player types a text and presses send; the service lets one text in per 2 s.
  void homeSays(const QString& text) {
    waitForTurn();
    QQuickItem* field = inHome("chatInput");
    ASSERT_NE(field, nullptr);
    field->setProperty("text", text);
    // Setting the property from code does not emit textEdited, which TextInput sends for a user's
    // typing alone, so it is raised by hand. Without it the scene would not learn that there is
    // something to send.
    QMetaObject::invokeMethod(field, "textEdited");
    QCoreApplication::processEvents();
    QQuickItem* send = inHome("sendBtn");
    ASSERT_TRUE(send && send->isVisible());
    h->tap(send);
    QCoreApplication::processEvents();
    // The field is emptied once the text has been taken for sending. Whether the service let it
    // through is for the caller to check in the feed or at another player.
    EXPECT_EQ(field->property("text").toString(), "");
  }
  void says(Player& p, const QString& channel, const QVariantMap& r) {
    waitForTurn();
    // True means that the client took the record for sending, not that anybody saw it; callers
    // wait for it in a feed or in said().
    EXPECT_TRUE(p.chat->publishMessage(channel, r));
  }
  // Texts of any one player go out at most one per 2 s (on the service's clock as well).
  void waitForTurn() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // 2300 ms is the 2 s limit with a margin. If the last text went out 800 ms ago, this waits
    // 1500 ms. The condition is never true, so runUntil simply uses up the time. On the first call
    // lastText is 0 and there is no wait.
    if (now - lastText < 2300) runUntil([] { return false; }, int(2300 - (now - lastText)));
    lastText = QDateTime::currentMSecsSinceEpoch();
    // The app's own record of the last text is moved back too, so a text typed next on the home
    // device is not refused there.
    AppState::instance().setLastMsg(QDateTime::currentSecsSinceEpoch() - 10);
  }
  static void pause(int ms) { runUntil([] { return false; }, ms); }

  bool clanCall(Player& p, const QString& route, const QString& key, const QJsonObject& body) {
    Catch done;
    p.backend->callHttpFunction(route, key, p.ticket, p.title, body, done.result(), done.failure());
    const Outcome& o = done.wait();
    EXPECT_TRUE(o.succeeded) << o.error.errorMessage.toStdString();
    // The call can succeed while the function itself says no, so the body's "success" is checked
    // as well as the outcome.
    EXPECT_TRUE(o.data.value("success").toBool()) << QJsonDocument(o.data).toJson().constData();
    return o.succeeded && o.data.value("success").toBool();
  }
  bool createClan(Player& leader, const QString& name) {
    return clanCall(leader, "/api/groups/create", AppState::cloudFunctionKeyCreateGroup(),
                    {{"titlePlayerId", leader.title},
                     {"backendId", leader.id},
                     {"request", QJsonObject{{"name", name}, {"sprite", 3}, {"description", "We play late every night."},
                                             {"tags", QJsonArray{"Casual"}}, {"frame", 2}, {"status", "Open"},
                                             {"score", 0}, {"iconFrame", 4}}}});
  }
  bool joinClan(Player& p, const QString& name) {
    return clanCall(p, "/api/groups/join", AppState::cloudFunctionKeyJoinGroup(),
                    {{"titlePlayerId", p.title}, {"backendId", p.id}, {"groupName", name}});
  }

  QTemporaryDir data;
  std::unique_ptr<corvane::testing::QuickHarness> h;
  // Held by pointer because tests and chat handlers keep the address of a Player while more are
  // added.
  std::vector<std::unique_ptr<Player>> players;
  // Turns null by itself when the scene is deleted, which onChannel() relies on.
  QPointer<HomeScene> home;
  // One clock for all players: says() and homeSays() space out texts even from different senders,
  // more than the service asks. A test that wants two players to talk at once calls publishMessage
  // directly.
  qint64 lastText = 0;
};

}  // namespace

TEST_F(FeedE2e, TextsGoBothWaysOnGlobalAndOnAClanChannelWhichShowsItsLastThreeOnJoining) {
  Player& bob = player("Bob");
  // Bob listens before Ana enters, or her join notice would be gone by the time he could hear it.
  listen(bob, {"Global"});
  Player& ana = player("Ana");
  ASSERT_TRUE(homeOnGlobal(ana));
  EXPECT_TRUE(feedLines().contains("Joined Chat: Global"));
  // Bob hears Ana's join notice under the name the service knows for her.
  ASSERT_TRUE(runUntil([&] { return bob.said(ana.id).contains("101|Ana|Ana"); }, 15000)) << qPrintable(bob.said().join(";"));
  homeSays("Hello from Ana");
  ASSERT_TRUE(feedShows("me Ana: Hello from Ana")) << qPrintable(feedTexts().join(";"));
  ASSERT_TRUE(runUntil([&] { return bob.said(ana.id).contains("102|Ana|Hello from Ana"); }, 15000));
  says(bob, "Global", record(102, "Hi Ana", "bob-1", "Bob"));
  ASSERT_TRUE(feedShows("Bob: Hi Ana")) << qPrintable(feedTexts().join(";"));

  // A clan of Ana's, with Bob and Cyd in it, who talk on its channel before Ana comes.
  ASSERT_TRUE(createClan(ana, "Night Owls"));
  Player& cyd = player("Cyd");
  ASSERT_TRUE(joinClan(bob, "Night Owls"));
  ASSERT_TRUE(joinClan(cyd, "Night Owls"));
  listen(bob, {"Night Owls"});
  listen(cyd, {"Night Owls"});
  says(bob, "Night Owls", record(102, "one", "o1", "Bob"));
  // Sent without waiting, as the limit is per player and Bob's text does not count against Cyd.
  // One pause then frees both for their second text, so four texts need a single wait.
  EXPECT_TRUE(cyd.chat->publishMessage("Night Owls", record(102, "two", "o2", "Cyd")));
  pause(2300);
  EXPECT_TRUE(bob.chat->publishMessage("Night Owls", record(102, "three", "o3", "Bob")));
  EXPECT_TRUE(cyd.chat->publishMessage("Night Owls", record(102, "four", "o4", "Cyd")));
  // Seven records: Ana's join notice, her hello, Bob's own "Hi Ana" and the four clan texts. All
  // four must be on the service before Ana joins, or the last three would not be the expected
  // ones.
  ASSERT_TRUE(runUntil([&] { return bob.heard.size() >= 7; }, 15000)) << qPrintable(bob.said().join(";"));
  // The clan page has made Ana's clan known; she picks its channel in Change Chat.
  AppState::instance().setClan({{"Name", "Night Owls"}, {"Sprite", 3}});
  QQuickItem* change = inHome("changeChatBtn");
  ASSERT_TRUE(change && change->isVisible());
  h->tap(change);
  QQuickItem* picker = pickerScroll::group();
  ASSERT_NE(picker, nullptr);
  popupTest::finishEntrance(picker);
  EXPECT_TRUE(popupTest::visibleTexts(*h, h->find("option1", picker)).contains("Night Owls"));
  // Options count from 0, so this is the second entry, which the line above has checked to be the
  // clan.
  h->tap(h->find("option1", picker));
  ASSERT_TRUE(onChannel("Night Owls"));
  ASSERT_TRUE(feedShows("Cyd: four")) << qPrintable(feedTexts().join(";"));
  const QStringList shown = feedTexts();
  for (const char* t : {"Cyd: two", "Bob: three", "Cyd: four"}) EXPECT_TRUE(shown.contains(t)) << t;
  // Four texts were sent and three are shown on joining, so the oldest has to be absent.
  EXPECT_FALSE(shown.contains("Bob: one"));
  EXPECT_TRUE(runUntil([&] { return feedLines().contains("Joined Chat: Night Owls"); }, 5000));
  homeSays("Owls unite");
  ASSERT_TRUE(runUntil([&] { return bob.said(ana.id).contains("102|Ana|Owls unite"); }, 15000));
  ASSERT_TRUE(feedShows("me Ana: Owls unite"));
  says(cyd, "Night Owls", record(102, "welcome home", "o5", "Cyd"));
  ASSERT_TRUE(feedShows("Cyd: welcome home"));
}

TEST_F(FeedE2e, ALikeAndAnUnlikeTravelBothWaysAndMoveTheHearts) {
  Player& bob = player("Bob");
  listen(bob, {"Global"});
  Player& ana = player("Ana");
  ASSERT_TRUE(homeOnGlobal(ana));
  says(bob, "Global", record(102, "Like this one", "bob-like", "Bob"));
  ASSERT_TRUE(feedShows("Bob: Like this one"));
  auto bubbleOf = [&](const QString& text) -> QQuickItem* {
    const QList<QQuickItem*> bubbles = feedReading::drawnBubbles(inHome("feed"));
    const QStringList texts = feedTexts();
    // Bubbles and texts are matched by position. An unknown text gives -1 and a bubble not yet
    // drawn lies past the end; both return nullptr.
    const int i = texts.indexOf(text);
    return i >= 0 && i < bubbles.size() ? bubbles[i] : nullptr;
  };
  auto heartOf = [&](const QString& text) { return feedReading::heartOf(*h, bubbleOf(text)); };
  // The reading of another player's text that nobody has liked. It becomes "1@1" with Ana's like
  // and must return to exactly this after her unlike.
  EXPECT_EQ(heartOf("Bob: Like this one"), "1@0.2");
  // Ana's like: Bob hears it, Ana's heart fills when the service brings it back.
  h->tap(h->find("heart", bubbleOf("Bob: Like this one")));
  ASSERT_TRUE(runUntil([&] { return bob.said(ana.id).contains("103|Ana|true"); }, 15000));
  ASSERT_TRUE(runUntil([&] { return heartOf("Bob: Like this one") == "1@1"; }, 15000));
  // Nobody else is talking, so the last record heard is the like, and it must name the liked text
  // by that text's id.
  EXPECT_EQ(bob.heard.last().content.value("id"), "bob-like");
  h->tap(h->find("heart", bubbleOf("Bob: Like this one")));
  ASSERT_TRUE(runUntil([&] { return bob.said(ana.id).contains("103|Ana|false"); }, 15000));
  ASSERT_TRUE(runUntil([&] { return heartOf("Bob: Like this one") == "1@0.2"; }, 15000));
  // Bob likes Ana's text: her hidden heart shows; his unlike hides it again.
  homeSays("And this one");
  ASSERT_TRUE(feedShows("me Ana: And this one"));
  EXPECT_EQ(heartOf("me Ana: And this one"), "hidden");
  ASSERT_TRUE(runUntil([&] { return bob.said(ana.id).contains("102|Ana|And this one"); }, 15000));
  QString id;
  // The home scene made the id of Ana's text itself, so the test takes it from the record Bob
  // received in order to like that very text.
  for (const ChannelMessage& m : bob.heard)
    if (m.content.value("content") == "And this one") id = m.content.value("id").toString();
  ASSERT_FALSE(id.isEmpty());
  EXPECT_TRUE(bob.chat->publishMessage("Global", {{"code", 103}, {"content", "true"}, {"id", id}}));
  ASSERT_TRUE(runUntil([&] { return heartOf("me Ana: And this one") == "1@1"; }, 15000));
  // The same like a second time, then one unlike. Were likes simply added up, the count would go
  // 1, 2, 1 and the heart would stay; it must count Bob once and end at 0.
  EXPECT_TRUE(bob.chat->publishMessage("Global", {{"code", 103}, {"content", "true"}, {"id", id}}));
  EXPECT_TRUE(bob.chat->publishMessage("Global", {{"code", 103}, {"content", "false"}, {"id", id}}));
  ASSERT_TRUE(runUntil([&] { return heartOf("me Ana: And this one") == "hidden"; }, 15000));
  // The hidden heart could also hide a wrong number, so the count behind it is checked too.
  EXPECT_EQ(home->feed()->item(home->feed()->textRow(id)).likeCount, 0);
}

TEST_F(FeedE2e, AShadowBannedSendersTextsAreSeenByThatSenderAlone) {
  Player& bob = player("Bob");
  Player& cyd = player("Cyd");
  listen(bob, {"Global"});
  listen(cyd, {"Global"});
  Player& ana = player("Ana");
  QString out;
  // The ban is in force before Ana enters home, so her join notice falls under it as well.
  ASSERT_EQ(services->admin({"shadowban", "Ana", "on"}, &out), 0) << out.toStdString();
  // What the login reads from the account.
  ASSERT_NE(enterHome(ana, 10), nullptr);
  AppState::instance().setShadowBan("true");
  ASSERT_TRUE(onChannel("Global"));
  homeSays("Can anyone hear me");
  ASSERT_TRUE(feedShows("me Ana: Can anyone hear me")) << qPrintable(feedTexts().join(";"));
  // Records of a channel come in order: once Cyd's is in, Ana's would have been too.
  says(cyd, "Global", record(102, "Hello all", "c1", "Cyd"));
  ASSERT_TRUE(runUntil([&] { return bob.said().contains("102|Cyd|Hello all"); }, 15000));
  // Empty means no record of any kind: neither her text nor the 101 notice that home sends on
  // joining.
  EXPECT_TRUE(bob.said(ana.id).isEmpty()) << qPrintable(bob.said(ana.id).join(";"));
  ASSERT_TRUE(feedShows("Cyd: Hello all"));

  // A shadow-banned player's texts never reach Ana.
  ASSERT_EQ(services->admin({"shadowban", "Bob", "on"}, &out), 0) << out.toStdString();
  says(bob, "Global", record(102, "Nobody sees this", "b1", "Bob"));
  // Bob gets his own text back, which shows that the service has handled it. Cyd's later text on
  // the same channel then marks the point by which Ana would have received Bob's.
  ASSERT_TRUE(runUntil([&] { return bob.said(bob.id).contains("102|Bob|Nobody sees this"); }, 15000));
  says(cyd, "Global", record(102, "Still here", "c2", "Cyd"));
  ASSERT_TRUE(feedShows("Cyd: Still here"));
  EXPECT_FALSE(feedTexts().contains("Bob: Nobody sees this"));
}

TEST_F(FeedE2e, APlayerOutsideAClanIsRefusedOnItsChannelAndFallsBackToGlobal) {
  Player& bob = player("Bob");
  ASSERT_TRUE(createClan(bob, "Night Owls"));
  listen(bob, {"Night Owls", "Global"});
  Player& ana = player("Ana");
  // Ana's app still names a clan she is not in.
  ASSERT_NE(enterHome(ana, 10, {{"Name", "Night Owls"}}), nullptr);
  ASSERT_TRUE(onChannel("Global"));
  ASSERT_TRUE(runUntil([&] { return feedLines().contains("Joined Chat: Global"); }, 15000));
  EXPECT_TRUE(feedLines().contains("Cannot join chat: Night Owls"));
  EXPECT_FALSE(feedLines().contains("Joined Chat: Night Owls"));
  says(bob, "Night Owls", record(102, "Owls only", "n1", "Bob"));
  // says() spaces the two, so the clan text goes out over two seconds earlier. Once the Global one
  // is drawn, the other has had ample time to appear.
  says(bob, "Global", record(102, "Hello Global", "g1", "Bob"));
  ASSERT_TRUE(feedShows("Bob: Hello Global"));
  EXPECT_FALSE(feedTexts().contains("Bob: Owls only"));
  // Her join notice went to Global only.
  ASSERT_TRUE(runUntil([&] { return bob.said(ana.id).contains("101|Ana|Ana"); }, 15000));
  // Bob listens on both channels, so a notice on the clan's channel would have made this 2.
  EXPECT_EQ(bob.said(ana.id).size(), 1);
}

TEST_F(FeedE2e, AForgedRecordNeverShowsAsItsSenderWroteIt) {
  Player& ana = player("Ana");
  Player& mal = player("Mal");
  listen(mal, {"Global"});
  ASSERT_TRUE(homeOnGlobal(ana));
  // Records that no copy of the app would send: Ana's name, a bad word, a kilobyte, a
  // frame of no avatar.
  const QString kilo = QString("Good game partner ").repeated(60);
  says(mal, "Global", record(102, "you moron", "f1", "Ana"));
  says(mal, "Global", record(102, kilo, "f2", "Ana"));
  QVariantMap posing = record(102, "I am Ana", "f3", "Ana");
  posing.insert("avatar", 999);
  says(mal, "Global", posing);
  // Sent without waiting for a turn, since a join notice does not count as a text.
  EXPECT_TRUE(mal.chat->publishMessage("Global", record(101, "Ana", "f4", "Ana")));
  // Every record but a join notice or a like counts as a text on the service.
  says(mal, "Global", record(105, "Ana was made a moderator", "f5", "Ana"));
  says(mal, "Global", {{"code", 104}, {"roomName", "Trap"}, {"username", "Ana"}});
  // All six of Mal's records must have come back to him before the feed is judged; otherwise a
  // forged one could be missing merely because it was late. Ana's own join notice is left out by
  // the sender filter.
  ASSERT_TRUE(runUntil([&] { return mal.said(mal.id).size() >= 6; }, 15000)) << qPrintable(mal.said().join(";"));
  ASSERT_TRUE(feedShows("Mal: I am Ana")) << qPrintable(feedTexts().join(";"));
  const QStringList shown = feedTexts();
  // The expected cut is made in bytes, not characters: 14 whole repeats are 252 bytes and the
  // remaining 4 are "Good", so the shown text ends in that word. The name in front is Mal's,
  // although the record claims Ana.
  const QString cut = "Mal: " + QString::fromUtf8(kilo.toUtf8().left(256)).trimmed();
  EXPECT_TRUE(shown.contains(cut)) << qPrintable(shown.join(";"));
  for (const QString& t : shown) {
    EXPECT_FALSE(t.contains("moron")) << qPrintable(t);
    EXPECT_FALSE(t.startsWith("Ana:")) << qPrintable(t);
    // The limit is 264 bytes: 8 for the longest prefix possible here, "me Mal: ", and 256 of text.
    // The cut text above comes to 261.
    EXPECT_LE(t.toUtf8().size(), int(QByteArray("me Mal: ").size()) + 256) << qPrintable(t);
  }
  EXPECT_TRUE(runUntil([&] { return feedLines().contains("Mal " + AppState::instance().text("JoinedChat")); }, 5000));
  EXPECT_FALSE(feedLines().contains("Ana " + AppState::instance().text("JoinedChat")));
  EXPECT_FALSE(feedLines().contains("Ana was made a moderator"));
  // The record with code 104 and a room name must not draw a room card.
  EXPECT_EQ(inHome("roomCard"), nullptr);
  const QList<QQuickItem*> bubbles = feedReading::drawnBubbles(inHome("feed"));
  ASSERT_FALSE(bubbles.isEmpty());
  EXPECT_EQ(h->find("bubbleAvatar", bubbles.last())->property("source").toString(), "image://sprite/avatars/1");
}

}  // namespace e2e
