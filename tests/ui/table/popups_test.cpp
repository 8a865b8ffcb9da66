/*
 * Opens a popup in a harness window, works it by taps or by calls on its controller, and reads the
 * outcome from labels, stored files, recorded sounds and callback arguments. A test reaches an
 * open popup through its namespace's group(), which is null once the popup has closed, and the
 * controller through that item. Storage folder, sound observer, poster and mail opener are shared
 * by the whole process, so the fixture puts them back after each test. The game-over tests also
 * need their stored files written and a match started before the panel is shown.
 */
#include <cmath>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include "quickHarness.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/gameMenu.h"
#include "src/popup/gameover.h"
#include "src/popup/message.h"
#include "src/scripts/match/GameClass.h"
#include "src/scripts/sfx.h"

// The table's popups on screen: the game menu's switches and what they store, the chat
// panel's refusals, and the game-over panel's rows and statistics post.
using corvane::testing::QuickHarness;

namespace {

// Jumps the popup's opening animations to their end, so that a test sees items at their final
// place and not in mid-flight. The animations are found by object name at any depth, and pending
// events are then handled before returning. A null group does nothing.
void settle(QQuickItem* group) {
  if (!group) return;
  for (QObject* anim : group->findChildren<QObject*>(QStringLiteral("entrance")))
    QMetaObject::invokeMethod(anim, "complete");
  QCoreApplication::processEvents();
}

template <class T>
T* controllerOf(QQuickItem* group) {
  return group ? qobject_cast<T*>(group->property("ctl").value<QObject*>()) : nullptr;
}

class TablePopups : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running without a valid temporary folder. The
  // folder belongs to the fixture object, which is new for each test, so switches stored by one
  // test do not reach the next.
  void SetUp() override {
    ASSERT_TRUE(data_.isValid());
    saveTable::setFolder(data_.path());
    corvane::AppState::instance().startUp(config::contentArea(640, 960), "android", "device",
                                          QDateTime::currentSecsSinceEpoch());
    sfx::setObserver([this](const QString& name, double) { sounds_ << name; });
  }
  // The sound observer captures this fixture, and the posters and mail openers capture locals of a
  // test body. They are cleared here because they would otherwise outlive what they refer to.
  void TearDown() override {
    gameMenu::remove();
    message::remove();
    gameover::remove();
    alertMessage::remove();
    sfx::setObserver({});
    gameover::setPoster({});
    gameMenu::setMailOpener({});
    saveTable::setFolder(QString());
  }
  QTemporaryDir data_;
  QStringList sounds_;
};

}  // namespace

TEST_F(TablePopups, GameMenuSwitchesAreStoredAtOnce) {
  QuickHarness h;
  QList<bool> followed;
  // The outer optional tells whether the close callback ran, the inner one is the value it was
  // given. Outer empty means still open, inner empty means closed without an answer, and an inner
  // false is what the close button gives.
  std::optional<std::optional<bool>> closed;
  gameMenu::MatchInfo info;
  info.partnerSigns = [&](bool on) { followed << on; };
  gameMenu::show(h.view(), [&](std::optional<bool> c, bool) { closed = c; }, info);
  settle(gameMenu::group());
  auto label = [&](const char* key) {
    QQuickItem* b = h.find(QStringLiteral("menu_%1").arg(QLatin1String(key)), gameMenu::group());
    return b ? b->property("label").toString() : QString();
  };
  EXPECT_EQ(label("sound"), "Sound: On");
  EXPECT_EQ(label("partnerSigns"), "Partner Signs: On");

  h.tap(h.find("menu_sound"));
  EXPECT_EQ(label("sound"), "Sound: Off");
  // Sound is stored as a volume in text form, "0" for off and ".4" for on, and the file changes
  // with the tap itself, not when the menu closes.
  EXPECT_EQ(saveTable::loadTable("soundOff.json").toString(), "0");
  EXPECT_EQ(sfx::volume(), 0.0);
  h.tap(h.find("menu_sound"));
  EXPECT_EQ(label("sound"), "Sound: On");
  EXPECT_EQ(saveTable::loadTable("soundOff.json").toString(), ".4");

  h.tap(h.find("menu_partnerSigns"));
  EXPECT_EQ(label("partnerSigns"), "Partner Signs: Off");
  // This switch is stored by the presence of a value: off writes one, on leaves none to load. A
  // fresh folder therefore starts with the signs on.
  EXPECT_TRUE(saveTable::loadTable("partnerSign.json").isValid());
  h.tap(h.find("menu_partnerSigns"));
  EXPECT_EQ(label("partnerSigns"), "Partner Signs: On");
  EXPECT_FALSE(saveTable::loadTable("partnerSign.json").isValid());
  EXPECT_EQ(followed, (QList<bool>{false, true}));

  // Every button plays the button sound; the menu stays open.
  EXPECT_EQ(sounds_.count("button"), 4);
  EXPECT_FALSE(closed.has_value());

  // A drag outside the panel does not close it; a tap does, with no value.
  QQuickItem* backdrop = h.find("backdrop", gameMenu::group());
  ASSERT_NE(backdrop, nullptr);
  QMetaObject::invokeMethod(controllerOf<gameMenu::GameMenuController>(gameMenu::group()), "backdropReleased",
                            Q_ARG(qreal, 10), Q_ARG(qreal, 10), Q_ARG(qreal, 30), Q_ARG(qreal, 10));
  EXPECT_FALSE(closed.has_value());
  h.tapAt(QPointF(10, 10));
  ASSERT_TRUE(closed.has_value());
  EXPECT_FALSE(closed->has_value());
  EXPECT_EQ(gameMenu::group(), nullptr);
}

