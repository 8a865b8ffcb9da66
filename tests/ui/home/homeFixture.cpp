#include "homeFixture.h"

#include <QCoreApplication>

#include "config.h"
#include "feedReading.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/scenes/sceneManager.h"

namespace homeTest {

using corvane::AppState;
using corvane::HomeLinks;
using corvane::SceneManager;

// Two numbers share a name here: the entry's playerCount is how many are in the room, while the
// custom property "playerCount" is the number of seats. Properties given by the caller are kept,
// and only missing ones are filled in.
RoomListEntry room(const QString& name, int count, int seats, QVariantMap props) {
  RoomListEntry e;
  e.name = name;
  e.playerCount = count;
  e.maxPlayers = seats;
  if (!props.contains("creator")) props.insert("creator", "Host of " + name);
  if (!props.contains("playerCount")) props.insert("playerCount", seats);
  e.customProperties = props;
  return e;
}

RoomMap mapOf(std::initializer_list<RoomListEntry> entries) {
  RoomMap m;
  // Entries are keyed by name, so a later entry replaces an earlier one with the same name.
  for (const RoomListEntry& e : entries) m.insert(e.name, e);
  return m;
}

void HomeFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  // Points saving at the temporary folder before the app starts up, so that a test neither reads
  // nor changes real saved data.
  saveTable::setFolder(dir.path());
  SceneManager::instance().reset();
  device(device_);
  sounds = std::make_unique<popupTest::SoundLog>();
  rec = std::make_shared<Recorded>();
  // The links capture this shared pointer by value, so the record stays alive for as long as a
  // link may still be called.
  auto r = rec;
  HomeLinks l;
  // Gives the tests their handle on the scene; deliver, rooms and answerSubscription assert that
  // it has been set.
  l.installHandlers = [r](HomeScene* s) { r->scene = s; };
  l.muteRoomList = [r] { r->calls << "muteRoomList"; };
  l.muteChatMessages = [r] { r->calls << "muteChatMessages"; };
  l.isConnectedToMatchmaking = [r] { return r->connected; };
  l.isInLobby = [r] { return r->inLobby; };
  l.userId = [r] { return r->userId; };
  l.setActorProperty = [r](const QString& k, const QVariant& v) { r->actorProperties << std::make_pair(k, v); };
  l.setActorName = [r](const QString& n) { r->actorNames << n; };
  l.requestLobbyCounts = [r] { ++r->lobbyRequests; };
  l.storeRoomList = [r](const RoomMap& all) { r->roomLists << all; };
  l.disconnectRoom = [r] { r->calls << "disconnectRoom"; };
  l.disconnectChat = [r] { r->calls << "disconnectChat"; };
  l.resetRoom = [r] { r->calls << "resetRoom"; };
  l.resetChat = [r] { r->calls << "resetChat"; };
  l.fetchLeaderboard = [r](const QString& statistic, int rows, std::function<void(const QJsonObject&)> ok,
                           std::function<void()> failed, QObject*) {
    // The request is only stored. No reply comes until a test calls onReply, which lets it choose
    // the moment and the content.
    r->boards << Recorded::Board{statistic, rows, std::move(ok), std::move(failed)};
  };
  l.showBanner = [r] { r->calls << "showBanner"; };
  l.loadInter = [r] { r->calls << "loadInter"; };
  l.hideBanner = [r] { r->calls << "hideBanner"; };
  l.showInter = [r](std::function<void()> done) {
    r->calls << "showInter";
    r->interstitials << std::move(done);
  };
  l.hideActivity = [r] { r->calls << "hideActivity"; };
  l.cancelReminders = [r] { r->calls << "cancelReminders"; };
  l.scheduleReminder = [r](qint64 s, const Notification& n) { r->reminders << std::make_pair(s, n); };
  l.enterScene = [r](const QString& s, const QVariant& p) {
    r->scenes << std::make_pair(s, p);
    return true;
  };
  l.isCurrent = [r](const HomeScene*) { return r->current; };
  l.now = [r] { return r->now; };
  // Takes the prepared values in order and then falls back to the lower bound, so runs are
  // repeatable. The upper bound is not applied, and a prepared value has to be in range already.
  l.random = [r](int low, int) { return r->dice.isEmpty() ? low : r->dice.takeFirst(); };
  l.openSettings = [r](QQuickItem*, const QString& name, std::function<void(std::optional<bool>)> cb) {
    r->menus << std::make_pair(name, std::move(cb));
  };
  l.openGameCenter = [r](std::function<void(const GameCenterChoice&)> cb) { r->gameCenters << std::move(cb); };
  l.gameCenterAddRoom = [r](const QString& n, const RoomListEntry&) { r->gameCenterRooms << std::make_pair(QString("add"), n); };
  l.gameCenterUpdateRoom = [r](const QString& n, const RoomListEntry&) {
    r->gameCenterRooms << std::make_pair(QString("update"), n);
  };
  l.gameCenterRemoveRoom = [r](const QString& n, const RoomListEntry&) {
    r->gameCenterRooms << std::make_pair(QString("remove"), n);
  };
  l.removeGameCenter = [r] { r->calls << "removeGameCenter"; };
  l.openCreateGame = [r](QQuickItem*, std::function<void(std::optional<roomSettings::RoomSettings>)> cb) {
    r->createGames << std::move(cb);
  };
  l.openPlayerProfile = [r](QQuickItem*, const QString& id, bool own, std::function<void(const HomeReport&)> cb) {
    r->profiles << Recorded::Profile{id, own, std::move(cb)};
  };
  l.openClanHome = [r](QQuickItem*, const QString& name, int shield, std::function<void(const HomeReport&)> cb) {
    r->clanHomes << Recorded::Clan{name, shield, std::move(cb)};
  };
  l.openClanSearch = [r](QQuickItem*, std::function<void(const HomeReport&)> cb) { r->clanSearches << std::move(cb); };
  l.openClanCreate = [r](QQuickItem*, std::function<void(std::optional<QString>)> cb) { r->clanCreates << std::move(cb); };
  l.openLeaderboards = [r](QQuickItem*, std::function<void()> cb) { r->leaderboards << std::move(cb); };
  l.isChatConnected = [r] { return r->chatConnected; };
  l.defaultChannel = [] { return QStringLiteral("Global"); };
  l.currentChannel = [r] { return r->currentChannel; };
  l.setCurrentChannel = [r](const QString& c) { r->currentChannel = c; };
  l.subscribedChannels = [r] { return r->subscribedChannels; };
  l.subscribe = [r](const QStringList& channels, int history) {
    // Without a chat connection the call leaves no trace, so answerSubscription would then fail
    // its first check.
    if (r->chatConnected) r->subscribes << std::make_pair(channels, history);
  };
  l.unsubscribe = [r](const QStringList& channels) {
    r->unsubscribes << channels;
    for (const QString& c : channels) r->subscribedChannels.removeAll(c);
  };
  l.publish = [r](const QString& channel, const QVariantMap& record) {
    // Lets a test play a publish that does not go out: the scene gets false and nothing is
    // recorded.
    if (!r->publishGoesOut) return false;
    r->published << std::make_pair(channel, record);
    return true;
  };
  l.runLater = [r](int ms, QObject* context, std::function<void()> fn) {
    // Delayed work is kept with its delay but no timer runs; runLaters carries it out.
    r->laters << Recorded::Later{ms, context, std::move(fn)};
  };
  // Has to happen before a scene is entered, as the scene reaches its surroundings through these
  // links.
  HomeScene::setLinks(l);
}

