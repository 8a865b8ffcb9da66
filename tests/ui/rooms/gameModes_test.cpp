/*
 * Tests the Game Center: the list of rooms, its live changes and each way of leaving it. Tests
 * fill connected and lobby, and open() gives the popup links that read them, so both must be set
 * before open() for rooms to be listed at the start. Later changes go through addRoom, updateRoom
 * and removeRoom, which find a row by room name. Leaving by a control, by a tap outside or by
 * joining a room appends a Result to done, where action and roomName tell what was chosen. Rows
 * are looked up after a frame has been grabbed, since a new row may have no item before that.
 */
#include <QCoreApplication>
#include <QTest>

#include "roomsTestSupport.h"
#include "src/popup/alertMessage.h"
#include "src/popup/customRules.h"
#include "src/popup/gameModes.h"
#include "src/popup/instructions.h"
#include "src/popup/textEntry.h"

using gameModes::RoomListEntry;
using gameModes::RoomMap;
using namespace roomsTest;

namespace {
// The band behind a row is a second sign of its state: this colour goes with a usable join button,
// kGoneBand with every state that cannot be joined.
const QColor kAvailableBand = rgba(0, 0, 0, 0.1);
const QColor kGoneBand = rgba(0.73, 0.3, 0.3, 0.5);

// A room with a host and its playerMax property (the entry's limit unless given).
RoomListEntry room(const QString& name, const QString& host, int count = 1, int max = 4, QVariantMap props = {},
                   bool open = true, bool visible = true) {
  // An empty host leaves the property out altogether, so tests can build rooms that have only a
  // creator or neither.
  if (!host.isEmpty()) props.insert("host", host);
  // A playerMax passed in props wins over max. This lets a test give the property and the entry's
  // own limit different values.
  if (!props.contains("playerMax")) props.insert("playerMax", max);
  return roomEntry(name, props, count, max, open, visible);
}

class GameCenter : public RoomsFixture {
 protected:
  QList<gameModes::Result> done;
  // Starts as true so that a later false proves two things: the callback ran, and the popup was
  // already closed when it did.
  bool openDuringReport = true;
  bool connected = false;
  RoomMap lobby;

  QQuickItem* open() {
    // The links read the fixture's members when they are called, not copies taken here. They are
    // set before show() because the popup lists the lobby while opening.
    gameModes::setLinks({[this] { return connected; }, [this] { return lobby; }});
    gameModes::show(nullptr, [this](const gameModes::Result& r) {
      done << r;
      openDuringReport = gameModes::isShown();
    });
    QQuickItem* g = gameModes::group();
    popupTest::finishEntrance(g);
    QCoreApplication::processEvents();
    return g;
  }
  // Lays the list out as a drawn frame would, so that new rows have their items.
  void settle() { h->grab(); }
  // Returns null for a room that has no row. It grabs a frame first, so the row of a room added
  // just before can be found.
  QQuickItem* row(const QString& name) {
    settle();
    return h->find("room_" + name, gameModes::group());
  }
  // Does not settle the list itself, unlike row(). Call rowCount() or row() first when the room
  // has just been added.
  QStringList rowTexts(const QString& name) { return textsOf("room_" + name, gameModes::group()); }
  QString players(const QString& name) { return textsOf("players", row(name)).value(0); }
  QColor band(const QString& name) { return h->find("band", row(name))->property("fill").value<QColor>(); }
  QQuickItem* join(const QString& name) { return h->find("join", row(name)); }
  // Needs both conditions: a button that is faded but enabled, or disabled but fully opaque, does
  // not count as joinable.
  bool joinable(const QString& name) {
    QQuickItem* j = join(name);
    return j->isEnabled() && j->opacity() == 1.0;
  }
  QQuickItem* list() { return h->find("list", gameModes::group()); }
  // Counts the rows of the list, including those of rooms that are no longer available, since
  // these keep their row.
  int rowCount() {
    settle();
    return list()->property("count").toInt();
  }
};
}  // namespace

