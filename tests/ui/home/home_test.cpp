#include <QJsonArray>
#include <QTest>

#include "homeFixture.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/scenes/game.h"
#include "src/scenes/home/standIn.h"
#include "src/scenes/sceneManager.h"

using namespace homeTest;
using corvane::AppState;
using corvane::GameSceneParams;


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
  EXPECT_FALSE(saveTable::loadTable("avatar.json").isValid());
  ASSERT_EQ(rec->boards.size(), 1);
  EXPECT_EQ(rec->boards[0].statistic, "Weekly Leaderboard");
  settle();
  h->screenshot("home_guest");

  // Every visit draws its own avatar.
  rec->dice = {12};
  HomeScene* again = enterHome();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->avatar(), 12);
}

TEST_F(HomeFixture, ASignedInVisitSetsTheActorAndAsksTheCountAtOnce) {
  signIn("Ana", "42", QVariantMap{{"Name", "Owls"}, {"Id", "G1"}, {"Sprite", 4}}, 1500);
  rec->connected = true;
  rec->dice = {10};  // the daily board
  HomeScene* home = enterHome();
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(rec->calls.mid(0, 2), (QStringList{"showBanner", "loadInter"}));
  EXPECT_EQ(rec->actorProperties, (QList<std::pair<QString, QVariant>>{{"avatar", 42}, {"id", "B7"}}));
  EXPECT_EQ(rec->actorNames, QStringList{"Ana"});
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
  home->lobbyCounts(0, {}, {LobbyCount{"a", 0, 3, 1}, LobbyCount{"b", 0, 4, 2}});
  settle();
  EXPECT_TRUE(texts().contains("Players Online: 7"));
  h->screenshot("home_signedIn");
}

TEST_F(HomeFixture, ItFitsPhonesAndTabletsWithTheFeedBelowTheBar) {
  for (const QSize size : {QSize(640, 960), QSize(1080, 1920), QSize(1536, 2048)}) {
    SCOPED_TRACE(size.width());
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
    const QRectF area = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
    for (const char* name : {"menuBtn", "profileStrip", "playBtn", "playersOnline", "chatField", "sideButtons", "feed"}) {
      QQuickItem* item = named(name);
      ASSERT_NE(item, nullptr) << name;
      const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(r)) << name;
    }
    // The feed starts under the top bar.
    QQuickItem* bar = named("topBar");
    EXPECT_GE(named("feed")->mapToScene({0, 0}).y() + 0.5, bar->mapToScene({0, bar->height()}).y());
    h->screenshot(QStringLiteral("home_%1x%2").arg(size.width()).arg(size.height()));
  }
}
