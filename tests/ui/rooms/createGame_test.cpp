/*
 * Drives the room creation popup by taps and checks what its tiles show and what it reports. Each
 * test calls open(), which shows the popup with a callback that appends to done, then changes
 * values through tiles found by key. A submit adds an entry with settings, closing adds an empty
 * one, and createGame::remove() adds none. The rule sheet, the password prompt and the alert are
 * separate popups with their own group(), so tests fetch each one after the tap that opens it.
 */
#include <QCoreApplication>

#include "roomsTestSupport.h"
#include "src/popup/alertMessage.h"
#include "src/popup/createGame.h"
#include "src/popup/customRules.h"
#include "src/popup/textEntry.h"

using createGame::RoomSettings;
using namespace roomsTest;

namespace {
const QColor kPlain = rgba(0, 0, 0, 0.1);
const QColor kBlue = rgba(0, 0.5, 1, 0.6);
const QColor kGreen = rgba(0, 0.9, 0.2, 0.6);
const QColor kAmber = rgba(1, 0.75, 0, 0.6);
// Two players use this orange, while the time and score tiles use kOrange. Fills are compared for
// equality, so the two cannot stand in for each other.
const QColor kPlayersOrange = rgba(1, 0.5, 0, 0.6);
const QColor kOrange = rgba(1, 0.45, 0.1, 0.7);
const QColor kPurple = rgba(0.5, 0, 0.8, 0.7);
const QColor kRed = rgba(0.8, 0.2, 0.2, 0.8);

class CreateGameScreen : public RoomsFixture {
 protected:
  // One entry per report from the popup. An empty optional means it was closed without submitting,
  // so tests check both the size and has_value().
  QList<std::optional<RoomSettings>> done;
  // Runs the entrance to its end before returning, so that taps come after it. The returned item
  // belongs to this showing only: once the popup closes, group() is null until the next open().
  QQuickItem* open(createGame::Options options = {}) {
    createGame::show(h->view(), options, [this](std::optional<RoomSettings> s) { done << s; });
    popupTest::finishEntrance(createGame::group());
    return createGame::group();
  }
  QQuickItem* tile(const QString& key) { return h->find("tile_" + key, createGame::group()); }
  QStringList shown(const QString& key) { return textsOf("tile_" + key, createGame::group()); }
  // Reads the tile's color property, not drawn pixels, so a change is seen without rendering a
  // frame.
  QColor fill(const QString& key) { return tile(key)->property("color").value<QColor>(); }
  void tapTile(const QString& key) { h->tap(tile(key)); }
  void submit() { h->tap(h->find("submit", createGame::group())); }
  // Looks the sheet up afresh on each call, so it also works after the sheet was closed and
  // reopened. Call it only after a tap on the rules tile.
  QQuickItem* sheet() {
    QQuickItem* g = customRules::group();
    popupTest::finishEntrance(g);
    return g;
  }
};
}  // namespace

// The options ask for "corvane" and pass false, yet the title must read "Corvane" and all six
// tiles must start at their first values, with the mode at Multiplayer.
TEST_F(CreateGameScreen, OpensInMultiplayerWithTheFirstValuesWhateverItIsAskedFor) {
  QQuickItem* g = open(createGame::Options{"corvane", false});
  ASSERT_NE(g, nullptr);
  const QStringList texts = h->texts(g);
  for (const char* t : {"Create Game", "Corvane", "Tap each value to change", "Submit"})
    EXPECT_TRUE(texts.contains(t)) << t;
  struct Tile {
    const char* key;
    QStringList lines;
    QColor fill;
  };
  for (const Tile& t : {Tile{"mode", {"Multiplayer"}, kBlue}, Tile{"players", {"Players: 4", "Bots: 0"}, kGreen},
                        Tile{"rules", {"Game Rules", "Default"}, kPlain}, Tile{"password", {"Password", "None"}, kPlain},
                        Tile{"time", {"Turn Time Limit", "30 seconds"}, kPlain},
                        Tile{"score", {"Required Hiscore", "None"}, kPlain}}) {
    SCOPED_TRACE(t.key);
    EXPECT_EQ(shown(t.key), t.lines);
    EXPECT_EQ(fill(t.key), t.fill);
  }
  h->screenshot("createGame");
}

