/*
 * Each test enters the home scene through the fixture, acts on it by taps, by its own methods or
 * by running callbacks it handed out, and then checks both what was drawn and what `rec` recorded.
 * `rec` keeps growing across entries within a test, so loops clear the lists they count or read
 * the last element. Opening the Game Center passes an interstitial check first, so tests not about
 * the ad set the last ad to `rec->now`. The screens home opens are mostly recorded as callbacks
 * that the test runs to play the user's answer. The closing tests put real screens back through
 * the scene's links and check where they sit and how they report.
 */
#include <QJsonArray>
#include <QTest>

#include "homeFixture.h"
#include "src/appState.h"
#include "src/popup/clan/clanCreate.h"
#include "src/popup/clan/clanHome.h"
#include "src/popup/clan/clanSearch.h"
#include "src/popup/createGame.h"
#include "src/popup/gameModes.h"
#include "src/popup/profile/player.h"
#include "src/popup/social/hiscore.h"
#include "src/com/saveTable.h"
#include "src/scenes/game.h"
#include "src/scenes/sceneManager.h"

using namespace homeTest;
using corvane::AppState;
using corvane::GameSceneParams;


// Draws are taken from `dice` in order, so a guest's visit uses the first for the avatar and the
// second for the board. Here 77 becomes the avatar and 80 picks the weekly board.
TEST_F(HomeFixture, AGuestVisitShowsGuestARandomAvatarAndAsksNothingWhileOffline) {
  rec->dice = {77, 80};  // the avatar, then the board's coin: the weekly board
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  const QStringList shown = texts();
  EXPECT_TRUE(shown.contains("Guest"));
  EXPECT_TRUE(shown.contains("Players Online: 0"));
  EXPECT_TRUE(shown.contains("Chat connecting..."));
  EXPECT_TRUE(shown.contains("Play"));
  EXPECT_TRUE(shown.contains(AppState::instance().text("WelcomeBack") + " Guest"));
  EXPECT_EQ(home->avatar(), 77);
  EXPECT_EQ(named("stripAvatar")->property("source").toString(), "image://sprite/avatars/77");
  EXPECT_FALSE(named("stripShield")->isVisible());
  // Not connected to matchmaking: nothing set on the actor, no count asked at once.
  EXPECT_TRUE(rec->actorProperties.isEmpty());
  EXPECT_TRUE(rec->actorNames.isEmpty());
  EXPECT_EQ(rec->lobbyRequests, 0);
  // The drawn avatar lives only for the visit: nothing may be written to the stored table, or the
  // next visit would find a picture instead of drawing one.
  EXPECT_FALSE(saveTable::loadTable("avatar.json").isValid());
  ASSERT_EQ(rec->boards.size(), 1);
  EXPECT_EQ(rec->boards[0].statistic, "Weekly Leaderboard");
  shot("home_guest");

  // Every visit draws its own avatar.
  rec->dice = {12};
  // The one queued number goes to the avatar; the board's draw finds the list empty and gets the
  // low end of its range.
  HomeScene* again = enterHome();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->avatar(), 12);
}

TEST_F(HomeFixture, ASignedInVisitSetsTheActorAndAsksTheCountAtOnce) {
  // The avatar is stored as the text "42" on purpose: the actor property expected below is the
  // number 42, so home has to convert it.
  signIn("Ana", "42", QVariantMap{{"Name", "Owls"}, {"Id", "G1"}, {"Sprite", 4}}, 1500);
  rec->connected = true;
  // A signed-in player has a stored avatar and needs no draw for it, so this single number goes
  // straight to the choice of board.
  rec->dice = {10};  // the daily board
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  // Only the first two calls and their order are pinned, the banner before the loading of the
  // interstitial. Calls that follow may change without breaking this.
  EXPECT_EQ(rec->calls.mid(0, 2), (QStringList{"showBanner", "loadInter"}));
  EXPECT_EQ(rec->actorProperties, (QList<std::pair<QString, QVariant>>{{"avatar", 42}, {"id", "B7"}}));
  EXPECT_EQ(rec->actorNames, QStringList{"Ana"});
  // Being connected makes home ask on entry, without waiting for the timer's first tick; the guest
  // test above, offline, expects no request at this point.
  EXPECT_EQ(rec->lobbyRequests, 1);
  EXPECT_TRUE(home->lobbyTimerActive());
  ASSERT_EQ(rec->boards.size(), 1);
  EXPECT_EQ(rec->boards[0].statistic, "Daily Leaderboard");
  const QStringList shown = texts();
  EXPECT_TRUE(shown.contains("Ana"));
  EXPECT_TRUE(shown.contains(AppState::instance().text("WelcomeBack") + " Ana"));
  EXPECT_TRUE(named("stripShield")->isVisible());
  EXPECT_EQ(named("stripShield")->property("source").toString(), "image://sprite/shield/4");
  EXPECT_EQ(named("stripAvatar")->property("source").toString(), "image://sprite/avatars/42");
  // The strip is wider with a shield.
  EXPECT_GT(named("profileStrip")->width(), 232);
  // The count is summed over the third field of each lobby, 3 + 4 = 7. The last fields, 1 and 2,
  // must not be added, which would give 10.
  home->lobbyCounts(0, {}, {LobbyCount{"a", 0, 3, 1}, LobbyCount{"b", 0, 4, 2}});
  settle();
  EXPECT_TRUE(texts().contains("Players Online: 7"));
  shot("home_signedIn");
}

