// Three accounts on a running corvane-services and its relay. The test's device is signed
// in as Ana and drives the real friends list, leaderboards and news inbox through her own
// backend and room clients; Bea and Cal are players elsewhere, seen through the relay.
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>

#include "popupTestSupport.h"
#include "profileDriving.h"
#include "realtime-app-info.h"
#include "servicesProcess.h"
#include "socialDriving.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/alertMessage.h"
#include "src/popup/messageScroll.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/profile/player.h"
#include "src/popup/social/friendList.h"
#include "src/popup/social/hiscore.h"
#include "src/popup/social/inbox.h"
#include "src/popup/social/socialLinks.h"
#include "src/popup/textEntry.h"
#include "src/scripts/client.h"
#include "src/scripts/helper.h"
#include "src/scripts/match/stats.h"
#include "testkit.h"

using corvane::AppState;
using corvane::RoomClient;
using namespace socialTest;

namespace e2e {
namespace {

// Owns a player's two clients. The room client stays null until toLobby makes one, and signInAs
// hands out raw pointers to both, so an Account has to outlive the links made from it.
struct Account {
  QString name, id, email;
  std::unique_ptr<backend::BackendClient> client;
  std::unique_ptr<RoomClient> room;
  QString ticket;
};

// The twenty statistics of one game the engine plays with computer players on every seat,
// as the game-over panel posts them for the first seat.
QList<std::pair<QString, qint64>> playedGame(std::uint64_t seed) {
  using namespace corvane;
  VirtualScheduler sched;
  test::RecordingView view(&sched);
  GameClass game(test::offlineConfig(), &sched, &view, nullptr, seed);
  EXPECT_TRUE(game.startGame(StartRecord{game.deck(), game.dealer()}, test::seatList({true, true, true, true})));
  // Runs the virtual clock's tasks one at a time, without real waiting. The loop ends at the first
  // result, when nothing is left to run, or after 200000 steps, so a stuck game fails the check
  // below and does not hang.
  for (std::size_t steps = 0; view.results == 0 && steps < 200000 && sched.runOne(); ++steps) {
  }
  EXPECT_EQ(view.results, 1) << "game " << seed << " did not end";
  QList<std::pair<QString, qint64>> posted;
  for (const auto& s : stats::gameStatistics(game.stats(), view.lastWin)) posted.append({QString::fromLatin1(s.name), s.value});
  return posted;
}
// A name that was not posted counts as 0, so adding the result to a total leaves that total
// unchanged.
qint64 valueOf(const QList<std::pair<QString, qint64>>& posted, const char* name) {
  for (const auto& [n, v] : posted)
    if (n == QLatin1String(name)) return v;
  return 0;
}

class SocialE2e : public BackendClientTest {
 protected:
  // The save folder is set before the harness and accounts exist, so whatever they save lands in
  // the temporary folder. The order of the names matters: ana(), bea() and cal() are positions 0,
  // 1 and 2.
  void SetUp() override {
    BackendClientTest::SetUp();
    ASSERT_TRUE(data.isValid());
    saveTable::setFolder(data.path());
    h = std::make_unique<QuickHarness>();
    for (const char* name : {"Ana", "Bea", "Cal"}) accounts.push_back(account(name));
  }
  // Takes things down from the outside in: popups first, with their pending deletes flushed, then
  // the links that point at the clients, then the relay connections. The clients themselves live
  // in accounts and die with the fixture after this, so no popup or link is left to use them.
  void TearDown() override {
    for (auto remove : {&friendList::remove, &hiscore::remove, &inbox::remove, &player::remove, &messageScroll::remove,
                        &textEntry::remove, &pickerScroll::remove, &alertMessage::remove})
      remove();
    popupTest::flushDeletes();
    social::setLinks({});
    player::setLinks({});
    for (Account& a : accounts)
      if (a.room) {
        // Listeners go before the disconnect, because callbacks set in a test body capture its
        // locals, and those no longer exist here.
        a.room->resetListners();
        a.room->disconnect();
      }
    auto& app = AppState::instance();
    app.clearAccount();
    app.setFriendList({});
    h.reset();
    saveTable::setFolder({});
  }

