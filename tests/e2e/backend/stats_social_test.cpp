// Statistics and leaderboards, profiles, friends, search, block lists, reports and news.
#include <QJsonDocument>
#include <QThread>

#include "harness.h"

using namespace e2e;

namespace {
// Builds the body of one finished game for UpdateStatistics. The same points go under four names,
// so one post can be read back from the summed boards and from "Best Score". Won and lost exclude
// each other: game(300, 0, false) sends Games Won 0 and Games Lost 1. No name occurs twice, a rule
// the server enforces and the last test breaks on purpose.
QJsonObject game(qint64 points, qint64 jacksHanged = 0, bool won = true) {
  QJsonArray list;
  auto add = [&](const char* n, qint64 v) { list.append(QJsonObject{{"StatisticName", n}, {"Value", v}}); };
  add("Games Played", 1);
  add("Games Won", won ? 1 : 0);
  add("Games Lost", won ? 0 : 1);
  add("Jack Hanged", jacksHanged);
  add("High Score", points);
  add("Weekly Leaderboard", points);
  add("Daily Leaderboard", points);
  add("Best Score", points);
  return {{"Statistics", list}};
}
// Request body shared by GetLeaderboard and GetLeaderboardAroundPlayer. The default of 100 rows is
// more than the players a test here registers, so a plain board comes back whole.
QJsonObject board(const QString& name, int max = 100) { return {{"StatisticName", name}, {"MaxResultsCount", max}}; }
}  // namespace

// The server the tests talk to through `s` comes from the base fixture, and the engine under test
// is the test parameter.
class Social : public ServicesTest {};
CORVANE_ENGINES(Social);

// The scores are picked so that summing and keeping the best give opposite winners. The first
// player has 823 + 300 = 1123 in total but a best of 823, and the second has a single 900. A board
// that used the wrong rule would swap the two rows.
TEST_P(Social, PostedGamesAddUpAndTheBoardsReadThemBack) {
  const Account a = s->registerPlayer("Ace1");
  const Account b = s->registerPlayer("Bea2");
  ASSERT_EQ(s->post("/api/UpdateStatistics", game(823, 1), a.ticket).status, 200);
  ASSERT_EQ(s->post("/api/UpdateStatistics", game(300, 0, false), a.ticket).status, 200);
  ASSERT_EQ(s->post("/api/UpdateStatistics", game(900), b.ticket).status, 200);

  // The next login sees the lifetime total at once, as the first "High Score" entry.
  const QJsonArray st = s->login(a.email, a.password).data().value("InfoResultPayload").toObject().value("PlayerStatistics").toArray();
  ASSERT_FALSE(st.isEmpty());
  EXPECT_EQ(st.at(0).toObject().value("StatisticName").toString(), "High Score");
  EXPECT_EQ(st.at(0).toObject().value("Value").toInteger(), 1123);

  // One line per board: the player expected on top, then the values of the first and second row.
  // The three summed boards put 1123 over 900, while "Best Score" puts 900 over 823. "Jack Hanged"
  // expects a second row with value 0, so a player who posted zero still has a place.
  struct Expect {
    const char* board;
    QString first;
    qint64 firstValue;
    qint64 secondValue;
  } expected[] = {
      {"High Score", a.backendId, 1123, 900},  {"Weekly Leaderboard", a.backendId, 1123, 900},
      {"Daily Leaderboard", a.backendId, 1123, 900}, {"Best Score", b.backendId, 900, 823},
      {"Jack Hanged", a.backendId, 1, 0},
  };
  for (const Expect& e : expected) {
    const HttpResult r = s->post("/api/GetLeaderboard", board(e.board), a.ticket);
    ASSERT_EQ(r.status, 200) << r.body.constData();
    const QJsonArray rows = r.data().value("Leaderboard").toArray();
    // Must stop the test here on a wrong count, because the checks below read rows 0 and 1, and a
    // missing row would only show up as confusing empty values.
    ASSERT_EQ(rows.size(), 2) << e.board;
    const QJsonObject top = rows.at(0).toObject();
    EXPECT_EQ(top.value("BackendId").toString(), e.first) << e.board;
    // Positions count from 0, so the leader is at 0 and not at 1.
    EXPECT_EQ(top.value("Position").toInt(), 0);
    EXPECT_EQ(top.value("StatValue").toInteger(), e.firstValue) << e.board;
    EXPECT_EQ(rows.at(1).toObject().value("Position").toInt(), 1);
    EXPECT_EQ(rows.at(1).toObject().value("StatValue").toInteger(), e.secondValue) << e.board;
    EXPECT_FALSE(top.value("DisplayName").toString().isEmpty());
    // A row carries the name twice, on its own and inside Profile, and both must agree. The check
    // above rules out that they agree only by being empty.
    EXPECT_EQ(top.value("DisplayName"), top.value("Profile").toObject().value("DisplayName"));
    // isDouble is Qt's test for any JSON number, so this asks for a numeric version and not for a
    // fraction.
    EXPECT_TRUE(r.data().value("Version").isDouble());
  }
  EXPECT_EQ(s->post("/api/GetLeaderboard", board("Games Played"), a.ticket).status, 400) << "no board for a plain counter";
}