TEST_F(TablePopups, GameMenuSupportMailAndCloseButton) {
  QuickHarness h;
  QList<QUrl> mails;
  gameMenu::setMailOpener([&](const QUrl& u) { mails << u; });
  std::optional<std::optional<bool>> closed;
  gameMenu::show(h.view(), [&](std::optional<bool> c, bool) { closed = c; }, {});
  settle(gameMenu::group());
  h.tap(h.find("menu_support"));
  ASSERT_EQ(mails.size(), 1);
  EXPECT_TRUE(mails[0].toString(QUrl::FullyDecoded).contains("User ID: Guest"));
  h.tap(h.find("closeBtn", gameMenu::group()));
  ASSERT_TRUE(closed.has_value());
  EXPECT_EQ(*closed, std::optional<bool>(false));
}

TEST_F(TablePopups, ChatPanelRefusals) {
  QuickHarness h;
  auto& app = corvane::AppState::instance();
  QList<std::pair<QString, bool>> sent;
  message::show(h.view(), false, [&](const QString& t, bool team) { sent << std::make_pair(t, team); });
  auto* ctl = controllerOf<message::MessageController>(message::group());
  ASSERT_NE(ctl, nullptr);
  EXPECT_EQ(ctl->audienceLabel(), "Send To: Everyone");
  EXPECT_FALSE(ctl->canSend());
  EXPECT_EQ(ctl->submit(1000), message::Verdict::Empty);

  // The limit is 64 bytes of UTF-8, not 64 characters: 70 one-byte letters are cut to 64, while 40
  // two-byte letters would need 80 bytes and are cut to 32.
  ctl->setText(QString(70, QLatin1Char('a')));
  EXPECT_EQ(ctl->text().size(), 64);
  ctl->setText(QString::fromUtf8("\xc3\xa9").repeated(40));  // two bytes each: 32 fit
  EXPECT_EQ(ctl->text().size(), 32);

  // The pause is counted from the last message sent: with t = 5000, a submit at 5002 is refused
  // and one at 5003 goes out. The refusals leave lastMsg at 5000, which is why the submit at t + 3
  // passes although one at t + 10 was tried before it.
  const qint64 t = 5000;
  app.setLastMsg(t);
  ctl->setText("hello there");
  EXPECT_EQ(ctl->submit(t + 2), message::Verdict::Refused);  // too soon
  EXPECT_FALSE(ctl->fieldShown());
  ASSERT_NE(alertMessage::group(), nullptr);
  EXPECT_TRUE(h.texts(alertMessage::group()).contains("Your message cannot be sent."));
  EXPECT_EQ(sounds_.count("error"), 1);
  alertMessage::remove();

  ctl->setText("you wanker");
  EXPECT_EQ(ctl->submit(t + 10), message::Verdict::Refused);  // a bad word
  EXPECT_EQ(app.lastMsg(), t);
  EXPECT_EQ(ctl->text(), "you wanker");  // kept for editing
  EXPECT_TRUE(sent.isEmpty());
  alertMessage::remove();

  ctl->toggleAudience();
  EXPECT_EQ(ctl->audienceLabel(), "Send to: Team Only");
  ctl->setText("good luck");
  EXPECT_EQ(ctl->submit(t + 3), message::Verdict::Sent);
  EXPECT_EQ(app.lastMsg(), t + 3);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0], std::make_pair(QString("good luck"), true));
  EXPECT_EQ(message::group(), nullptr);
}