  Account account(const QString& name) {
    Account a{name, {}, name.toLower() + "@example.com", newClient(), nullptr, {}};
    const QJsonObject reg = registerPlayer(*a.client, name);
    a.id = reg.value("BackendId").toString();
    a.ticket = reg.value("SessionTicket").toString();
    return a;
  }
  // These return references into a vector. Adding accounts can move the elements, so take a
  // reference after the last push_back, as the boards test does.
  Account& ana() { return accounts[0]; }
  Account& bea() { return accounts[1]; }
  Account& cal() { return accounts[2]; }

  // The account's room client in the relay's lobby.
  RoomClient& toLobby(Account& a) {
    // Replaces any earlier room client of the account. Call this before signInAs, which copies the
    // raw pointer: in the other order the links would hold null or a client that is already
    // destroyed.
    a.room = std::make_unique<RoomClient>(corvane::RealtimeAppInfo{
        services->nameServer(), QString::fromUtf8(keys::RELAY_APP_ID), QString::fromUtf8(corvane::multiplayerVersion)});
    a.room->setUserId(a.id);
    a.room->setSessionTicket(a.ticket);
    a.room->setLocalActorName(a.name);
    a.room->connectToRegion(QString::fromUtf8(corvane::relayRegion));
    EXPECT_TRUE(runUntil([&] { return a.room->isInLobby(); }, 15000)) << qPrintable(a.name);
    return *a.room;
  }

  // The device is signed in as `who`, as a login leaves it; the popups use its clients.
  void signInAs(Account& who) {
    auto& app = AppState::instance();
    app.setBackendId(who.id);
    app.setUsername(who.name);
    app.setSessionTicket(who.ticket);
    // The name and id are also written to disk, and the news test later checks that a logout
    // removes the saved id.
    saveTable::saveTable(who.name, "username.json");
    saveTable::saveTable(who.id, "bkId.json");
    social::Links links;
    links.backend = who.client.get();
    // Null when the account was never sent to the lobby, as in the boards and news tests.
    links.room = who.room.get();
    social::setLinks(links);
    player::Links profileLinks;
    profileLinks.backend = who.client.get();
    // An empty function fills the slot, so that a call from the profile has something to run.
    profileLinks.setActorAvatar = [](int) {};
    player::setLinks(profileLinks);
  }

  // Only `who` asks for the friendship; the other account's client takes no part. A failed
  // ASSERT_TRUE ends this helper but not the test that called it.
  void befriend(Account& who, const Account& other) {
    Catch k;
    who.client->addToFriends(other.id, k.data(), k.failure());
    ASSERT_TRUE(k.wait().succeeded);
  }

  // Waits until Ana's room client sees `who` as the relay reports it, asking again every 100 ms.
  bool relaySees(const Account& who, bool online, bool inRoom) {
    RoomClient& rc = *ana().room;
    bool matches = false, waiting = false;
    QElapsedTimer asked;
    rc.onPresenceResult = [&](int code, const QString&, const QMap<QString, corvane::platform::realtime::PresenceEntry>& r) {
      waiting = false;
      const auto e = r.value(who.id);
      // The second comparison reads as "has a room id exactly when inRoom is true": with inRoom
      // true an empty id gives true != true, which is no match.
      matches = code == 0 && e.online == online && e.roomId.isEmpty() != inRoom;
    };
    runUntil(
        [&] {
          if (matches) return true;
          // One query is out at a time. The first goes at once because the timer is not yet valid;
          // later ones need both an answer to the last and 100 ms since it was sent. Without an
          // answer no new query follows, and the 20 second limit ends the wait.
          if (!waiting && (!asked.isValid() || asked.elapsed() >= 100)) {
            waiting = true;
            asked.start();
            rc.queryPresence({who.id});
          }
          return false;
        },
        20000);
    // The callback captures this function's locals by reference, so it must not stay in the slot
    // after the return.
    rc.onPresenceResult = {};
    return matches;
  }

