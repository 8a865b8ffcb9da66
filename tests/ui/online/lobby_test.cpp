/*
 * Checks the lobby panel's logic without drawing it: seat lists go in through updates, and rows,
 * status line and rule lines are read back. Callbacks set by the tests catch what the panel would
 * send, open or close. A panel has to be shown before an update counts, and the local player's id
 * and host flag decide what that device sees.
 */
#include <gtest/gtest.h>

#include "src/scripts/lobby.h"

using corvane::Lobby;
using corvane::LobbySeat;

namespace {

// Fills seats 1 to n in order, with seat 1 as the host. The flag turns the third entry into a
// computer player with actor number -1 and an id of its own; with fewer than three seats it has no
// effect.
std::vector<LobbySeat> seats(int n, bool compAt3 = false) {
  std::vector<LobbySeat> out;
  for (int i = 1; i <= n; ++i) {
    LobbySeat e;
    e.num = i;
    e.actorNr = i;
    e.name = QStringLiteral("P%1").arg(i);
    e.id = QStringLiteral("u%1").arg(i);
    e.host = i == 1;
    if (compAt3 && i == 3) {
      e.comp = true;
      e.actorNr = -1;
      e.id = QStringLiteral("comp-1");
    }
    out.push_back(e);
  }
  return out;
}

// Fixes the room size at 4 and puts the arguments that vary most first. Score and points stay
// invalid unless a test gives them.
void update(Lobby& l, const std::vector<LobbySeat>& s, bool host, const QString& me, bool kick = false,
            bool timer = true, QVariant minScore = {}, QVariant pts = {}) {
  l.update(s, 4, kick, timer, minScore, host, me, pts);
}

// "Player" is the name of a row that no update has filled, so finding it again proves that both
// updates were dropped.
TEST(Lobby, UpdateBeforeShowOrAfterRemoveDoesNothing) {
  Lobby l;
  update(l, seats(2), true, "u1");
  EXPECT_FALSE(l.shown());
  EXPECT_EQ(l.row(1).name, "Player");
  l.show();
  l.remove();
  update(l, seats(2), true, "u1");
  EXPECT_EQ(l.row(1).name, "Player");
}

// Seats 1 and 3 are one team, seats 2 and 4 the other. The label is fixed by the seat, while the
// fill depends on the viewer: 1 for one's own team, 2 for the opponents.
TEST(Lobby, TeamColoursFollowTheLocalSeat) {
  Lobby l;
  l.show();
  update(l, seats(4), false, "u2");
  // Seat 2's device: its own team (seats 2 and 4) is fill 1, whatever the team labels say.
  EXPECT_EQ(l.row(2).fill, 1);
  EXPECT_EQ(l.row(4).fill, 1);
  EXPECT_EQ(l.row(1).fill, 2);
  EXPECT_EQ(l.row(3).fill, 2);
  EXPECT_EQ(l.row(2).team, 2);
  EXPECT_EQ(l.row(1).team, 1);
  update(l, seats(4), false, "u3");
  EXPECT_EQ(l.row(1).fill, 1);
  EXPECT_EQ(l.row(2).fill, 2);
  // Partners stand together on the screen.
  QList<int> order;
  for (const QVariant& r : l.rows()) order << r.toMap().value("seat").toInt();
  EXPECT_EQ(order, (QList<int>{1, 3, 2, 4}));
}

// A seat can move down only if the seat below it is taken: with three entries seat 2 can swap with
// 3, but seat 3 has nobody below.
TEST(Lobby, MoveButtonsByNumberOfEntries) {
  struct Case {
    int entries;
    bool seat2, seat3;
  };
  for (const Case c : {Case{2, false, false}, Case{3, true, false}, Case{4, true, true}}) {
    Lobby l;
    l.show();
    std::vector<int> sent;
    l.sendMoveSeat = [&](int p) { sent.push_back(p); };
    update(l, seats(c.entries), true, "u1");
    EXPECT_EQ(l.row(2).moveEnabled, c.seat2) << c.entries;
    EXPECT_EQ(l.row(3).moveEnabled, c.seat3) << c.entries;
    // The handler is called for disabled buttons too, so it has to check for itself before it
    // sends.
    l.onDownButtonRelease(2);
    l.onDownButtonRelease(3);
    l.onDownButtonRelease(4);  // never shown
    std::vector<int> want;
    if (c.seat2) want.push_back(2);
    if (c.seat3) want.push_back(3);
    EXPECT_EQ(sent, want) << c.entries;
  }
}

// With four entries the button of seat 2 would work on a host's panel, so the missing host role
// alone stops the first call, and the stop alone the second.
TEST(Lobby, OnlyTheHostsPanelSendsAndStopChangesEndsMoves) {
  Lobby guest;
  guest.show();
  int sent = 0;
  guest.sendMoveSeat = [&](int) { ++sent; };
  update(guest, seats(4), false, "u2");
  guest.onDownButtonRelease(2);
  EXPECT_EQ(sent, 0);

  Lobby host;
  host.show();
  host.sendMoveSeat = [&](int) { ++sent; };
  update(host, seats(4), true, "u1");
  host.stopChanges();
  host.onDownButtonRelease(2);
  EXPECT_EQ(sent, 0);
}

TEST(Lobby, StatusLineOnHostAndGuests) {
  Lobby host, guest;
  host.show();
  guest.show();
  // Before the first update the panel already counts the local player.
  EXPECT_EQ(host.statusText(), "Waiting on Players: 1/4");
  update(host, seats(3), true, "u1");
  update(guest, seats(3), false, "u2");
  EXPECT_EQ(host.statusText(), "Waiting on Players: 3/4");
  EXPECT_EQ(guest.statusText(), "Waiting on Players: 3/4");
  // A full room splits the two views: the host's line disappears, while guests are told whom they
  // are waiting for.
  update(host, seats(4), true, "u1");
  update(guest, seats(4), false, "u2");
  EXPECT_FALSE(host.statusVisible());
  EXPECT_TRUE(guest.statusVisible());
  EXPECT_EQ(guest.statusText(), "Waiting on Host to Start");
}

TEST(Lobby, NamesAndTapsOnRows) {
  Lobby l;
  // The panel's own id is separate from the one passed with each update; clearing it further down
  // is enough to stop the taps.
  l.ownId = "u2";
  QStringList opened;
  l.openProfile = [&](const QString& id) { opened << id; };
  l.show();
  update(l, seats(4, true), false, "u2");
  EXPECT_EQ(l.row(1).name, "P1 (Host)");
  EXPECT_EQ(l.row(3).name, "P3 (Bot)");
  EXPECT_EQ(l.row(4).name, "P4");
  for (int s = 1; s <= 4; ++s) l.rowTapped(s);
  EXPECT_EQ(opened, (QStringList{"u1", "u4"}));  // not the computer, not one's own row

  // A device without a stored backend id has no session for a profile: no row opens one.
  opened.clear();
  l.ownId.clear();
  for (int s = 1; s <= 4; ++s) l.rowTapped(s);
  EXPECT_TRUE(opened.isEmpty());
}

TEST(Lobby, RuleLinesFromTheCreatorAndFromUpdates) {
  Lobby creator;
  creator.show(4, QVariantMap{{"rules", QVariantMap{{"Kick To Win", "On"}, {"Game Points", 2}}},
                              {"minScore", 12500},
                              {"autoTimerOn", 2}});
  // The number 12500 is shown with a thousands separator, and timer value 2 reads as On.
  EXPECT_EQ(creator.ruleLines(), (QStringList{"Kick to Win: On", "Game Points Value: 2",
                                              "Minimum Score to Play: 12,500", "Auto Play Timer: On"}));

  Lobby joiner;
  joiner.show();
  EXPECT_EQ(joiner.ruleLines().value(0), "Kick to Win: Off");
  // A minimum score of 0 still gets its line, and the update replaces the defaults the joiner
  // showed before.
  update(joiner, seats(2), false, "u2", true, false, 0, 2);
  EXPECT_EQ(joiner.ruleLines(), (QStringList{"Kick to Win: On", "Game Points Value: 2",
                                             "Minimum Score to Play: 0", "Auto Play Timer: Off"}));
}

TEST(Lobby, AJoiningDeviceTakesTheRuleLinesFromTheJoinedRoom) {
  // The joiner's panel opens before the room is known; the room's properties then fill it.
  struct Case {
    QVariant timer;
    const char* line;
  };
  for (const Case& c : {Case{1, "Auto Play Timer: On"}, Case{3, "Auto Play Timer: On"}, Case{4, "Auto Play Timer: Off"},
                        Case{QVariant(), "Auto Play Timer: Off"}, Case{false, "Auto Play Timer: Off"}}) {
    Lobby joiner;
    joiner.show();
    QVariantMap props{{"rules", QVariantMap{{"Kick To Win", "On"}, {"Game Points", 2}}}, {"minScore", 2500}};
    if (c.timer.isValid()) props.insert("autoTimerOn", c.timer);
    // With a map this call fills the rule lines; without arguments the same name tells whether the
    // rules page is showing.
    joiner.showRules(props);
    EXPECT_EQ(joiner.ruleLines(), (QStringList{"Kick to Win: On", "Game Points Value: 2", "Minimum Score to Play: 2,500",
                                               c.line}))
        << c.timer.toString().toStdString();
    // Its updates keep the timer line the room gave.
    update(joiner, seats(2), false, "u2", false, c.timer.toInt() >= 1 && c.timer.toInt() <= 3, 2500, 2);
    // Updates carry the timer as a boolean, so 1 to 3 are turned into true above: 3 gives On,
    // while 4 and a missing value give Off.
    EXPECT_EQ(joiner.ruleLines().value(3), c.line);
  }
}

// The panel is removed with the rules page open, so the next show has to reset the page and its
// caption.
TEST(Lobby, EveryShowStartsOnTheSeatRows) {
  Lobby l;
  l.show();
  l.listButton();
  EXPECT_TRUE(l.showRules());
  EXPECT_EQ(l.customRulesText(), "Game Rule Settings");
  l.remove();
  l.show();
  EXPECT_FALSE(l.showRules());
  EXPECT_EQ(l.customRulesText(), "Game Players List");
  l.listButton();
  EXPECT_TRUE(l.showRules());
}

TEST(Lobby, CancelLeavesThenRemoves) {
  Lobby l;
  int closed = 0;
  l.close = [&] { ++closed; };
  l.show();
  l.cancelButton();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(l.shown());
  l.show();
  l.removeCancel();  // the countdown takes the button away
  // Without its button a cancel must do nothing, so the count stays at 1.
  l.cancelButton();
  EXPECT_EQ(closed, 1);
}

}  // namespace