TEST_P(Social, TheBoardAroundAPlayerHasTrueRanks) {
  QList<Account> players;
  for (int i = 0; i < 14; ++i) {
    players.append(s->registerPlayer(QStringLiteral("Rank%1").arg(i)));
    // Player i gets 100 * (i + 1) points, from 100 for Rank0 to 1400 for Rank13. All scores
    // differ, so no rank depends on how ties are broken.
    ASSERT_EQ(s->post("/api/UpdateStatistics", game(100 * (i + 1)), players.last().ticket).status, 200);
  }
  // Rank2 has 300 points: eleven players stand above it (places 0..10), so it is at 11.
  const HttpResult r = s->post("/api/GetLeaderboardAroundPlayer", board("High Score", 10), players[2].ticket);
  ASSERT_EQ(r.status, 200);
  const QJsonArray rows = r.data().value("Leaderboard").toArray();
  ASSERT_FALSE(rows.isEmpty());
  // Where the window of rows begins is left open, so the player is looked for by id. The flag
  // keeps the test from passing when the player's row is absent and its position was never
  // compared.
  bool found = false;
  for (int i = 0; i < rows.size(); ++i) {
    const QJsonObject row = rows.at(i).toObject();
    // Positions must rise by one from row to row, and the first row has no predecessor to compare
    // with. Rows merely numbered from 0 would pass this, but ten of them end at 9 and could not
    // give the 11 expected below.
    if (i) {
      EXPECT_EQ(row.value("Position").toInt(), rows.at(i - 1).toObject().value("Position").toInt() + 1);
    }
    if (row.value("BackendId").toString() == players[2].backendId) {
      found = true;
      EXPECT_EQ(row.value("Position").toInt(), 11);
    }
  }
  EXPECT_TRUE(found);
  // The profile's rank agrees with the board.
  const HttpResult p = s->call(players[0], "GetPlayerInfoAndRelations", {{"targetBackendId", players[2].backendId}});
  // Another player asks for this profile, and the rank in it counts from 0 just as the board's
  // Position does, hence 11 again.
  EXPECT_EQ(p.data().value("FunctionResult").toObject().value("data").toObject().value("rank").toObject()
                .value("High Score").toObject().value("rank").toInt(), 11);
}

