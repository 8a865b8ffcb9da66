/*
 * Drives the table scene by taps and controller calls while the match runs on its own timers, and
 * checks what is drawn, played and handed to the exit. A test enters the table, then waits on a
 * predicate that is polled: a poll answers what the table asks of the player and returns false
 * until the wanted state is reached. Flags kept outside the predicate make screenshots and single
 * checks happen once. The free functions measure drawn items, and the device-size test gathers
 * much of what they report in a list, so that one long game shows its layout problems together.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineF>
#include <functional>
#include <iostream>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include "config.h"
#include "quickHarness.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/gameMenu.h"
#include "src/popup/gameover.h"
#include "src/popup/instructions.h"
#include "src/scenes/game.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/card.h"
#include "src/scripts/match/ai.h"
#include "startup.h"

// The table scene offscreen: a guest plays a whole offline game against three computer
// players by tapping the screen, with the match's timers and animations run 40 times
// faster. Screens are saved at the deal, the beg, a trick, the scoreboard after a round
// and the game-over panel.
using corvane::SceneManager;
using corvane::Startup;
using corvane::TableScene;
using corvane::testing::QuickHarness;

namespace {

// Needed before an item of a popup is tapped or measured, since its place is only final once the
// opening animation has ended. Null is accepted because group() is null for a closed popup.
void finishEntrances(QQuickItem* group) {
  if (!group) return;
  for (QObject* anim : group->findChildren<QObject*>(QStringLiteral("entrance")))
    QMetaObject::invokeMethod(anim, "complete");
  QCoreApplication::processEvents();
}

class TableScreen : public ::testing::Test {
 protected:
  // Speed, seed and hooks are static settings of the scene and the popups, so they are set before
  // a test enters the table. The hooks only append to members of the fixture, which lets a test
  // count how often the table left, posted or opened a mail.
  void SetUp() override {
    ASSERT_TRUE(data_.isValid());
    saveTable::setFolder(data_.path());
    SceneManager::instance().reset();
    TableScene::setTimeScale(40);
    TableScene::setSeed(20261225);
    TableScene::setExit([this](const QVariant& rec) { exits_ << rec; });
    gameover::setPoster([this](const gameover::Statistics& s) { posted_ << s; });
    gameMenu::setMailOpener([this](const QUrl& u) { mails_ << u; });
    // A rate prompt shown just now: none comes up over the tests' screens.
    saveTable::saveTable(QDateTime::currentSecsSinceEpoch(), QStringLiteral("rateApp.json"));
  }
  // Popups are removed before the scene is reset, and the hooks are cleared while the fixture they
  // capture still exists. Speed 1 and an empty seed are put back so that this fixture's settings
  // do not leak into other tests of the same process.
  void TearDown() override {
    gameover::remove();
    gameMenu::remove();
    alertMessage::remove();
    SceneManager::instance().reset();
    TableScene::setTimeScale(1);
    TableScene::setSeed(std::nullopt);
    TableScene::setExit({});
    gameover::setPoster({});
    gameMenu::setMailOpener({});
    saveTable::setFolder(QString());
  }
  // Sizes the app state for the device, loads the stage, enters the game scene and returns its
  // controller. A null result means one of these steps failed. Only the loading step records its
  // error here, so callers assert on the pointer before using it. The harness must stay alive as
  // long as the returned table is used.
  TableScene* enterTable(QuickHarness& h, QSize device, const QVariantMap& params) {
    Startup::fillAppState(config::contentArea(device.width(), device.height()));
    if (!h.load(QStringLiteral("qrc:/StageView.qml"))) {
      ADD_FAILURE() << h.lastError().toStdString();
      return nullptr;
    }
    if (!SceneManager::instance().enter(QStringLiteral("src/scenes/game"), params)) return nullptr;
    QQuickItem* scene = SceneManager::instance().currentScene();
    return scene ? qobject_cast<TableScene*>(scene->property("controller").value<QObject*>()) : nullptr;
  }
  // The pill of the open message box labelled `label`, or null.
  QQuickItem* pill(QuickHarness& h, const QString& label) {
    QQuickItem* box = alertMessage::group();
    if (!box) return nullptr;
    finishEntrances(box);
    // The wanted label can stand on either button, so both are tried, and a hidden button is
    // passed over even if it carries the label.
    for (const char* name : {"pill1", "pill2"}) {
      QQuickItem* p = h.find(QString::fromLatin1(name), box);
      if (p && p->isVisible() && p->property("label").toString() == label) return p;
    }
    return nullptr;
  }
  // Picks the first sign the partner can answer: a tap on page 1, the controller for page 2.
  void tapFirstSign(QuickHarness& h, TableScene* table) {
    // The list is indexed by sign id, and an entry above 0 marks a sign that can be picked; id 12
    // is skipped. If 1 and 2 are 0 and 3 is positive, sign3 is tapped. If 1 to 11 are all 0 and 14
    // is positive, the controller is called with 14. Without a positive entry nothing is picked.
    const QVariantList list = table->signList();
    for (int id = 1; id <= 23; ++id) {
      if (id == 12 || list[id].toInt() <= 0) continue;
      QQuickItem* b = id < 12 ? h.find(QStringLiteral("sign%1").arg(id)) : nullptr;
      if (b) h.tap(b);
      else table->pickSign(id);
      return;
    }
  }
  // Answers an open beg box (begging every other time) or dealer's box (allowing the beg);
  // `before` runs first when it is the beg box. True when a box was answered.
  bool answerBoxes(QuickHarness& h, int& begs, const std::function<void()>& before = {}) {
    // An even count stays and an odd one begs: begs 0 looks for "Stay", 1 for "Beg", 2 for "Stay"
    // again. The count goes up only when the beg box was found, so dealer's boxes do not disturb
    // the alternation. The caller's hook runs before the tap because the tap answers the box it
    // wants to picture.
    if (QQuickItem* p = pill(h, begs % 2 ? QStringLiteral("Beg") : QStringLiteral("Stay"))) {
      if (before) before();
      ++begs;
      h.tap(p);
      return true;
    }
    if (QQuickItem* p = pill(h, QStringLiteral("Allow Beg"))) {
      h.tap(p);
      return true;
    }
    return false;
  }
  // Answers whatever the table asks of the player: stays, allows begs, picks the first sign.
  void answerDecisions(QuickHarness& h, TableScene* table) {
    // Unlike answerBoxes this one never begs and keeps no count, so it suits tests that only need
    // the game to move on. Each call to pill() looks up the open box afresh, so the second line is
    // not misled by a box the first has just answered.
    if (QQuickItem* p = pill(h, QStringLiteral("Stay"))) h.tap(p);
    if (QQuickItem* p = pill(h, QStringLiteral("Allow Beg"))) h.tap(p);
    if (!table->pickerOpen()) return;
    const QVariantList l = table->signList();
    for (int id = 1; id <= 23; ++id)
      if (id != 12 && l[id].toInt() > 0) {
        table->pickSign(id);
        return;
      }
  }
  QTemporaryDir data_;
  QVariantList exits_;
  QList<gameover::Statistics> posted_;
  QList<QUrl> mails_;
};

}  // namespace

TEST_F(TableScreen, AGuestPlaysAWholeGameByTouch) {
  QuickHarness h;
  TableScene* table = enterTable(h, QSize(640, 960), {{QStringLiteral("offline"), true}, {QStringLiteral("guest"), true}});
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->started());

  // Three computer players from our roster, distinct, and the guest's own seat.
  const auto* game = table->game();
  ASSERT_EQ(game->seatCount(), 4);
  EXPECT_EQ(game->seat(1).name, QStringLiteral("guest"));
  EXPECT_EQ(game->seat(1).id, QStringLiteral("5607"));
  QSet<QString> names;
  for (int s = 2; s <= 4; ++s) {
    EXPECT_TRUE(game->seat(s).comp);
    names.insert(game->seat(s).name);
  }
  EXPECT_EQ(names.size(), 3);

  bool shotDeal = false, shotBeg = false, shotTrick = false, shotBoard = false, triedDimmed = false;
  int begs = 0, plays = 0, picks = 0;
  const bool finished = h.waitFor(
      [&] {
        if (table->over()) return true;
        if (!shotDeal && !table->kicks().isEmpty()) {
          h.screenshot(QStringLiteral("table_deal"));
          shotDeal = true;
        }
        // An answered box ends this poll, so the table can react before the next question is
        // looked for. The hook saves the picture only for the first beg box.
        if (answerBoxes(h, begs, [&] {
              if (!shotBeg) h.screenshot(QStringLiteral("table_beg"));
              shotBeg = true;
            }))
          return false;
        if (table->pickerOpen()) {
          tapFirstSign(h, table);
          ++picks;
          return false;
        }
        if (table->handActive()) {
          const auto& legal = table->playable();
          const auto& hand = game->seat(game->localNum()).hand;
          // The try is repeated on later turns while the hand happens to be legal throughout, and
          // stops after the first dimmed card. The assertion after the game makes sure that it
          // took place.
          if (!triedDimmed)
            for (corvane::CardId c : hand)
              if (!legal.count(c)) {
                // A dimmed card does not answer a touch.
                h.tap(h.find(QStringLiteral("card%1").arg(c)));
                EXPECT_TRUE(table->handActive());
                triedDimmed = true;
                break;
              }
          // The tap is aimed at the card item, so the card has to reach its slot first.
          h.wait(20);  // the card's flight into its slot
          const corvane::CardId c = *legal.begin();
          h.tap(h.find(QStringLiteral("card%1").arg(c)));
          // A play is counted only if the tap switched the hand off. A tap that missed leaves the
          // hand active and is tried again on the next poll.
          if (!table->handActive()) ++plays;
          return false;
        }
        if (!shotTrick) {
          // A slot without a card holds no positive id, so n is the number of cards lying in the
          // trick. The picture is taken when it reaches 4.
          int n = 0;
          for (const QVariant& v : table->trick()) n += v.toInt() > 0;
          if (n == 4) {
            h.screenshot(QStringLiteral("table_trick"));
            shotTrick = true;
          }
        }
        if (!shotBoard && table->rounds() >= 2) {
          h.screenshot(QStringLiteral("table_scoreboard"));
          shotBoard = true;
        }
        return false;
      },
      180000);
  ASSERT_TRUE(finished);
  // A timeout is ruled out above. This minimum also shows that the game was played by taps on
  // cards.
  EXPECT_GT(plays, 10);
  EXPECT_TRUE(triedDimmed);

  // The game-over panel over the table; a guest posts nothing.
  QQuickItem* panel = gameover::group();
  ASSERT_NE(panel, nullptr);
  finishEntrances(panel);
  h.wait(50);
  h.screenshot(QStringLiteral("table_gameover"));
  const QStringList texts = h.texts(panel);
  // The first score is the guest's own side, and 14 or more wins: 14 to 9 expects the blue line,
  // 13 to 14 the red one.
  const corvane::ScorePair s = game->deviceScore();
  const bool win = s[0] > 13;
  EXPECT_TRUE(texts.contains(win ? QStringLiteral("Blue Team Won!") : QStringLiteral("Red Team Won!")));
  EXPECT_TRUE(texts.contains(QStringLiteral("guest")));
  EXPECT_TRUE(posted_.isEmpty());

  // A tap outside the panel leaves for the launcher at once.
  alertMessage::remove();
  h.tapAt(QPointF(10, 10));
  ASSERT_EQ(exits_.size(), 1);
  EXPECT_EQ(exits_[0].toMap().value(QStringLiteral("reconnect")), QVariant(false));
}

TEST_F(TableScreen, LetterboxedOnPhonesAndTablets) {
  for (const QSize device : {QSize(640, 960), QSize(1080, 1920), QSize(1536, 2048)}) {
    // The previous scene is reset before a new window is made, since the scene manager is one
    // shared instance. The window has half the device's size, so 1080 by 1920 is shown at 540 by
    // 960, while the app state gets the full size.
    SceneManager::instance().reset();
    QuickHarness h(device.width() / 2, device.height() / 2);
    TableScene* table = enterTable(h, device, {{QStringLiteral("offline"), true}});
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(h.waitFor([&] { return table->kicks().size() > 0 || table->handActive(); }, 20000));
    h.wait(30);
    h.screenshot(QStringLiteral("table_%1x%2").arg(device.width()).arg(device.height()));
    // Every seat badge and the hand lie inside the content area.
    QQuickItem* content = h.find(QStringLiteral("content"));
    ASSERT_NE(content, nullptr);
    const QRectF area = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
    for (int p = 1; p <= 4; ++p) {
      QQuickItem* b = h.find(QStringLiteral("badge%1").arg(p));
      ASSERT_NE(b, nullptr);
      EXPECT_TRUE(area.contains(b->mapToScene(QPointF(0, 0)))) << p;
    }
    gameover::remove();
    alertMessage::remove();
  }
}

TEST_F(TableScreen, MenuLeaveEndsTheTable) {
  QuickHarness h;
  TableScene* table = enterTable(h, QSize(640, 960), {{QStringLiteral("offline"), true}});
  ASSERT_NE(table, nullptr);
  h.tap(h.find(QStringLiteral("menuBtn")));
  QQuickItem* menu = gameMenu::group();
  ASSERT_NE(menu, nullptr);
  // Opening the menu halts the match, so no computer player moves on while the test reads and taps
  // the menu.
  EXPECT_TRUE(table->game()->isPaused());
  finishEntrances(menu);
  const QStringList texts = h.texts(menu);
  EXPECT_TRUE(texts.contains(QStringLiteral("Mode: Solo Play")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Leave")));
  EXPECT_FALSE(texts.contains(QStringLiteral("Resign")));
  h.tap(h.find(QStringLiteral("menu_last"), menu));
  // The last menu entry only asks for confirmation. pill() searches the message box alone, so it
  // does not mistake the menu's own "Leave" entry for the button that confirms.
  QQuickItem* leave = pill(h, QStringLiteral("Leave"));
  ASSERT_NE(leave, nullptr);
  h.tap(leave);
  EXPECT_EQ(gameMenu::group(), nullptr);
  ASSERT_EQ(exits_.size(), 1);
  EXPECT_FALSE(table->started());
}

TEST_F(TableScreen, OnlyLegalCardsAnswerATouch) {
  QuickHarness h;
  TableScene* table = enterTable(h, QSize(640, 960), {{QStringLiteral("offline"), true}});
  ASSERT_NE(table, nullptr);
  const auto* game = table->game();
  // Several turns of the local player: the lit cards are exactly the legal ones.
  for (int turn = 0; turn < 3; ++turn) {
    ASSERT_TRUE(h.waitFor(
        [&] {
          answerDecisions(h, table);
          return table->handActive() || table->over();
        },
        30000));
    if (table->over()) break;
    // The hand is copied, not referenced: the play below removes a card from the seat, and the
    // size check compares against the hand as it was before.
    const corvane::Hand hand = game->seat(game->localNum()).hand;
    // The expected set is worked out from the match's hand, trick and trump. The table's own set
    // is compared with it, and so are the slots that light the cards.
    const corvane::Hand legal = corvane::ai::playable(hand, game->tableCards(), game->trumpSuit());
    EXPECT_EQ(table->playable(), std::set<corvane::CardId>(legal.begin(), legal.end()));
    for (const QVariant& v : table->handSlots()) {
      const QVariantMap slot = v.toMap();
      const int c = slot.value(QStringLiteral("card")).toInt();
      if (c > 0) EXPECT_EQ(slot.value(QStringLiteral("playable")).toBool(), table->playable().count(c) > 0) << c;
    }
    for (corvane::CardId c : hand)
      if (!table->playable().count(c)) EXPECT_FALSE(table->tapCard(c)) << c;
    EXPECT_TRUE(table->handActive());
    // One touch on a legal card plays exactly that card and disables the hand.
    const corvane::CardId chosen = legal.front();
    EXPECT_TRUE(table->tapCard(chosen));
    // The refusal comes from the hand being switched off, not from the card: with only one legal
    // card, front and back are the same card and the second touch is still refused.
    EXPECT_FALSE(table->tapCard(legal.back()));
    EXPECT_EQ(game->seat(game->localNum()).hand.size(), hand.size() - 1);
    bool found = false;
    // Both card and seat are compared, so the play must be credited to the local player.
    for (const auto& t : game->tableCards()) found |= t.card == chosen && t.seat == game->localNum();
    EXPECT_TRUE(found);
  }
}

TEST_F(TableScreen, OfflineCreateGameTakesItsRules) {
  QuickHarness h;
  // Rules come as a map from display name to value, nested under "rules" in the custom properties.
  // "On" has to turn into true and the number 2 has to arrive unchanged in the match's config.
  const QVariantMap rules{{QStringLiteral("Kick To Win"), QStringLiteral("On")}, {QStringLiteral("Game Points"), 2}};
  TableScene* table = enterTable(
      h, QSize(640, 960),
      {{QStringLiteral("offline"), true},
       {QStringLiteral("createGame"), true},
       {QStringLiteral("customGameProperties"), QVariantMap{{QStringLiteral("rules"), rules}}}});
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->game()->config().kickToWin);
  EXPECT_EQ(table->game()->config().gamePointsValue, 2);
  EXPECT_TRUE(table->game()->config().offline);

  // An online record without a connection to the relay: "Unable To Connect", then the launcher.
  SceneManager::instance().reset();
  QuickHarness h2;
  TableScene* online = enterTable(h2, QSize(640, 960), {{QStringLiteral("searchGame"), true}, {QStringLiteral("name"), "r1"}});
  ASSERT_NE(online, nullptr);
  // The table object exists although no match runs. The exit is reported only after the box is
  // answered, which is why the list is checked both before and after the button.
  EXPECT_FALSE(online->started());
  EXPECT_EQ(online->alertTitle(), QStringLiteral("Unable To Connect"));
  EXPECT_TRUE(exits_.isEmpty());
  online->alertButton(QStringLiteral("Okay"));
  ASSERT_EQ(exits_.size(), 1);
  EXPECT_EQ(exits_[0].toMap().value(QStringLiteral("reconnect")), QVariant(false));
}

TEST_F(TableScreen, EmoteBarAndBubbles) {
  QuickHarness h;
  // These files are written before the table is entered, as the scene takes its emotes, card back
  // and avatar from them.
  saveTable::saveTable(QVariantList{12, 99, 30}, QStringLiteral("emotes.json"));
  saveTable::saveTable(77, QStringLiteral("deck.json"));   // no such deck: the first back
  saveTable::saveTable(500, QStringLiteral("avatar.json")); // no such avatar: the first
  TableScene* table = enterTable(h, QSize(640, 960), {{QStringLiteral("offline"), true}});
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->backFrame(), 53);
  EXPECT_EQ(table->game()->seat(1).avatar, 1);
  h.tap(h.find(QStringLiteral("emoteBtn")));
  QQuickItem* bar = h.find(QStringLiteral("emoteBar"));
  ASSERT_TRUE(bar && bar->isVisible());
  EXPECT_FALSE(h.find(QStringLiteral("hand"))->isVisible());
  // The stored list has three entries and the bar shows ten. 12 and 30 are kept, the unknown 99
  // becomes emote 1, and places 4 to 10 without an entry take their own number.
  EXPECT_EQ(table->emoteSet(), (QVariantList{12, 1, 30, 4, 5, 6, 7, 8, 9, 10}));
  // The first place holds emote 12, so the bubble at position 1 must show frame 12. Choosing an
  // emote also closes the bar and brings back the hand it had replaced.
  h.tap(h.find(QStringLiteral("emoteSlot1")));
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(h.find(QStringLiteral("hand"))->isVisible());
  QQuickItem* bubble = h.find(QStringLiteral("emoteBubble1"));
  ASSERT_NE(bubble, nullptr);
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_EQ(bubble->property("frame").toInt(), 12);
  // An unknown emote id shows the first emote, never a crash.
  table->emoteTapped(4000);
  EXPECT_EQ(bubble->property("frame").toInt(), 1);
  // So does an unknown sign id at a seat.
  table->sign(1, 999);
  EXPECT_EQ(h.find(QStringLiteral("signBubble1"))->property("frame").toInt(), 1);
  // The cancel button closes the bar without an emote.
  h.tap(h.find(QStringLiteral("emoteBtn")));
  h.tap(h.find(QStringLiteral("emoteCancelBtn")));
  EXPECT_FALSE(bar->isVisible());
}

namespace {

// A drawn item's rectangle in window coordinates; for a text, the part its letters cover.
QRectF drawn(QQuickItem* item) {
  // An empty rectangle intersects nothing, so a missing item drops out of the overlap checks
  // without a special case.
  if (!item) return {};
  QRectF r(0, 0, item->width(), item->height());
  const QVariant cw = item->property("contentWidth");
  if (cw.isValid() && item->property("text").isValid()) {
    const double w = cw.toDouble();
    const int align = item->property("horizontalAlignment").toInt();
    // A text item is often wider than its letters, and its full box would report overlaps nobody
    // sees. For an item 100 wide with letters 40 wide, x is 60 when right-aligned, 30 when centred
    // and 0 otherwise.
    const double x = align == Qt::AlignRight ? item->width() - w : align == Qt::AlignHCenter ? (item->width() - w) / 2 : 0;
    r = QRectF(x, 0, w, item->property("contentHeight").toDouble());
  }
  return item->mapRectToScene(r);
}

bool shown(QQuickItem* item) {
  // Opacity is set on each item by itself, so a fully opaque child of a faded parent still cannot
  // be seen. The walk up to the root catches that, and an opacity of 0.01 or less counts as
  // hidden.
  for (QQuickItem* i = item; i; i = i->parentItem())
    if (!i->isVisible() || i->opacity() <= 0.01) return false;
  return item != nullptr;
}

// The parts of the table that must not cover one another, each with its name.
std::vector<std::pair<QString, QRectF>> tableParts(QuickHarness& h) {
  std::vector<std::pair<QString, QRectF>> parts;
  auto add = [&](const QString& name, QQuickItem* item) {
    // Parts that are not on screen are left out, so the list varies with the state of the game.
    // The names matter: overlaps() exempts pairs by the prefixes "slot" and "trick".
    if (shown(item)) parts.push_back({name, drawn(item)});
  };
  add("log", h.find(QStringLiteral("logStrip")));
  for (const char* b : {"menuBtn", "emoteBtn", "chatBtn"}) add(QString::fromLatin1(b), h.find(QString::fromLatin1(b)));
  for (int p = 1; p <= 4; ++p) {
    QQuickItem* badge = h.find(QStringLiteral("badge%1").arg(p));
    add(QStringLiteral("badge%1").arg(p), h.find(QStringLiteral("badgeBg"), badge));
    if (p != 1) add(QStringLiteral("name%1").arg(p), h.find(QStringLiteral("badgeName"), badge));
    add(QStringLiteral("trick%1").arg(p), h.find(QStringLiteral("trickSlot%1").arg(p)));
  }
  for (int i = 0; i < 12; ++i) add(QStringLiteral("slot%1").arg(i), h.find(QStringLiteral("placeholder%1").arg(i)));
  return parts;
}

// Pairs of parts that overlap (hand slots may touch one another; a trick's cards overlap by design).
QStringList overlaps(QuickHarness& h) {
  QStringList out;
  const auto parts = tableParts(h);
  for (std::size_t i = 0; i < parts.size(); ++i)
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      const QString& a = parts[i].first;
      const QString& b = parts[j].first;
      if ((a.startsWith("slot") && b.startsWith("slot")) || (a.startsWith("trick") && b.startsWith("trick"))) continue;
      // More than one unit in both directions is needed to count, which forgives rounding at
      // shared edges: a strip 0.5 by 40 passes, one 3 by 40 is reported as a pair such as
      // "log/badge2".
      const QRectF cut = parts[i].second.intersected(parts[j].second);
      if (cut.width() > 1 && cut.height() > 1) out << a + "/" + b;
    }
  return out;
}

// The local hand as drawn: every held card at one of the first n slots, none at another.
bool handClosedUp(QuickHarness& h, const corvane::Hand& hand, const QString& device, QString* why) {
  // Collects the slot index of each card. n cards in n different slots, all with an index below n,
  // leave no gap, so the size of this set at the end decides the result.
  std::set<int> used;
  for (corvane::CardId c : hand) {
    QQuickItem* item = h.find(QStringLiteral("card%1").arg(c));
    if (!shown(item)) {
      *why = QStringLiteral("card %1 not drawn").arg(c);
      return false;
    }
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    int found = -1;
    for (int i = 0; i < 12; ++i) {
      QQuickItem* slot = h.find(QStringLiteral("placeholder%1").arg(i));
      const QPointF s = slot->mapToScene(QPointF(slot->width() / 2, slot->height() / 2));
      if (std::abs(s.x() - at.x()) < 2 && std::abs(s.y() - at.y()) < 2) found = i;
    }
    // found is -1 for a card whose centre is within 2 units of no slot, such as one still in
    // flight. With four cards left, slots 0 to 3 are accepted and a card at slot 4 means that the
    // hand did not close up.
    if (found < 0 || found >= int(hand.size())) {
      *why = QStringLiteral("%1: card %2 at slot %3 of %4").arg(device).arg(c).arg(found).arg(hand.size());
      return false;
    }
    used.insert(found);
  }
  if (used.size() != hand.size()) *why = QStringLiteral("two cards share a slot");
  return used.size() == hand.size();
}

// The newest line of the log lies whole inside the strip, and so does the top line.
bool logLinesWhole(QuickHarness& h, QString* why) {
  auto* view = h.find(QStringLiteral("logView"));
  if (!view) return false;
  const QRectF box = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
  QQuickItem* content = qvariant_cast<QQuickItem*>(view->property("contentItem"));
  double newest = -1e9;
  QRectF newestRect;
  // The newest line is found by its position, the lowest one drawn, because the order of child
  // items need not follow the order on screen. Hidden and empty lines are passed over.
  for (QQuickItem* line : content->childItems()) {
    if (!line->isVisible() || line->property("text").toString().isEmpty()) continue;
    const QRectF r = line->mapRectToScene(QRectF(0, 0, line->width(), line->height()));
    if (r.y() > newest) {
      newest = r.y();
      newestRect = r;
    }
    // What shows of a line is whole rows of its text, never a row cut through.
    const QRectF local = line->mapRectFromScene(box).intersected(QRectF(0, 0, line->width(), line->height()));
    // The visible part of a line is measured in row heights. With rows 20 high, 40 visible units
    // make 2 rows and pass, while 30 make 1.5 and are reported as cut. Lines outside the strip
    // have no visible height and are not judged.
    const double rows = local.height() / view->property("lineH").toDouble();
    if (local.height() > 1 && std::abs(rows - std::round(rows)) > 0.05) {
      *why = QStringLiteral("cut: ") + line->property("text").toString();
      return false;
    }
  }
  // The rectangle is drawn in by one unit on each side, so rounding at the strip's edge does not
  // fail a line that is whole.
  if (!box.contains(newestRect.adjusted(1, 1, -1, -1))) {
    *why = QStringLiteral("newest line outside the strip");
    return false;
  }
  return true;
}

// The "pick a sign" label centred 120 units left of the right edge and 680 above the bottom.
bool pickLabelAtOwnPlace(QuickHarness& h, double x, double y) {
  QQuickItem* label = h.find(QStringLiteral("pickSignLabel"));
  QQuickItem* scene = SceneManager::instance().currentScene();
  if (!label || !scene) return false;
  // Measured in the scene's own units, so the size of the window does not enter into it. The
  // label's lift is taken off the height: a label 40 high with a lift of 10 is measured at 10, not
  // at 20.
  const QPointF centre = label->mapToItem(scene, QPointF(label->width() / 2, label->height() / 2 - label->property("lift").toDouble()));
  return std::abs(centre.x() - x) < 0.5 && std::abs(centre.y() - y) < 0.5;
}

// Adds a device size to the table fixture; the inherited setup and teardown run anew for each
// size.
class TableSizes : public TableScreen, public ::testing::WithParamInterface<QSize> {};

}  // namespace

TEST_P(TableSizes, AWholeGameIsDrawnWithoutOverlapsAndTheHandClosesUp) {
  const QSize device = GetParam();
  const QString tag = QStringLiteral("%1x%2").arg(device.width()).arg(device.height());
  QuickHarness h(device.width() / 2, device.height() / 2);
  TableScene* table = enterTable(h, device, {{QStringLiteral("offline"), true}, {QStringLiteral("guest"), true}});
  ASSERT_NE(table, nullptr);
  const auto* game = table->game();
  bool shotDeal = false, shotPicker = false, shotTrick = false, shotScoring = false, sawLabel = false, sawFan = false;
  int plays = 0, begs = 0, rounds = 0, litDealers = 0, sortedDeals = 0;
  QStringList problems;
  // Problems are collected instead of asserted on the spot, so a run reports them together, each
  // marked with the device and the moment it was seen.
  auto layoutCheck = [&](const char* when) {
    const QStringList o = overlaps(h);
    if (!o.isEmpty()) problems << QStringLiteral("%1 %2: %3").arg(tag, QLatin1String(when), o.join(", "));
  };
  const bool finished = h.waitFor(
      [&] {
        if (table->over()) return true;
        // The round number changes at a deal, and the badge is read at the first poll that sees
        // the change. The total is compared with the number of rounds at the end, so a dealer
        // without a lit badge, or a round that went by unseen, fails the test.
        if (table->rounds() != rounds) {
          // Each deal lights its dealer's badge.
          rounds = table->rounds();
          const int pos = game->offsetPos(game->dealer());
          const QColor fill = h.find(QStringLiteral("badgeBg"), h.find(QStringLiteral("badge%1").arg(pos)))
                                  ->property("color").value<QColor>();
          litDealers += fill.alphaF() > 0.5;
        }
        if (!shotDeal && !table->kicks().isEmpty()) {
          h.wait(40);
          h.screenshot(QStringLiteral("deal_") + tag);
          layoutCheck("deal");
          shotDeal = true;
        }
        if (table->kickCount() >= 2 && table->kicksFanned()) {
          h.wait(30);
          QQuickItem* k0 = h.find(QStringLiteral("kick0"));
          QQuickItem* k1 = h.find(QStringLiteral("kick1"));
          // The fan is asked about a second time because the wait lets the game run on and the
          // kicks may have been gathered up meanwhile. The second kick must lie more than 10 units
          // lower than the first.
          sawFan |= table->kicksFanned() && k1->mapToScene(QPointF()).y() > k0->mapToScene(QPointF()).y() + 10;
        }
        const corvane::Hand& hand = game->seat(game->localNum()).hand;
        if (hand.size() > 6 && table->handActive()) {
          // The extra cards of an allowed beg are laid out with the rest, by suit.
          std::vector<std::pair<int, corvane::Suit>> bySlot;
          for (corvane::CardId c : hand) bySlot.push_back({table->cardSlot(c), corvane::deck::suitOf(c)});
          std::sort(bySlot.begin(), bySlot.end());
          // A suit's rank is its index in the sort order. Read from the first slot to the last,
          // ranks may stay or rise: 0, 0, 1, 3 is sorted, 0, 2, 1 is not.
          auto rank = [](corvane::Suit s) {
            return int(std::find(card::kSortOrder.begin(), card::kSortOrder.end(), s) - card::kSortOrder.begin());
          };
          bool ordered = true;
          for (std::size_t i = 1; i < bySlot.size(); ++i) ordered &= rank(bySlot[i - 1].second) <= rank(bySlot[i].second);
          if (!ordered) problems << tag + ": an extra deal left the hand unsorted";
          // Runs on each poll that finds such a hand, so the count can exceed the number of deals;
          // the end of the test only asks whether it is zero.
          ++sortedDeals;
        }
        if (answerBoxes(h, begs)) return false;
        if (table->pickerOpen()) {
          QQuickItem* picker = h.find(QStringLiteral("signPicker"));
          // The label rises at the picker's first tick; the log and the emote button give way.
          if (!sawLabel && h.waitFor([&] { return shown(h.find(QStringLiteral("pickSignLabel"))); }, 2000)) {
            h.wait(200);
            sawLabel = true;
            EXPECT_FALSE(shown(h.find(QStringLiteral("logStrip"))));
            EXPECT_FALSE(shown(h.find(QStringLiteral("emoteBtn"))));
            const QRectF label = drawn(h.find(QStringLiteral("pickSignLabel")));
            const QRectF screen = h.find(QStringLiteral("content"))->mapRectToScene(
                QRectF(0, 0, h.find(QStringLiteral("content"))->width(), h.find(QStringLiteral("content"))->height()));
            EXPECT_TRUE(screen.contains(label)) << tag.toStdString();
            // A tap on the label opens the partner-signs page, each sign with its picture.
            h.tap(h.find(QStringLiteral("pickSignLabel")));
            QQuickItem* page = instructions::group();
            EXPECT_NE(page, nullptr) << tag.toStdString();
            if (page) {
              const QString html = h.find(QStringLiteral("pageText"), page)->property("text").toString();
              // The closing quote in the pattern is part of the check: without it, sign/1 would
              // also be found in sign/12, and a missing picture for sign 1 would go unnoticed.
              for (int id = 1; id <= 24; ++id)
                EXPECT_TRUE(html.contains(QStringLiteral("image://sprite/sign/%1\"").arg(id))) << id;
              h.screenshot(QStringLiteral("signsPage_") + tag);
              instructions::remove();
            }
            // The label's rectangle was taken before the page was opened, and the page is removed
            // again before the buttons are measured. Label, trick slots and hand slots are drawn
            // in by one or two units to forgive touching edges; badges and the menu button are
            // not.
            for (int id = 1; id <= 12; ++id) {
              const QRectF b = drawn(h.find(QStringLiteral("sign%1").arg(id), picker));
              EXPECT_FALSE(b.intersects(label.adjusted(1, 1, -1, -1))) << tag.toStdString() << " sign " << id;
              for (int p = 1; p <= 4; ++p) {
                EXPECT_FALSE(b.intersects(drawn(h.find(QStringLiteral("trickSlot%1").arg(p))).adjusted(2, 2, -2, -2)))
                    << tag.toStdString() << " sign " << id << " trick " << p;
                QQuickItem* bg = h.find(QStringLiteral("badgeBg"), h.find(QStringLiteral("badge%1").arg(p)));
                if (shown(bg)) EXPECT_FALSE(b.intersects(drawn(bg))) << tag.toStdString() << " sign " << id << " badge " << p;
              }
              // Nor the hand: its cards and the faint places of its two rows.
              for (int i = 0; i < 12; ++i)
                EXPECT_FALSE(b.intersects(drawn(h.find(QStringLiteral("placeholder%1").arg(i))).adjusted(1, 1, -1, -1)))
                    << tag.toStdString() << " sign " << id << " hand slot " << i;
              if (shown(h.find(QStringLiteral("menuBtn"))))
                EXPECT_FALSE(b.intersects(drawn(h.find(QStringLiteral("menuBtn"))))) << tag.toStdString();
            }
          }
          if (!shotPicker) {
            // Where the screen has room, the picker stands at its own place: its origin
            // sH - 480 - hH - yOffset / 2 below the sign layer's.
            const auto& a = corvane::AppState::instance();
            // The sign layer starts at 335 on a short screen, without any offset, and otherwise at
            // 385 plus the vertical offset. The picker's expected place is counted from there.
            const double signOrigin = a.isShort() ? 335 : 385 + a.yOffset();
            const double own = signOrigin + a.sH() - 480 - a.hH() - 0.5 * a.yOffset();
            QQuickItem* scene = SceneManager::instance().currentScene();
            // Of the sizes used here only 1080 by 2340 has a ratio of 2 or more (about 2.17). 1080
            // by 1920 has 1.78 and the other two less, so on them neither picker nor label is held
            // to this place.
            if (device.height() * 1.0 / device.width() >= 2) {
              EXPECT_TRUE(scene->property("pickerAtPart").toBool()) << tag.toStdString();
              EXPECT_NEAR(picker->y(), own, 0.5) << tag.toStdString();
              EXPECT_TRUE(pickLabelAtOwnPlace(h, a.sW() - 120, a.sH() - 680)) << tag.toStdString();
            }
            h.screenshot(QStringLiteral("picker_") + tag);
            shotPicker = true;
          }
          tapFirstSign(h, table);
          return false;
        }
        if (table->handActive()) {
          // The layout is checked on each poll that finds the hand active, because the trick, the
          // log and the badges change between turns.
          layoutCheck("turn");
          h.wait(15);  // the deal's flight into the slots
          const corvane::CardId c = *table->playable().begin();
          h.tap(h.find(QStringLiteral("card%1").arg(c)));
          if (!table->handActive()) {
            ++plays;
            QString why;
            // The hand is read again after the tap, without the card just played. The remaining
            // cards are checked at once, so they must already stand in the first slots.
            if (!handClosedUp(h, game->seat(game->localNum()).hand, tag, &why)) problems << why;
          }
          return false;
        }
        if (!shotTrick) {
          int n = 0;
          for (const QVariant& v : table->trick()) n += v.toInt() > 0;
          if (n == 4) {
            h.wait(10);
            h.screenshot(QStringLiteral("trick_") + tag);
            shotTrick = true;
          }
        }
        const QVariantList lines = table->logLines();
        const QString last = lines.isEmpty() ? QString() : lines.last().toMap().value(QStringLiteral("text")).toString();
        // A round's scoring ends in the log either with a line saying who won GAME or with one
        // saying that the points were tied. Testing for both makes sure that the longest state of
        // the log is checked whichever way the round went.
        if (!shotScoring && (last.endsWith(QStringLiteral("won GAME.")) || last.startsWith(QStringLiteral("GAME points tied")))) {
          h.wait(40);  // the strip's scroll
          QString why;
          if (!logLinesWhole(h, &why)) problems << tag + " scoring: " + why;
          h.screenshot(QStringLiteral("scoring_") + tag);
          layoutCheck("scoring");
          shotScoring = true;
        }
        return false;
      },
      180000);
  ASSERT_TRUE(finished);
  EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
  EXPECT_GT(plays, 5);
  EXPECT_TRUE(sawLabel);
  EXPECT_TRUE(shotScoring);
  EXPECT_EQ(litDealers, rounds);
  // A beg that is allowed or a second kick depends on how the game runs, so their absence is only
  // printed. The label, the scoring and the lit dealers are required above.
  if (sortedDeals == 0) std::cout << "no allowed beg in this game at " << tag.toStdString() << "\n";
  if (!sawFan) std::cout << "no second kick in this game at " << tag.toStdString() << "\n";

  // At the end the emote, menu and chat buttons are off.
  for (const char* b : {"menuBtn", "emoteBtn", "chatBtn"})
    EXPECT_DOUBLE_EQ(h.find(QString::fromLatin1(b))->opacity(), 0.5) << b;
  // The call goes to the controller directly, so the refusal is shown to come from the table and
  // not just from a faded button.
  table->openMenu();
  EXPECT_EQ(gameMenu::group(), nullptr);
  QQuickItem* panel = gameover::group();
  ASSERT_NE(panel, nullptr);
  finishEntrances(panel);
  h.wait(50);
  h.screenshot(QStringLiteral("gameover_") + tag);
}

INSTANTIATE_TEST_SUITE_P(Devices, TableSizes, ::testing::Values(QSize(640, 960), QSize(1080, 1920), QSize(1536, 2048), QSize(1080, 2340)),
                         [](const ::testing::TestParamInfo<QSize>& i) {
                           // Test names may hold only letters, digits and underscores, so the size
                           // is written as in d640x960.
                           return "d" + std::to_string(i.param.width()) + "x" + std::to_string(i.param.height());
                         });

TEST_F(TableScreen, TheTrickFliesToItsWinner) {
  // Overrides the fixture's factor of 40, at which the sweep would last under 10 ms and hardly a
  // frame would fall inside it. It has to be set before the table is entered.
  TableScene::setTimeScale(3);
  QuickHarness h;
  TableScene* table = enterTable(h, QSize(640, 960), {{QStringLiteral("offline"), true}});
  ASSERT_NE(table, nullptr);
  // Where each trick card is drawn on every frame of the first sweep, from its start.
  QElapsedTimer clock;
  int winner = 0;
  std::vector<std::array<QPointF, 4>> frames;
  std::vector<qint64> at;
  std::array<QPointF, 4> homes;
  // Only the first sweep is recorded; later ones return at once because the winner is already set.
  // The slots give the starting points because they stay in place, while the cards themselves
  // begin to move.
  QObject::connect(table, &TableScene::trickSwept, [&](int pos) {
    if (winner) return;
    winner = pos;
    clock.start();
    for (int p = 1; p <= 4; ++p) {
      QQuickItem* s = h.find(QStringLiteral("trickSlot%1").arg(p));
      homes[std::size_t(p - 1)] = s->mapToScene(QPointF(s->width() / 2, s->height() / 2));
    }
  });
  // Sampling follows the frames shown, not a timer, so each entry is a picture the player could
  // have seen. Places and times are appended together and share an index. Nothing is stored before
  // the sweep or later than 400 ms after it began.
  QObject::connect(h.window(), &QQuickWindow::frameSwapped, [&] {
    if (!winner || clock.elapsed() > 400) return;
    std::array<QPointF, 4> f;
    for (int p = 1; p <= 4; ++p) {
      QQuickItem* c = h.find(QStringLiteral("trick%1").arg(p));
      f[std::size_t(p - 1)] = c->mapToScene(QPointF(c->width() / 2, c->height() / 2));
    }
    frames.push_back(f);
    at.push_back(clock.elapsed());
  });
  ASSERT_TRUE(h.waitFor(
      [&] {
        answerDecisions(h, table);
        if (table->handActive()) table->tapCard(*table->playable().begin());
        if (winner && clock.elapsed() > 300) h.screenshot(QStringLiteral("table_sweep"));
        return winner && clock.elapsed() > 300;
      },
      60000));
  // The sweep lasts 300 ms at real speed, 100 ms here: around its middle every card is on
  // its way from its slot toward the winner's side, neither still at its slot nor gone.
  const QPointF target = [&] {
    auto* scene = SceneManager::instance().currentScene();
    const double sW = scene->width(), sH = scene->height();
    // One point beyond each edge, in the order bottom, right, top, left, matching winner positions
    // 1 to 4. For a scene of 640 by 960, winner 2 gives (740, 280). The point is mapped to the
    // window because the sampled centres are in window coordinates.
    const QPointF off[4] = {{sW / 2, sH + 100}, {sW + 100, sH / 2 - 200}, {sW / 2, -100}, {-100, sH / 2 - 200}};
    return scene->mapToScene(off[winner - 1]);
  }();
  int midFrames = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Only the middle half of the 100 ms is judged, since near either end a card may rightly be at
    // its slot or at its goal.
    if (at[i] < 25 || at[i] > 75) continue;
    ++midFrames;
    for (int p = 0; p < 4; ++p) {
      const QPointF from = homes[std::size_t(p)], now = frames[i][std::size_t(p)];
      const double whole = QLineF(from, target).length();
      // Both distances must exceed a twentieth of the whole way: on a path of 500 units a card has
      // to be more than 25 from its slot and more than 25 from the goal. A card that jumps instead
      // of flying fails one of the two.
      const double gone = QLineF(from, now).length();
      const double left = QLineF(now, target).length();
      EXPECT_GT(gone, 0.05 * whole) << "card " << p + 1 << " at " << at[i] << " ms";
      EXPECT_GT(left, 0.05 * whole) << "card " << p + 1 << " at " << at[i] << " ms";
    }
  }
  // Without a frame in the middle stretch the loop above would check nothing and pass, so at least
  // one is required.
  EXPECT_GT(midFrames, 0) << frames.size() << " frames sampled";
}