namespace {
// A match at its start: seats, names and the local player's seat; no cards needed.
struct StartedMatch {
  // The match is given pointers to clock, view and sender. They are declared before it because
  // members are destroyed in reverse order, so the match goes first.
  corvane::VirtualScheduler clock;
  corvane::ITableView view;
  corvane::ITableSender sender;
  std::unique_ptr<corvane::GameClass> game;
  explicit StartedMatch(int localSeat) {
    corvane::MatchConfig cfg;
    cfg.userId = "me";
    game = std::make_unique<corvane::GameClass>(cfg, &clock, &view, &sender, 3);
    game->initGame();
    std::vector<corvane::LobbySeat> seats;
    for (int s = 1; s <= 4; ++s) {
      corvane::LobbySeat e;
      e.num = s;
      e.name = QStringLiteral("P%1").arg(s);
      e.comp = s != localSeat;
      e.id = e.comp ? QStringLiteral("comp-%1").arg(s) : QStringLiteral("me");
      e.isLocal = !e.comp;
      e.avatar = s == 3 ? 999 : s;
      seats.push_back(e);
    }
    game->startGame({game->deck(), 1}, seats);
  }
};
}  // namespace

TEST_F(TablePopups, GameOverRowsPostAndClose) {
  QuickHarness h;
  QList<gameover::Statistics> posted;
  gameover::setPoster([&](const gameover::Statistics& s) { posted << s; });
  // The panel posts as it opens, so the sign-in file has to exist before show is called. The fresh
  // rateApp time keeps a rate prompt from coming up.
  saveTable::saveTable(QDateTime::currentSecsSinceEpoch(), "rateApp.json");
  saveTable::saveTable("B00K", "bkId.json");  // signed in

  StartedMatch m(2);
  int closes = 0;
  gameover::show(h.view(), false, {3, 14}, *m.game, [&] { ++closes; });
  QQuickItem* panel = gameover::group();
  ASSERT_NE(panel, nullptr);
  auto* ctl = controllerOf<gameover::GameoverController>(panel);
  ASSERT_NE(ctl, nullptr);
  // Local seat 2: own seats 2 and 4 on blue rows, then 1 and 3 on red, trophies on red.
  const QVariantList rows = ctl->rows();
  ASSERT_EQ(rows.size(), 4);
  const int order[] = {2, 4, 1, 3};
  for (int i = 0; i < 4; ++i) {
    const QVariantMap r = rows[i].toMap();
    EXPECT_EQ(r["seat"].toInt(), order[i]);
    EXPECT_EQ(r["blue"].toBool(), i < 2);
    EXPECT_EQ(r["trophy"].toBool(), i >= 2);
    EXPECT_EQ(r["more"].toBool(), false);  // the local player and computers
  }
  EXPECT_EQ(rows[3].toMap()["avatar"].toInt(), 1);  // no such avatar: the first
  EXPECT_EQ(ctl->resultLine(), "Red Team Won!");
  EXPECT_EQ(ctl->pointsLine(), "Points Earned: 0");
  EXPECT_FALSE(sounds_.contains("cuckoo"));  // no win, no sound

  // Posted once, at opening, as the twenty statistics.
  ASSERT_EQ(posted.size(), 1);
  EXPECT_EQ(posted[0], gameover::gameStatistics(m.game->stats(), false));

  ctl->toggleSheet();
  EXPECT_TRUE(ctl->sheetShown());

  // A drag on the backdrop does not close; a tap outside does, at once.
  QMetaObject::invokeMethod(ctl, "backdropReleased", Q_ARG(qreal, 5), Q_ARG(qreal, 5), Q_ARG(qreal, 5), Q_ARG(qreal, 40));
  EXPECT_EQ(closes, 0);
  h.tapAt(QPointF(5, 5));
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(gameover::group(), nullptr);
}

// Without a bkId.json in the fresh folder the player counts as a guest, and that alone stops the
// post. The cuckoo still sounds for the 14 to 2 win, so the sound does not depend on being signed
// in.
TEST_F(TablePopups, GuestGameOverPostsNothing) {
  QuickHarness h;
  QList<gameover::Statistics> posted;
  gameover::setPoster([&](const gameover::Statistics& s) { posted << s; });
  saveTable::saveTable(QDateTime::currentSecsSinceEpoch(), "rateApp.json");
  StartedMatch m(1);
  gameover::show(h.view(), true, {14, 2}, *m.game, [] {});
  ASSERT_NE(gameover::group(), nullptr);
  EXPECT_TRUE(posted.isEmpty());
  EXPECT_TRUE(sounds_.contains("cuckoo"));
}