  QQuickItem* openFriends() {
    friendList::show(h->view(), [this](const player::ProfileAction& a) { actions << a; });
    QQuickItem* g = friendList::group();
    auto* c = g->findChild<friendList::FriendListController*>();
    // An alert also ends the wait, so a failed load does not sit out the full 20 seconds; the
    // caller then finds its expected rows missing.
    EXPECT_TRUE(runUntil([&] { return c->drawn() || alertMessage::group(); }, 20000));
    popupTest::finishEntrance(g);
    return g;
  }
  QStringList friendLines(QQuickItem* g) {
    QStringList out;
    for (const DrawnRow& r : drawnRows(*h, g)) out << r.name + " | " + r.line;
    return out;
  }

  QQuickItem* openBoards(const hiscore::Opening& opening = {}) {
    hiscore::show(h->view(), opening, {});
    return waitBoard();
  }
  QQuickItem* waitBoard() {
    QQuickItem* g = hiscore::group();
    auto* c = g->findChild<hiscore::HiscoreController*>();
    // Also used after another board is picked in the open popup, where drawn() alone could still
    // describe the board before it; busy() covers the load in between.
    EXPECT_TRUE(runUntil([&] { return c->drawn() && !c->busy(); }, 20000));
    popupTest::finishEntrance(g);
    return g;
  }

  QQuickItem* openInbox() {
    inbox::show(h->view(), {});
    QQuickItem* g = inbox::group();
    auto* c = g->findChild<inbox::InboxController*>();
    EXPECT_TRUE(runUntil([&] { return c->drawn() || alertMessage::group(); }, 20000));
    popupTest::finishEntrance(g);
    return g;
  }

  // The folder is deleted with this member, which happens after TearDown has pointed saveTable
  // away from it.
  QTemporaryDir data;
  std::unique_ptr<QuickHarness> h;
  std::vector<Account> accounts;
  QList<player::ProfileAction> actions;
};

TEST_F(SocialE2e, FriendsInTheLobbyInARoomAndOfflineWithTheirPresence) {
  befriend(ana(), bea());
  befriend(ana(), cal());
  toLobby(ana());
  toLobby(bea());
  RoomClient& calRoom = toLobby(cal());
  calRoom.createRoom({}, {4, {}, 0, 0});
  ASSERT_TRUE(runUntil([&] { return calRoom.isInRoom(); }, 15000));
  // The list is opened only once the relay itself reports both states, so a slow report cannot
  // pass for a wrongly drawn row.
  ASSERT_TRUE(relaySees(bea(), true, false));
  ASSERT_TRUE(relaySees(cal(), true, true));
  signInAs(ana());

  QQuickItem* g = openFriends();
  // Both logged in within the same second: either may come first.
  QStringList lines = friendLines(g);
  // The row is looked up before the sort, since the tap below needs its place on screen. A missing
  // row gives -1, which ASSERT_GE catches.
  const int beaRow = int(lines.indexOf("Bea | Chat Lobby"));
  lines.sort();
  EXPECT_EQ(lines, (QStringList{"Bea | Chat Lobby", "Cal | In Game"}));
  // Unlike the drawn rows, this list is compared in a fixed order, Bea before Cal, the order in
  // which they were added.
  EXPECT_EQ(AppState::instance().friendList(), (QVariantList{QVariantMap{{"BackendId", bea().id}, {"TitleDisplayName", "Bea"}},
                                                             QVariantMap{{"BackendId", cal().id}, {"TitleDisplayName", "Cal"}}}));
  EXPECT_FALSE(ana().room->onPresenceResult) << "the slot is emptied once the answer came";
  // A friend's row reports that player to the opener.
  ASSERT_GE(beaRow, 0);
  tapRow(*h, g, beaRow);
  popupTest::flushDeletes();
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0].action, "search");
  EXPECT_EQ(actions[0].argument.toString(), bea().id);