TEST_F(GameCenter, NotConnectedItOpensEmptyAndAnAddedRoomReplacesTheNotice) {
  lobby.insert("r1", room("r1", "Ana"));  // not read while the client is not connected
  QQuickItem* g = open();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(gameModes::isShown());
  const QStringList texts = h->texts(g);
  for (const char* t : {"Game Center", "Showing All Games", "No Multiplayer Games Found", "Quick Play", "Create Game"})
    EXPECT_TRUE(texts.contains(t)) << t;
  EXPECT_EQ(rowCount(), 0);
  h->screenshot("gameCenter-empty");
  // A room that cannot be listed leaves the notice.
  gameModes::addRoom("r0", room("r0", ""));
  EXPECT_TRUE(h->find("empty", g)->isVisible());
  gameModes::addRoom("r2", room("r2", "Bo"));
  // Lets queued work run before the notice and the row are checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(h->find("empty", g)->isVisible());
  EXPECT_EQ(rowCount(), 1);
  EXPECT_TRUE(rowTexts("r2").contains("Host: Bo"));
}

TEST_F(GameCenter, OpeningListsTheLobbysRoomsWithTheirPartsAndSkipsRoomsWithoutAHost) {
  connected = true;
  lobby.insert("a", room("a", "Ana", 1, 4, {{"avatar", 17}, {"minScore", 1000}}));
  // Has no host, so its creator is shown instead. The avatar number 999 must fall back to picture
  // 1, as must the missing one of room d.
  lobby.insert("b", room("b", "", 2, 2, {{"creator", "Bo"}, {"password", true}, {"avatar", 999},
                                         {"rules", QVariantMap{{"Game Points", 2}}}}));
  lobby.insert("c", room("c", ""));  // neither host nor creator
  // The name carries markup and a line break: the row must show the tags as typed and turn the
  // break into a space.
  lobby.insert("d", room("d", "<b>Cy</b>\nline", 1, 3, {{"minScore", 1000000}, {"rules", QVariantMap{{"Kick To Win", "Off"}}}}));
  QQuickItem* g = open();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(rowCount(), 3);
  EXPECT_FALSE(h->find("empty", g)->isVisible());
  EXPECT_EQ(row("c"), nullptr);
  // Waits until each avatar reports status 1, which is Ready for a QML Image, so the screenshot
  // does not catch pictures that are still loading.
  EXPECT_TRUE(h->waitFor([&] {
    for (const char* n : {"a", "b", "d"})
      if (h->find("avatar", row(n))->property("status").toInt() != 1) return false;
    return true;
  }));
  h->screenshot("gameCenter-rooms");

  struct Row {
    const char* name;
    QString host, players, rule, score;
    bool lock;
    QString avatar;
    QColor scoreFill;
  };
  // Room d sets a rule but only to its default, Off, so its pill says Default; Game Points at 2
  // makes room b Custom. A missing minScore shows as 0.
  for (const Row& r : {Row{"a", "Host: Ana", "Players: 1/4", "Default", "1000", false, "image://sprite/avatars/17", rgba(1, 0.75, 0, 0.6)},
                       Row{"b", "Host: Bo", "Players: 2/2", "Custom", "0", true, "image://sprite/avatars/1", rgba(0, 0, 0, 0.2)},
                       Row{"d", "Host: <b>Cy</b> line", "Players: 1/3", "Default", "1000000", false, "image://sprite/avatars/1",
                           rgba(0.8, 0.2, 0.2, 0.8)}}) {
    SCOPED_TRACE(r.name);
    QQuickItem* it = row(r.name);
    ASSERT_NE(it, nullptr);
    QQuickItem* host = h->find("host", it);
    EXPECT_EQ(host->property("text").toString(), r.host);
    // Plain text format is what keeps the tags in a host name from being rendered as styling.
    EXPECT_EQ(host->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(players(r.name), r.players);
    EXPECT_TRUE(textsOf("rulePill", it).contains(r.rule));
    EXPECT_EQ(textsOf("scorePill", it), QStringList{r.score});
    EXPECT_EQ(h->find("scorePill", it)->property("color").value<QColor>(), r.scoreFill);
    EXPECT_EQ(h->find("lock", it)->isVisible(), r.lock);
    EXPECT_EQ(h->find("avatar", it)->property("source").toUrl().toString(), r.avatar);
  }
  // Rows in the order the list gave them, 120 units apart.
  EXPECT_EQ(row("b")->y() - row("a")->y(), 120);
  EXPECT_EQ(row("d")->y() - row("b")->y(), 120);
}

TEST_F(GameCenter, ARowIsUnavailableWhileFullClosedHiddenOrGone) {
  struct Step {
    const char* what;
    std::function<void()> change;
    QString players;
    bool joinable;
  };
  // The steps build on each other: the first adds the row and the rest change that same row, so
  // their order matters. Each one names the expected seat text and whether joining is possible.
  const QList<Step> steps{
      {"listed full", [] { gameModes::addRoom("r", room("r", "Ana", 2, 2)); }, "Players: 2/2", false},
      {"one left", [] { gameModes::updateRoom("r", room("r", "Ana", 1, 2)); }, "Players: 1/2", true},
      // Updates take the seat maximum from the property playerMax.
      {"maximum from playerMax", [] { gameModes::updateRoom("r", room("r", "Ana", 2, 4, {{"playerMax", 3}})); }, "Players: 2/3", true},
      {"playerMax absent", [] {
         // room() always fills in playerMax, so it has to be removed afterwards. The maximum then
         // becomes 4 and not the entry's own 2, which leaves a free seat at 3 players.
         RoomListEntry e = room("r", "Ana", 3, 2);
         e.customProperties.remove("playerMax");
         gameModes::updateRoom("r", e);
       }, "Players: 3/4", true},
      {"started: closed", [] { gameModes::updateRoom("r", room("r", "Ana", 1, 2, {}, false)); }, "Players: 1/2", false},
      {"started: hidden", [] { gameModes::updateRoom("r", room("r", "Ana", 1, 2, {}, true, false)); }, "Players: 1/2", false},
      {"open again", [] { gameModes::updateRoom("r", room("r", "Ana", 1, 2)); }, "Players: 1/2", true},
      {"gone", [] { gameModes::removeRoom("r", RoomListEntry{}); }, "Game no longer available", false},
  };
  QQuickItem* g = open();
  ASSERT_NE(g, nullptr);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    // The changes are made from outside the list, so pending events are run before the row is
    // read.
    QCoreApplication::processEvents();
    ASSERT_NE(row("r"), nullptr);
    EXPECT_EQ(players("r"), s.players);
    EXPECT_EQ(joinable("r"), s.joinable);
    // The band must change together with the button in every step, or a row would look available
    // while its button is faded.
    EXPECT_EQ(band("r"), s.joinable ? kAvailableBand : kGoneBand);
  }
  h->screenshot("gameCenter-gone");
  // The row stays; a tap on its faded join button does nothing.
  sounds->names.clear();
  h->tap(join("r"));
  EXPECT_TRUE(done.isEmpty());
  EXPECT_TRUE(sounds->names.isEmpty());
  // Changes of rooms that have no row do nothing.
  gameModes::updateRoom("nope", room("nope", "Bo"));
  gameModes::removeRoom("nope", room("nope", "Bo"));
  EXPECT_EQ(rowCount(), 1);
}