// Undoes SetUp step by step: the links are emptied, the scene goes, pending deletes are carried
// out, and only then is the window dropped.
void HomeFixture::TearDown() {
  HomeScene::setLinks({});
  SceneManager::instance().reset();
  popupTest::flushDeletes();
  sounds.reset();
  h.reset();
  saveTable::setFolder({});
}

// Remembers the size for the window that enterHome builds later and restarts the app state for it.
// A window that is already open keeps its size.
void HomeFixture::device(QSize pixels, const QString& environment) {
  device_ = pixels;
  AppState::instance().startUp(config::contentArea(pixels.width(), pixels.height()), QStringLiteral("linux"),
                               environment, 1000);
}

// Writes the name, avatar and id to the save files and also sets the running app state, so both
// agree. The id is B7 whatever the name, which is why tests send the player's own records from B7.
void HomeFixture::signIn(const QString& name, const QVariant& avatar, const QVariantMap& clan, qint64 highScore) {
  auto& app = AppState::instance();
  saveTable::saveTable(name, "username.json");
  saveTable::saveTable(avatar, "avatar.json");
  saveTable::saveTable(QString("B7"), "bkId.json");
  app.setBackendId("B7");
  app.setUsername(name);
  app.setClan(clan);
  app.setHighScore(highScore);
}

HomeScene* HomeFixture::enterHome() {
  if (!h) {
    // The window is half the device's pixels each way, so 640 by 960 opens as 320 by 480. It is
    // built once and reused when home is entered again.
    h = std::make_unique<corvane::testing::QuickHarness>(device_.width() / 2, device_.height() / 2);
    if (!h->load(QStringLiteral("qrc:/StageView.qml"))) {
      ADD_FAILURE() << h->lastError().toStdString();
      return nullptr;
    }
    SceneManager::instance().createBackground(1);
  }
  if (!SceneManager::instance().enter(QStringLiteral("src/scenes/home"))) {
    ADD_FAILURE() << "home did not load";
    return nullptr;
  }
  QCoreApplication::processEvents();
  QQuickItem* s = SceneManager::instance().currentScene();
  // The scene's item and its controller are separate objects; the cast gives null if the
  // controller is not a HomeScene.
  return s ? qobject_cast<HomeScene*>(s->property("controller").value<QObject*>()) : nullptr;
}