// Two accepted updates name different fields, then a series of refused ones follows. A single read
// by another account at the end shows that the accepted values are all still there and that
// nothing refused was stored.
TEST_P(Social, ProfileUpdateChangesOnlyWhatItNames) {
  const Account a = s->registerPlayer("Prof1");
  const Account viewer = s->registerPlayer("View1");
  HttpResult r = s->call(a, "UpdatePlayerProfile", {{"AvatarUrl", "17"}, {"avatarFrame", "3"}});
  ASSERT_EQ(r.status, 200);
  // A present FunctionResult is the sign of success here, checked apart from the HTTP status. The
  // refused updates below must lack it.
  EXPECT_TRUE(r.data().contains("FunctionResult"));
  // Names only the status. The picture 17 and frame 3 set just before must survive, which the read
  // by the viewer confirms.
  r = s->call(a, "UpdatePlayerProfile", {{"status", "I like a good game."}});
  ASSERT_TRUE(r.data().contains("FunctionResult"));
  // The block list is written through UpdateUserData, not the profile function. It is planted here
  // so that the later check for its absence from customData has something to find if it leaks.
  ASSERT_EQ(s->post("/api/UpdateUserData", {{"Data", QJsonObject{{"blocked", viewer.backendId}}}}, a.ticket).status, 200);
  // Refused values: nothing stored, and no function result.
  // The avatar is one of the sheet's 180 pictures; the frames are 1 to 6 and 1 to 3.
  const QJsonObject refused[] = {{{"avatarFrame", "7"}}, {{"playerFrame", "0"}}, {{"status", "no"}}, {{"status", "What?"}},
                                 {{"AvatarUrl", "abc"}}, {{"status", "you are an a s s"}}, {},
                                 {{"AvatarUrl", "181"}}, {{"AvatarUrl", "0"}}, {{"AvatarUrl", "9999"}}, {{"AvatarUrl", "017"}},
                                 {{"AvatarUrl", "-5"}}, {{"avatarFrame", "0"}}, {{"playerFrame", "4"}},
                                 {{"AvatarUrl", "180"}, {"playerFrame", "9"}}};
  // The cases include an empty object, which names no field, and "017", refused although "17" was
  // accepted. The last one pairs a valid picture 180 with an invalid frame 9: were fields stored
  // one at a time, the avatar would read 180 afterwards and not 17.
  for (const QJsonObject& args : refused) {
    r = s->call(a, "UpdatePlayerProfile", args);
    EXPECT_NE(r.status, 200) << QJsonDocument(args).toJson().constData();
    EXPECT_FALSE(r.data().contains("FunctionResult"));
  }
  r = s->call(viewer, "GetPlayerInfoAndRelations", {{"targetBackendId", a.backendId}});
  const QJsonObject info = r.data().value("FunctionResult").toObject().value("data").toObject();
  EXPECT_EQ(info.value("avatarUrl").toString(), "17") << "a refused change stores none of its fields";
  EXPECT_EQ(info.value("displayName").toString(), "Prof1");
  EXPECT_FALSE(info.value("created").toString().isEmpty());
  // A copy taken from this reply, before the two allowed updates further down. That is why
  // avatarFrame is still expected to be "3" after one of them has set it to "6"; a new read would
  // be needed to see that.
  const QJsonObject custom = info.value("customData").toObject();
  EXPECT_EQ(custom.value("status").toObject().value("Value").toString(), "I like a good game.");
  // The last picture of the sheet and the last frames are allowed.
  for (const QJsonObject& args : {QJsonObject{{"AvatarUrl", "180"}}, QJsonObject{{"avatarFrame", "6"}, {"playerFrame", "3"}}})
    EXPECT_TRUE(s->call(a, "UpdatePlayerProfile", args).data().contains("FunctionResult")) << QJsonDocument(args).toJson().constData();
  EXPECT_EQ(custom.value("avatarFrame").toObject().value("Value").toString(), "3");
  // Up to the moment of the read, playerFrame had been sent only with refused values, so the key
  // must not exist at all.
  EXPECT_FALSE(custom.contains("playerFrame"));
  EXPECT_FALSE(custom.contains("blocked")) << "the block list is private";
  // An unknown id: a result without data.
  r = s->call(viewer, "GetPlayerInfoAndRelations", {{"targetBackendId", "0000000000000000"}});
  EXPECT_FALSE(r.data().value("FunctionResult").toObject().contains("data"));
  EXPECT_EQ(s->call(viewer, "NoSuchFunction", {}).status, 404);
}