  // Cal leaves the relay, last seen three days ago; Bea leaves the room's lobby too.
  calRoom.resetListners();
  calRoom.disconnect();
  bea().room->disconnect();
  ASSERT_TRUE(relaySees(cal(), false, false));
  ASSERT_TRUE(relaySees(bea(), false, false));
  {
    // The inner block matters: the database handle and the query must be destroyed before
    // removeDatabase, or Qt warns that the connection is still in use.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "social-e2e");
    db.setDatabaseName(services->dataDir() + "/corvane.db");
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    q.prepare("UPDATE players SET last_login = ? WHERE backend_id = ?");
    // The column holds milliseconds since the epoch. Three days are 3 * 86400 * 1000 = 259200000
    // ms, which the list shows as "Offline for 3 days".
    q.addBindValue(QDateTime::currentMSecsSinceEpoch() - 3 * 86400 * 1000LL);
    q.addBindValue(cal().id);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  }
  QSqlDatabase::removeDatabase("social-e2e");
  g = openFriends();
  // No sort is needed this time: Cal's login is now days older than Bea's, so the order is
  // settled.
  EXPECT_EQ(friendLines(g), (QStringList{"Bea | Offline less than 1 hour", "Cal | Offline for 3 days"}));
}

TEST_F(SocialE2e, SearchFindsAPlayerByNameAndNotTheOwnOrAnUnknownOne) {
  toLobby(ana());
  signInAs(ana());
  // An empty alert means the popup closes and reports one action. For the own name that action and
  // its argument are empty, while "bea" in lower case still finds Bea. An unknown name reports
  // nothing and leaves an alert over the open list.
  struct Case {
    const char* typed;
    QString action, argument;
    QStringList alert;
  };
  const Case cases[] = {
      {"bea", "search", bea().id, {}},
      {"Ana", "", "", {}},
      {"Nobody", "", "", {"Error", "The player: Nobody\nwas not found.", "Okay"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    actions.clear();
    QQuickItem* g = openFriends();
    EXPECT_EQ(emptyLine(*h, g), "No Friends Found");
    h->tap(h->find("searchBtn", g));
    QQuickItem* prompt = textEntry::group();
    ASSERT_NE(prompt, nullptr);
    popupTest::finishEntrance(prompt);
    QQuickItem* field = h->find("field", prompt);
    field->setProperty("text", QString(c.typed));
    // Setting the text from code does not emit textEdited, which Qt Quick keeps for edits by the
    // user, so the signal is raised by hand.
    QMetaObject::invokeMethod(field, "textEdited");
    h->tap(h->find("acceptBtn", prompt));
    auto* list = g->findChild<friendList::FriendListController*>();
    // The group is tested first: once the popup is gone the controller pointer may dangle, and the
    // short circuit keeps it from being read.
    ASSERT_TRUE(runUntil([&] { return !friendList::group() || (list && !list->busy() && alertMessage::group()); }, 20000));
    EXPECT_EQ(profileTest::alertTexts(*h), c.alert);
    if (!c.alert.isEmpty()) {
      profileTest::dismissAlert(*h);
      friendList::remove();
      popupTest::flushDeletes();
      continue;
    }
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0].action, c.action);
    EXPECT_EQ(actions[0].argument.toString(), c.argument);
  }
}