// Every size gets a fresh stage, a shielded profile strip and an extra feed message, so the layout
// is measured with its wider strip and with something in the feed.
TEST_F(HomeFixture, ItFitsPhonesAndTabletsWithTheFeedBelowTheBar) {
  for (const QSize size : {QSize(640, 960), QSize(1080, 1920), QSize(1536, 2048)}) {
    SCOPED_TRACE(size.width());
    // The harness and the scene manager both still hold the last size's stage and scenes. They are
    // dropped before the device changes, so that enterHome builds everything anew at the new size.
    h.reset();
    corvane::SceneManager::instance().reset();
    device(size);
    signIn("Ana", 42, QVariantMap{{"Name", "Owls"}, {"Sprite", 3}}, 0);
    HomeScene* home = enterHome();
    ASSERT_NE(home, nullptr);
    home->feed()->newMessage({}, {{"code", 104}, {"roomName", "R1"}, {"username", "Bo"}, {"avatar", 5},
                                  {"playerCount", 2}, {"maxPlayers", 4}});
    settle();
    QQuickItem* content = h->find("content");
    // The named items sit at different depths of the item tree, so their rectangles and the
    // content area are mapped to scene coordinates before they are compared.
    const QRectF area = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
    for (const char* name : {"menuBtn", "profileStrip", "playBtn", "playersOnline", "chatField", "sideButtons", "feed"}) {
      QQuickItem* item = named(name);
      ASSERT_NE(item, nullptr) << name;
      const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      // The area is grown by one unit on each side, so that rounding in the layout does not fail
      // an item that ends exactly on the edge.
      EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(r)) << name;
    }
    // The feed starts under the top bar.
    QQuickItem* bar = named("topBar");
    // Half a unit of slack absorbs rounding: the feed's top may lie that much above the bar's
    // bottom edge, but no more.
    EXPECT_GE(named("feed")->mapToScene({0, 0}).y() + 0.5, bar->mapToScene({0, bar->height()}).y());
    shot(QStringLiteral("home_%1x%2").arg(size.width()).arg(size.height()));
  }
}

TEST_F(HomeFixture, EveryEntryCancelsAndSchedulesTheFourRemindersButTheSimulatorNone) {
  struct Case {
    const char* environment;
    bool schedules;
  };
  for (const Case c : {Case{"device", true}, Case{"simulator", false}}) {
    SCOPED_TRACE(c.environment);
    device(device_, c.environment);
    rec->calls.clear();
    rec->reminders.clear();
    // Two visits in a row show that reminders are replaced and not only added: each entry must
    // cancel before it schedules its own four.
    for (int visit = 0; visit < 2; ++visit) ASSERT_NE(enterHome(), nullptr);
    if (!c.schedules) {
      EXPECT_FALSE(rec->calls.contains("cancelReminders"));
      EXPECT_TRUE(rec->reminders.isEmpty());
      continue;
    }
    // Each visit: cancel all, then 1, 2, 4 and 7 days from now.
    EXPECT_EQ(rec->calls.count("cancelReminders"), 2);
    ASSERT_EQ(rec->reminders.size(), 8);
    // Eight reminders are two visits of four, so `i % 4` finds the expected delay: entry 5 belongs
    // to the second visit and must be 172800 seconds, two days. The values are delays from now,
    // not points in time.
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(rec->reminders[i].first, (QList<qint64>{86400, 172800, 345600, 604800})[i % 4]);
      EXPECT_EQ(rec->reminders[i].second.alert, "Ready to play some Corvane!");
      EXPECT_EQ(rec->reminders[i].second.badge, 1);
      EXPECT_EQ(rec->reminders[i].second.sound, "sfx/cuckoo.wav");
    }
  }
}

TEST_F(HomeFixture, PlayersOnlineIsAskedEveryTwoAndAHalfSecondsAndAFailedCountKeepsTheLastOne) {
  rec->connected = true;
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  // This first request comes from entering while connected; the one waited for next can only come
  // from the timer.
  EXPECT_EQ(rec->lobbyRequests, 1);
  // The limit of 4000 ms leaves room for one period of 2500 ms on a slow machine, yet ends before
  // a second period would be due at 5000 ms.
  EXPECT_TRUE(h->waitFor([&] { return rec->lobbyRequests >= 2; }, 4000));
  struct Case {
    int code;
    QList<int> peers;
    const char* shown;
  };
  // The rows run in order on one scene, and each starts from the count the one before left. The
  // last row fails with code 2001 although it brings 9 players, so the 2 of the row above has to
  // stay. In the row with -5 and 2, the negative value is dropped and not subtracted.
  const Case cases[] = {
      {0, {3, 4, 0}, "Players Online: 7"},
      {1001, {}, "Players Online: 7"},        // a failed request leaves the last count
      {0, {}, "Players Online: 0"},           // an answer with no lobbies counts none
      {0, {-5, 2}, "Players Online: 2"},      // a count below 0 counts as none
      {2001, {9}, "Players Online: 2"},
  };
  for (const Case& c : cases) {
    QList<LobbyCount> lobbies;
    for (int p : c.peers) lobbies << LobbyCount{"lobby", 0, p, 0};
    home->lobbyCounts(c.code, {}, lobbies);
    settle();
    EXPECT_TRUE(texts().contains(c.shown)) << c.code << " " << c.shown;
  }
}

// Follows the button through the ad check: a recent ad opens the Game Center at once, an older one
// shows an interstitial first and opens it only when that closes, provided home is still on show.
TEST_F(HomeFixture, ThePlayButtonOpensTheGameCenterThroughTheInterstitialGate) {
  struct Case {
    qint64 sinceLast;    // seconds since the last interstitial (or the app's start)
    bool leaveFirst;     // home is no longer on show when the ad closes
    bool adAsked;
    bool opened;
  };
  // The limit is 300 seconds, inclusive: 299 opens directly while 300 asks for an ad. The last row
  // also reaches the ad, but the player leaves home before it closes, so nothing may open.
  const Case cases[] = {
      {0, false, false, true},  {299, false, false, true}, {300, false, true, true},
      {5000, false, true, true}, {300, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sinceLast);
    rec->calls.clear();
    rec->gameCenters.clear();
    rec->interstitials.clear();
    rec->current = true;
    sounds->names.clear();
    HomeScene* home = enterHome();
    ASSERT_NE(home, nullptr);
    // The time is set relative to the recorded clock: for 300 seconds it is 2000000000 - 300 =
    // 1999999700.
    AppState::instance().setLastInter(rec->now - c.sinceLast);
    tapNamed("playBtn");
    EXPECT_EQ(sounds->names, QStringList{"button"});
    // The chat field is hidden by the tap itself, so it is already gone while an ad is still
    // pending.
    EXPECT_FALSE(named("chatField")->isVisible());
    EXPECT_EQ(rec->calls.contains("showInter"), c.adAsked);
    if (c.adAsked) {
      EXPECT_TRUE(rec->gameCenters.isEmpty());
      ASSERT_EQ(rec->interstitials.size(), 1);
      if (c.leaveFirst) rec->current = false;
      // Running the stored callback plays the closing of the ad. Home has to ask whether it is the
      // current scene at this moment and not at the tap, because `current` may have changed in
      // between.
      rec->interstitials[0]();
    }
    EXPECT_EQ(rec->gameCenters.size(), c.opened ? 1 : 0);
    EXPECT_EQ(home->gameCenterOpen(), c.opened);
  }
}