TEST_P(Social, FriendsAndSearchByName) {
  const Account a = s->registerPlayer("Pal1");
  const Account b = s->registerPlayer("Pal2");
  const Account c = s->registerPlayer("Pal3");
  // Gives the future friend a picture, so that the friends list can be checked for profile data
  // beyond the name.
  ASSERT_EQ(s->call(b, "UpdatePlayerProfile", {{"AvatarUrl", "5"}}).status, 200);
  EXPECT_EQ(s->post("/api/AddFriend", {{"FriendPlayerId", b.backendId}}, a.ticket).status, 200);
  EXPECT_EQ(s->post("/api/AddFriend", {{"FriendPlayerId", c.backendId}}, a.ticket).status, 200);
  // Adding the same friend again has a code of its own, 1183, different from the 1001 for an
  // unknown id. The list size of 2 below shows that neither failed call, nor adding oneself, left
  // an entry.
  EXPECT_EQ(s->post("/api/AddFriend", {{"FriendPlayerId", b.backendId}}, a.ticket).errorCode(), 1183);
  EXPECT_EQ(s->post("/api/AddFriend", {{"FriendPlayerId", "FFFFFFFFFFFFFFFF"}}, a.ticket).errorCode(), 1001);
  EXPECT_EQ(s->post("/api/AddFriend", {{"FriendPlayerId", a.backendId}}, a.ticket).status, 400);

  HttpResult r = s->post("/api/GetFriendsList", {}, a.ticket);
  QJsonArray friends = r.data().value("Friends").toArray();
  ASSERT_EQ(friends.size(), 2);
  // The friend added first is expected first, so the order of the list matters to this test.
  const QJsonObject p0 = friends.at(0).toObject().value("Profile").toObject();
  EXPECT_EQ(p0.value("PlayerId").toString(), b.backendId);
  EXPECT_EQ(p0.value("DisplayName").toString(), "Pal2");
  EXPECT_EQ(p0.value("AvatarUrl").toString(), "5");
  EXPECT_FALSE(p0.value("LastLogin").toString().isEmpty());
  // The login's clan call carries the same friends.
  r = s->call(a, "GetClientClanDetails", {{"clientEntityId", a.titleId}, {"backendId", a.backendId}});
  EXPECT_EQ(r.data().value("FunctionResult").toObject().value("friends").toArray().size(), 2);
  // The player is in no clan, and that is told by leaving groupName out of the result.
  EXPECT_FALSE(r.data().value("FunctionResult").toObject().contains("groupName"));
  // Friendship is one-way: b's list is its own.
  EXPECT_TRUE(s->post("/api/GetFriendsList", {}, b.ticket).data().value("Friends").toArray().isEmpty());

  EXPECT_EQ(s->post("/api/RemoveFriend", {{"FriendPlayerId", b.backendId}}, a.ticket).status, 200);
  // Removing someone who is no longer a friend is an error, not a silent success. The remaining
  // entry shows that the other friend was left alone.
  EXPECT_NE(s->post("/api/RemoveFriend", {{"FriendPlayerId", b.backendId}}, a.ticket).status, 200);
  EXPECT_EQ(s->post("/api/GetFriendsList", {}, a.ticket).data().value("Friends").toArray().size(), 1);

  // The name was registered as "Pal3" and is searched as "pal3", so the search must ignore case.
  r = s->post("/api/GetAccountInfo", {{"TitleDisplayName", "pal3"}}, a.ticket);
  EXPECT_EQ(r.data().value("AccountInfo").toObject().value("BackendId").toString(), c.backendId);
  r = s->post("/api/GetAccountInfo", {{"TitleDisplayName", "Nobody"}}, a.ticket);
  EXPECT_EQ(r.status, 404) << "no such name is a failure";
}

TEST_P(Social, BlockListRoundTrip) {
  const Account a = s->registerPlayer("Blk1");
  const Account b = s->registerPlayer("Blk2");
  const Account c = s->registerPlayer("Blk3");
  // The list is stored as one text of ids joined by commas with no spaces. Login hands this text
  // back unchanged, while GetBlockedPlayerProfiles splits it into an array.
  const QString list = b.backendId + "," + c.backendId;
  ASSERT_EQ(s->post("/api/UpdateUserData", {{"Data", QJsonObject{{"blocked", list}}}}, a.ticket).status, 200);
  HttpResult r = s->login(a.email, a.password);
  EXPECT_EQ(r.data().value("InfoResultPayload").toObject().value("UserData").toObject().value("blocked").toObject().value("Value").toString(), list);
  // bkId naming someone else still gives the session's own list.
  r = s->call(a, "GetBlockedPlayerProfiles", {{"bkId", b.backendId}});
  QJsonObject res = r.data().value("FunctionResult").toObject();
  // The order of the ids is kept. The extra parentheses are needed because the preprocessor would
  // otherwise take the comma inside the braces as a separator between macro arguments.
  EXPECT_EQ(res.value("BlockedList").toArray(), (QJsonArray{b.backendId, c.backendId}));
  ASSERT_EQ(res.value("Profiles").toArray().size(), 2);
  EXPECT_EQ(res.value("Profiles").toArray().at(1).toObject().value("DisplayName").toString(), "Blk3");
  ASSERT_EQ(s->post("/api/UpdateUserData", {{"Data", QJsonObject{{"blocked", ""}}}}, a.ticket).status, 200);
  res = s->call(a, "GetBlockedPlayerProfiles", {{"bkId", a.backendId}}).data().value("FunctionResult").toObject();
  EXPECT_TRUE(res.value("BlockedList").toArray().isEmpty());
  // toArray also gives an empty array for a missing key, so the check above cannot tell the two
  // apart. This one demands that the key is there.
  EXPECT_TRUE(res.contains("BlockedList"));
  // An empty entry in the middle, at the start and at the end, and then a space inside an id.
  for (const char* bad : {"a,,b", ",abc", "abc,", "a b"})
    EXPECT_EQ(s->post("/api/UpdateUserData", {{"Data", QJsonObject{{"blocked", bad}}}}, a.ticket).status, 400) << bad;
}