TEST_F(SocialE2e, BoardsAfterPostedGamesWithTheOwnRowAndTheTruePlacesAroundThePlayer) {
  // Nine more players, so that the board around Ana does not start at the top.
  for (int i = 1; i <= 9; ++i) accounts.push_back(account(QStringLiteral("Pl%1").arg(i)));
  // What the services should hold for a player: `high` adds up over games, `best` keeps the
  // largest. `best` starts at the lowest value so that a negative first game counts; from 0, a
  // single game of -50 would wrongly leave 0.
  struct Total {
    QString id, name;
    qint64 high = 0, best = std::numeric_limits<qint64>::min();
  };
  QList<Total> totals;
  std::uint64_t seed = 9000;
  for (std::size_t p = 0; p < accounts.size(); ++p) {
    Account& a = accounts[p];
    Total t{a.id, a.name};
    // Players post one, two or three games in turn, so twelve accounts make 24 games with seeds
    // 9001 to 9024. Fixed seeds give the same games on each run.
    for (std::size_t game = 0; game < 1 + p % 3; ++game) {
      const auto posted = playedGame(++seed);
      Catch k;
      a.client->postStatistics(posted, k.data(), k.failure());
      const Outcome& o = k.wait();
      ASSERT_TRUE(o.succeeded) << qPrintable(a.name) << " " << o.error.errorCode << " " << qPrintable(o.error.errorMessage);
      t.high += valueOf(posted, "High Score");
      t.best = std::max(t.best, valueOf(posted, "Best Score"));
    }
    totals << t;
  }
  // Sorts a copy of the totals as they are at the time of the call, so calling it again after more
  // games gives the new order.
  auto board = [&](auto value) {
    QList<Total> order = totals;
    std::sort(order.begin(), order.end(), [&](const Total& x, const Total& y) {
      // Equal values are ordered by id, larger first. Without a tie rule the expected order of
      // equal players would be arbitrary.
      return value(x) != value(y) ? value(x) > value(y) : x.id > y.id;
    });
    return order;
  };
  auto high = [](const Total& t) { return t.high; };
  auto best = [](const Total& t) { return t.best; };
  // What the popup draws for place `i` (0-based) of a board.
  auto expectRow = [&](const DrawnRow& r, const Total& t, qint64 value, int i) {
    SCOPED_TRACE(qPrintable(t.name + " at " + QString::number(i)));
    EXPECT_EQ(r.name, t.name);
    EXPECT_EQ(r.value, comma_value(value));
    // The first three places show a medal and no number: i = 2 gives medal 3 and an empty place, i
    // = 3 gives no medal and "#4".
    EXPECT_EQ(r.medal, i < 3 ? i + 1 : 0);
    EXPECT_EQ(r.place, i < 3 ? QString() : QStringLiteral("#%1").arg(i + 1));
    EXPECT_EQ(sameColour(r.ink, QColor::fromRgbF(1, 0.5, 0)), t.id == ana().id);
  };

  signInAs(ana());
  QQuickItem* g = openBoards();
  const QList<Total> byHigh = board(high);
  QList<DrawnRow> rows = drawnRows(*h, g);
  ASSERT_EQ(rows.size(), byHigh.size());
  for (int i = 0; i < rows.size(); ++i) expectRow(rows[i], byHigh[i], byHigh[i].high, i);

  // "Best Score" keeps each player's best game.
  h->tap(h->find("boardPicker", g));
  ASSERT_NE(pickerScroll::group(), nullptr);
  popupTest::finishEntrance(pickerScroll::group());
  // The picker's options are named by their index in leaderboardNames, so the index is looked up
  // and not written out.
  h->tap(h->find(QStringLiteral("option%1").arg(corvane::leaderboardNames().indexOf("Best Score")), pickerScroll::group()));
  g = waitBoard();
  const QList<Total> byBest = board(best);
  rows = drawnRows(*h, g);
  ASSERT_EQ(rows.size(), byBest.size());
  for (int i = 0; i < rows.size(); ++i) expectRow(rows[i], byBest[i], byBest[i].best, i);
  hiscore::remove();
  popupTest::flushDeletes();

  // Around You, for a player in the lower half: ten rows around them with their true places.
  Account& lower = *std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.id == byHigh[8].id; });
  auto checkAround = [&](Account& who, int* first) {
    const QList<Total> order = board(high);
    const int place = int(std::find_if(order.begin(), order.end(), [&](const Total& t) { return t.id == who.id; }) - order.begin());
    signInAs(who);
    QQuickItem* around = openBoards({false, false, true});
    const QList<DrawnRow> near = drawnRows(*h, around);
    *first = std::max(0, place - 4);
    hiscore::remove();
    popupTest::flushDeletes();
    // A failure here leaves only the lambda, but the popup is already removed and `first` already
    // set, so the next call starts clean.
    ASSERT_EQ(near.size(), std::min<int>(10, int(order.size()) - *first));
    for (int i = 0; i < near.size(); ++i) {
      const Total& t = order[*first + i];
      SCOPED_TRACE(qPrintable(t.name));
      EXPECT_EQ(near[i].name, t.name);
      EXPECT_EQ(near[i].value, comma_value(t.high));
      EXPECT_EQ(near[i].place, *first + i < 3 ? QString() : QStringLiteral("#%1").arg(*first + i + 1));
      EXPECT_EQ(sameColour(near[i].ink, QColor::fromRgbF(1, 0.5, 0)), t.id == who.id);
    }
  };
  int first = 0;
  checkAround(lower, &first);
  EXPECT_GT(first, 0) << "the rows around the player do not start at the top";
  // Games that lift the player past others move their row on the board the services keep.
  Total& mine = *std::find_if(totals.begin(), totals.end(), [&](const Total& t) { return t.id == lower.id; });
  const qint64 before = mine.high;
  // A game need not raise the total, so up to six are played, stopping at the first that does.
  for (int game = 0; game < 6 && mine.high <= before; ++game) {
    const auto posted = playedGame(++seed);
    Catch k;
    lower.client->postStatistics(posted, k.data(), k.failure());
    ASSERT_TRUE(k.wait().succeeded);
    // `mine` refers into totals, so this keeps the expected board in step with what was posted;
    // the next checkAround sorts by it.
    mine.high += valueOf(posted, "High Score");
    mine.best = std::max(mine.best, valueOf(posted, "Best Score"));
  }
  checkAround(lower, &first);
  // The players below the old place move up one.
  const QList<Total> order = board(high);
  // The other end of the window: place index 11 starts it at 7 and leaves five rows, "#8" to
  // "#12".
  Account& last = *std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.id == order.back().id; });
  checkAround(last, &first);
}

