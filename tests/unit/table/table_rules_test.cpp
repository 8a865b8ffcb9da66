/*
 * Checks the plain functions behind the card table, from its setup to the end of a game. Loosely
 * typed input (scene parameters, stored numbers, roster JSON) is turned into valid values, with a
 * fallback in place of an error. Seats are then drawn from the roster with a seeded generator, and
 * a finished game's StatsRecord becomes a points sheet and a list of statistics. The tests look at
 * results by position, so the order of those lists is part of what they fix.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "src/com/saveTable.h"
#include "src/popup/gameMenu.h"
#include "src/popup/gameover.h"
#include "src/scenes/game.h"
#include "src/scripts/card.h"
#include "src/scripts/emote.h"
#include "src/scripts/match/stats.h"

using namespace corvane;

// What the table scene reads: parameters, rules, roster and stored numbers, each bad
// value falling back to the first valid one.
TEST(TableSetup, ParamsAndRules) {
  const auto quick = GameSceneParams::from(QVariantMap{{"offline", true}, {"game", "Corvane"}});
  EXPECT_TRUE(quick.offline);
  EXPECT_FALSE(quick.guest);
  const RuleValues def = RuleValues::from(QVariant());
  EXPECT_FALSE(def.kickToWin);
  EXPECT_EQ(def.gamePointsValue, 1);

  // The rules sit two levels down, and a key that is not known, such as "x", is ignored.
  const auto create = GameSceneParams::from(QVariantMap{
      {"offline", true},
      {"createGame", true},
      {"customGameProperties", QVariantMap{{"rules", QVariantMap{{"Kick To Win", "On"}, {"Game Points", 2}, {"x", 9}}}}}});
  const RuleValues r = RuleValues::from(create.customGameProperties.value("rules"));
  EXPECT_TRUE(r.kickToWin);
  EXPECT_EQ(r.gamePointsValue, 2);

  // Only 1 and 2 are valid. The text "2" is converted, but 1.5 is neither rounded nor cut: it
  // falls back to 1.
  const struct {
    QVariant points;
    int expected;
  } points[] = {{1, 1}, {2, 2}, {"2", 2}, {3, 1}, {0, 1}, {-2, 1}, {"two", 1}, {1.5, 1}};
  for (const auto& c : points)
    EXPECT_EQ(RuleValues::from(QVariantMap{{"Game Points", c.points}}).gamePointsValue, c.expected)
        << c.points.toString().toStdString();
  // Only "Off" switches the kick win off.
  EXPECT_TRUE(RuleValues::from(QVariantMap{{"Kick To Win", "yes"}}).kickToWin);
  // A missing rule is off, as def shows above, while a rule that is present with an unknown text
  // counts as on.
  EXPECT_FALSE(RuleValues::from(QVariantMap{{"Kick To Win", "Off"}}).kickToWin);
}

TEST(TableSetup, StoredNumbersFallBack) {
  // One stored value is tried against four different ranges. A deck sprite is the deck number plus
  // 52, so 7 gives 59 and 9 gives 61, while 10 is out of range and falls back to deck 1, sprite
  // 53. A sign may be 24 but not 48, which is still a valid avatar and emote.
  const struct {
    QVariant v;
    int avatar, deck, emote, sign;
  } cases[] = {
      {QVariant(), 1, 53, 1, 1},    {7, 7, 59, 7, 7},        {"12", 12, 53, 12, 12}, {0, 1, 53, 1, 1},
      {181, 1, 53, 1, 1},           {-3, 1, 53, 1, 1},       {"abc", 1, 53, 1, 1},   {9, 9, 61, 9, 9},
      {10, 10, 53, 10, 10},         {48, 48, 53, 48, 1}, {24, 24, 53, 24, 24}, {2.5, 1, 53, 1, 1},
  };
  for (const auto& c : cases) {
    const std::string at = c.v.toString().toStdString();
    EXPECT_EQ(avatarNumber(c.v), c.avatar) << at;
    EXPECT_EQ(deckSprite(c.v), c.deck) << at;
    EXPECT_EQ(validEmote(c.v), c.emote) << at;
    EXPECT_EQ(validSign(c.v), c.sign) << at;
  }
}

TEST(TableSetup, RosterEntriesAndFallbacks) {
  const QList<Comp> r = parseRoster(R"([{"DisplayName":"Ann","AvatarUrl":5},{"DisplayName":"","AvatarUrl":3},
      {"AvatarUrl":4},{"DisplayName":"Bo","AvatarUrl":999},{"DisplayName":"Cy","AvatarUrl":"17"},7,
      {"DisplayName":"Di"}])");
  // Seven entries leave four. An entry without a usable name is dropped, as is the bare 7, but a
  // bad or missing avatar only falls back to 1, as for Bo and Di.
  ASSERT_EQ(r.size(), 4);
  EXPECT_EQ(r[0].name, "Ann");
  EXPECT_EQ(r[0].avatar, 5);
  EXPECT_EQ(r[1].name, "Bo");
  EXPECT_EQ(r[1].avatar, 1);
  EXPECT_EQ(r[2].avatar, 17);
  EXPECT_EQ(r[3].avatar, 1);

  // Broken or short rosters still seat three computers.
  for (const QByteArray& bad : {QByteArray("not json"), QByteArray("{}"), QByteArray(R"([{"DisplayName":"Solo"}])")}) {
    const QList<Comp> f = parseRoster(bad);
    EXPECT_EQ(f.size(), 3) << bad.constData();
  }

  // The app's own roster: enough valid entries.
  const QList<Comp> own = loadRoster();
  EXPECT_GE(own.size(), 3);
  // Names of this form mark the substitutes, so finding one would mean that the app's own roster
  // had not been read properly.
  for (const Comp& c : own) EXPECT_FALSE(c.name.startsWith("Computer "));
}

TEST(TableSetup, OfflineSeatsNeverShareARosterEntry) {
  const QList<Comp> roster{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}};
  // Fixed seeds make a failure repeatable. If three names were drawn from four independently, they
  // would all differ in only 24 of 64 cases, so 200 seeds expose a repeated draw.
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    Rng rng(seed);
    const auto seats = offlineSeats(QString(), "5607", 3, roster, rng);
    ASSERT_EQ(seats.size(), 4u);
    EXPECT_EQ(seats[0].name, "guest");
    EXPECT_TRUE(seats[0].isLocal);
    EXPECT_EQ(seats[0].avatar, 3);
    QSet<QString> names;
    for (int s = 1; s < 4; ++s) {
      EXPECT_TRUE(seats[s].comp);
      // The ids count seats from 1 and the local player has the first, so the computers are comp-2
      // to comp-4.
      EXPECT_EQ(seats[s].id, QStringLiteral("comp-%1").arg(s + 1));
      EXPECT_EQ(seats[s].actorNr, -1);
      names.insert(seats[s].name);
    }
    ASSERT_EQ(names.size(), 3) << seed;
  }
  Rng rng(1);
  EXPECT_EQ(offlineSeats("Zed", "u1", 1, roster, rng)[0].name, "Zed");
}

TEST(TableView, EmoteBarSet) {
  const auto ints = [](std::initializer_list<int> l) { return QList<int>(l); };
  EXPECT_EQ(emote::emoteSet(QVariant()), ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // A short list is filled up by position: the fourth place gets 4, the fifth gets 5, and so on.
  EXPECT_EQ(emote::emoteSet(QVariantList{12, 30, 7}), ints({12, 30, 7, 4, 5, 6, 7, 8, 9, 10}));
  // An invalid entry becomes 1, not the number of its place: "99" in the second place gives 1, not
  // 2.
  EXPECT_EQ(emote::emoteSet(QVariantList{"12", "99", 7}), ints({12, 1, 7, 4, 5, 6, 7, 8, 9, 10}));
  QVariantList eleven;
  for (int i = 20; i < 31; ++i) eleven << i;
  // The bar holds ten emotes, so the eleventh entry, 30, is cut off.
  EXPECT_EQ(emote::emoteSet(eleven), ints({20, 21, 22, 23, 24, 25, 26, 27, 28, 29}));
}

TEST(TableView, HandSlotsAndTrickPlaces) {
  // Slot 1 is the right end of the lower row; slot 7 starts the upper row at its right end.
  EXPECT_EQ(card::handSlot(1, 320, 960), QPointF(320 + 105 * 2.5, 740));
  EXPECT_EQ(card::handSlot(6, 320, 960), QPointF(320 - 105 * 2.5, 740));
  EXPECT_EQ(card::handSlot(7, 320, 960), QPointF(320 + 105 * 2.5, 590));
  EXPECT_EQ(card::trickSlot(1), QPointF(0, 75));
  EXPECT_EQ(card::trickSlot(2), QPointF(105, 0));
  EXPECT_EQ(card::kSortOrder[0], Hearts);
  EXPECT_EQ(card::kSortOrder[3], Clubs);
}

// The points sheet and the twenty statistics of a known game.
TEST(GameOverStatistics, AWonGameWithKicksHighAndGame) {
  StatsRecord s;
  s.kickAce = 2;
  s.high = 1;
  s.game = 1;
  s.cardsPlayed = 23;
  s.cardsDelt = 24;
  s.rounds = 2;
  const auto stats = gameover::gameStatistics(s, true);
  ASSERT_EQ(stats.size(), 20);
  const QStringList names{"Games Played", "Games Won", "Games Lost", "Aces Kicked", "Jacks Kicked", "Six Kicked",
                          "Game Points", "High Cards", "Low Card", "Jack Hanged", "Jack Card", "Jack Lost", "Beg",
                          "Cards Played", "Cards Dealt", "Rounds", "High Score", "Weekly Leaderboard",
                          "Daily Leaderboard", "Best Score"};
  // The last four entries carry the same score. In it 500 for the win, 100 for two aces and 23 for
  // the cards played make 623, which leaves 200 for the high and the game.
  const QList<qint64> values{1, 1, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0, 0, 23, 24, 2, 823, 823, 823, 823};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(stats[i].first, names[i]);
    EXPECT_EQ(stats[i].second, values[i]) << names[i].toStdString();
  }
  const auto sheet = gameover::pointsSheet(s, true);
  ASSERT_EQ(sheet.size(), 11);
  EXPECT_EQ(sheet[0].label, "Win");
  EXPECT_EQ(sheet[0].points, 500);
  EXPECT_EQ(sheet[1].points, 100);  // two aces
  EXPECT_EQ(sheet[10].points, 23);
}

TEST(GameOverStatistics, ALostGame) {
  StatsRecord s;
  s.lostJack = 1;
  s.cardsPlayed = 40;
  const auto stats = gameover::gameStatistics(s, false);
  EXPECT_EQ(stats[1].second, 0);
  EXPECT_EQ(stats[2].second, 1);
  // The lost jack costs 300 and the 40 cards played give 40 back, so a score can be negative.
  EXPECT_EQ(stats[16].second, -260);
  const auto sheet = gameover::pointsSheet(s, false);
  // The win row stays in the sheet with a count of 0, so the later rows keep their positions.
  EXPECT_EQ(sheet[0].count, 0);
  EXPECT_EQ(sheet[0].points, 0);
  EXPECT_EQ(sheet[9].points, -300);
}

TEST(GameOverStatistics, RatePromptEveryFourDays) {
  const qint64 now = 2000000000;
  EXPECT_TRUE(gameover::rateDue(QVariant(), now));
  EXPECT_TRUE(gameover::rateDue("not a time", now));
  EXPECT_FALSE(gameover::rateDue(now, now));
  // 345600 seconds are exactly four days, and the prompt is due only after more than that. A
  // missing or unreadable time counts as due.
  EXPECT_FALSE(gameover::rateDue(now - 345600, now));
  EXPECT_TRUE(gameover::rateDue(now - 345601, now));
}

TEST(GameMenuTexts, LabelsHostLineAndSupportMail) {
  EXPECT_EQ(gameMenu::soundLabel(QVariant()), "Sound: On");
  EXPECT_EQ(gameMenu::soundLabel("0"), "Sound: Off");
  EXPECT_EQ(gameMenu::soundLabel(".4"), "Sound: On");
  EXPECT_EQ(gameMenu::partnerSignsLabel(QVariant()), "Partner Signs: On");
  // The stored value means "switched off", so true gives Off and a missing value gives On.
  EXPECT_EQ(gameMenu::partnerSignsLabel(true), "Partner Signs: Off");

  gameMenu::MatchInfo online;
  online.offline = false;
  online.seats = {{1, "Ann"}, {2, "Bo"}};
  // The host is looked up by player number, not by position in the list, so 2 finds Bo. A number
  // that nobody holds gives the general name "Player".
  online.hostNr = 2;
  EXPECT_EQ(gameMenu::hostLine(online), "Host: Bo");
  online.hostNr = 9;
  EXPECT_EQ(gameMenu::hostLine(online), "Host: Player");
  online.offline = true;
  EXPECT_EQ(gameMenu::hostLine(online), "");

  // The address is percent-encoded, so it is decoded before its text is searched for spaces and
  // commas.
  const QString guest = gameMenu::supportMail(QVariant()).toString(QUrl::FullyDecoded);
  EXPECT_TRUE(guest.contains(", User ID: Guest")) << guest.toStdString();
  EXPECT_TRUE(guest.startsWith("mailto:"));
  const QString signedIn = gameMenu::supportMail("AB12").toString(QUrl::FullyDecoded);
  EXPECT_TRUE(signedIn.contains(", User ID: AB12"));
}
