// The three popups at the content areas of 640 x 960, 1080 x 1920 and 1536 x 2048 screens:
// each panel lies whole and centred on the screen, its rows drawn.
#include <QJsonArray>

#include "socialFixture.h"
#include "src/popup/social/friendList.h"
#include "src/popup/social/hiscore.h"
#include "src/popup/social/inbox.h"

using namespace socialTest;

namespace {

class ContentAreas : public SocialFixture {};

// Opens each popup in a window of each size, waits for its first row, then compares the settled
// panel with the window. The fixture's own window is not used for measuring.
TEST_F(ContentAreas, EveryPanelFitsTheScreenCentred) {
  signIn();
  QJsonArray friends, rows, news;
  for (int i = 0; i < 12; ++i) {
    friends.append(QJsonObject{{"Profile", QJsonObject{{"PlayerId", QStringLiteral("F%1").arg(i)},
                                                       {"DisplayName", QStringLiteral("Friend%1").arg(i)},
                                                       {"AvatarUrl", QString::number(i + 20)},
                                                       {"LastLogin", ago(i * 5000)}}}});
    // Row 5 carries the id "ME" among the other players, and the scores fall by 1234 a row, from
    // 90000 to 76426.
    rows.append(QJsonObject{{"BackendId", i == 5 ? "ME" : QStringLiteral("P%1").arg(i)},
                            {"Position", i},
                            {"StatValue", 90000 - i * 1234},
                            {"Profile", QJsonObject{{"DisplayName", QStringLiteral("Player%1").arg(i)}, {"AvatarUrl", QString::number(i + 40)}}}});
    news.append(QJsonObject{{"NewsId", QStringLiteral("n%1").arg(i)},
                            {"Title", QStringLiteral("News item %1").arg(i)},
                            {"Body", "The tables open early this weekend, and the boards start afresh on Monday."},
                            {"Timestamp", "2024-03-05T12:00:00.000Z"}});
  }
  // The replies are set up before any popup opens and serve all three sizes.
  backend->succeed("GetFriendsList", QJsonObject{{"Friends", friends}});
  backend->succeed("GetLeaderboard", QJsonObject{{"Leaderboard", rows}, {"Version", 1}});
  backend->succeed("GetTitleNews", QJsonObject{{"News", news}});
  // The popups are sets of free functions, so this table gives them one shape to loop over.
  // rowPrefix plus 0 names the first row, such as "row0" or "card0".
  struct Popup {
    const char* name;
    std::function<void(QQuickItem*)> show;
    QQuickItem* (*group)();
    void (*remove)();
    const char* rowPrefix;
  };
  const Popup popups[] = {
      {"friendList", [](QQuickItem* v) { friendList::show(v, {}); }, &friendList::group, &friendList::remove, "row"},
      {"hiscore", [](QQuickItem* v) { hiscore::show(v, {}, {}); }, &hiscore::group, &hiscore::remove, "row"},
      {"inbox", [](QQuickItem* v) { inbox::show(v, {}); }, &inbox::group, &inbox::remove, "card"},
  };
  struct Size {
    int width, height;
  };
  // These are the screens scaled to content units: 1080 x 1920 at a width of 640 gives a height of
  // about 1138, and 1536 x 2048 is halved.
  for (const Size& s : {Size{640, 960}, Size{640, 1138}, Size{768, 1024}}) {
    corvane::testing::QuickHarness screen(s.width, s.height);
    for (const Popup& p : popups) {
      SCOPED_TRACE(qPrintable(QStringLiteral("%1 at %2x%3").arg(p.name).arg(s.width).arg(s.height)));
      // Questions left from an earlier size would end the wait below before this friend list had
      // asked.
      presenceAsked.clear();
      p.show(screen.view());
      QQuickItem* g = p.group();
      ASSERT_NE(g, nullptr);
      if (QString(p.name) == "friendList") {
        ASSERT_TRUE(screen.waitFor([&] { return !presenceAsked.isEmpty(); }, 10000));
        // Presence is answered only once asked for, and only for F0 and F1; the other ten friends
        // get no answer.
        room->onPresenceResult(0, "", {{"F0", {true, ""}}, {"F1", {true, "Room 2"}}});
      }
      // Rows may appear some time after show, so the test waits up to ten seconds for the first.
      ASSERT_TRUE(screen.waitFor([&] { return screen.find(QStringLiteral("%1%2").arg(p.rowPrefix).arg(0), g) != nullptr; }, 10000));
      popupTest::finishEntrance(g);
      QQuickItem* panel = screen.find("panel", g);
      // Item geometry is relative to the parent, so the rectangle is mapped to the scene. This
      // comes after finishEntrance, as a panel in motion would be measured off centre.
      const QRectF drawn = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
      EXPECT_TRUE(QRectF(0, 0, s.width, s.height).contains(drawn));
      EXPECT_NEAR(drawn.center().x(), s.width / 2.0, 1);
      EXPECT_NEAR(drawn.center().y(), s.height / 2.0, 1);
      // The first row lies inside the panel.
      QQuickItem* row = screen.find(QStringLiteral("%1%2").arg(p.rowPrefix).arg(0), g);
      EXPECT_TRUE(drawn.contains(row->mapRectToScene(QRectF(0, 0, row->width(), row->height()))));
      shot(QStringLiteral("%1-%2x%3").arg(p.name).arg(s.width).arg(s.height), g, &screen);
      // The popup must be gone before the next one opens and before this size's window is
      // destroyed at the end of the loop.
      p.remove();
      popupTest::flushDeletes();
    }
  }
}

}  // namespace
