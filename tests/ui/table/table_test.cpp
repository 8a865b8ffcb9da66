#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include "config.h"
#include "quickHarness.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/gameMenu.h"
#include "src/popup/gameover.h"
#include "src/scenes/game.h"
#include "src/scenes/sceneManager.h"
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

void finishEntrances(QQuickItem* group) {
  if (!group) return;
  for (QObject* anim : group->findChildren<QObject*>(QStringLiteral("entrance")))
    QMetaObject::invokeMethod(anim, "complete");
  QCoreApplication::processEvents();
}

class TableScreen : public ::testing::Test {
 protected:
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
    for (const char* name : {"pill1", "pill2"}) {
      QQuickItem* p = h.find(QString::fromLatin1(name), box);
      if (p && p->isVisible() && p->property("label").toString() == label) return p;
    }
    return nullptr;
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
        if (QQuickItem* p = pill(h, begs % 2 ? QStringLiteral("Beg") : QStringLiteral("Stay"))) {
          if (!shotBeg) h.screenshot(QStringLiteral("table_beg"));
          shotBeg = true;
          ++begs;
          h.tap(p);
          return false;
        }
        if (QQuickItem* p = pill(h, QStringLiteral("Allow Beg"))) {
          h.tap(p);
          return false;
        }
        if (table->pickerOpen()) {
          // The first sign the partner can answer: a tap on page 1, the controller for page 2.
          const QVariantList list = table->signList();
          for (int id = 1; id <= 23; ++id) {
            if (id == 12 || list[id].toInt() <= 0) continue;
            QQuickItem* b = id < 12 ? h.find(QStringLiteral("sign%1").arg(id)) : nullptr;
            if (b) h.tap(b);
            else table->pickSign(id);
            ++picks;
            break;
          }
          return false;
        }
        if (table->handActive()) {
          const auto& legal = table->playable();
          const auto& hand = game->seat(game->localNum()).hand;
          if (!triedDimmed)
            for (corvane::CardId c : hand)
              if (!legal.count(c)) {
                // A dimmed card does not answer a touch.
                h.tap(h.find(QStringLiteral("card%1").arg(c)));
                EXPECT_TRUE(table->handActive());
                triedDimmed = true;
                break;
              }
          h.wait(20);  // the card's flight into its slot
          const corvane::CardId c = *legal.begin();
          h.tap(h.find(QStringLiteral("card%1").arg(c)));
          if (!table->handActive()) ++plays;
          return false;
        }
        if (!shotTrick) {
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
  EXPECT_GT(plays, 10);
  EXPECT_TRUE(triedDimmed);

  // The game-over panel over the table; a guest posts nothing.
  QQuickItem* panel = gameover::group();
  ASSERT_NE(panel, nullptr);
  finishEntrances(panel);
  h.wait(50);
  h.screenshot(QStringLiteral("table_gameover"));
  const QStringList texts = h.texts(panel);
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
  EXPECT_TRUE(table->game()->isPaused());
  finishEntrances(menu);
  const QStringList texts = h.texts(menu);
  EXPECT_TRUE(texts.contains(QStringLiteral("Mode: Solo Play")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Leave")));
  EXPECT_FALSE(texts.contains(QStringLiteral("Resign")));
  h.tap(h.find(QStringLiteral("menu_last"), menu));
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
          if (QQuickItem* p = pill(h, QStringLiteral("Stay"))) h.tap(p);
          if (QQuickItem* p = pill(h, QStringLiteral("Allow Beg"))) h.tap(p);
          if (table->pickerOpen()) {
            const QVariantList l = table->signList();
            for (int id = 1; id <= 23; ++id)
              if (id != 12 && l[id].toInt() > 0) {
                table->pickSign(id);
                break;
              }
          }
          return table->handActive() || table->over();
        },
        30000));
    if (table->over()) break;
    const corvane::Hand hand = game->seat(game->localNum()).hand;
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
    EXPECT_FALSE(table->tapCard(legal.back()));
    EXPECT_EQ(game->seat(game->localNum()).hand.size(), hand.size() - 1);
    bool found = false;
    for (const auto& t : game->tableCards()) found |= t.card == chosen && t.seat == game->localNum();
    EXPECT_TRUE(found);
  }
}

TEST_F(TableScreen, OfflineCreateGameTakesItsRules) {
  QuickHarness h;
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

  // An online record is not set up here: back to the launcher.
  SceneManager::instance().reset();
  QuickHarness h2;
  TableScene* online = enterTable(h2, QSize(640, 960), {{QStringLiteral("searchGame"), true}, {QStringLiteral("name"), "r1"}});
  ASSERT_NE(online, nullptr);
  EXPECT_FALSE(online->started());
  ASSERT_EQ(exits_.size(), 1);
  EXPECT_EQ(exits_[0].toMap().value(QStringLiteral("reconnect")), QVariant(false));
}

TEST_F(TableScreen, EmoteBarAndBubbles) {
  QuickHarness h;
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
  EXPECT_EQ(table->emoteSet(), (QVariantList{12, 1, 30, 4, 5, 6, 7, 8, 9, 10}));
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
