// The leaderboards against the scripted backend: the first board and its request, the
// places, medals, values and the own row as drawn, the boards' picker, rows opening
// profiles, the empty and failed boards, and what the popup makes of malformed rows.
#include <QJsonArray>

#include "socialFixture.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/profile/player.h"
#include "src/popup/social/hiscore.h"

using namespace socialTest;

namespace {

// The id and the name are written both on the row itself and in its Profile. The avatar is the
// argument a test varies least, so it has a default.
QJsonObject boardRow(const QJsonValue& id, const QJsonValue& position, const QJsonValue& value, const QString& name,
                     const QJsonValue& avatar = "17") {
  return {{"BackendId", id},
          {"Position", position},
          {"StatValue", value},
          {"DisplayName", name},
          {"Profile", QJsonObject{{"PlayerId", id}, {"DisplayName", name}, {"AvatarUrl", avatar}}}};
}
QJsonObject board(const QJsonArray& rows) { return {{"Leaderboard", rows}, {"Version", 3}}; }

const QColor kOrange = QColor::fromRgbF(1, 0.5, 0);

class Boards : public SocialFixture {
 protected:
  // The operation must be the one that the opening leads to, because the wait counts requests by
  // that name. An opening for "Around You" therefore needs "GetLeaderboardAroundPlayer" passed
  // along with it.
  QQuickItem* open(const hiscore::Opening& opening = {}, const QString& operation = "GetLeaderboard") {
    const int before = backend->count(operation);
    hiscore::show(h->view(), opening, [this] { ++closes; });
    QQuickItem* g = hiscore::group();
    EXPECT_NE(g, nullptr);
    EXPECT_TRUE(waitRequests(operation, before + 1));
    popupTest::finishEntrance(g);
    return g;
  }
  hiscore::HiscoreController* boards() {
    return hiscore::group() ? hiscore::group()->findChild<hiscore::HiscoreController*>() : nullptr;
  }
  // Returns an empty text both when the heading is missing and when it is hidden, so text left in
  // a hidden heading does not count as shown.
  QString heading(QQuickItem* g) {
    QQuickItem* pill = h->find("heading", g);
    return pill && pill->isVisible() ? h->find("headingText", g)->property("text").toString() : QString();
  }
  // Picks `name` in the boards' picker.
  void pick(QQuickItem* g, const QString& name) {
    // Goes through the picker as a player would, and returns without waiting for the board's
    // request. That lets a test look at the state between the choice and the reply.
    h->tap(h->find("boardPicker", g));
    QQuickItem* picker = pickerScroll::group();
    ASSERT_NE(picker, nullptr);
    popupTest::finishEntrance(picker);
    const int index = int(picker->findChild<pickerScroll::PickerController*>()->options().indexOf(name));
    // indexOf() gives -1 for a name that is not offered. Stopping here reports that, where going
    // on would look for an item called "option-1".
    ASSERT_GE(index, 0);
    h->tap(h->find(QStringLiteral("option%1").arg(index), picker));
  }
  // Counts the calls of the closing callback. Removing the popup from code must not add to it.
  int closes = 0;
};

TEST_F(Boards, TheFirstBoardAndWhatItAsksFor) {
  signIn();
  struct Case {
    const char* what;
    // The three flags are checked in combination: the weekly case sets the last flag as well and
    // still opens the weekly board, so that flag leads to "Around You" only when the first one is
    // off.
    hiscore::Opening opening;
    const char* operation;
    // The whole body is compared, so an extra or missing key fails too. "Around You" sends the
    // player's id and asks for 10 rows, with no StartPosition; the other boards start at 0 and ask
    // for 100.
    QJsonObject request;
    const char* heading;
  };
  const Case cases[] = {
      {"daily and weekly", {true, true, false}, "GetLeaderboard",
       {{"StatisticName", "Daily Leaderboard"}, {"StartPosition", 0}, {"MaxResultsCount", 100}}, "Daily Leaderboard"},
      {"weekly", {true, false, true}, "GetLeaderboard",
       {{"StatisticName", "Weekly Leaderboard"}, {"StartPosition", 0}, {"MaxResultsCount", 100}}, "Weekly Leaderboard"},
      {"around you", {false, false, true}, "GetLeaderboardAroundPlayer",
       {{"StatisticName", "High Score"}, {"PlayerId", "ME"}, {"MaxResultsCount", 10}}, "Around You"},
      {"none, as the feed opens it", {}, "GetLeaderboard",
       {{"StatisticName", "High Score"}, {"StartPosition", 0}, {"MaxResultsCount", 100}}, "High Score"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backend->succeed(c.operation, board({boardRow("B1", 0, 10, "Bea")}));
    QQuickItem* g = open(c.opening, c.operation);
    EXPECT_EQ(lastBody(c.operation), c.request);
    EXPECT_EQ(heading(g), c.heading);
    // One row is drawn in each case, which shows that the reply of the expected operation reached
    // the board.
    EXPECT_EQ(drawnRows(*h, g).size(), 1);
    hiscore::remove();
    popupTest::flushDeletes();
  }
}

TEST_F(Boards, PlacesMedalsValuesAndTheOwnRowAsDrawn) {
  signIn();
  struct Case {
    const char* id;
    // Positions count from 0 while the drawn places count from 1: position 3 reads "#4" and 1233
    // reads "#1,234".
    int position;
    qint64 value;
    int medal;
    const char* place;
    const char* shown;
  };
  // The first three places get a medal from 1 to 3 and no place text; from the fourth on the medal
  // is 0 and the text appears. Values are grouped by thousands, a negative one keeps its sign
  // (-1,500), and 999 shows the last number without a comma.
  const Case cases[] = {
      {"B1", 0, 1234567, 1, "", "1,234,567"}, {"B2", 1, 99999, 2, "", "99,999"}, {"B3", 2, 1000, 3, "", "1,000"},
      {"ME", 3, 999, 0, "#4", "999"},          {"B5", 999, 0, 0, "#1,000", "0"}, {"B6", 1233, -1500, 0, "#1,234", "-1,500"},
  };
  QJsonArray rows;
  for (const Case& c : cases) rows.append(boardRow(c.id, c.position, c.value, QStringLiteral("N%1").arg(c.position)));
  backend->succeed("GetLeaderboard", board(rows));
  QQuickItem* g = open();
  const QList<DrawnRow> drawn = drawnRows(*h, g);
  // Stops the test on a wrong number of rows, since the loop indexes the cases and the drawn rows
  // together.
  ASSERT_EQ(drawn.size(), int(std::size(cases)));
  for (int i = 0; i < drawn.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.id);
    EXPECT_EQ(drawn[i].medal, c.medal);
    EXPECT_EQ(drawn[i].place, c.place);
    EXPECT_EQ(drawn[i].value, c.shown);
    EXPECT_EQ(drawn[i].name, QStringLiteral("N%1").arg(c.position));
    // Only the own row is orange: its place, name and value.
    const bool own = QString(c.id) == "ME";
    // Compared with a flag and not just checked for ME, so that an orange row of another player
    // fails as well.
    EXPECT_EQ(sameColour(drawn[i].ink, kOrange), own);
    EXPECT_EQ(sameColour(h->find("value", drawn[i].item)->property("color").value<QColor>(), kOrange), own);
    EXPECT_EQ(sameColour(h->find("place", drawn[i].item)->property("color").value<QColor>(), kOrange), own);
  }
  shot("hiscore", g);

  // Around You: ten rows around the player with their true places, the own row orange.
  QJsonArray around;
  // Positions 40 to 49 with the own row at 44, that is index 4 and place "#45". The values fall as
  // the positions rise, from 4960 to 4951.
  for (int p = 40; p < 50; ++p) around.append(boardRow(p == 44 ? "ME" : QStringLiteral("P%1").arg(p), p, 5000 - p, QStringLiteral("P%1").arg(p)));
  backend->succeed("GetLeaderboardAroundPlayer", board(around));
  pick(g, "Around You");
  ASSERT_TRUE(waitRequests("GetLeaderboardAroundPlayer"));
  EXPECT_EQ(heading(g), "Around You");
  const QList<DrawnRow> near = drawnRows(*h, g);
  ASSERT_EQ(near.size(), 10);
  for (int i = 0; i < 10; ++i) {
    // Row 0 has position 40 and so reads "#41". Numbering the rows from the top of the popup would
    // give "#1" here.
    EXPECT_EQ(near[i].place, QStringLiteral("#%1").arg(41 + i));
    EXPECT_EQ(sameColour(near[i].ink, kOrange), i == 4) << i;
  }
  shot("hiscoreAroundYou", g);
}

TEST_F(Boards, NoRowsShowNoHighscoresFoundWithoutHeadingOrMessage) {
  signIn();
  struct Case {
    const char* what;
    const char* operation;
    std::optional<QJsonObject> reply;  // none: the request fails
    hiscore::Opening opening;
  };
  // A failed request and replies with missing, ill-typed or empty rows must end in the same
  // picture. The player is not told of a failure, unlike in the friends list, which shows an alert
  // for it.
  const Case cases[] = {
      {"a failed board", "GetLeaderboard", std::nullopt, {}},
      {"a failed Around You", "GetLeaderboardAroundPlayer", std::nullopt, {false, false, true}},
      {"a reply without rows", "GetLeaderboard", QJsonObject{{"Version", 2}}, {}},
      {"rows that are not a list", "GetLeaderboard", QJsonObject{{"Leaderboard", "B1"}}, {}},
      {"an empty board", "GetLeaderboard", board({}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.reply) backend->succeed(c.operation, *c.reply);
    else backend->fail(c.operation, 1500);
    sounds->names.clear();
    QQuickItem* g = open(c.opening, c.operation);
    EXPECT_EQ(emptyLine(*h, g), "No Highscores Found");
    // heading() gives an empty text here because the heading must be hidden on a board without
    // rows.
    EXPECT_EQ(heading(g), "");
    EXPECT_TRUE(drawnRows(*h, g).isEmpty());
    EXPECT_EQ(alertMessage::group(), nullptr);
    EXPECT_FALSE(sounds->names.contains("error"));
    if (QString(c.what) == "an empty board") shot("hiscoreEmpty", g);
    hiscore::remove();
    popupTest::flushDeletes();
  }
}

TEST_F(Boards, ThePickerFetchesEachChosenBoardAndKeepsTheLastUntilItComes) {
  signIn();
  backend->succeed("GetLeaderboard", board({boardRow("B1", 0, 10, "Bea")}));
  QQuickItem* g = open();
  h->tap(h->find("boardPicker", g));
  ASSERT_NE(pickerScroll::group(), nullptr);
  EXPECT_EQ(pickerScroll::group()->findChild<pickerScroll::PickerController*>()->title(), "Statistic");
  // The picker offers the app's own list of board names in the same order, which pick() depends on
  // when it turns a name into an index.
  EXPECT_EQ(pickerScroll::group()->findChild<pickerScroll::PickerController*>()->options(), corvane::leaderboardNames());
  // Closing the picker without a choice asks for nothing.
  const int asked = backend->count("GetLeaderboard");
  pickerScroll::remove();
  popupTest::flushDeletes();
  EXPECT_EQ(backend->count("GetLeaderboard"), asked);

  // Scripted for this one statistic, so the rows of Cal and Dan can be drawn only if the request
  // names the chosen board.
  backend->board("GetLeaderboard", "Best Score", board({boardRow("C1", 0, 900, "Cal"), boardRow("D1", 1, 800, "Dan")}));
  pick(g, "Best Score");
  // Until the reply, the indicator is up and the last board stays drawn.
  EXPECT_TRUE(boards()->busy());
  EXPECT_EQ(heading(g), "High Score");
  ASSERT_EQ(drawnRows(*h, g).size(), 1);
  ASSERT_TRUE(waitRequests("GetLeaderboard", asked + 1));
  EXPECT_EQ(lastBody("GetLeaderboard").value("StatisticName").toString(), "Best Score");
  EXPECT_EQ(heading(g), "Best Score");
  QStringList names;
  for (const DrawnRow& r : drawnRows(*h, g)) names << r.name;
  EXPECT_EQ(names, (QStringList{"Cal", "Dan"}));
  // The board on show, chosen again, is fetched again.
  pick(g, "Best Score");
  // The same name chosen twice must cause a second request; a board kept from before would leave
  // the count at asked + 1.
  ASSERT_TRUE(waitRequests("GetLeaderboard", asked + 2));
  EXPECT_EQ(lastBody("GetLeaderboard").value("StatisticName").toString(), "Best Score");
}

TEST_F(Boards, RowsOpenProfilesOnTopAndTheOwnRowAsAnotherPlayers) {
  signIn();
  // The signed-in player is the second row, so the loop covers another player first and then the
  // own row.
  backend->succeed("GetLeaderboard", board({boardRow("B1", 0, 10, "Bea"), boardRow("ME", 1, 5, "Ana")}));
  backend->function("GetPlayerInfoAndRelations",
                    QJsonObject{{"data", QJsonObject{{"created", "2024-03-05T07:08:09Z"}, {"displayName", "Someone"}}}});
  QQuickItem* g = open();
  for (int i = 0; i < 2; ++i) {
    const QString id = i ? "ME" : "B1";
    SCOPED_TRACE(qPrintable(id));
    sounds->names.clear();
    const int before = backend->count("ExecuteFunction");
    tapRow(*h, g, i);
    ASSERT_TRUE(waitRequests("ExecuteFunction", before + 1));
    // The profile is fetched for the id of the tapped row. The scripted reply is the same for
    // both, so the request is what tells them apart.
    EXPECT_EQ(lastBody("ExecuteFunction").value("FunctionParameter").toObject().value("targetBackendId").toString(), id);
    EXPECT_EQ(sounds->names.first(), "button");
    QQuickItem* profile = player::group();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->parentItem(), g) << "the profile lies on the boards";
    auto* c = profile->findChild<player::PlayerController*>();
    // Opened from a board, even the own profile is not treated as the player's own. It differs
    // from the others only in offering no actions, as the next check shows.
    EXPECT_FALSE(c->own());
    EXPECT_EQ(c->offersActions(), i == 0);
    // Closing the profile returns to the same board.
    popupTest::finishEntrance(profile);
    h->tap(h->find("closeBtn", profile));
    popupTest::flushDeletes();
    EXPECT_EQ(player::group(), nullptr);
    // The same pointer as before, so the boards stayed open underneath and were not built anew.
    EXPECT_EQ(hiscore::group(), g);
    EXPECT_EQ(drawnRows(*h, g).size(), 2);
  }
  // Closing a profile that lies on the boards does not count as closing the boards.
  EXPECT_EQ(closes, 0);
}

TEST_F(Boards, ClosingCallsBackAndALateReplyIsDropped) {
  signIn();
  backend->succeed("GetLeaderboard", board({boardRow("B1", 0, 10, "Bea")}));
  QQuickItem* g = open();
  sounds->names.clear();
  h->tap(h->find("closeBtn", g));
  popupTest::flushDeletes();
  EXPECT_EQ(hiscore::group(), nullptr);
  EXPECT_EQ(closes, 1);
  // The whole list is compared: the close button plays one sound and nothing else follows.
  EXPECT_EQ(sounds->names, QStringList{"button"});
  open();
  h->tapAt(QPointF(10, 10));
  popupTest::flushDeletes();
  EXPECT_EQ(hiscore::group(), nullptr);
  // A tap outside calls back here just as the close button does; in the inbox it does not.
  EXPECT_EQ(closes, 2);
  // Removed while its request is out: the reply finds nothing to draw into.
  const int before = backend->count("GetLeaderboard");
  // Calls show() directly, because open() would wait for the reply, and the popup has to be gone
  // before it comes.
  hiscore::show(h->view(), {}, [this] { ++closes; });
  hiscore::remove();
  ASSERT_TRUE(waitRequests("GetLeaderboard", before + 1));
  popupTest::flushDeletes();
  EXPECT_EQ(hiscore::group(), nullptr);
  // Still 2: taking the popup down with remove() does not call back, and neither does the late
  // reply.
  EXPECT_EQ(closes, 2);
}

TEST_F(Boards, MalformedRowsShowWhatTheyCan) {
  signIn();
  // In turn: not an object, an id alone, a negative position with a value given as text, a
  // fractional position with a value too large for an integer, a numeric id with a position given
  // as text, and a sound row with a bad avatar.
  QJsonArray rows{
      QJsonValue(7),
      QJsonObject{{"BackendId", "B1"}},  // nothing but an id
      boardRow("B2", -1, "12", "Neg", "abc"),
      boardRow("B3", 2.5, 1e300, "Half", "0"),
      boardRow(QJsonValue(5), "9", 40, QString(50, QChar('x')), "250"),
      boardRow("B4", 4, 30, "Four", "-2"),
  };
  // Makes 126 rows in all, more than the 100 a board asks for, to show that a longer reply is cut.
  for (int i = 0; i < 120; ++i) rows.append(boardRow(QStringLiteral("M%1").arg(i), 10 + i, 1, "More"));
  backend->succeed("GetLeaderboard", board(rows));
  QQuickItem* g = open();
  const QList<DrawnRow> drawn = drawnRows(*h, g);
  ASSERT_EQ(drawn.size(), hiscore::kBoardRows) << "a board shows at most what it asked for";
  struct Expect {
    const char* name;
    const char* place;
    const char* value;
  };
  // A position that is negative, fractional or text gives neither a place nor a medal, and an
  // unusable value reads "0": the text "12" is not converted and 1e300 does not overflow. One bad
  // field leaves the others alone, so the long-named row still shows its 40.
  const Expect expected[] = {{"Player", "", "0"}, {"Player", "", "0"}, {"Neg", "", "0"},
                             {"Half", "", "0"},   {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...", "", "40"}, {"Four", "#5", "30"}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn[i].name, expected[i].name);
    EXPECT_EQ(drawn[i].place, expected[i].place);
    EXPECT_EQ(drawn[i].medal, 0);
    EXPECT_EQ(drawn[i].value, expected[i].value);
    // Missing avatars and "abc", "0", "250" and "-2" all give the first picture.
    EXPECT_EQ(h->find("avatarPicture", drawn[i].item)->property("source").toUrl().toString(), "image://sprite/avatars/1");
  }
  // Rows that name no player open nothing.
  tapRow(*h, g, 0);
  // Row 0 was not an object, and row 4 has a number where the id should be text.
  tapRow(*h, g, 4);
  EXPECT_EQ(player::group(), nullptr);
}

}  // namespace