// Each list of steps ends on the value the tile opened with, so it covers a full cycle including
// the wrap. That also lets all cases share one open popup.
TEST_F(CreateGameScreen, EachTapMovesItsControlToTheNextValueAndFill) {
  struct Step {
    QStringList lines;
    QColor fill;
  };
  struct Case {
    const char* key;
    QList<Step> steps;  // after each tap
  };
  // Players open at 4, the last value, so the first tap wraps to 2. Bots fill the seats up to
  // four: 2 players give 2 bots, 3 give 1.
  const QList<Case> cases{
      {"players",
       {{{"Players: 2", "Bots: 2"}, kPlayersOrange}, {{"Players: 3", "Bots: 1"}, kAmber}, {{"Players: 4", "Bots: 0"}, kGreen}}},
      {"time",
       {{{"Turn Time Limit", "60 seconds"}, kAmber},
        {{"Turn Time Limit", "90 seconds"}, kOrange},
        {{"Turn Time Limit", "No Limit"}, kRed},
        {{"Turn Time Limit", "30 seconds"}, kPlain}}},
      {"score",
       {{{"Required Hiscore", "1,000"}, kAmber},
        {{"Required Hiscore", "10,000"}, kOrange},
        {{"Required Hiscore", "100,000"}, kPurple},
        {{"Required Hiscore", "1,000,000"}, kRed},
        {{"Required Hiscore", "None"}, kPlain}}},
  };
  open();
  for (const Case& c : cases) {
    for (int i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(QString("%1 tap %2").arg(c.key).arg(i + 1).toStdString());
      // Cleared before each tap, so the check below proves exactly one sound per tap and not a
      // running total.
      sounds->names.clear();
      tapTile(c.key);
      EXPECT_EQ(sounds->names, QStringList{"button"});
      EXPECT_EQ(shown(c.key), c.steps[i].lines);
      EXPECT_EQ(fill(c.key), c.steps[i].fill);
    }
  }
  EXPECT_TRUE(done.isEmpty());
}

TEST_F(CreateGameScreen, EveryFillIsDrawn) {
  struct Fill {
    const char* name;
    int players, time, score;  // taps on each
    bool custom, password, solo;
  };
  // The numbers are taps from the opening values. "amber" takes players from 4 to 2 to 3, time to
  // 60 seconds and score to 1,000; "red" takes time to No Limit with three taps and score to
  // 1,000,000 with four.
  for (const Fill f : {Fill{"amber", 2, 1, 1, false, false, false}, Fill{"orange", 1, 2, 2, false, false, false},
                       Fill{"purple", 0, 0, 3, true, false, false}, Fill{"red", 0, 3, 4, true, true, false},
                       Fill{"solo", 0, 0, 0, false, false, true}}) {
    SCOPED_TRACE(f.name);
    QQuickItem* g = open();
    for (int i = 0; i < f.players; ++i) tapTile("players");
    for (int i = 0; i < f.time; ++i) tapTile("time");
    for (int i = 0; i < f.score; ++i) tapTile("score");
    if (f.custom) {
      tapTile("rules");
      h->tap(h->find("rule0", sheet()));
      h->tap(h->find("closeBtn", sheet()));
    }
    if (f.password) {
      tapTile("password");
      typeIntoPrompt("Owls");
    }
    if (f.solo) tapTile("mode");
    // Carries out pending deletions, so the closed rule sheet is really gone before the null check
    // and the screenshot.
    popupTest::flushDeletes();
    EXPECT_EQ(customRules::group(), nullptr);
    EXPECT_EQ(fill("rules"), f.custom ? kRed : kPlain);
    EXPECT_EQ(fill("password"), f.password ? kRed : kPlain);
    EXPECT_EQ(fill("mode"), f.solo ? kPlain : kBlue);
    // Only solo play has a plain players tile. In the other rows its fill depends on the number of
    // taps, which the cycle test covers.
    if (f.solo) {
      EXPECT_EQ(fill("players"), kPlain);
    }
    h->screenshot(QString("createGame-%1").arg(f.name));
    // Closes without a report, which is why done is still empty after all five rounds.
    createGame::remove();
    popupTest::flushDeletes();
    ASSERT_NE(g, nullptr);
  }
  EXPECT_TRUE(done.isEmpty());
}