namespace {
// WCAG contrast of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
  // Each channel is made linear and weighted into a luminance from 0 to 1. White against black
  // gives 1.05 / 0.05 = 21, equal colours give 1, and the order of the two arguments does not
  // matter.
  auto lum = [](const QColor& c) {
    auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
  };
  const double x = lum(a), y = lum(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
// A row's fill may be translucent, while contrast needs the opaque colour that is seen. The top's
// alpha mixes each channel: white at 0.25 over black gives 0.25.
QColor over(const QColor& top, const QColor& under) {
  const double a = top.alphaF();
  return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a), top.greenF() * a + under.greenF() * (1 - a),
                          top.blueF() * a + under.blueF() * (1 - a));
}
}  // namespace

TEST_F(TablePopups, EveryRowOfThePointsSheetIsReadable) {
  QuickHarness h;
  StartedMatch m(1);
  gameover::show(h.view(), true, {14, 2}, *m.game, [] {});
  QQuickItem* panel = gameover::group();
  ASSERT_NE(panel, nullptr);
  h.tap(h.find("listBtn", panel));
  QQuickItem* sheet = h.find("pointsSheet", panel);
  ASSERT_TRUE(sheet && sheet->isVisible());
  const QColor panelFill("#27425e");
  int rows = 0;
  for (int i = 0; i < 11; ++i) {
    QQuickItem* row = h.find(QStringLiteral("sheetRow%1").arg(i), panel);
    if (!row) continue;  // beyond the visible part of the list
    ++rows;
    const QColor fill = over(row->property("color").value<QColor>(), panelFill);
    for (QQuickItem* text : row->childItems()) {
      const QColor ink = text->property("color").value<QColor>();
      EXPECT_GE(contrast(ink, fill), 4.5) << "row " << i << ": " << text->property("text").toString().toStdString();
    }
  }
  // Rows that were not found are skipped above, so without this minimum an empty sheet would pass.
  EXPECT_GE(rows, 6);
}

TEST_F(TablePopups, TheGameMenusLastEntryShowsWithoutScrolling) {
  // Solo and online (with its host line): the last button lies whole inside the body.
  for (const bool offline : {true, false}) {
    QuickHarness h;
    gameMenu::MatchInfo info;
    info.offline = offline;
    info.hostNr = 1;
    info.seats = {{1, "Hosting"}};
    gameMenu::show(h.view(), [](std::optional<bool>, bool) {}, info);
    settle(gameMenu::group());
    QQuickItem* body = h.find("body", gameMenu::group());
    QQuickItem* last = h.find("menu_last", gameMenu::group());
    ASSERT_TRUE(body && last);
    // Body and button have different parents and offsets, so both rectangles are mapped to the
    // window before they are compared. contains() asks for the whole button, so one cut at the
    // body's lower edge fails.
    const QRectF seen = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
    const QRectF button = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
    EXPECT_TRUE(seen.contains(button)) << (offline ? "solo" : "online");
    EXPECT_EQ(last->property("label").toString(), offline ? "Leave" : "Resign");
    gameMenu::remove();
  }
}

TEST_F(TablePopups, APopupTitleLeavesRoomForTheCloseButton) {
  QuickHarness h;
  for (const QString title : {QStringLiteral("Connection Problem"), QStringLiteral("The host has left"),
                              QStringLiteral("A title far too long for the bar of any box")}) {
    alertMessage::show(h.view(), title, QStringLiteral("Text"), QStringLiteral("Okay"));
    settle(alertMessage::group());
    QQuickItem* text = h.find("title", alertMessage::group());
    QQuickItem* close = h.find("closeBtn", alertMessage::group());
    ASSERT_TRUE(text && close && close->isVisible());
    // The letters are taken as centred in their item: with an item 200 wide and letters 120 wide
    // they run from 40 to 160. The cap at the item's width keeps the left edge from going negative
    // when a title is too long.
    const double painted = std::min(text->property("contentWidth").toDouble(), text->width());
    const QRectF letters = text->mapRectToScene(QRectF((text->width() - painted) / 2, 0, painted, text->height()));
    const QRectF button = close->mapRectToScene(QRectF(0, 0, close->width(), close->height()));
    EXPECT_LT(letters.right(), button.left()) << title.toStdString();
    alertMessage::remove();
  }
}