TEST_P(Social, ReportsAndNews) {
  const Account a = s->registerPlayer("Rep1");
  const Account b = s->registerPlayer("Rep2");
  // Every report comes from the same player; only the target, the comment and the reason vary.
  auto report = [&](const QString& who, const QString& comment, const QString& reason) {
    return s->post("/api/ReportPlayer", {{"ReporteeId", who}, {"Comment", comment}, {"Tags", QJsonObject{{"reason", reason}}}}, a.ticket);
  };
  EXPECT_EQ(report(b.backendId, "Kept quitting every game.", "Time Wasting").status, 200);
  EXPECT_EQ(report(b.backendId, "Used a bad name here", "Display Name").status, 200);
  EXPECT_EQ(report(b.backendId, "too short", "Other").status, 400);
  EXPECT_EQ(report(b.backendId, "What is this? <b>bold</b>", "Other").status, 400);
  // Dots between the letters must not hide a word from the filter, as spaces must not in the
  // profile status.
  EXPECT_EQ(report(b.backendId, "You are s.h.i.t at this!", "Harassment").status, 400);
  // The comment is the one accepted in the first report, so only the unknown reason can cause the
  // refusal.
  EXPECT_EQ(report(b.backendId, "Kept quitting every game.", "Rudeness").status, 400);
  EXPECT_EQ(report("FFFFFFFFFFFFFFFF", "Kept quitting every game.", "Other").status, 404);

  // Needs a server without news. The counts below rely on that too.
  EXPECT_TRUE(s->post("/api/GetTitleNews", {{"Count", 10}}, a.ticket).data().value("News").toArray().isEmpty());
  ASSERT_EQ(s->admin({"news", "add", "--title", "Welcome", "--body", "First news."}), 0);
  ASSERT_EQ(s->admin({"news", "add", "--title", "Season two", "--body", "Second news."}), 0);
  const QJsonArray news = s->post("/api/GetTitleNews", {{"Count", 10}}, a.ticket).data().value("News").toArray();
  ASSERT_EQ(news.size(), 2);
  // News comes newest first, so the item added second is at 0.
  EXPECT_EQ(news.at(0).toObject().value("Title").toString(), "Season two");
  EXPECT_EQ(news.at(1).toObject().value("Body").toString(), "First news.");
  // The two items are added one right after the other, without a pause, and their timestamps must
  // still differ.
  EXPECT_NE(news.at(0).toObject().value("Timestamp"), news.at(1).toObject().value("Timestamp"));
  EXPECT_NE(news.at(0).toObject().value("NewsId"), news.at(1).toObject().value("NewsId"));
  EXPECT_NE(s->admin({"news", "add", "--body", "no title"}), 0);
}

// Each write is followed by a new read of the board that must already show it. A board kept from
// an earlier read and not dropped on a score, a profile change or a deletion would fail here.
TEST_P(Social, BoardsFollowEveryWrite) {
  const Account a = s->registerPlayer("Fresh1");
  ASSERT_EQ(s->post("/api/UpdateStatistics", game(100), a.ticket).status, 200);
  // Sends a new request at every call, always with the first player's ticket. A failed request has
  // no Leaderboard, which reads as an empty array and looks the same as an empty board.
  auto top = [&] { return s->post("/api/GetLeaderboard", board("High Score", 10), a.ticket).data().value("Leaderboard").toArray(); };
  ASSERT_EQ(top().size(), 1);
  const Account b = s->registerPlayer("Fresh2");
  ASSERT_EQ(s->post("/api/UpdateStatistics", game(500), b.ticket).status, 200);
  ASSERT_EQ(top().size(), 2);
  EXPECT_EQ(top().at(0).toObject().value("BackendId").toString(), b.backendId);
  // Changes no score, only the picture. The rows carry profile data, so the board must follow this
  // write as well.
  ASSERT_EQ(s->call(b, "UpdatePlayerProfile", {{"AvatarUrl", "42"}}).status, 200);
  EXPECT_EQ(top().at(0).toObject().value("Profile").toObject().value("AvatarUrl").toString(), "42");
  // 100 + 450 = 550 passes the other player's 500. Neither game alone would.
  ASSERT_EQ(s->post("/api/UpdateStatistics", game(450), a.ticket).status, 200);
  EXPECT_EQ(top().at(0).toObject().value("BackendId").toString(), a.backendId);
  ASSERT_EQ(s->fn("/api/account/delete", "CLOUD_FUNCTION_DELETE_ACCOUNT_KEY", {{"backendId", a.backendId}}, a).status, 200);
  EXPECT_EQ(top().size(), 0) << "a's ticket is gone with the account";
  // Asked with the other player's ticket, as an empty answer to a dead ticket says nothing about
  // the board. One row left means the deleted player's score is gone.
  EXPECT_EQ(s->post("/api/GetLeaderboard", board("High Score", 10), b.ticket).data().value("Leaderboard").toArray().size(), 1);
}