TEST_F(CreateGameScreen, SoloPlayHasOnePlayerIgnoresThePlayersTapAndResetsToFourOnTheWayBack) {
  open();
  // Moves away from 4 first. Otherwise the return to multiplayer could not show whether the count
  // is reset to 4 or the earlier choice is restored.
  tapTile("players");  // 2
  tapTile("mode");
  EXPECT_EQ(shown("mode"), QStringList{"Solo Play"});
  EXPECT_EQ(shown("players"), (QStringList{"Players: 1", "Bots: 3"}));
  sounds->names.clear();
  tapTile("players");
  EXPECT_EQ(shown("players"), (QStringList{"Players: 1", "Bots: 3"}));
  EXPECT_TRUE(sounds->names.isEmpty());
  tapTile("mode");
  EXPECT_EQ(shown("players"), (QStringList{"Players: 4", "Bots: 0"}));
  EXPECT_EQ(fill("players"), kGreen);
  // Goes back to solo so that the submitted record, and not just the tiles, is checked for one
  // player and three bots.
  tapTile("mode");
  submit();
  ASSERT_EQ(done.size(), 1);
  ASSERT_TRUE(done[0].has_value());
  EXPECT_FALSE(done[0]->isOnline);
  EXPECT_EQ(done[0]->playerCount, 1);
  EXPECT_EQ(done[0]->botCount, 3);
  EXPECT_EQ(createGame::group(), nullptr);
}

TEST_F(CreateGameScreen, SubmitHandsBackEveryChoice) {
  open();
  tapTile("players");
  tapTile("players");  // 3
  tapTile("time");
  tapTile("time");     // 3
  tapTile("rules");
  // Only this rule is changed, from 1 to 2. The submitted map must still hold Kick To Win at Off,
  // so untouched rules are reported too.
  h->tap(h->find("rule1", sheet()));  // Game Points 2
  tapOutside();                        // the sheet keeps the change
  popupTest::flushDeletes();
  // Has to come before submit(), because a required score above the high score is refused. 1000
  // against 1,000 is equal and passes.
  setHighScore(1000);
  tapTile("score");
  sounds->names.clear();
  submit();
  EXPECT_EQ(sounds->names, QStringList{"button"});
  ASSERT_EQ(done.size(), 1);
  ASSERT_TRUE(done[0].has_value());
  const RoomSettings& s = *done[0];
  EXPECT_EQ(s.game, "Corvane");
  EXPECT_TRUE(s.isOnline);
  EXPECT_EQ(s.playerCount, 3);
  EXPECT_EQ(s.botCount, 1);
  EXPECT_EQ(s.maxPlayers, 4);
  EXPECT_EQ(s.customRules.toMap(), (QVariantMap{{"Kick To Win", "Off"}, {"Game Points", 2}}));
  // The tile reads 90 seconds at this point, but the record carries 3 and not the seconds.
  EXPECT_EQ(s.timeLimit, 3);
  // A password that was never set is an empty optional, not an empty string.
  EXPECT_FALSE(s.password.has_value());
  EXPECT_EQ(s.requiredScore, 1000);
  EXPECT_EQ(createGame::group(), nullptr);
}

TEST_F(CreateGameScreen, APasswordIsKeptInLowerCaseAndClosingThePromptTakesItAway) {
  open();
  tapTile("password");
  QQuickItem* prompt = textEntry::group();
  ASSERT_NE(prompt, nullptr);
  popupTest::finishEntrance(prompt);
  const QStringList texts = h->texts(prompt);
  EXPECT_TRUE(texts.contains("Set Password"));
  EXPECT_TRUE(texts.contains("Enter a password to protect your game. Only players who know the password can join the game."));
  // An empty entry is refused by the prompt, which stays.
  typeIntoPrompt("");
  EXPECT_NE(textEntry::group(), nullptr);
  EXPECT_EQ(alertTexts().value(0), "Error");
  // Answers the error alert first; the same prompt then takes the next entry.
  h->tap(h->find("pill1", alertMessage::group()));
  // Only the letter case changes: the inner space survives, giving "owls nest".
  typeIntoPrompt("OwlS Nest");
  EXPECT_EQ(textEntry::group(), nullptr);
  EXPECT_EQ(shown("password"), (QStringList{"Password", "owls nest"}));
  EXPECT_EQ(fill("password"), kRed);

  // Opening the prompt again while a password is set and closing it without an entry clears the
  // password, so a maintainer must not treat closing as "keep the old one".
  tapTile("password");
  closePrompt();
  EXPECT_EQ(shown("password"), (QStringList{"Password", "None"}));
  EXPECT_EQ(fill("password"), kPlain);
  tapTile("password");
  typeIntoPrompt("ABC");
  submit();
  ASSERT_EQ(done.size(), 1);
  ASSERT_TRUE(done[0].has_value());
  EXPECT_EQ(done[0]->password, std::optional<QString>("abc"));
}