TEST_F(GameCenter, ARoomListedAgainRefreshesItsRowAndNeverMakesASecond) {
  connected = true;
  lobby.insert("r", room("r", "Ana", 1, 2));
  open();
  // An empty entry is enough here: the name passed as the first argument finds the row.
  gameModes::removeRoom("r", RoomListEntry{});
  EXPECT_EQ(players("r"), "Game no longer available");
  // Listed twice on purpose. The first call must revive the row of the removed room and the second
  // must leave a single row.
  gameModes::addRoom("r", room("r", "Ana", 1, 2));
  gameModes::addRoom("r", room("r", "Ana", 1, 2));
  QCoreApplication::processEvents();
  EXPECT_EQ(rowCount(), 1);
  EXPECT_EQ(players("r"), "Players: 1/2");
  EXPECT_TRUE(joinable("r"));
  // An update after the repeated listing must still reach the row: 2 of 2 seats taken makes it
  // full.
  gameModes::updateRoom("r", room("r", "Ana", 2, 2));
  EXPECT_EQ(players("r"), "Players: 2/2");
  EXPECT_FALSE(joinable("r"));
}

TEST_F(GameCenter, JoiningChecksTheScoreThenAsksForThePassword) {
  connected = true;
  lobby.insert("open", room("open", "Ana", 1, 4, {{"minScore", 1000}}));
  lobby.insert("locked", room("locked", "Bo", 1, 4, {{"password", true}}));
  open();
  // Too low: the box, and the Game Center stays.
  setHighScore(500);
  sounds->names.clear();
  h->tap(join("open"));
  EXPECT_EQ(sounds->names, QStringList{"button"});
  // The message groups the digits, "1,000", while the pill in the row shows the plain number,
  // "1000".
  EXPECT_EQ(alertTexts(), (QStringList{"Cannot Join",
                                       "Your Hiscore of 500 is too low to join this game. The minimum High Score "
                                       "required is: 1,000.",
                                       "Okay"}));
  EXPECT_TRUE(done.isEmpty());
  EXPECT_TRUE(gameModes::isShown());
  // Dismisses the alert before the next join is tried.
  h->tap(h->find("pill1", alertMessage::group()));

  // The password room: the prompt; closing it changes nothing.
  h->tap(join("locked"));
  QQuickItem* prompt = textEntry::group();
  ASSERT_NE(prompt, nullptr);
  popupTest::finishEntrance(prompt);
  EXPECT_TRUE(h->texts(prompt).contains("Password Required"));
  EXPECT_TRUE(h->texts(prompt).contains("This game is password protected. Enter password to join game."));
  h->screenshot("gameCenter-password");
  // Giving up on the password returns to the list and reports nothing, so the same join can be
  // tapped again below.
  closePrompt();
  EXPECT_TRUE(done.isEmpty());
  EXPECT_TRUE(gameModes::isShown());
  // A typed password goes with the join, in lower case; the relay checks it.
  h->tap(join("locked"));
  typeIntoPrompt("SeCRet Owl");
  ASSERT_EQ(done.size(), 1);
  EXPECT_EQ(done[0].action, "search");
  EXPECT_EQ(done[0].roomName, "locked");
  // Lower case matches what the create screen does with a new password, so typing the same word in
  // another case still agrees.
  EXPECT_EQ(done[0].password, "secret owl");
  // The popup closes before it reports, so a callback may rely on isShown() being false.
  EXPECT_FALSE(openDuringReport);
  EXPECT_FALSE(gameModes::isShown());

  // An equal score joins; no password, none sent.
  open();
  // The score is read when join is tapped, so setting it after opening is enough. 1000 against a
  // minimum of 1000 is allowed; only a lower score is refused.
  setHighScore(1000);
  h->tap(join("open"));
  ASSERT_EQ(done.size(), 2);
  EXPECT_EQ(done[1].action, "search");
  EXPECT_EQ(done[1].roomName, "open");
  EXPECT_TRUE(done[1].password.isEmpty());
}