TEST_F(SocialE2e, NewsReadAndDeletedStaySoAcrossALogoutAndLogin) {
  for (const char* title : {"Welcome", "Season two", "Table rules"})
    ASSERT_EQ(services->admin({"news", "add", "--title", title, "--body", QStringLiteral("About %1.").arg(title)}), 0);
  signInAs(ana());
  QQuickItem* g = openInbox();
  // Captures g by reference, so after g is set to a reopened inbox the same lambda reads the new
  // popup. The green fill is what marks a card as unread.
  auto titles = [&] {
    QStringList out;
    for (const DrawnRow& c : drawnRows(*h, g, "card")) out << c.title + (sameColour(c.fill, QColor::fromRgbF(0.2, 1, 0.2, 0.35)) ? " (new)" : "");
    return out;
  };
  // Newest first, all unread.
  EXPECT_EQ(titles(), (QStringList{"Table rules (new)", "Season two (new)", "Welcome (new)"}));
  // Read the second; read and delete the third.
  auto readCard = [&](int index) {
    tapRow(*h, g, index, "card");
    QQuickItem* reader = messageScroll::group();
    EXPECT_NE(reader, nullptr);
    popupTest::finishEntrance(reader);
    return reader;
  };
  QQuickItem* reader = readCard(1);
  EXPECT_TRUE(h->texts(reader).contains("About Season two."));
  h->tap(h->find("closeBtn", reader));
  popupTest::flushDeletes();
  // Reading a card leaves it in the list, so index 2 is still "Welcome", the oldest.
  reader = readCard(2);
  h->tap(h->find("deleteBtn", reader));
  profileTest::dismissAlert(*h);  // "Delete"
  popupTest::flushDeletes();
  EXPECT_EQ(titles(), (QStringList{"Table rules (new)", "Season two"}));
  inbox::remove();
  popupTest::flushDeletes();

  // Logout from the own profile, then Bea logs in on the same device.
  player::show(h->view(), ana().id, true, [this](const player::ProfileAction& a) { actions << a; });
  auto* profile = player::group()->findChild<player::PlayerController*>();
  ASSERT_TRUE(runUntil([&] { return profile->loaded(); }, 20000));
  popupTest::finishEntrance(player::group());
  profileTest::choose(*h, "Logout");
  profileTest::dismissAlert(*h, 2);
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0].action, "logout");
  // Has to be checked before the next signInAs, which writes the file again.
  EXPECT_FALSE(saveTable::loadTable("bkId.json").isValid());
  Catch login;
  bea().client->loginWithEmail(bea().email, "secret123", backend::LoginInfo::all(), login.data(), login.failure());
  ASSERT_TRUE(login.wait().succeeded);
  // The login's ticket replaces the one from registration before signInAs copies it into the app
  // state.
  bea().ticket = login.wait().data.value("SessionTicket").toString();
  signInAs(bea());
  g = openInbox();
  // Bea never opened these messages, yet sees what Ana left: read and deleted marks belong to the
  // device, not the account, and outlive a logout.
  EXPECT_EQ(titles(), (QStringList{"Table rules (new)", "Season two"}));
}

}  // namespace
}  // namespace e2e