QQuickItem* HomeFixture::view() const { return SceneManager::instance().currentScene(); }

QStringList HomeFixture::texts() const { return h->texts(view()); }

QQuickItem* HomeFixture::named(const QString& name) const { return h->find(name, view()); }

// The assertions leave only this function, so the calling test goes on after a failed tap.
void HomeFixture::tapNamed(const QString& name) {
  QQuickItem* item = named(name);
  ASSERT_NE(item, nullptr) << qPrintable(name);
  ASSERT_TRUE(item->isVisible()) << qPrintable(name);
  h->tap(item);
  QCoreApplication::processEvents();
}

// Handles what is already queued, then gives bindings, layout and short animations 50 ms.
void HomeFixture::settle() {
  QCoreApplication::processEvents();
  h->wait(50);
}

void HomeFixture::shot(const QString& name) {
  settle();
  auto loading = [this] {
    std::function<bool(QQuickItem*)> any = [&](QQuickItem* i) {
      // Images in hidden branches are not waited for, since they are not in the picture.
      if (!i->isVisible()) return false;
      if (i->inherits("QQuickImage") && i->property("status").toInt() == 2) return true;  // Image.Loading
      for (QQuickItem* c : i->childItems())
        if (any(c)) return true;
      return false;
    };
    return any(h->view());
  };
  // If images are still loading after five seconds, the picture is taken all the same.
  h->waitFor([&] { return !loading(); }, 5000);
  h->wait(30);
  h->screenshot(name);
}

// Gives each visible room card as host, players and button, top to bottom, such as "Host:
// Cyd|Players: 2 / 4|join"; a card whose button is missing or hidden ends in "-".
QStringList HomeFixture::drawnCards() {
  settle();
  QStringList out;
  QQuickItem* feed = named("feed");
  if (!feed) return out;
  QList<QQuickItem*> cards;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
    if (!i->isVisible()) return;
    if (i->objectName() == "roomCard") cards << i;
    for (QQuickItem* c : i->childItems()) walk(c);
  };
  walk(feed);
  std::sort(cards.begin(), cards.end(),
            [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y(); });
  for (QQuickItem* c : cards) {
    QQuickItem* join = h->find("joinBtn", c);
    out << h->find("roomHost", c)->property("text").toString() + "|" +
               h->find("roomPlayers", c)->property("text").toString() + "|" +
               (join && join->isVisible() ? "join" : "-");
  }
  return out;
}

void HomeFixture::runLaters() {
  // The list is emptied before anything runs, so work queued by these callbacks waits for the next
  // call instead of changing the list being walked.
  const QList<Recorded::Later> due = std::exchange(rec->laters, {});
  for (const Recorded::Later& l : due)
    if (l.context) l.fn();
  settle();
}

// Answers the latest subscribe call, for its first channel. The channel joins the subscribed list
// before the scene is told, so the scene finds it there when it asks. Passing false plays a
// refusal and leaves the list alone.
void HomeFixture::answerSubscription(bool joined) {
  ASSERT_FALSE(rec->subscribes.isEmpty());
  ASSERT_NE(rec->scene, nullptr);
  const QString channel = rec->subscribes.last().first.value(0);
  if (joined) rec->subscribedChannels << channel;
  rec->scene->subscribed({{channel, joined}});
  settle();
}

// Sends one message on the channel in use, with the sender and stamped name given apart from the
// record, so a test can make them disagree.
void HomeFixture::deliver(const QString& sender, const QVariantMap& record, const QString& name) {
  ASSERT_NE(rec->scene, nullptr);
  rec->scene->channelMessages(rec->currentChannel, {corvane::platform::realtime::ChannelMessage{sender, record, name}});
  settle();
}

QList<QQuickItem*> HomeFixture::drawnBubbles() {
  settle();
  return feedReading::drawnBubbles(named("feed"));
}

QStringList HomeFixture::drawnTexts() {
  settle();
  return feedReading::drawnTexts(*h, named("feed"));
}

QStringList HomeFixture::drawnLines() {
  settle();
  return feedReading::drawnLines(named("feed"));
}

// Applies the change to the fixture's full list of rooms, then hands the scene both that list and
// the three parts. Removal comes last, so a room named as both added and removed ends up gone.
void HomeFixture::rooms(const RoomMap& updated, const RoomMap& added, const RoomMap& removed) {
  for (auto it = added.begin(); it != added.end(); ++it) lobby_.insert(it.key(), it.value());
  for (auto it = updated.begin(); it != updated.end(); ++it) lobby_.insert(it.key(), it.value());
  for (auto it = removed.begin(); it != removed.end(); ++it) lobby_.remove(it.key());
  ASSERT_NE(rec->scene, nullptr);
  rec->scene->relayRoomListUpdate(lobby_, updated, added, removed);
}

}  // namespace homeTest