// The checks for joining are made when the button is tapped. Later changes to the room do not
// cancel a prompt that is already open.
TEST_F(GameCenter, ThePasswordPromptAnswersForTheRoomAsItWasWhenJoinWasPressed) {
  open();
  gameModes::addRoom("r", room("r", "Ana", 1, 4, {{"password", true}}));
  h->tap(join("r"));
  ASSERT_NE(textEntry::group(), nullptr);
  // With 4 of 4 seats taken a fresh tap on join would do nothing, yet the open prompt must still
  // report the join.
  gameModes::updateRoom("r", room("r", "Ana", 4, 4));  // full while the prompt is open
  typeIntoPrompt("abc");
  ASSERT_EQ(done.size(), 1);
  EXPECT_EQ(done[0].roomName, "r");
}

TEST_F(GameCenter, TheOtherWaysOutReportAndClose) {
  struct Case {
    const char* what;
    QString tap;  // the control, or none for a tap outside
    QString action;
    bool sound;
  };
  // Both ways of closing give an empty action, so a caller cannot tell them apart; only the sound
  // differs. No case here carries a room name.
  const QList<Case> cases{
      {"Quick Play", "quickPlay", "quickPlay", true},
      {"Create Game", "createGame", "create", true},
      {"close", "closeBtn", "", true},
      {"a tap outside", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    done.clear();
    open();
    sounds->names.clear();
    if (c.tap.isEmpty()) tapOutside();
    else h->tap(h->find(c.tap, gameModes::group()));
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].action, c.action);
    EXPECT_TRUE(done[0].roomName.isEmpty());
    EXPECT_EQ(sounds->names, c.sound ? QStringList{"button"} : QStringList{});
    EXPECT_FALSE(gameModes::isShown());
    // Finishes the deletion of the closed popup, so the next round starts without leftovers of
    // this one.
    popupTest::flushDeletes();
  }
  // remove() reports nothing, and the list changes then reach nothing.
  done.clear();
  open();
  gameModes::remove();
  gameModes::addRoom("r", room("r", "Ana"));
  EXPECT_TRUE(done.isEmpty());
  EXPECT_FALSE(gameModes::isShown());
}