// One post carries one game, and a player posts no faster than games can be played: a forged
// or early post is refused whole, and a normal player's games go on counting beside it.
TEST_P(Social, ForgedAndEarlyStatisticsAreRefusedWhole) {
  // Starts a server of its own, because this test needs the two-second interval between posts.
  // Tests above post twice in a row for one player through `s` and expect both to count.
  Services svc(GetParam(), {"--stats-interval", "2"});
  ASSERT_TRUE(svc.ok()) << svc.error.toStdString();
  const Account cheat = svc.registerPlayer("Cheat1");
  const Account fair = svc.registerPlayer("Fair1");
  // An accepted game comes first, so it starts the interval for this player and gives the later
  // checks a known score of 823.
  ASSERT_EQ(svc.post("/api/UpdateStatistics", game(823, 1), cheat.ticket).status, 200);
  ASSERT_EQ(svc.post("/api/UpdateStatistics", game(640), fair.ticket).status, 200);

  QJsonArray flood;
  for (int i = 0; i < 40; ++i) flood.append(QJsonObject{{"StatisticName", "High Score"}, {"Value", 1000000000}});
  // A valid game with one name repeated. toArray returns a copy, so the longer list has to be put
  // back with insert, which replaces the old one under the same key.
  QJsonObject twice = game(500);
  QJsonArray list = twice.value("Statistics").toArray();
  list.append(QJsonObject{{"StatisticName", "Games Played"}, {"Value", 1}});
  twice.insert("Statistics", list);
  // Code 1023 stands for a post that comes too early and 1022 for content that cannot be one game.
  // The posts after the first are sent in the same rush yet expect 1022, so the content fault is
  // what gets reported.
  const struct {
    QJsonObject body;
    int status, code;
  } attacks[] = {
      {game(823, 1), 429, 1023},  // the same game again at once
      {{{"Statistics", flood}}, 400, 1022},
      {game(5000), 400, 1022},
      {game(300, 6), 400, 1022},
      {twice, 400, 1022},
      {{{"Statistics", QJsonArray{QJsonObject{{"StatisticName", "Rounds"}, {"Value", -3}}}}}, 400, 1022},
  };
  for (const auto& a : attacks) {
    const HttpResult r = svc.post("/api/UpdateStatistics", a.body, cheat.ticket);
    EXPECT_EQ(r.status, a.status) << r.body.constData();
    EXPECT_EQ(r.errorCode(), a.code) << r.body.constData();
    EXPECT_FALSE(r.json.value("errorMessage").toString().isEmpty());
  }
  // The sum exposes partial storing: had the 500 points of the doubled post been kept, the first
  // row would read 1323.
  const QJsonArray rows = svc.post("/api/GetLeaderboard", board("High Score"), fair.ticket).data().value("Leaderboard").toArray();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows.at(0).toObject().value("StatValue").toInteger(), 823);
  EXPECT_EQ(rows.at(1).toObject().value("StatValue").toInteger(), 640);
  const QJsonArray st = svc.login(cheat.email, cheat.password).data().value("InfoResultPayload").toObject().value("PlayerStatistics").toArray();
  qint64 played = 0;
  // "Games Played" has no board, so it is read from the login reply. If the entry is missing the
  // count stays 0 and the check fails; a refused post that was counted would make it more than 1.
  for (const auto& v : st)
    if (v.toObject().value("StatisticName") == "Games Played") played = v.toObject().value("Value").toInteger();
  EXPECT_EQ(played, 1);
  // Once a game could have been played, the next one counts.
  QThread::msleep(2100);
  // The pause is a little longer than the interval and starts after the last refused post, so this
  // passes whether or not a refused post restarts the wait.
  EXPECT_EQ(svc.post("/api/UpdateStatistics", game(100), cheat.ticket).status, 200);
  EXPECT_EQ(svc.post("/api/UpdateStatistics", game(100), fair.ticket).status, 200);
}
