// The profile popup against the scripted backend: what it draws for the own profile and
// another player's, its lists and actions, the block-list rules and the failures.
#include <QJsonArray>
#include <QTest>

#include "credentialWait.h"
#include "profileFixture.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/playerBlocked.h"
#include "src/popup/profile/playerEdit.h"
#include "src/popup/profile/playerReport.h"
#include "src/popup/social/friendList.h"
#include "src/popup/social/hiscore.h"
#include "src/popup/social/inbox.h"

using corvane::AppState;
using namespace profileTest;

namespace {

// Reads the profile as it is drawn and the requests as they were sent. The helpers work on the
// currently open profile, and lastBody() needs at least one recorded request of that operation,
// because it takes the last entry of the list.
class Profile : public ProfileFixture {
 protected:
  // The drawn statistics rows, name and value.
  QStringList drawnStats() {
    // Walks "stat0", "stat1" and so on until a name is not found, so the length needs no separate
    // count; a profile without rows gives an empty list. A gap in the numbering would end the walk
    // early.
    QStringList out;
    for (int i = 0;; ++i) {
      QQuickItem* row = h->find(QStringLiteral("stat%1").arg(i), player::group());
      if (!row) return out;
      out << textOf("statName", row) + " = " + textOf("statValue", row);
    }
  }
  QString badge() {
    QQuickItem* b = h->find("friendBadge", player::group());
    // A hidden badge and an absent one both give an empty text, so a badge left with an old text
    // while hidden does not count.
    return b && b->isVisible() ? textOf("friendBadgeText", player::group()) : QString();
  }
  bool addFriendShown() { return h->find("addFriend", player::group())->isVisible(); }
  QJsonObject lastBody(const QString& op) { return backend->of(op).last().body; }
  // The block list is stored as one comma-separated string under "blocked", so the tests compare
  // text such as "A,C,B7" and thereby its order as well.
  QString writtenBlocked() { return lastBody("UpdateUserData").value("Data").toObject().value("blocked").toString(); }
};

TEST_F(Profile, OwnProfileDrawsEveryFieldWithTheOwnButtons) {
  signIn();
  QQuickItem* g = openProfile("ME", true);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(lastBody("ExecuteFunction").value("FunctionParameter").toObject(), (QJsonObject{{"targetBackendId", "ME"}}));
  ASSERT_TRUE(profile()->loaded());
  EXPECT_EQ(textOf("displayName", g), "Bea");
  EXPECT_EQ(textOf("rank", g), "Game Rank: 1,234");
  EXPECT_EQ(textOf("lastLogin", g), "Last Login: Today");
  EXPECT_EQ(textOf("about", g), "Out for a good game.");
  EXPECT_EQ(textOf("joined", g), "Joined: March 2024");
  EXPECT_EQ(textOf("clanName", g), "Owls");
  EXPECT_EQ(h->find("clanCard", g)->opacity(), 1.0);
  // The rows stand in order regardless of case: "aces Kicked" comes before "Beg", whereas plain
  // character order would put the lower-case "a" last. A value of 0 is still drawn.
  EXPECT_EQ(drawnStats(), (QStringList{"aces Kicked = 3", "Beg = 0", "Games Played = 12", "High Score = 1,234,567"}));
  EXPECT_TRUE(h->find("inbox", g)->isVisible());
  EXPECT_TRUE(h->find("friends", g)->isVisible());
  EXPECT_FALSE(h->find("addFriend", g)->isVisible());
  EXPECT_FALSE(h->find("friendBadge", g)->isVisible());
  QQuickItem* circle = h->find("avatarCircle", g);
  EXPECT_EQ(circle->property("avatar").toInt(), 17);
  EXPECT_EQ(circle->property("frameIndex").toInt(), 4);
  EXPECT_EQ(h->find("playerFrame", g)->property("source").toUrl().toString(), "qrc:/gfx/playerFrame-2.png");
  shot("ownProfile", g);
  QQuickItem* content = h->find("content", g);
  // The largest scroll position is the content's height less the visible height; this brings the
  // statistics at the bottom into the second picture.
  content->setProperty("contentY", content->property("contentHeight").toReal() - content->height());
  shot("ownProfileStats", g);
  content->setProperty("contentY", 0);

  choose("Blocked");  // the list opens inside the profile
  ASSERT_NE(playerBlocked::group(), nullptr);
  EXPECT_EQ(playerBlocked::group()->parentItem(), g);
  playerBlocked::remove();
  tapNamed("settingsBtn", g);
  EXPECT_EQ(pickerOptions(), (QStringList{"Edit Profile", "Blocked", "Logout"}));
  pickerScroll::remove();
  EXPECT_TRUE(actions.isEmpty());
}

TEST_F(Profile, AnotherPlayersProfileStartsInItsFriendAreaState) {
  signIn();
  struct Case {
    const char* what;
    bool friendOf, blocked;
    const char* badge;
    QStringList options;
  };
  const Case cases[] = {
      {"neither", false, false, "", {"Add Friend", "Block Player", "Report Player"}},
      {"friend", true, false, "You are friends", {"Remove Friend", "Block Player", "Report Player"}},
      {"blocked", false, true, "Player is Blocked", {"Unblock Player", "Report Player"}},
      {"friend and blocked", true, true, "Player is Blocked", {"Unblock Player", "Report Player"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState::instance().setFriendList(c.friendOf ? QVariantList{QVariantMap{{"BackendId", "B7"}}} : QVariantList{});
    // "Z" is in the list in every case, so a list that is merely not empty must not mark B7 as
    // blocked.
    AppState::instance().setBlockList(c.blocked ? QStringList{"Z", "B7"} : QStringList{"Z"});
    QQuickItem* g = openProfile("B7", false);
    EXPECT_EQ(badge(), c.badge);
    // The button and the badge share one area: the button shows exactly when there is no badge.
    // When the player is both friend and blocked, the block wins, and "Remove Friend" is not
    // offered either.
    EXPECT_EQ(addFriendShown(), QString(c.badge).isEmpty());
    EXPECT_FALSE(h->find("inbox", g)->isVisible());
    tapNamed("settingsBtn", g);
    EXPECT_EQ(pickerOptions(), c.options);
    if (QString(c.what) == "neither") {
      pickerScroll::remove();
      shot("otherProfile", g);
    }
    pickerScroll::remove();
  }
  // The list is built again on each tap: a block made elsewhere shows at once.
  AppState::instance().setFriendList({});
  AppState::instance().setBlockList({});
  QQuickItem* g = openProfile("B7", false);
  // Changed after the profile opened, so the badge was drawn for an unblocked player. The options
  // must come from the current list, not from the state at opening.
  AppState::instance().setBlockList({"B7"});
  tapNamed("settingsBtn", g);
  EXPECT_EQ(pickerOptions(), (QStringList{"Unblock Player", "Report Player"}));
}

TEST_F(Profile, TheOwnIdNeverOffersFriendBlockOrReport) {
  signIn();
  // Openers such as a leaderboard row pass the own id as another player's.
  QQuickItem* g = openProfile("ME", false);
  ASSERT_TRUE(profile()->loaded());
  // The `false` passed to openProfile says that this is another player, yet the id equals the
  // signed-in one. The actions are withheld on the id, and the own-profile buttons stay hidden
  // because of the flag.
  EXPECT_FALSE(profile()->offersActions());
  EXPECT_FALSE(h->find("settingsBtn", g)->isVisible());
  EXPECT_FALSE(h->find("addFriend", g)->isVisible());
  EXPECT_FALSE(h->find("friendBadge", g)->isVisible());
  EXPECT_FALSE(h->find("inbox", g)->isVisible());
  // With the buttons hidden, the options are handed to the controller directly; it has to refuse
  // them itself, without a message, a form or a request.
  for (const QString& option : {"Add Friend", "Block Player", "Report Player"}) profile()->choose(option);
  EXPECT_EQ(alertMessage::group(), nullptr);
  EXPECT_EQ(playerReport::group(), nullptr);
  EXPECT_EQ(backend->count("AddFriend") + backend->count("UpdateUserData"), 0);
  EXPECT_TRUE(AppState::instance().blockList().isEmpty());
}

TEST_F(Profile, FriendRequestsAndTheirTexts) {
  signIn();
  QQuickItem* g = openProfile("B7", false);
  // A refusal of the backend: the error sound, the text, nothing changes.
  struct Failure {
    int code;
    const char* text;
  };
  // The backend's code picks the message: 1183 has a text of its own, while 1500 gets the general
  // one.
  for (const Failure& f : {Failure{1183, "You are already friends with this player."},
                           Failure{1500, "There was a problem adding this player as a friend."}}) {
    backend->fail("AddFriend", f.code);
    sounds->names.clear();
    // The backend counts requests over the whole test, so each turn waits for one more than it
    // found; a fixed number would be met at once in the second turn.
    const int before = backend->count("AddFriend");
    tapNamed("addFriend", g);
    ASSERT_TRUE(waitRequests("AddFriend", before + 1));
    EXPECT_EQ(lastBody("AddFriend").value("FriendPlayerId").toString(), "B7");
    EXPECT_EQ(alertTexts(), (QStringList{"Error", f.text, "Okay"}));
    EXPECT_EQ(sounds->names, (QStringList{"button", "error"}));
    dismissAlert();
    EXPECT_TRUE(addFriendShown());
    EXPECT_TRUE(AppState::instance().friendList().isEmpty());
  }
  // Success: the list gains the entry at once, the area changes once the message has gone.
  backend->succeed("AddFriend", {});
  tapNamed("addFriend", g);
  // The third request: two failures came before it.
  ASSERT_TRUE(waitRequests("AddFriend", 3));
  EXPECT_EQ(alertTexts(), (QStringList{"Success", "You will now see this player in your friends list.", "Okay"}));
  EXPECT_EQ(AppState::instance().friendList(), (QVariantList{QVariantMap{{"BackendId", "B7"}}}));
  EXPECT_TRUE(addFriendShown()) << "the area waits for the message";
  dismissAlert();
  EXPECT_EQ(badge(), "You are friends");
  EXPECT_FALSE(addFriendShown());
  // Block is refused for a friend, before any request.
  choose("Block Player");
  EXPECT_EQ(alertTexts(), (QStringList{"Error", "You must remove this player from your friends list before blocking them.", "Okay"}));
  dismissAlert();
  // The refusal depends on the friend list filled just above, and the block list was not written.
  EXPECT_EQ(backend->count("UpdateUserData"), 0);
  // Remove: a failure, then a success.
  backend->fail("RemoveFriend", 1500);
  sounds->names.clear();
  choose("Remove Friend");
  ASSERT_TRUE(waitRequests("RemoveFriend"));
  EXPECT_EQ(alertTexts(), (QStringList{"Error", "There was a problem removing this player from your friends list.", "Okay"}));
  EXPECT_TRUE(sounds->names.contains("error"));
  dismissAlert();
  EXPECT_EQ(badge(), "You are friends");
  backend->succeed("RemoveFriend", {});
  choose("Remove Friend");
  ASSERT_TRUE(waitRequests("RemoveFriend", 2));
  EXPECT_EQ(alertTexts(), (QStringList{"Success", "This player has been removed from your friends list.", "Okay"}));
  EXPECT_TRUE(AppState::instance().friendList().isEmpty());
  dismissAlert();
  EXPECT_TRUE(addFriendShown());
}

TEST_F(Profile, BlockAndUnblockWriteTheWholeListAndRollBackWhenTheWriteFails) {
  signIn();
  // Two strangers are in the list beforehand, so the writes can be checked to carry the full list
  // and not just the change.
  AppState::instance().setBlockList({"A", "C"});
  QQuickItem* g = openProfile("B7", false);
  // A failed write: the error sound, the list as before, still "Block Player".
  backend->fail("UpdateUserData", 1500);
  sounds->names.clear();
  choose("Block Player");
  ASSERT_TRUE(waitRequests("UpdateUserData"));
  EXPECT_EQ(writtenBlocked(), "A,C,B7");
  EXPECT_EQ(alertTexts(), (QStringList{"Error", "Failed to block player. Please try again.", "Okay"}));
  EXPECT_TRUE(sounds->names.contains("error"));
  // The write held "A,C,B7" but failed, so the list in memory is back to A and C. The options
  // below are built from it and offer "Block Player" again.
  EXPECT_EQ(AppState::instance().blockList(), (QStringList{"A", "C"}));
  dismissAlert();
  EXPECT_TRUE(addFriendShown());
  tapNamed("settingsBtn", g);
  EXPECT_EQ(pickerOptions(), (QStringList{"Add Friend", "Block Player", "Report Player"}));
  pickerScroll::remove();
  // Blocked.
  backend->succeed("UpdateUserData", {});
  choose("Block Player");
  ASSERT_TRUE(waitRequests("UpdateUserData", 2));
  EXPECT_EQ(AppState::instance().blockList(), (QStringList{"A", "C", "B7"}));
  EXPECT_EQ(alertTexts(), (QStringList{"Success", "You will no longer receive messages from this player.", "Okay"}));
  dismissAlert();
  EXPECT_EQ(badge(), "Player is Blocked");
  EXPECT_FALSE(addFriendShown());
  // Another device wrote the id twice: an unblock removes every copy.
  AppState::instance().setBlockList({"B7", "A", "B7", "C"});
  choose("Unblock Player");
  ASSERT_TRUE(waitRequests("UpdateUserData", 3));
  // From B7, A, B7, C both copies of B7 are taken out, and A and C keep their order. Removing just
  // the first copy would leave the player blocked after a successful unblock.
  EXPECT_EQ(writtenBlocked(), "A,C");
  EXPECT_EQ(AppState::instance().blockList(), (QStringList{"A", "C"}));
  EXPECT_EQ(alertTexts(), (QStringList{"Success", "You will now receive messages from this player.", "Okay"}));
  dismissAlert();
  EXPECT_TRUE(addFriendShown());
  // A failed unblock puts the id back, at the end.
  AppState::instance().setBlockList({"B7", "A"});
  backend->fail("UpdateUserData", 1500);
  choose("Unblock Player");
  ASSERT_TRUE(waitRequests("UpdateUserData", 4));
  EXPECT_EQ(writtenBlocked(), "A");
  EXPECT_EQ(alertTexts(), (QStringList{"Error", "Failed to unblock player. Please try again.", "Okay"}));
  // The list began as B7, A; the unblock took B7 out and the failure appended it, giving A, B7.
  // The order is not restored, but membership is, which is what the options below depend on.
  EXPECT_EQ(AppState::instance().blockList(), (QStringList{"A", "B7"}));
  dismissAlert();
  tapNamed("settingsBtn", g);
  EXPECT_EQ(pickerOptions(), (QStringList{"Unblock Player", "Report Player"}));
}

TEST_F(Profile, UnblockingAFriendShowsTheFriendBadgeAgain) {
  signIn();
  // Friend and blocked at once, a state that the block action refuses to create but that stored
  // lists can hold. The block hides the friend badge, and lifting it has to uncover the badge, not
  // the add button.
  AppState::instance().setFriendList({QVariantMap{{"BackendId", "B7"}, {"TitleDisplayName", "Bea"}}});
  AppState::instance().setBlockList({"B7"});
  openProfile("B7", false);
  EXPECT_EQ(badge(), "Player is Blocked");
  backend->succeed("UpdateUserData", {});
  choose("Unblock Player");
  ASSERT_TRUE(waitRequests("UpdateUserData"));
  dismissAlert();
  EXPECT_EQ(badge(), "You are friends");
  EXPECT_FALSE(addFriendShown());
}

TEST_F(Profile, AnEmptyPlayerIdIsRefusedByEveryActionBeforeAnyRequest) {
  signIn();
  // The load succeeds although the id is empty, so the profile and its options are usable, and the
  // refusals below come from the actions themselves.
  openProfile("", false);
  ASSERT_TRUE(profile()->loaded());
  struct Case {
    const char* option;
    const char* text;
  };
  const Case cases[] = {
      {"Add Friend", "Unable to add friend. No Player ID found."},
      {"Block Player", "Unable to block player. No Player ID found."},
      {"Report Player", "Unable to report player. No Player ID found."},
  };
  for (const Case& c : cases) {
    // Opening the options may play sounds; starting from an empty list for each case ties the
    // check for "error" to that one refusal.
    sounds->names.clear();
    choose(c.option);
    EXPECT_EQ(alertTexts(), (QStringList{"Error", c.text, "Okay"})) << c.option;
    EXPECT_FALSE(sounds->names.contains("error")) << "refusals before a request play no sound of their own";
    dismissAlert();
  }
  // An empty id in the list makes this player count as blocked, so that the unblock has something
  // to act on.
  AppState::instance().setBlockList({""});
  profile()->choose("Unblock Player");
  EXPECT_EQ(alertTexts(), (QStringList{"Error", "Unable to unblock player. No Player ID found.", "Okay"}));
  dismissAlert();
  AppState::instance().setFriendList({QVariantMap{{"BackendId", ""}}});
  player::show(h->view(), "", false, {});
  ASSERT_TRUE(waitRequests("ExecuteFunction", 2));
  // The block list still holds the empty id, and a blocked player's options lack "Remove Friend",
  // so the option is given to the controller directly. The profile was opened again to start with
  // the friend entry in place.
  profile()->choose("Remove Friend");
  EXPECT_EQ(alertTexts(), (QStringList{"Error", "Unable to remove friend. No Player ID found.", "Okay"}));
  // The four counts are summed: a single request sent by one of the refused actions would make the
  // sum differ from 0.
  EXPECT_EQ(backend->count("AddFriend") + backend->count("RemoveFriend") + backend->count("UpdateUserData") +
                backend->count("ReportPlayer"),
            0);
}

TEST_F(Profile, AFailedOrEmptyLoadShowsItsTextThenClosesWithNothing) {
  signIn();
  struct Case {
    const char* what;
    std::function<void()> script;
  };
  // Four replies, one outcome. They differ in where they stop being usable: the call itself, the
  // missing result, a result without "data", and "data" that is a string instead of an object.
  const Case cases[] = {
      {"failure", [&] { backend->functionFails("GetPlayerInfoAndRelations", 1500); }},
      {"no function result", [&] { backend->function("GetPlayerInfoAndRelations", std::nullopt); }},
      {"no data", [&] { backend->function("GetPlayerInfoAndRelations", QJsonObject{{"other", 1}}); }},
      {"data not a record", [&] { backend->function("GetPlayerInfoAndRelations", QJsonObject{{"data", "Bea"}}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    actions.clear();
    c.script();
    const int before = backend->count("ExecuteFunction");
    player::show(h->view(), "B7", false, [this](const player::ProfileAction& a) { actions << a; });
    ASSERT_TRUE(waitRequests("ExecuteFunction", before + 1));
    EXPECT_EQ(alertTexts(), (QStringList{"Error", "Unable to retrieve player data. Please try again later.", "Okay"}));
    // The callback waits for the message. The profile closes and reports only after
    // dismissAlert(), and it does so with an empty action, which callers read as closed without a
    // request.
    EXPECT_TRUE(actions.isEmpty());
    dismissAlert();
    EXPECT_EQ(player::group(), nullptr);
    ASSERT_EQ(actions.size(), 1);
    EXPECT_TRUE(actions[0].action.isEmpty());
  }
  // A record without `created` is no player: the placeholder, the close button, no message.
  actions.clear();
  // Unlike the broken replies above, this is a proper object, so it raises no error. The profile
  // stays open unloaded, and the name it carries must not be drawn.
  QQuickItem* g = openProfile("B7", false, QJsonObject{{"displayName", "Ghost"}});
  EXPECT_EQ(alertMessage::group(), nullptr);
  EXPECT_FALSE(profile()->loaded());
  EXPECT_FALSE(h->find("content", g)->isVisible());
  EXPECT_FALSE(h->find("settingsBtn", g)->isVisible());
  EXPECT_DOUBLE_EQ(h->find("picture", h->find("avatarCircle", g))->opacity(), 0.2);
  EXPECT_FALSE(h->texts(g).contains("Ghost"));
  tapNamed("closeBtn", g);
  EXPECT_EQ(player::group(), nullptr);
  ASSERT_EQ(actions.size(), 1);
  EXPECT_TRUE(actions[0].action.isEmpty());
}

TEST_F(Profile, CloseButtonAndTapOutsideReportNothingAndALateReplyIsDropped) {
  signIn();
  QQuickItem* g = openProfile("B7", false);
  sounds->names.clear();
  tapNamed("closeBtn", g);
  EXPECT_EQ(sounds->names, QStringList{"button"});
  ASSERT_EQ(actions.size(), 1);
  EXPECT_TRUE(actions[0].action.isEmpty());
  popupTest::flushDeletes();
  // A tap on the panel does nothing; one on the dimmed screen below it closes.
  g = openProfile("B7", false);
  h->tapAt(QPointF(320, 480 + 300));
  EXPECT_NE(player::group(), nullptr);
  sounds->names.clear();
  // The tap is at y = 480 + 450 + 6 = 936. The one before was at 780, on the panel, and closed
  // nothing.
  h->tapAt(QPointF(320, 480 + 450 + 6));
  EXPECT_EQ(player::group(), nullptr);
  EXPECT_TRUE(sounds->names.isEmpty());
  // The close button and the tap outside added one report each. The count must still be 2 at the
  // end, since remove() reports nothing.
  EXPECT_EQ(actions.size(), 2);
  // Removed before its reply: the reply is dropped.
  backend->function("GetPlayerInfoAndRelations", QJsonObject{{"data", fullRecord()}});
  player::show(h->view(), "B7", false, [this](const player::ProfileAction& a) { actions << a; });
  // Removed straight after show(), before events have run, so the reply meets no profile. Waiting
  // for request 3 makes sure that the load was really sent; a reply handled by mistake would show
  // as a message or a third report.
  player::remove();
  ASSERT_TRUE(waitRequests("ExecuteFunction", 3));
  EXPECT_EQ(alertMessage::group(), nullptr);
  EXPECT_EQ(actions.size(), 2);
}

TEST_F(Profile, LogoutClearsWhatTheHomeMenuClearsAndReports) {
  signIn();
  AppState::instance().setHighScore(321);
  QQuickItem* g = openProfile("ME", true);
  choose("Logout");
  EXPECT_EQ(alertTexts(), (QStringList{"Logout", "You are logged in as: Ana.\nDo you want to log out and return to the start menu?",
                                       "Cancel", "Logout"}));
  // Buttons count from one in the order of the texts: 1 is "Cancel" and 2 is "Logout". After the
  // cancel the stored id is still there and the very same profile item is open.
  dismissAlert(1);  // Cancel
  EXPECT_EQ(saveTable::loadTable("bkId.json").toString(), "ME");
  EXPECT_EQ(player::group(), g);
  choose("Logout");
  dismissAlert(2);
  EXPECT_EQ(player::group(), nullptr);
  for (const char* f : {"username.json", "email.json", "bkId.json"}) EXPECT_FALSE(saveTable::loadTable(f).isValid()) << f;
  // The password is kept apart from the three files above, so its removal is read back separately.
  EXPECT_FALSE(credentialWait::read().password.isValid());
  auto& app = AppState::instance();
  EXPECT_TRUE(app.backendId().isEmpty());
  EXPECT_TRUE(app.username().isEmpty());
  EXPECT_TRUE(app.sessionTicket().isEmpty());
  EXPECT_TRUE(app.clan().isEmpty());
  EXPECT_EQ(saveTable::loadTable("avatar.json").toString(), "5") << "kept, as the Home Menu keeps it";
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0].action, "logout");
  EXPECT_EQ(actions[0].argument, QVariant(true));
}

TEST_F(Profile, FriendsInboxAndBoardsOpenThroughTheirSlots) {
  signIn();
  QQuickItem* g = openProfile("ME", true);
  // The inbox and the friends list open inside the profile.
  tapNamed("inbox", g);
  ASSERT_NE(inbox::group(), nullptr);
  EXPECT_EQ(inbox::group()->parentItem(), g);
  inbox::remove();
  tapNamed("friends", g);
  ASSERT_NE(friendList::group(), nullptr);
  EXPECT_EQ(friendList::group()->parentItem(), g);
  friendList::remove();
  popupTest::flushDeletes();
  EXPECT_TRUE(actions.isEmpty());
  // The friends list reports a player: the profile closes, then reports the search.
  player::OnAction report;
  player::Links links = player::links();
  // Replaces one opener in a copy of the current links; the others stay as they were. The test
  // keeps the callback that the profile hands out and can then play the part of the friends list.
  links.openFriendList = [&](QQuickItem* view, player::OnAction onReport) {
    EXPECT_EQ(view, player::group());
    report = std::move(onReport);
  };
  player::setLinks(links);
  tapNamed("friends", g);
  ASSERT_TRUE(report);
  // Of the two reports sent through this callback, "search" closes the profile and is passed on
  // with its argument; "close" must change nothing.
  report({"close", {}});
  EXPECT_NE(player::group(), nullptr) << "other reports leave the profile open";
  report({"search", "P9"});
  EXPECT_EQ(player::group(), nullptr);
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0].action, "search");
  EXPECT_EQ(actions[0].argument.toString(), "P9");

  // The boards take the profile's place in its view (a row's profile needs the profile's
  // slot): the profile closes with nothing to report, then they open.
  actions.clear();
  g = openProfile("ME", true);
  // Read before the tap, because the profile is deleted along with its closing and `g` must not be
  // used after flushDeletes().
  QQuickItem* opener = g->parentItem();
  tapNamed("leaderboards", g);
  popupTest::flushDeletes();
  EXPECT_EQ(player::group(), nullptr);
  ASSERT_EQ(actions.size(), 1);
  // An empty action tells the opener that the profile merely closed, so it does not act while the
  // boards take the place.
  EXPECT_EQ(actions[0].action, "");
  ASSERT_NE(hiscore::group(), nullptr);
  EXPECT_EQ(hiscore::group()->parentItem(), opener);
  hiscore::remove();
  popupTest::flushDeletes();
}

TEST_F(Profile, OtherPlayersTextsAreDrawnAsPlainText) {
  signIn();
  // Names, clan, statistics and status can hold text chosen by other players, so each of them
  // carries markup here, the key of a statistic included.
  QJsonObject record = fullRecord({{"displayName", "<b>Bea</b>"}, {"group", QJsonObject{{"GroupName", "<i>Owls</i>"}}},
                                   {"statistics", QJsonObject{{"<u>Wins</u>", "<s>9</s>"}}}});
  record.insert("customData", QJsonObject{{"status", QJsonObject{{"Value", "<font color='red'>Hi</font>"}}}});
  QQuickItem* g = openProfile("B7", false, record);
  struct Case {
    const char* item;
    const char* text;
  };
  for (const Case& c : {Case{"displayName", "<b>Bea</b>"}, Case{"about", "<font color='red'>Hi</font>"},
                        Case{"clanName", "<i>Owls</i>"}, Case{"statName", "<u>Wins</u>"}, Case{"statValue", "<s>9</s>"}}) {
    QQuickItem* item = h->find(c.item, g);
    ASSERT_NE(item, nullptr) << c.item;
    EXPECT_EQ(item->property("text").toString(), c.text);
    // 0 is Qt::PlainText. Qt Quick's default, AutoText, would detect the tags and render them,
    // although the `text` property compared above would look the same; hence the format is checked
    // as well.
    EXPECT_EQ(item->property("textFormat").toInt(), 0) << c.item << " is drawn as plain text";
  }
}

TEST_F(Profile, TheBlockedListInsideTheProfileKeepsEachIdOnce) {
  signIn();
  openProfile("ME", true);
  backend->function("GetBlockedPlayerProfiles",
                    QJsonObject{{"Profiles", QJsonArray{QJsonObject{{"BackendId", "A"}, {"DisplayName", "Al"}},
                                                        QJsonObject{{"BackendId", "B"}, {"DisplayName", "Bo"}}}},
                                {"BlockedList", QJsonArray{"A", "ME", "A", "B"}}});
  choose("Blocked");
  ASSERT_TRUE(waitRequests("ExecuteFunction", 2));
  // From A, ME, A, B the second A and the own id are dropped, and the cleaned list replaces the
  // one in AppState as soon as the reply is handled.
  EXPECT_EQ(AppState::instance().blockList(), (QStringList{"A", "B"}));
  QQuickItem* b = playerBlocked::group();
  ASSERT_NE(b, nullptr);
  popupTest::finishEntrance(b);
  backend->succeed("UpdateUserData", {});
  AppState::instance().setBlockList({"A", "B", "A"});  // as another screen might have left it
  tapNamed("row0", b);
  EXPECT_TRUE(alertTexts().contains("Do you want to unblock Al?"));
  // Button 1 confirms here, as the request that follows shows, unlike the logout question, where
  // button 1 is "Cancel".
  dismissAlert(1);
  ASSERT_TRUE(waitRequests("UpdateUserData"));
  // The list was A, B, A, so removing both copies of A leaves B, in the write as well as in
  // memory.
  EXPECT_EQ(writtenBlocked(), "B");
  EXPECT_EQ(AppState::instance().blockList(), QStringList{"B"});
}

TEST_F(Profile, ThePanelFitsEveryContentAreaOfTheApp) {
  signIn();
  // Sizes in the app's own units. A 1080 x 1920 screen scaled to a width of 640 has a height of
  // 1920 * 640 / 1080, about 1138; a 1536 x 2048 screen is halved to 768 x 1024.
  struct Size {
    int width, height;
  };
  // The content areas of 640 x 960, 1080 x 1920 and 1536 x 2048 screens.
  for (const Size& s : {Size{640, 960}, Size{640, 1138}, Size{768, 1024}}) {
    SCOPED_TRACE(s.height);
    // A window of its own for each size. It ends with the loop body, so the profile shown in it is
    // removed and its deletion flushed before that.
    corvane::testing::QuickHarness screen(s.width, s.height);
    backend->function("GetPlayerInfoAndRelations", QJsonObject{{"data", fullRecord()}});
    player::show(screen.view(), "B7", false, {});
    // The condition tests profile() first, because it is polled while the controller may not be
    // there yet.
    ASSERT_TRUE(screen.waitFor([&] { return profile() && profile()->loaded(); }, 10000));
    popupTest::finishEntrance(player::group());
    QQuickItem* panel = screen.find("panel", player::group());
    // Mapping the full rectangle to the scene takes in the scaling of the panel's parents; its
    // width and height alone would give the unscaled size.
    const QRectF drawn = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
    EXPECT_TRUE(QRectF(0, 0, s.width, s.height).contains(drawn));
    EXPECT_NEAR(drawn.center().x(), s.width / 2.0, 1);
    // A tolerance of 1 leaves room for rounding: a height of 1138 has its middle at 569, and a
    // panel drawn at 568.5 would still pass.
    EXPECT_NEAR(drawn.center().y(), s.height / 2.0, 1);
    profileTest::shot(screen, QStringLiteral("otherProfile-%1x%2").arg(s.width).arg(s.height), player::group());
    player::remove();
    popupTest::flushDeletes();
  }
}

TEST_F(Profile, ADragStartingOnAButtonScrollsAndPressesNothing) {
  signIn();
  QQuickItem* g = openProfile("B7", false);
  QQuickItem* add = h->find("addFriend", g);
  const QPointF from = popupTest::centreOf(add);
  // The press is on the button and moves up by 60 in eight steps of 7.5, rounded to whole pixels.
  // The release must not count as a tap, or a friend request or a message would follow.
  popupTest::drag(*h, from, from + QPointF(0, -60));
  EXPECT_EQ(backend->count("AddFriend"), 0);
  EXPECT_EQ(alertMessage::group(), nullptr);
}

}  // namespace