TEST_F(GameCenter, TheRulePillOpensTheRoomsRulesReadOnlyAndTheInfoButtonTheRules) {
  connected = true;
  // A QVariantMap sorts its keys, which puts Game Points first, but the sheet must show Kick To
  // Win as rule0. The row order therefore does not come from the map.
  lobby.insert("r", room("r", "Ana", 1, 4, {{"rules", QVariantMap{{"Game Points", 2}, {"Kick To Win", "Off"}}}}));
  QQuickItem* g = open();
  h->tap(h->find("rulesBtn", row("r")));
  QQuickItem* sheet = customRules::group();
  ASSERT_NE(sheet, nullptr);
  // The sheet is a child of the Game Center, so it lies within that popup and does not replace it.
  EXPECT_EQ(sheet->parentItem(), g);
  popupTest::finishEntrance(sheet);
  EXPECT_TRUE(h->texts(sheet).contains("Game Rules"));
  EXPECT_EQ(textsOf("rule0", sheet), QStringList{"Kick To Win: Off"});
  EXPECT_EQ(textsOf("rule1", sheet), QStringList{"Game Points: 2"});
  // The sheet is read-only here: the tap must leave the value at 2, since the rules belong to a
  // room that already exists.
  h->tap(h->find("rule1", sheet));
  EXPECT_EQ(textsOf("rule1", sheet), QStringList{"Game Points: 2"});
  h->tap(h->find("closeBtn", sheet));
  // Closing the sheet must close only the sheet. The info button is then tapped in the same Game
  // Center.
  EXPECT_TRUE(gameModes::isShown());

  h->tap(h->find("infoBtn", g));
  ASSERT_NE(instructions::group(), nullptr);
  EXPECT_EQ(instructions::group()->parentItem(), g);
  EXPECT_TRUE(done.isEmpty());
}

TEST_F(GameCenter, EachAddedRowScrollsToTheEndUnlessTheListIsHeld) {
  connected = true;
  // Two-digit names make sorting by name the same as sorting by number. At 120 units a row, twelve
  // rows make 1440 units of content.
  for (int i = 0; i < 12; ++i) lobby.insert(QString("r%1").arg(i, 2, 10, QChar('0')), room(QString("r%1").arg(i, 2, 10, QChar('0')), "Ana"));
  open();
  QQuickItem* l = list();
  // The last scroll position is the start of the content plus its length minus the visible height:
  // with originY 0, 1440 units of content and a list 600 high it would be 840. originY is included
  // because a ListView may start its content elsewhere than at 0. A difference under one unit is
  // accepted.
  auto atEnd = [&] {
    const qreal end = l->property("originY").toReal() + l->property("contentHeight").toReal() - l->height();
    return qAbs(l->property("contentY").toReal() - end) < 1;
  };
  // Each scroll takes 300 ms; the list is put back to its top once one has ended.
  auto backToTop = [&] {
    // Waits longer than one scroll takes. Otherwise a running scroll could move contentY again
    // after it is set here.
    h->wait(400);
    l->setProperty("contentY", l->property("originY"));
  };
  // Filled on opening: the list ends at its last row.
  EXPECT_TRUE(h->waitFor(atEnd, 2000));
  backToTop();
  gameModes::addRoom("new", room("new", "Bo"));
  EXPECT_TRUE(h->waitFor(atEnd, 2000));
  // Held by a finger: no scroll.
  backToTop();
  const qreal top = l->property("contentY").toReal();
  const QPoint p = l->mapToScene(QPointF(l->width() / 2, l->height() / 2)).toPoint();
  // Pressed and not released, so the list counts as held while the next room is added.
  QTest::mousePress(h->window(), Qt::LeftButton, Qt::NoModifier, p);
  gameModes::addRoom("held", room("held", "Cy"));
  // Again longer than a scroll, so a scroll started by mistake would have moved contentY by the
  // time it is compared.
  h->wait(500);
  EXPECT_EQ(l->property("contentY").toReal(), top);
  // Ends the press so that the held button does not carry over into what runs next.
  QTest::mouseRelease(h->window(), Qt::LeftButton, Qt::NoModifier, p);
}
