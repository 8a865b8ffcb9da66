/*
 * Checks the plain-value side of game rooms without opening a window: how rule records, time
 * limits and score limits are read, cycled and worded, how a room's properties are built, and how
 * listed rooms are judged. Data runs both ways: customGameProperties writes a property map, and
 * RoomView::from reads such maps back as untyped input. Most tests walk a table of cases under
 * SCOPED_TRACE, so a failure names its row. Only the creator test touches shared state, the
 * saveTable folder and the AppState clan, and it resets both at its end.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/com/storedNames.h"
#include "roomsTestSupport.h"
#include "src/scripts/roomSettings.h"

using namespace roomSettings;

namespace {
// Takes the properties first and the name last, unlike roomsTest::roomEntry, because most callers
// vary only the properties. The defaults give an open, visible room with one of four places taken.
RoomListEntry entry(const QVariantMap& props, int count = 1, int max = 4, bool open = true, bool visible = true,
                    const QString& name = "room-1") {
  return roomsTest::roomEntry(name, props, count, max, open, visible);
}
}  // namespace

TEST(RoomRules, ARoomsRulesAreReadAsTheTablePlaysThemAndOnlyTheKnownOnes) {
  struct Case {
    const char* what;
    QVariant rules;
    QStringList labels;
    bool isDefault;
  };
  // An odd value is not treated alike by both rules: 7 turns Kick To Win on, while 9 drops Game
  // Points back to 1. That row is therefore not the default, although its points are. Points sent
  // as the double 2.0 still read as 2.
  const QList<Case> cases{
      {"no rules property", QVariant(), {}, true},
      {"rules that are no record", QVariant("Kick To Win"), {}, true},
      {"an empty record", QVariantMap{}, {}, true},
      {"the defaults", QVariantMap{{"Kick To Win", "Off"}, {"Game Points", 1}}, {"Kick To Win: Off", "Game Points: 1"}, true},
      {"both changed", QVariantMap{{"Kick To Win", "On"}, {"Game Points", 2}}, {"Kick To Win: On", "Game Points: 2"}, false},
      {"points only", QVariantMap{{"Game Points", 2.0}}, {"Game Points: 2"}, false},
      {"odd values", QVariantMap{{"Kick To Win", 7}, {"Game Points", 9}}, {"Kick To Win: On", "Game Points: 1"}, false},
      {"unknown keys", QVariantMap{{"<b>Rich</b>", "x"}, {"Deal Twice", true}}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GameRules r = GameRules::fromMap(c.rules);
    EXPECT_EQ(r.labels(), c.labels);
    EXPECT_EQ(r.isDefault(), c.isDefault);
    // Labels alone would not show an unknown key that toMap still passed on, so the keys are
    // checked as well.
    for (const QString& key : r.toMap().keys()) EXPECT_TRUE(key == kKickToWin || key == kGamePoints) << qPrintable(key);
  }
}

TEST(RoomRules, AFreshRecordHoldsTheFirstValuesAndEachRuleCyclesThroughItsOptions) {
  GameRules r;
  EXPECT_EQ(r.labels(), (QStringList{"Kick To Win: Off", "Game Points: 1"}));
  EXPECT_TRUE(r.isDefault());
  r.advance(kKickToWin);
  EXPECT_EQ(r.value(kKickToWin), "On");
  EXPECT_FALSE(r.isDefault());
  r.advance(kKickToWin);
  EXPECT_EQ(r.value(kKickToWin), "Off");
  // isDefault goes by the current values, not by whether a rule was ever touched: a full cycle
  // back to Off makes the record default again.
  EXPECT_TRUE(r.isDefault());
  r.advance(kGamePoints);
  EXPECT_EQ(r.value(kGamePoints).toInt(), 2);
  r.advance(kGamePoints);
  EXPECT_EQ(r.value(kGamePoints).toInt(), 1);
  // A rule the record does not hold is not added by a tap.
  GameRules none = GameRules::none();
  none.advance(kKickToWin);
  EXPECT_TRUE(none.rules().isEmpty());
}

TEST(RoomValues, TimeLimitAndRequiredScoreCycleBackToTheirStart) {
  QStringList labels;
  int t = 1;
  // The label is taken before the step, so five passes show the four values from 1 on and then the
  // wrap to the first.
  for (int i = 0; i < 5; ++i, t = nextTimeLimit(t)) labels << timeLimitLabel(t);
  EXPECT_EQ(labels, (QStringList{"30 seconds", "60 seconds", "90 seconds", "No Limit", "30 seconds"}));
  // Values outside the cycle fall back to its start: 0 is worded like 1, and the step after 9 is
  // 1.
  EXPECT_EQ(timeLimitLabel(0), "30 seconds");
  EXPECT_EQ(nextTimeLimit(9), 1);

  QStringList scores;
  qint64 s = 0;
  // Starting at 0, the steps go through 1,000 up to 1,000,000, and the sixth pass shows the return
  // to None.
  for (int i = 0; i < 6; ++i, s = nextRequiredScore(s)) scores << requiredScoreText(s);
  EXPECT_EQ(scores, (QStringList{"None", "1,000", "10,000", "100,000", "1,000,000", "None"}));
}

TEST(RoomValues, ScoreTiersAndTheRequiredScoreTest) {
  struct Case {
    qint64 score;
    Tier tier;
  };
  // Each pair of scores sits on a tier's edges: 9999 is the last Amber and 10000 the first Orange.
  // A negative score has no tier, and Red has no upper edge here.
  for (const Case c : {Case{-5, Tier::None}, Case{0, Tier::None}, Case{1, Tier::Amber}, Case{9999, Tier::Amber},
                       Case{10000, Tier::Orange}, Case{99999, Tier::Orange}, Case{100000, Tier::Purple},
                       Case{999999, Tier::Purple}, Case{1000000, Tier::Red}, Case{50000000, Tier::Red}}) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(scoreTier(c.score), c.tier);
  }
  const QColor plain = QColor::fromRgbF(0, 0, 0, 0.1f);
  // Tier::None hands back the caller's own fill, while Amber and Red replace it with their own
  // colour and opacity.
  EXPECT_EQ(tierFill(Tier::None, plain), plain);
  EXPECT_EQ(tierFill(Tier::Amber, plain), QColor::fromRgbF(1, 0.75f, 0, 0.6f));
  EXPECT_EQ(tierFill(Tier::Red, plain), QColor::fromRgbF(0.8f, 0.2f, 0.2f, 0.8f));

  struct Meet {
    qint64 high, required;
    bool meets;
  };
  // The limit is inclusive: 9999 fails against 10000 and 10000 passes. A requirement of 0 admits a
  // player with no score.
  for (const Meet m : {Meet{0, 0, true}, Meet{9999, 10000, false}, Meet{10000, 10000, true}, Meet{500, 1000, false}}) {
    SCOPED_TRACE(m.high);
    EXPECT_EQ(meetsScore(m.high, m.required), m.meets);
  }
}

TEST(RoomProperties, BuiltFromTheSettingsAndTheCreatorLeavingOutWhatHasNoValue) {
  RoomSettings s;
  s.playerCount = 2;
  s.botCount = 2;
  s.customRules.advance(kGamePoints);
  s.timeLimit = 3;
  s.password = QString("SeCret");
  s.requiredScore = 10000;
  const QVariantMap full = customGameProperties(s, Creator{17, "Ana", "Owls"});
  // The count catches a property added by mistake; the lines below account for all eleven.
  EXPECT_EQ(full.size(), 11);
  EXPECT_EQ(full.value("avatar").toInt(), 17);
  EXPECT_EQ(full.value("creator"), "Ana");
  EXPECT_EQ(full.value("host"), "Ana");
  EXPECT_EQ(full.value("clan"), "Owls");
  // The password is written in lower case, so the case the creator typed is lost.
  EXPECT_EQ(full.value("password"), "secret");
  EXPECT_EQ(full.value("rules").toMap(), (QVariantMap{{"Kick To Win", "Off"}, {"Game Points", 2}}));
  EXPECT_EQ(full.value("autoTimerOn").toInt(), 3);
  EXPECT_EQ(full.value("minScore").toLongLong(), 10000);
  EXPECT_EQ(full.value("playerCount").toInt(), 2);
  // playerMax equals the player count, 2, and not 4: the two bots are carried in botCount without
  // being added.
  EXPECT_EQ(full.value("playerMax").toInt(), 2);
  EXPECT_EQ(full.value("botCount").toInt(), 2);

  const QVariantMap bare = customGameProperties(RoomSettings{}, Creator{});
  // QVariantMap sorts its keys, so this list has to be alphabetical. Avatar, names, clan and
  // password are left out when they have no value, while settings are written even when they are
  // 0.
  EXPECT_EQ(bare.keys(), (QStringList{"autoTimerOn", "botCount", "minScore", "playerCount", "playerMax", "rules"}));
  EXPECT_EQ(bare.value("playerCount").toInt(), 4);
  EXPECT_EQ(bare.value("botCount").toInt(), 0);
  // A room made without a display name is one that Game Centers do not list.
  EXPECT_FALSE(RoomView::from(entry(bare)).listable());
}

TEST(RoomProperties, TheCreatorComesFromTheStoredValuesAndTheClan) {
  QTemporaryDir dir;
  // The private folder must be set before the first save, or the test would write into whatever
  // folder was in use.
  saveTable::setFolder(dir.path());
  auto& app = corvane::AppState::instance();
  struct Case {
    QVariant avatar, name;
    QVariantMap clan;
    std::optional<int> wantAvatar;
    QString wantName, wantClan;
  };
  // Missing and out of range differ for the avatar: no stored value stays nullopt, but 999 becomes
  // 1. The text "17" is read as a number, and a clan record without a Name gives an empty clan.
  for (const Case& c : {Case{QVariant("17"), QVariant("Ana"), QVariantMap{{"Name", "Owls"}}, 17, "Ana", "Owls"},
                        Case{QVariant(), QVariant(), QVariantMap{}, std::nullopt, "", ""},
                        Case{QVariant(999), QVariant("Bo"), QVariantMap{{"Id", "g1"}}, 1, "Bo", ""}}) {
    SCOPED_TRACE(qPrintable(c.wantName));
    // Creator::stored takes no arguments, so every row writes all three sources first; this also
    // replaces what the previous row left behind.
    saveTable::saveTable(c.avatar, stored::kAvatar);
    saveTable::saveTable(c.name, stored::kUsername);
    app.setClan(c.clan);
    const Creator got = Creator::stored();
    EXPECT_EQ(got.avatar, c.wantAvatar);
    EXPECT_EQ(got.name, c.wantName);
    EXPECT_EQ(got.clan, c.wantClan);
  }
  app.setClan({});
  // QTemporaryDir deletes its folder when the test returns, so saveTable must stop pointing at it.
  saveTable::setFolder(QString());
}

TEST(RoomView, StrangersPropertiesAreClampedCappedAndReadByType) {
  struct Case {
    const char* what;
    QVariantMap props;
    // The entry's own limit, kept apart from the seat numbers in the properties. A limit of 0 or 9
    // comes out as 4, while 2 and 3 are kept.
    int max;
    int avatar;
    QString host;
    bool hasPassword;
    qint64 minScore;
    int seats, playerMax, maxPlayers;
  };
  const QString longName(300, QChar('W'));
  // Numbers must arrive as numbers: minScore "1000" reads as 0 and playerCount "3" as 4 seats. A
  // score is held between 0 and kScoreCeiling, so -40 gives 0 and 1e30 gives the ceiling. The
  // password counts as present for true or for the text "abc", but not for 5.
  const QList<Case> cases{
      {"a room as the app makes it",
       {{"host", "Ana"}, {"creator", "Ana"}, {"avatar", 17}, {"password", true}, {"minScore", 1000},
        {"playerCount", 2}, {"playerMax", 2}},
       2, 17, "Ana", true, 1000, 2, 2, 2},
      {"no properties at all", {}, 4, 1, "", false, 0, 4, 4, 4},
      {"the creator stands in for a missing host", {{"creator", "Bo"}, {"avatar", 0}}, 0, 1, "Bo", false, 0, 4, 4, 4},
      {"avatar past the sheet, password false", {{"host", "Cy"}, {"avatar", 181}, {"password", false}}, 9, 1, "Cy", false, 0, 4, 4, 4},
      {"numbers sent as text", {{"host", "Di"}, {"avatar", 3.5}, {"minScore", "1000"}, {"playerCount", "3"}, {"playerMax", 7}},
       3, 1, "Di", false, 0, 4, 4, 3},
      {"rich, long and multi-line names",
       {{"host", "<b>Ev</b>\n<i>x</i>"}, {"creator", longName}, {"minScore", -40}, {"password", 5}},
       4, 1, "<b>Ev</b> <i>x</i>", false, 0, 4, 4, 4},
      {"a host that is no text", {{"host", 42}, {"creator", longName}, {"minScore", 1e30}, {"password", "abc"}},
       4, 1, QString(20, QChar('W')), true, kScoreCeiling, 4, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RoomView r = RoomView::from(entry(c.props, 1, c.max));
    EXPECT_EQ(r.avatar, c.avatar);
    EXPECT_EQ(r.host, c.host);
    // The cap is in UTF-8 bytes, not characters. The 300 letters take one byte each and are cut to
    // 20 when the creator stands in for the host.
    EXPECT_LE(r.host.toUtf8().size(), kNameMaxBytes);
    EXPECT_LE(r.creator.toUtf8().size(), kNameMaxBytes);
    EXPECT_EQ(r.hasPassword, c.hasPassword);
    EXPECT_EQ(r.minScore, c.minScore);
    EXPECT_EQ(r.seats, c.seats);
    EXPECT_EQ(r.playerMax, c.playerMax);
    EXPECT_EQ(r.maxPlayers, c.maxPlayers);
    // Listing depends on the host name left after the creator fallback, so the room without
    // properties is not listable.
    EXPECT_EQ(r.listable(), !c.host.isEmpty());
  }
}

TEST(RoomView, AvailabilityAndTheHomeFeedsCardTest) {
  const QVariantMap props{{"host", "Ana"}, {"playerCount", 2}, {"minScore", 1000}};
  struct Case {
    const char* what;
    RoomListEntry e;
    qint64 high;
    bool available;
    CardVerdict card;
  };
  QVariantMap withPassword = props;
  withPassword.insert("password", true);
  QVariantMap fourSeats = props;
  fourSeats.insert("playerCount", 4);
  // Availability looks at free seats and the open and visible flags; the card test also weighs
  // password, name and score. A room with a password is thus available but gets no card, and a
  // high score of 999 against 1000 gives ScoreNotMet instead of NotJoinable.
  const QList<Case> cases{
      {"one of two seats taken", entry(props, 1, 2), 1000, true, CardVerdict::Card},
      {"score one below", entry(props, 1, 2), 999, true, CardVerdict::ScoreNotMet},
      {"full", entry(props, 2, 2), 5000, false, CardVerdict::NotJoinable},
      {"closed", entry(props, 1, 2, false), 5000, false, CardVerdict::NotJoinable},
      {"hidden", entry(props, 1, 2, true, false), 5000, false, CardVerdict::NotJoinable},
      {"password", entry(withPassword, 1, 2), 5000, true, CardVerdict::NotJoinable},
      {"no name", entry(props, 1, 2, true, true, ""), 5000, true, CardVerdict::NotJoinable},
      {"seats from the property, limit from the entry", entry(fourSeats, 3, 4), 1000, true, CardVerdict::Card},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RoomView::from(c.e).available(), c.available);
    EXPECT_EQ(cardVerdict(c.e, c.high), c.card);
    // mayCard must agree with the verdict, so ScoreNotMet counts as no, just as NotJoinable does.
    EXPECT_EQ(mayCard(c.e, c.high), c.card == CardVerdict::Card);
  }
}

TEST(RoomView, TheRelaysRefusalsOfAJoinGetTheGameCentersTexts) {
  const RoomListEntry listed = entry({{"host", "Ana"}, {"minScore", 1000}});
  // The code picks the text, not the numbers: 500 is also below the room's 1000, yet 3206 gives
  // the password message.
  const auto password = joinRefusal(3206, 500, listed);
  ASSERT_TRUE(password.has_value());
  EXPECT_EQ(password->title, "Cannot Join");
  EXPECT_EQ(password->text, "Wrong password entered.");
  const auto score = joinRefusal(kScoreTooLow, 500, listed);
  ASSERT_TRUE(score.has_value());
  EXPECT_EQ(score->text, "Your Hiscore of 500 is too low to join this game. The minimum High Score required is: 1,000.");
  EXPECT_EQ(scoreTooLowText(12345, 1000000),
            "Your Hiscore of 12,345 is too low to join this game. The minimum High Score required is: 1,000,000.");
  // Other codes, 0 and -1 included, give no text, so a caller must test the result before reading
  // it.
  for (int other : {0, 3201, 3202, 3203, -1}) EXPECT_FALSE(joinRefusal(other, 500, listed).has_value()) << other;
}