// The table scene is entered by a parameter map, so each way out is compared as a whole map: a
// missing key fails, and so does an extra one. The same choice is then read back through
// GameSceneParams, to show that both sides agree on the key names.
TEST_F(HomeFixture, TheGameCenterAndCreateGameLeaveForTheTableInTheirShapes) {
  signIn("Ana", 42, QVariantMap{{"Name", "Owls"}}, 0);
  // Human and bot seats add up to four in both settings, 2 + 2 online and 1 + 3 solo, which
  // matches the `maxPlayers` of 4 expected for each.
  roomSettings::RoomSettings online;
  online.playerCount = 2;
  online.botCount = 2;
  online.password = QString("secret");
  roomSettings::RoomSettings solo;
  solo.isOnline = false;
  solo.playerCount = 1;
  solo.botCount = 3;
  struct Case {
    const char* name;
    GameCenterChoice choice;
    std::optional<roomSettings::RoomSettings> created;
    bool roomDisconnected;
    QVariantMap params;
  };
  // The ways to an offline table, quick play and solo play, also disconnect the room client;
  // joining or creating online must keep that connection for the table. The password key appears
  // only when the choice carries a password.
  const Case cases[] = {
      {"quick play", {"quickPlay", {}, {}}, {}, true, {{"offline", true}, {"game", "Corvane"}}},
      {"join", {"search", "R-17", {}}, {}, false, {{"searchGame", true}, {"name", "R-17"}, {"rejoin", false}}},
      {"join with its password",
       {"search", "R-18", "open sesame"},
       {},
       false,
       {{"searchGame", true}, {"name", "R-18"}, {"rejoin", false}, {"password", "open sesame"}}},
      {"create online",
       {"create", {}, {}},
       online,
       false,
       {{"offline", false}, {"game", "Corvane"}, {"createGame", true},
        {"customGameProperties", roomSettings::customGameProperties(online)}, {"maxPlayers", 4}}},
      {"solo play",
       {"create", {}, {}},
       solo,
       true,
       {{"offline", true}, {"game", "Corvane"}, {"createGame", true},
        {"customGameProperties", roomSettings::customGameProperties(solo)}, {"maxPlayers", 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec->calls.clear();
    rec->scenes.clear();
    rec->gameCenters.clear();
    rec->createGames.clear();
    // With the last ad set to now, zero seconds have passed, so the play button opens the Game
    // Center without an interstitial in between.
    AppState::instance().setLastInter(rec->now);
    HomeScene* home = enterHome();
    ASSERT_NE(home, nullptr);
    tapNamed("playBtn");
    ASSERT_EQ(rec->gameCenters.size(), 1);
    rec->gameCenters[0](c.choice);
    EXPECT_FALSE(home->gameCenterOpen());
    // "create" does not leave home by itself: it opens the form, and the scene change must wait
    // until the form reports its settings.
    if (c.choice.action == "create") {
      ASSERT_EQ(rec->createGames.size(), 1);
      EXPECT_TRUE(rec->scenes.isEmpty());
      rec->createGames[0](c.created);
    }
    ASSERT_EQ(rec->scenes.size(), 1);
    EXPECT_EQ(rec->scenes[0].first, "src/scenes/game");
    EXPECT_EQ(rec->scenes[0].second.toMap(), c.params);
    // What the table reads of it.
    const GameSceneParams p = GameSceneParams::from(rec->scenes[0].second);
    EXPECT_EQ(p.name, c.params.value("name").toString());
    EXPECT_EQ(p.offline, c.params.value("offline").toBool());
    EXPECT_EQ(p.customGameProperties.value("playerCount"), c.params.value("customGameProperties").toMap().value("playerCount"));
    // Every way to the table: the room list and the chat are let go, the chat disconnected.
    for (const char* call : {"muteRoomList", "muteChatMessages", "disconnectChat"}) EXPECT_TRUE(rec->calls.contains(call)) << call;
    EXPECT_EQ(rec->calls.contains("disconnectRoom"), c.roomDisconnected);
    // Resetting the room client belongs to the way back to the launcher after a lost connection;
    // on the way to the table it must not happen.
    EXPECT_FALSE(rec->calls.contains("resetRoom"));
    EXPECT_FALSE(home->lobbyTimerActive());
    EXPECT_TRUE(home->hasLeft());
    // A lost connection after the way out changes nothing.
    home->roomError(1004, {});
    EXPECT_EQ(rec->scenes.size(), 1);
  }
  // The online room carries the password and the clan for the relay to keep.
  EXPECT_EQ(roomSettings::customGameProperties(online).value("password"), "secret");
}

// An answer without a choice, from either screen, has to undo what the play button did: the chat
// field comes back and home can be used again. If it stayed hidden, the player could no longer
// reach the chat.
TEST_F(HomeFixture, AClosedGameCenterOrCreateGameReturnsToTheHubWithTheChatField) {
  AppState::instance().setLastInter(rec->now);
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  tapNamed("playBtn");
  ASSERT_EQ(rec->gameCenters.size(), 1);
  // An empty choice stands for closing the Game Center; the second tap below then opens a new one,
  // which is why its callback is at index 1.
  rec->gameCenters[0](GameCenterChoice{});
  EXPECT_TRUE(named("chatField")->isVisible());
  tapNamed("playBtn");
  rec->gameCenters[1](GameCenterChoice{"create", {}, {}});
  ASSERT_EQ(rec->createGames.size(), 1);
  // No settings means the form was closed without a submit.
  rec->createGames[0](std::nullopt);
  EXPECT_TRUE(named("chatField")->isVisible());
  // The hub stays; the Game Center does not come back by itself.
  EXPECT_TRUE(rec->scenes.isEmpty());
  EXPECT_EQ(rec->gameCenters.size(), 2);
  EXPECT_FALSE(home->hasLeft());
}

// A card is an offer to join, so a room must pass every condition: open, visible, named, without a
// password, with a free human seat and a minimum score the player reaches.
TEST_F(HomeFixture, ANewlyListedRoomEarnsACardOnlyWhenThePlayerMayJoinIt) {
  signIn("Ana", 42, {}, 5000);
  struct Case {
    const char* name;
    RoomListEntry entry;
    bool card;
  };
  auto closed = room("closed");
  closed.isOpen = false;
  auto hidden = room("hidden");
  hidden.isVisible = false;
  // The player's high score is 5000, so a minimum of 5000 passes and 10000 does not. A minimum
  // that is not a number asks for nothing and lets the room through. Without a usable seat count
  // four seats are assumed, so three players still leave one free.
  const Case cases[] = {
      {"open with a free seat", room("free", 1, 4), true},
      {"full by its human seats", room("full", 2, 2, {{"playerCount", 2}}), false},
      {"three seats, two taken", room("three", 2, 3, {{"playerCount", 3}}), true},
      {"no seat count: four", room("four", 3, 4, {{"playerCount", QVariant()}}), true},
      {"with a password", room("locked", 1, 4, {{"password", true}}), false},
      {"closed", closed, false},
      {"hidden", hidden, false},
      {"no name", room("", 1, 4), false},
      {"score met exactly", room("met", 1, 4, {{"minScore", 5000}}), true},
      {"score not met", room("high", 1, 4, {{"minScore", 10000}}), false},
      {"score as text", room("text", 1, 4, {{"minScore", "lots"}}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture keeps the lobby between changes; emptying it lets each case start with only its
    // own room listed.
    lobby_.clear();
    HomeScene* home = enterHome();
    ASSERT_NE(home, nullptr);
    rooms({}, mapOf({c.entry}), {});
    const QStringList cards = drawnCards();
    EXPECT_EQ(cards.size(), c.card ? 1 : 0) << qPrintable(cards.join(";"));
    // The feed gives a negative row for a room without a card, so the model is checked together
    // with what is drawn.
    EXPECT_EQ(home->feed()->roomCardRow(c.entry.name) >= 0, c.card);
  }
}

// The feed and the Game Center take the same lobby change by different rules: the feed filters by
// what the player may join, the open Game Center is told of every room.
TEST_F(HomeFixture, OfThreeAddedRoomsTheOneAboveTheScoreGetsNoCardButAllReachTheOpenGameCenter) {
  signIn("Ana", 42, {}, 900);
  AppState::instance().setLastInter(rec->now);
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  tapNamed("playBtn");
  ASSERT_TRUE(home->gameCenterOpen());
  // B asks for 1000 against a high score of 900, so it gets no card, but it is still passed on in
  // its place between A and C.
  rooms({}, mapOf({room("A", 1, 4, {{"creator", "Ann"}, {"avatar", 7}}), room("B", 1, 4, {{"minScore", 1000}}),
                   room("C", 2, 4, {{"creator", "Cy"}})}),
        {});
  EXPECT_EQ(drawnCards(), (QStringList{"Host: Ann|Players: 1 / 4|join", "Host: Cy|Players: 2 / 4|join"}));
  EXPECT_EQ(rec->gameCenterRooms, (QList<std::pair<QString, QString>>{{"add", "A"}, {"add", "B"}, {"add", "C"}}));
  // The room client keeps the whole list for the Game Center's next opening.
  ASSERT_FALSE(rec->roomLists.isEmpty());
  EXPECT_EQ(rec->roomLists.last().keys(), (QStringList{"A", "B", "C"}));
  // Once the Game Center has reported, changes no longer go to it.
  rec->gameCenters[0](GameCenterChoice{});
  // An update of A and a removal of C would each have added an entry if the Game Center were still
  // being told, so the count staying at 3 covers both.
  rooms(mapOf({room("A", 2, 4)}), {}, mapOf({room("C")}));
  EXPECT_EQ(rec->gameCenterRooms.size(), 3);
}

// One card is changed in place by every lobby change of its room. What it says at the end depends
// on the state it was in when the room left the list.
TEST_F(HomeFixture, ARoomCardFollowsItsRoomThroughEachState) {
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  rooms({}, mapOf({room("R1", 1, 3, {{"creator", "Bo"}, {"avatar", 12}, {"playerCount", 3}})}), {});
  // A started game shows in the lobby as a room that is both closed and hidden; the steps below
  // use this entry first as an update and then as a removal.
  auto started = room("R1", 3, 3, {{"creator", "Bo"}, {"playerCount", 3}});
  started.isOpen = false;
  started.isVisible = false;
  struct Step {
    const char* shot;
    RoomMap updated, removed;
    const char* card;
  };
  // The steps build on one another. The first makes no change and checks the card as it was added;
  // 3 of 3 takes the join button away, and 2 of 3 brings it back, so a full room is not final.
  const Step steps[] = {
      {"roomCard_open", {}, {}, "Host: Bo|Players: 1 / 3|join"},
      {"roomCard_full", mapOf({room("R1", 3, 3)}), {}, "Host: Bo|Players: 3 / 3|-"},
      {nullptr, mapOf({room("R1", 2, 3)}), {}, "Host: Bo|Players: 2 / 3|join"},
      {"roomCard_started", mapOf({started}), {}, "Host: Bo|Game has started.|-"},
      // A started game's room is hidden, and so leaves the list: the card keeps saying why.
      {nullptr, {}, mapOf({started}), "Host: Bo|Game has started.|-"},
  };
  for (const Step& s : steps) {
    if (!s.updated.isEmpty() || !s.removed.isEmpty()) rooms(s.updated, {}, s.removed);
    EXPECT_EQ(drawnCards(), QStringList{s.card});
    if (s.shot) shot(s.shot);
  }
  // Five steps on R1 have added no rows: updates and removals find the existing card by its room's
  // name.
  EXPECT_EQ(home->feed()->rowCount(), 2);  // the welcome line and the one card
  // A room that goes while it could still be joined.
  rooms({}, mapOf({room("R2", 1, 4, {{"creator", "Cy"}})}), {});
  // R2 was still open when it went, so its card says the game is no longer available, while the
  // card of R1 keeps its reason from before.
  rooms({}, {}, mapOf({room("R2")}));
  EXPECT_EQ(drawnCards(), (QStringList{"Host: Bo|Game has started.|-", "Host: Cy|Game no longer available|-"}));
  shot("roomCard_gone");
}

// Room entries come from other players, so text and numbers are taken with care: markup is shown
// literally, line breaks become spaces, long names are cut and values out of range are replaced.
TEST_F(HomeFixture, ARoomListedAgainRefreshesItsOneCardAndStrangersTextsArePlain) {
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  const QString longName = QString(40, QChar('W'));
  rooms({}, mapOf({room("R9", 1, 4, {{"creator", "<b>Bold</b>\nline"}, {"avatar", 999}})}), {});
  rooms({}, {}, mapOf({room("R9")}));
  // Listing R9 again revives its old card and adds no second one. The player count moves to 2 and
  // the join button returns, but the host line checked below is still the one from the first
  // listing.
  rooms({}, mapOf({room("R9", 2, 4, {{"creator", longName}, {"avatar", "x"}})}), {});
  const QStringList cards = drawnCards();
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(cards[0], "Host: <b>Bold</b> line|Players: 2 / 4|join");
  QQuickItem* host = named("roomHost");
  EXPECT_EQ(host->property("textFormat").toInt(), int(Qt::PlainText));
  const int row = home->feed()->roomCardRow("R9");
  // Neither 999 nor the text "x" is usable as a picture, so the card holds avatar 1.
  EXPECT_EQ(home->feed()->item(row).avatar, 1);
  // An entry of the wrong kind or out of range is clamped, not drawn as given.
  rooms({}, mapOf({room("R10", 300, 99, {{"creator", QVariantList{1, 2}}, {"playerCount", 9}})}), {});
  // With 300 players the room counts as full whatever its seats are limited to, so it gets no
  // card.
  EXPECT_LT(home->feed()->roomCardRow("R10"), 0);
  rooms({}, mapOf({room("R11", -3, 0, {{"creator", 17}})}), {});
  const int r11 = home->feed()->roomCardRow("R11");
  ASSERT_GE(r11, 0);
  EXPECT_EQ(home->feed()->item(r11).text, "Host: Player");
  EXPECT_EQ(home->feed()->item(r11).playerCountText, "Players: 0 / 4");
  // A long name is cut to one short line.
  rooms({}, mapOf({room("R12", 1, 4, {{"creator", longName}})}), {});
  // The 40 letters of the name are cut to 20.
  EXPECT_EQ(home->feed()->item(home->feed()->roomCardRow("R12")).text, "Host: " + QString(20, QChar('W')));
}

// Joining from a card must hand the table the same map as a search in the Game Center for a room
// without a password. The room connection stays up for the table, and only the chat is
// disconnected.
TEST_F(HomeFixture, TheJoinButtonOfARoomCardJoinsThatRoom) {
  rec->connected = true;
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  rooms({}, mapOf({room("R5", 1, 4, {{"creator", "Cy"}})}), {});
  shot("home_roomCard");
  tapNamed("joinBtn");
  ASSERT_EQ(rec->scenes.size(), 1);
  EXPECT_EQ(rec->scenes[0].first, "src/scenes/game");
  EXPECT_EQ(rec->scenes[0].second.toMap(),
            (QVariantMap{{"searchGame", true}, {"name", "R5"}, {"rejoin", false}}));
  EXPECT_FALSE(rec->calls.contains("disconnectRoom"));
  EXPECT_TRUE(rec->calls.contains("disconnectChat"));
}

// Room and chat errors can both report one lost connection, in either order. The first one sends
// home back to the launcher, and the second must not tear down or change scene again.
TEST_F(HomeFixture, TwoLostConnectionsInARowGoBackToTheLauncherOnce) {
  struct Case {
    const char* name;
    std::function<void(HomeScene*)> first, second;
    bool leaves;
  };
  // Which codes count depends on the client: 1004 is a lost connection from the room client but
  // changes nothing from the chat client, and 2001 from the room client changes nothing either.
  const Case cases[] = {
      {"room 1004, then chat 1001", [](HomeScene* s) { s->roomError(1004, {}); }, [](HomeScene* s) { s->chatError(1001, {}); }, true},
      {"room 1001, then room 1003", [](HomeScene* s) { s->roomError(1001, {}); }, [](HomeScene* s) { s->roomError(1003, {}); }, true},
      {"chat 1001, then room 2003", [](HomeScene* s) { s->chatError(1001, {}); }, [](HomeScene* s) { s->roomError(2003, {}); }, true},
      {"other codes change nothing", [](HomeScene* s) { s->roomError(2001, {}); }, [](HomeScene* s) { s->chatError(1004, {}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec->calls.clear();
    rec->scenes.clear();
    AppState::instance().setLastInter(rec->now);
    HomeScene* home = enterHome();
    ASSERT_NE(home, nullptr);
    tapNamed("playBtn");  // a Game Center is open: it goes too
    c.first(home);
    c.second(home);
    if (!c.leaves) {
      EXPECT_TRUE(rec->scenes.isEmpty());
      EXPECT_FALSE(home->hasLeft());
      EXPECT_TRUE(home->lobbyTimerActive());
      continue;
    }
    // Two errors, one scene change: the steps of the tear-down listed below are expected exactly
    // once for the same reason.
    ASSERT_EQ(rec->scenes.size(), 1);
    EXPECT_EQ(rec->scenes[0].first, "src/scenes/launcher");
    EXPECT_FALSE(rec->scenes[0].second.isValid());
    for (const char* call : {"hideBanner", "removeGameCenter", "resetChat", "resetRoom", "muteRoomList"})
      EXPECT_EQ(rec->calls.count(call), 1) << call;
    // The activity indicator and the timer are stopped every time.
    EXPECT_EQ(rec->calls.count("hideActivity"), 2);
    EXPECT_FALSE(home->lobbyTimerActive());
    EXPECT_FALSE(rec->calls.contains("disconnectRoom"));
  }
}

// Three screens can end the session, and each goes to the launcher only on its own word for it.
// Any other answer has to give the chat field back.
TEST_F(HomeFixture, LogoutFromTheMenuTheProfileOrAClanBanGoesToTheLauncher) {
  signIn();
  struct Case {
    const char* name;
    std::function<void()> act;
    bool leaves;
  };
  Recorded& r = *rec;
  // The recorded lists grow from case to case, so each action answers the last screen opened. Of
  // the three menu answers only `true` logs out; `false` and no value both just close the menu.
  const Case cases[] = {
      {"menu, logged out", [&] { tapNamed("menuBtn"); r.menus.last().second(true); }, true},
      {"menu, closed", [&] { tapNamed("menuBtn"); r.menus.last().second(false); }, false},
      {"menu, tap outside", [&] { tapNamed("menuBtn"); r.menus.last().second(std::nullopt); }, false},
      {"profile logout", [&] { tapNamed("profileBtn"); r.profiles.last().onAction({"logout", {}}); }, true},
      {"clan ban",
       [&] {
         // The clan has to be set before the tap, because without one the button opens the search
         // and there would be no clan page to report a ban.
         AppState::instance().setClan({{"Name", "Owls"}});
         tapNamed("clanBtn");
         r.clanHomes.last().onClose({"banned", {}});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec->scenes.clear();
    HomeScene* home = enterHome();
    ASSERT_NE(home, nullptr);
    c.act();
    EXPECT_EQ(rec->scenes.size(), c.leaves ? 1 : 0);
    if (c.leaves) EXPECT_EQ(rec->scenes[0].first, "src/scenes/launcher");
    else EXPECT_TRUE(named("chatField")->isVisible());
  }
  // The Home Menu is given the stored name.
  ASSERT_EQ(rec->menus.size(), 3);
  EXPECT_EQ(rec->menus[0].first, "Ana");
}

// The profile reports an action when it closes, and home either opens another profile, takes over
// a new avatar or returns to the hub. The strip has to follow the avatar without touching the one
// kept for this visit.
TEST_F(HomeFixture, TheProfileOpensFromTheButtonOrTheStripAndItsReportsRoute) {
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  // A guest in no lobby: the strip does nothing more than its sound.
  tapNamed("profileStrip");
  EXPECT_TRUE(rec->profiles.isEmpty());
  EXPECT_EQ(sounds->names, QStringList{"button"});
  signIn();
  HomeScene* signedIn = enterHome();
  ASSERT_NE(signedIn, nullptr);
  tapNamed("profileStrip");
  ASSERT_EQ(rec->profiles.size(), 1);
  EXPECT_EQ(rec->profiles[0].id, "B7");
  EXPECT_TRUE(rec->profiles[0].own);
  EXPECT_FALSE(named("chatField")->isVisible());
  struct Case {
    HomeReport report;
    QString reopened;  // the id of the profile opened next, empty for none
    bool own;
    int strip;
  };
  // The rows share one scene, so the strip's picture carries over: 33 replaces 42, the text "abc"
  // falls back to 1, and an update without an avatar leaves that 1 alone. A search opens the
  // profile of someone else, so `own` is false; an update opens the player's own again. The empty
  // report opens nothing.
  const Case cases[] = {
      {{"search", "B99"}, "B99", false, 42},
      {{"update", 33}, "B7", true, 33},
      {{"update", "abc"}, "B7", true, 1},
      {{"update", {}}, "B7", true, 1},  // no avatar given: the strip keeps its picture
      {{}, {}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report.action.toStdString());
    tapNamed("profileBtn");
    // Counted after the tap, which opens a profile itself, so the size can grow further only
    // through the report.
    const int before = int(rec->profiles.size());
    rec->profiles.last().onAction(c.report);
    if (c.reopened.isEmpty()) {
      EXPECT_EQ(rec->profiles.size(), before);
      EXPECT_TRUE(named("chatField")->isVisible());
    } else {
      ASSERT_EQ(rec->profiles.size(), before + 1);
      EXPECT_EQ(rec->profiles.last().id, c.reopened);
      EXPECT_EQ(rec->profiles.last().own, c.own);
    }
    settle();
    EXPECT_EQ(named("stripAvatar")->property("source").toString(), QString("image://sprite/avatars/%1").arg(c.strip));
  }
  EXPECT_TRUE(rec->scenes.isEmpty());
  // The visit's avatar for the table stays what it was.
  EXPECT_EQ(signedIn->visitAvatar(), 42);
}

// Walks one player through founding, finding, joining and leaving a clan on a single scene. The
// stored clan, the strip, the chat channel and the target of the clan button all have to move
// together.
TEST_F(HomeFixture, TheClanButtonAndTheClanScreensReportsRoute) {
  signIn("Ana", 42, {}, 0);
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  // In no clan: the search; its "create" opens the form, whose clan opens its page.
  tapNamed("clanBtn");
  ASSERT_EQ(rec->clanSearches.size(), 1);
  EXPECT_FALSE(named("chatField")->isVisible());
  rec->clanSearches[0]({"create", {}});
  ASSERT_EQ(rec->clanCreates.size(), 1);
  rec->clanCreates[0](QString("Owls"));
  ASSERT_EQ(rec->clanHomes.size(), 1);
  EXPECT_EQ(rec->clanHomes[0].name, "Owls");
  // The chat moves to the clan's channel a second later.
  runLaters();
  EXPECT_EQ(rec->subscribes.last(), std::make_pair(QStringList{"Owls"}, 3));
  EXPECT_TRUE(texts().contains("Chat: Owls"));
  // The page of a clan found in the search, joined: _Clan holds its name, the page opens again.
  rec->clanSearches.clear();
  rec->clanHomes[0].onClose({"search", {}});
  ASSERT_EQ(rec->clanSearches.size(), 1);
  rec->clanSearches[0]({"show", "Hawks"});
  ASSERT_EQ(rec->clanHomes.size(), 2);
  EXPECT_EQ(rec->clanHomes[1].name, "Hawks");
  // "joined" stores the clan with its name alone and opens its page again, the third one so far.
  // The other fields arrive later, when the page sets the whole clan.
  rec->clanHomes[1].onClose({"joined", "Hawks"});
  EXPECT_EQ(AppState::instance().clan(), (QVariantMap{{"Name", "Hawks"}}));
  EXPECT_EQ(rec->clanHomes.size(), 3);
  runLaters();
  EXPECT_EQ(rec->subscribes.last(), std::make_pair(QStringList{"Hawks"}, 3));
  // The page makes _Clan whole with the shield; the strip shows it.
  AppState::instance().setClan({{"Name", "Hawks"}, {"Id", "G2"}, {"Sprite", 6}});
  settle();
  EXPECT_EQ(named("stripShield")->property("source").toString(), "image://sprite/shield/6");
  // Each of these reports means the page is out of date, so each opens it again for the same clan:
  // three more, which takes the count from 3 to 6.
  for (const char* word : {"edited", "remove", "promote"}) {
    rec->clanHomes.last().onClose({word, "Hawks"});
    EXPECT_EQ(rec->clanHomes.last().name, "Hawks") << word;
  }
  EXPECT_EQ(rec->clanHomes.size(), 6);
  // Leaving: no clan, shield frame 1, the default channel, and the button opens the search.
  rec->clanHomes.last().onClose({"leave", {}});
  EXPECT_TRUE(AppState::instance().clan().value("Name").toString().isEmpty());
  EXPECT_EQ(home->shield(), 1);
  runLaters();
  EXPECT_EQ(rec->subscribes.last(), std::make_pair(QStringList{"Global"}, 3));
  EXPECT_TRUE(texts().contains("Chat: Global"));
  EXPECT_TRUE(named("chatField")->isVisible());
  rec->clanSearches.clear();
  tapNamed("clanBtn");
  EXPECT_EQ(rec->clanSearches.size(), 1);
  // In a clan, the button opens its page with the strip's shield.
  AppState::instance().setClan({{"Name", "Owls"}, {"Sprite", 3}});
  tapNamed("clanBtn");
  EXPECT_EQ(rec->clanHomes.last().name, "Owls");
  EXPECT_EQ(rec->clanHomes.last().shield, 3);
  rec->clanHomes.last().onClose({});
  EXPECT_TRUE(named("chatField")->isVisible());
  EXPECT_TRUE(rec->scenes.isEmpty());
}

TEST_F(HomeFixture, TheTopPlayersCardShowsTheDrawnBoard) {
  struct Case {
    QSize size;
    int coin;
    const char* statistic;
    int rows;
  };
  // The draw is split at 50, inclusive: 50 gives the daily board and 51 the weekly one. The tablet
  // size asks for seven rows and the phone size for five.
  for (const Case c : {Case{{640, 960}, 50, "Daily Leaderboard", 5}, Case{{1536, 2048}, 51, "Weekly Leaderboard", 7}}) {
    SCOPED_TRACE(c.statistic);
    h.reset();
    corvane::SceneManager::instance().reset();
    device(c.size);
    rec->boards.clear();
    rec->leaderboards.clear();
    // No account is signed in here, so the first number goes to the guest's avatar and the second
    // decides the board.
    rec->dice = {5, c.coin};
    HomeScene* home = enterHome();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(rec->boards.size(), 1);
    EXPECT_EQ(rec->boards[0].statistic, c.statistic);
    EXPECT_EQ(rec->boards[0].rows, c.rows);
    QJsonArray rows;
    // Positions in the reply count from 0 while the card counts from 1: position 3 is drawn as
    // "#4" and 1233 as "#1234". The version is raised the same way, so 1234 reads as 1,235.
    for (int i = 0; i < 4; ++i)
      rows.append(QJsonObject{{"Position", i}, {"DisplayName", QString("P%1").arg(i + 1)},
                              {"Profile", QJsonObject{{"AvatarUrl", QString::number(10 + i)}}}});
    rows.append(QJsonObject{{"Position", 1233}, {"DisplayName", "<i>Far</i>"}, {"Profile", QJsonObject{{"AvatarUrl", "777"}}}});
    rec->boards[0].onReply(QJsonObject{{"Leaderboard", rows}, {"Version", 1234}});
    settle();
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains(c.coin <= 50 ? "Top Players  |  Day 1,235" : "Top Players  |  Week 1,235")) << qPrintable(shown.join(";"));
    // Medals on the first three rows, places from the fourth on.
    EXPECT_TRUE(shown.contains("#4"));
    EXPECT_TRUE(shown.contains("#1234"));
    EXPECT_FALSE(shown.contains("#1"));
    EXPECT_TRUE(shown.contains("<i>Far</i>"));
    // Row 0 of the feed is the welcome line, so the card is item 1. The third row has medal 3, the
    // fourth has medal 0 and shows its place instead.
    const QVariantList drawn = home->feed()->item(1).rows;
    ASSERT_EQ(drawn.size(), 5);
    EXPECT_EQ(drawn[0].toMap().value("medal"), 1);
    EXPECT_EQ(drawn[2].toMap().value("medal"), 3);
    EXPECT_EQ(drawn[3].toMap().value("medal"), 0);
    // The avatar sent as "777" is out of range and falls back to 1.
    EXPECT_EQ(drawn[4].toMap().value("avatar"), 1);
    shot(QString("home_topPlayers_%1").arg(c.size.width()));
    // A tap opens the leaderboards over a hidden chat field; closing brings it back.
    tapNamed("topPlayersCard");
    ASSERT_EQ(rec->leaderboards.size(), 1);
    EXPECT_FALSE(named("chatField")->isVisible());
    rec->leaderboards[0]();
    EXPECT_TRUE(named("chatField")->isVisible());
  }
  // A failed request adds nothing.
  rec->boards.clear();
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  rec->boards[0].onFailure();
  // Only the welcome line is left: no empty card may stay behind when the board cannot be fetched.
  EXPECT_EQ(home->feed()->rowCount(), 1);
}

// Uses the real profile and clan screens to check that home opens them inside its own view, so
// that they belong to the scene and not to the top level.
TEST_F(HomeFixture, TheProfileAndTheClanScreensOpenInHomesView) {
  // This drops the recording links, the ones that open screens among them. The links set next keep
  // handlers, scene changes, the leaderboard request and the reminders from reaching outside the
  // test.
  HomeScene::setLinks({});
  HomeScene::links().installHandlers = [](HomeScene*) {};
  HomeScene::links().enterScene = [](const QString&, const QVariant&) { return true; };
  HomeScene::links().fetchLeaderboard = [](const QString&, int, auto, auto, QObject*) {};
  HomeScene::links().cancelReminders = [] {};
  HomeScene::links().scheduleReminder = [](qint64, const Notification&) {};
  signIn("Ana", 42, {}, 0);
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  tapNamed("profileBtn");
  ASSERT_NE(player::group(), nullptr);
  EXPECT_TRUE(view()->isAncestorOf(player::group()));
  EXPECT_FALSE(named("chatField")->isVisible());
  // Each screen is removed before the next opens, so the following check cannot be met by one left
  // over.
  player::remove();
  // In no clan, the clan button opens the directory.
  tapNamed("clanBtn");
  ASSERT_NE(clanSearch::group(), nullptr);
  EXPECT_TRUE(view()->isAncestorOf(clanSearch::group()));
  clanSearch::remove();
  // Called directly because a player in no clan gets only the directory from the button; the page
  // and the form would need a choice made there first.
  home->openClanHome("Owls");
  ASSERT_NE(clanHome::group(), nullptr);
  EXPECT_TRUE(view()->isAncestorOf(clanHome::group()));
  clanHome::remove();
  home->openClanCreate();
  ASSERT_NE(clanCreate::group(), nullptr);
  EXPECT_TRUE(view()->isAncestorOf(clanCreate::group()));
  clanCreate::remove();
}

TEST_F(HomeFixture, TheTopPlayersCardOpensTheLeaderboardsInHomesView) {
  // Only this link goes back to the real one; the rest still record, so no other screen can open
  // here.
  HomeScene::links().openLeaderboards = corvane::HomeLinks::defaults().openLeaderboards;
  signIn("Ana", 42, {}, 0);
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  bool closed = false;
  // The link is called with a callback of the test's own, so that `closed` shows whether the close
  // button reports back.
  HomeScene::links().openLeaderboards(view(), [&] { closed = true; });
  QQuickItem* boards = hiscore::group();
  ASSERT_NE(boards, nullptr);
  EXPECT_TRUE(view()->isAncestorOf(boards));
  // The entrance is finished first, so that the texts are read and the button is tapped with the
  // screen in its final place.
  popupTest::finishEntrance(boards);
  EXPECT_TRUE(h->texts(boards).contains("Highscores"));
  // No services here: the board's request fails and the boards say so.
  EXPECT_TRUE(h->waitFor([&] { return h->texts(boards).contains("No Highscores Found"); }, 5000));
  h->tap(h->find("closeBtn", boards));
  EXPECT_TRUE(closed);
}

// Runs the real form between a recorded Game Center and a recorded scene change, to check that
// what the player sets on screen arrives in the table's parameters.
TEST_F(HomeFixture, CreateGameOpensInHomesViewAndItsSubmitLeavesForTheTable) {
  HomeScene::links().openCreateGame = corvane::HomeLinks::defaults().openCreateGame;
  signIn("Ana", 42, {}, 0);
  AppState::instance().setLastInter(rec->now);
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  tapNamed("playBtn");
  rec->gameCenters[0](GameCenterChoice{"create", {}, {}});
  QQuickItem* screen = createGame::group();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(view()->isAncestorOf(screen));
  popupTest::finishEntrance(screen);
  EXPECT_FALSE(named("chatField")->isVisible());
  h->tap(h->find("tile_players", screen));  // 4 -> 2 human seats
  shot("home_createGame");
  h->tap(h->find("submit", screen));
  ASSERT_EQ(rec->scenes.size(), 1);
  // One tap on the players tile leaves two human seats, and bots fill the other two of four. The
  // creator and the avatar come from the signed-in account and not from the form.
  const GameSceneParams p = GameSceneParams::from(rec->scenes[0].second);
  EXPECT_TRUE(p.createGame);
  EXPECT_FALSE(p.offline);
  EXPECT_EQ(p.maxPlayers, 4);
  EXPECT_EQ(p.customGameProperties.value("playerCount"), 2);
  EXPECT_EQ(p.customGameProperties.value("botCount"), 2);
  EXPECT_EQ(p.customGameProperties.value("creator"), "Ana");
  EXPECT_EQ(p.customGameProperties.value("avatar"), 42);
  EXPECT_FALSE(rec->calls.contains("disconnectRoom"));
}

// Puts the real Game Center behind home's links, from opening through room changes to removal,
// while scene changes are still recorded.
TEST_F(HomeFixture, TheGameCenterOpensOnTheTopLevelFollowsTheLobbyAndGoesWithTheWayBack) {
  auto& l = HomeScene::links();
  const corvane::HomeLinks d = corvane::HomeLinks::defaults();
  l.openGameCenter = d.openGameCenter;
  l.gameCenterAddRoom = d.gameCenterAddRoom;
  l.gameCenterUpdateRoom = d.gameCenterUpdateRoom;
  l.gameCenterRemoveRoom = d.gameCenterRemoveRoom;
  l.removeGameCenter = d.removeGameCenter;
  // The Game Center reads the lobby as home stored it.
  gameModes::setLinks({[this] { return rec->connected; }, [this] { return rec->roomLists.isEmpty() ? RoomMap{} : rec->roomLists.last(); }});
  rec->connected = true;
  signIn("Ana", 42, {}, 2000);
  AppState::instance().setLastInter(rec->now);
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  // "Early" is listed before the Game Center opens, so it can only get there through the stored
  // room list; "Late", added afterwards, has to come through the link for added rooms. Together
  // they cover both paths.
  rooms({}, mapOf({room("Early", 1, 4, {{"creator", "Eve"}})}), {});
  tapNamed("playBtn");
  QQuickItem* center = gameModes::group();
  ASSERT_NE(center, nullptr);
  // Not part of the scene's view: on the top level above it.
  EXPECT_FALSE(view()->isAncestorOf(center));
  popupTest::finishEntrance(center);
  EXPECT_NE(h->find("room_Early", center), nullptr);
  rooms({}, mapOf({room("Late", 1, 2, {{"creator", "Lou"}, {"password", true}})}), {});
  // An update has to reach the row already drawn: "Early" goes from one player to four, which the
  // check below reads as "4/4".
  rooms(mapOf({room("Early", 4, 4, {{"creator", "Eve"}})}), {}, {});
  settle();
  QQuickItem* late = h->find("room_Late", center);
  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(h->find("lock", late)->isVisible());
  EXPECT_TRUE(popupTest::visibleTexts(*h, h->find("room_Early", center)).contains("Players: 4/4"));
  shot("home_gameCenter");
  // A lost connection while it is open takes it away with home.
  home->roomError(1003, {});
  // The Game Center lies outside home's view, so it would not go away with the scene; home has to
  // remove it itself when it leaves.
  EXPECT_EQ(gameModes::group(), nullptr);
  ASSERT_EQ(rec->scenes.size(), 1);
  EXPECT_EQ(rec->scenes[0].first, "src/scenes/launcher");
  // The links set above capture this fixture, which is gone after the test, so they must not stay
  // installed for the next one.
  gameModes::setLinks({});
}

// Presses the real quick play button, to check that the word the Game Center reports is the one
// home acts on.
TEST_F(HomeFixture, QuickPlayInTheRealGameCenterLeavesOffline) {
  HomeScene::links().openGameCenter = corvane::HomeLinks::defaults().openGameCenter;
  AppState::instance().setLastInter(rec->now);
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  tapNamed("playBtn");
  ASSERT_NE(gameModes::group(), nullptr);
  popupTest::finishEntrance(gameModes::group());
  h->tap(h->find("quickPlay", gameModes::group()));
  // Lets events posted by the tap run, so that the Game Center is closed and the choice delivered
  // before the checks.
  QCoreApplication::processEvents();
  EXPECT_EQ(gameModes::group(), nullptr);
  ASSERT_EQ(rec->scenes.size(), 1);
  EXPECT_EQ(rec->scenes[0].second.toMap(), (QVariantMap{{"offline", true}, {"game", "Corvane"}}));
  // Quick play needs no server, so the room connection is given up on the way out, as in the
  // recorded quick play case.
  EXPECT_TRUE(rec->calls.contains("disconnectRoom"));
}