// The tile compares the rules with their defaults and does not care whether the sheet was used: On
// gives Custom, and back to Off gives Default.
TEST_F(CreateGameScreen, TheRuleSheetShowsCustomOrDefaultWhenItCloses) {
  open();
  tapTile("rules");
  QQuickItem* s = sheet();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(h->texts(s).contains("Custom Rules"));
  EXPECT_EQ(textsOf("rule0", s), QStringList{"Kick To Win: Off"});
  EXPECT_EQ(textsOf("rule1", s), QStringList{"Game Points: 1"});
  h->tap(h->find("rule0", s));
  EXPECT_EQ(textsOf("rule0", s), QStringList{"Kick To Win: On"});
  h->screenshot("customRules");
  h->tap(h->find("closeBtn", s));
  popupTest::flushDeletes();
  EXPECT_EQ(shown("rules"), (QStringList{"Game Rules", "Custom"}));
  // The reopened sheet still holds Kick To Win at On from the first visit, so one tap brings it
  // back to Off.
  tapTile("rules");
  h->tap(h->find("rule0", sheet()));
  h->tap(h->find("closeBtn", sheet()));
  EXPECT_EQ(shown("rules"), (QStringList{"Game Rules", "Default"}));
  EXPECT_TRUE(done.isEmpty());
}

TEST_F(CreateGameScreen, ARequiredScoreAboveTheHighScoreIsRefusedAndEveryChoiceStays) {
  struct Case {
    const char* what;
    qint64 high;
    bool solo;
    bool created;
  };
  // Two taps select 10,000, so 9999 and 10000 lie on either side of the limit. The solo row shows
  // that the check applies without other players as well.
  for (const Case c : {Case{"one below", 9999, false, false}, Case{"equal", 10000, false, true},
                       Case{"solo one below", 9999, true, false}}) {
    SCOPED_TRACE(c.what);
    done.clear();
    setHighScore(c.high);
    open();
    tapTile("score");
    tapTile("score");  // 10,000
    if (c.solo) tapTile("mode");
    submit();
    if (c.created) {
      ASSERT_EQ(done.size(), 1);
      EXPECT_EQ(done[0]->requiredScore, 10000);
      // A successful submit has already closed the popup. Only the refused cases go on to remove
      // the alert and the popup themselves.
      continue;
    }
    EXPECT_TRUE(done.isEmpty());
    EXPECT_EQ(alertTexts(), (QStringList{"Cannot Create Game",
                                         "Your highest score of 9,999 does not meet the required score to create this game.",
                                         "Okay"}));
    ASSERT_NE(createGame::group(), nullptr);
    EXPECT_EQ(shown("score"), (QStringList{"Required Hiscore", "10,000"}));
    alertMessage::remove();
    createGame::remove();
    popupTest::flushDeletes();
  }
}

TEST_F(CreateGameScreen, CloseAndATapOutsideHandBackNothingAndADragChangesNothing) {
  open();
  QQuickItem* t = tile("time");
  const QPointF c = popupTest::centreOf(t);
  // Starts and ends the press 30 units apart, which must not count as a tap, so the time stays at
  // 30 seconds.
  popupTest::drag(*h, c, c + QPointF(0, 30));
  EXPECT_EQ(shown("time"), (QStringList{"Turn Time Limit", "30 seconds"}));
  // A tap on the panel outside every control does nothing.
  h->tap(h->find("hint", createGame::group()));
  EXPECT_NE(createGame::group(), nullptr);
  sounds->names.clear();
  h->tap(h->find("closeBtn", createGame::group()));
  EXPECT_EQ(sounds->names, QStringList{"button"});
  ASSERT_EQ(done.size(), 1);
  EXPECT_FALSE(done[0].has_value());
  EXPECT_EQ(createGame::group(), nullptr);

  open();
  sounds->names.clear();
  // Closes like the close button and reports an empty optional too, but without the button sound.
  tapOutside();
  ASSERT_EQ(done.size(), 2);
  EXPECT_FALSE(done[1].has_value());
  EXPECT_TRUE(sounds->names.isEmpty());
  EXPECT_EQ(createGame::group(), nullptr);
  // Remove closes without a report.
  open();
  createGame::remove();
  EXPECT_EQ(done.size(), 2);
}
