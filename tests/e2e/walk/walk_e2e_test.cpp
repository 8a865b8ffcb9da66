// The map a new player follows: one signed-in player on a running corvane-services walks
// through every screen of the hub on the real stage, with the real home scene, its popups
// and the table scene, by taps on what is drawn. Each screen is saved as a PNG (into
// $CORVANE_SCREENSHOTS, or the test's build folder) and checked for what the player sees.
//
// CORVANE_DEVICE=WxH walks on another device size (640x960 by default).
#include <QTest>

#include "clanTouch.h"
#include "hubDevice.h"
#include "popupTestSupport.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/cloud/joinBackendGroup.h"
#include "src/popup/clan/clanBlocked.h"
#include "src/popup/clan/clanCreate.h"
#include "src/popup/clan/clanHome.h"
#include "src/popup/clan/clanInbox.h"
#include "src/popup/clan/clanLeader.h"
#include "src/popup/clan/clanNewNote.h"
#include "src/popup/clan/clanSearch.h"
#include "src/popup/createGame.h"
#include "src/popup/gameModes.h"
#include "src/popup/messageScroll.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/profile/avatar.h"
#include "src/popup/profile/player.h"
#include "src/popup/profile/playerEdit.h"
#include "src/popup/social/friendList.h"
#include "src/popup/social/hiscore.h"
#include "src/popup/social/inbox.h"

using corvane::AppState;

namespace e2e {
namespace {

// Supplies a picture folder from the build, so the walk saves its screens even when
// CORVANE_SCREENSHOTS is unset.
class Walk : public HubE2e {
 protected:
  void SetUp() override {
    defaultShots = QStringLiteral(WALK_SHOTS_DIR);
    HubE2e::SetUp();
  }
  // Reads the texts on show under an item. The walk uses it beside the controllers' lists, to
  // prove that an option is drawn and not merely held.
  QStringList seen(QQuickItem* from) { return popupTest::visibleTexts(*h, from); }
};

}  // namespace

// One long walk in which later steps rest on earlier ones: avatar 7 chosen in the editor is looked
// for again at the table, and the clan made halfway is the one Bob joins. Popups either stack on
// the one below or take its place. Where one takes another's place, the old item pointer is
// finished and must be fetched again before further use.
TEST_F(Walk, ASignedInPlayerWalksThroughEveryScreenOfTheHubAndBackToATable) {
  // A friend, a board with the walker on it and a news item, so that no screen is empty.
  std::unique_ptr<backend::BackendClient> bob = newClient();
  // Bob is a bare backend client and not a HubDevice, so he never takes a turn and the walker
  // stays `current`. His registration reply is kept because the clan join needs his ids and
  // ticket.
  const QJsonObject bobAccount = registerPlayer(*bob, "Bob");
  const QString bobId = bobAccount.value("BackendId").toString();
  QString out;
  // The news goes in through the services' admin command, where 0 means success; its output is
  // printed only on failure.
  ASSERT_EQ(services->admin({"news", "add", "--title", "Clans are here", "--body", "Make a clan of your own."}, &out), 0)
      << qPrintable(out);
  HubDevice& walker = signIn("Walker", 1200);
  // A fatal failure inside a helper does not stop this body, so it is checked before the device is
  // used.
  if (HasFatalFailure()) return;
  backend::BackendClient& be = *walker.backend;
  Catch friended, posted;
  be.addToFriends(bobId, friended.data(), friended.failure());
  ASSERT_TRUE(friended.wait().succeeded);
  // The same 1200 as given to signIn, needed in both places: signIn's value goes to the app state,
  // while this one goes to the server, from which the board later draws "1,200".
  be.postStatistics({{"High Score", 1200}}, posted.data(), posted.failure());
  ASSERT_TRUE(posted.wait().succeeded);

  // --- home ---
  ASSERT_NE(enterHome(walker), nullptr);
  ASSERT_TRUE(onChannel("Global")) << qPrintable(home->chatLabel());
  // The button is waited for separately from the label, since the Change Chat step below taps it.
  ASSERT_TRUE(runUntil([&] { return home->changeChatVisible(); }, 15000));
  EXPECT_EQ(textOf("stripName", scene()), "Walker");
  EXPECT_EQ(textOf("chatLabel", scene()), "Chat: Global");
  // The label and the join are two events, so the feed line is awaited even though the label
  // already reads Global.
  EXPECT_TRUE(runUntil([&] { return feedLines().contains("Joined Chat: Global"); }, 15000));
  EXPECT_TRUE(inHome("playBtn")->isVisible());
  shot("01-home");

  // --- Game Center ---
  QQuickItem* center = openBy("playBtn", scene(), gameModes::group, "Game Center");
  ASSERT_NE(center, nullptr);
  EXPECT_TRUE(h->find("quickPlay", center)->isVisible());
  EXPECT_TRUE(h->find("createGame", center)->isVisible());
  shot("02-game-center");

  // --- Create Game, from the Game Center ---
  QQuickItem* form = openBy("createGame", center, createGame::group, "Create Game");
  ASSERT_NE(form, nullptr);
  // Create Game takes the Game Center's place, so `center` is dead from here and is fetched anew
  // before Quick Play.
  EXPECT_EQ(gameModes::group(), nullptr);
  EXPECT_TRUE(h->find("submit", form)->isVisible());
  EXPECT_TRUE(h->find("tile_players", form)->isVisible());
  shot("03-create-game");
  closePopup(createGame::group);

  // --- chat: Change Chat, then a text ---
  ASSERT_TRUE(inHome("changeChatBtn")->isVisible());
  // The same picker popup serves Change Chat, the clan settings and the member menu. Its group
  // function cannot tell them apart, so the title given to openBy does.
  QQuickItem* channels = openBy("changeChatBtn", scene(), pickerScroll::group, "Change Chat");
  ASSERT_NE(channels, nullptr);
  // A High Score of 1,200 and no clan: the two open channels.
  const QStringList offered = channels->findChild<pickerScroll::PickerController*>()->options();
  // The controller's list is compared whole and in order, which also proves that no further
  // channel is offered; the loop then checks that each name is drawn.
  EXPECT_EQ(offered, (QStringList{"Global", "Limers"}));
  for (const QString& c : offered) EXPECT_TRUE(seen(channels).contains(c)) << qPrintable(c);
  shot("04-change-chat");
  clanTouch::pickIn(*h, channels, QStringLiteral("Limers"));
  ASSERT_TRUE(onChannel("Limers"));
  // The label moves first; the feed tells when the channel is joined.
  ASSERT_TRUE(runUntil([&] { return feedLines().contains("Joined Chat: Limers"); }, 15000));
  say("Hello Limers");
  // An own bubble reads "me ", then the name, then the text, so the sender and the ownership are
  // checked together with the message.
  ASSERT_TRUE(runUntil([&] { return feedTexts().contains("me Walker: Hello Limers"); }, 15000))
      << qPrintable(feedTexts().join(";"));
  EXPECT_EQ(textOf("chatLabel", scene()), "Chat: Limers");
  // Sending must also have emptied the field.
  EXPECT_EQ(textOf("chatInput", scene()), "");
  shot("05-chat");

  // --- own profile ---
  tap("profileBtn", scene());
  // The profile has no fixed title to check here; profileOnShow waits until the player is read, so
  // the texts below are not those of an unfilled panel.
  QQuickItem* profile = profileOnShow();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(textOf("displayName", profile), "Walker");
  EXPECT_EQ(textOf("lastLogin", profile), "Last Login: Today");
  EXPECT_EQ(textOf("clanName", profile), "No Clan");
  EXPECT_TRUE(h->find("friends", profile)->isVisible());
  EXPECT_TRUE(h->find("inbox", profile)->isVisible());
  // On one's own profile the button may be hidden or not made at all; both are accepted.
  QQuickItem* add = h->find("addFriend", profile);
  EXPECT_TRUE(!add || !add->isVisible());
  shot("06-profile");

  // --- the editor: a new avatar, saved; home's strip and the reopened profile show it ---
  QQuickItem* editor = openBy("avatarCircle", profile, playerEdit::group, "Edit Profile");
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(h->find("submit", editor)->isVisible());
  EXPECT_EQ(h->find("avatarCircle", editor)->property("avatar"), h->find("avatarCircle", profile)->property("avatar"));
  QQuickItem* avatars = openBy("avatarCircle", editor, avatar::group, "Avatar Selection");
  ASSERT_NE(avatars, nullptr);
  tap("avatar7", avatars);
  // The picker closes itself on the tap. Its deletion is deferred, so it has to be flushed before
  // the group can be expected to be null.
  popupTest::flushDeletes();
  EXPECT_EQ(avatar::group(), nullptr);
  EXPECT_EQ(h->find("avatarCircle", editor)->property("avatar").toInt(), 7);
  shot("07-profile-editor");
  tap("submit", editor);
  // The editor closes once the save has gone through; if it stays, the alert's text is printed as
  // the reason.
  ASSERT_TRUE(runUntil([&] { return playerEdit::group() == nullptr; }, 15000))
      << qPrintable(alertTexts().join(" / "));
  popupTest::flushDeletes();
  // The profile is opened again after the save, so the pointer from before the edit is replaced
  // before anything is read through it.
  profile = profileOnShow();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(h->find("avatarCircle", profile)->property("avatar").toInt(), 7);
  // The saved avatar has to reach three places: the reopened profile, the home controller and the
  // save file.
  EXPECT_EQ(home->avatar(), 7);
  EXPECT_EQ(saveTable::loadTable("avatar.json").toString(), "7");

  // --- friends ---
  QQuickItem* friends = openBy("friends", profile, friendList::group, "Friend List");
  ASSERT_NE(friends, nullptr);
  // Rows appear only after the server's answer, so the list is given time to settle. After that,
  // the absence of row1 proves that Bob is the one friend and not just the first to be drawn.
  ASSERT_TRUE(settles([&] { return h->find("row0", friends) != nullptr; }));
  EXPECT_EQ(textOf("name", h->find("row0", friends)), "Bob");
  EXPECT_EQ(h->find("row1", friends), nullptr);
  shot("08-friends");
  closePopup(friendList::group);

  // --- news inbox ---
  QQuickItem* news = openBy("inbox", profile, inbox::group, "News Inbox");
  ASSERT_NE(news, nullptr);
  ASSERT_TRUE(settles([&] { return h->find("card0", news) != nullptr; }));
  EXPECT_EQ(textOf("title", h->find("card0", news)), "Clans are here");
  shot("09-news-inbox");
  closePopup(inbox::group);

  // --- boards: they take the profile's place ---
  QQuickItem* boards = openBy("leaderboards", profile, hiscore::group, "Highscores");
  ASSERT_NE(boards, nullptr);
  // Unlike friends and inbox, the boards replace the profile, so `profile` is not used after this.
  EXPECT_EQ(player::group(), nullptr);
  ASSERT_TRUE(settles([&] { return h->find("row0", boards) != nullptr; }));
  QQuickItem* top = h->find("row0", boards);
  EXPECT_EQ(textOf("name", top), "Walker");
  EXPECT_EQ(textOf("value", top), "1,200");
  EXPECT_TRUE(seen(boards).contains("High Score")) << qPrintable(seen(boards).join(";"));
  shot("10-boards");
  closePopup(hiscore::group);

  // --- clan directory: no clan yet, so the clan button opens it ---
  QQuickItem* directory = openBy("clanBtn", scene(), clanSearch::group, "Clan Search");
  ASSERT_NE(directory, nullptr);
  // The search must have finished first, so that the "no clans" notice reflects an answer and not
  // a list still being fetched.
  ASSERT_TRUE(settles([&] { return !directory->findChild<clanSearch::SearchController*>()->busy(); }));
  EXPECT_TRUE(h->find("noClans", directory)->isVisible());
  EXPECT_TRUE(h->find("addBtn", directory)->isVisible());
  shot("11-clan-directory");

  // --- create clan ---
  QQuickItem* make = openBy("addBtn", directory, clanCreate::group, "Create Clan");
  ASSERT_NE(make, nullptr);
  // The form replaces the directory, so `directory` must not be used any more.
  EXPECT_EQ(clanSearch::group(), nullptr);
  clanTouch::type(*h, make, "name", "Walkers Guild");
  clanTouch::type(*h, make, "description", "Every screen, every night.");
  QCoreApplication::processEvents();
  shot("12-create-clan");
  tap("submit", make);

  // --- clan page: the new clan, with its leader, and the chat on its channel ---
  ASSERT_TRUE(runUntil([&] { return clanHome::group() != nullptr || alertTexts().size(); }, 15000))
      << qPrintable(alertTexts().join(" / "));
  QQuickItem* page = opened(clanHome::group);
  ASSERT_NE(page, nullptr);
  auto* clanPage = page->findChild<clanHome::PageController*>();
  ASSERT_TRUE(settles([&] { return clanPage->loaded(); })) << qPrintable(alertTexts().join(" / "));
  // The controller being loaded does not yet mean that the member rows are made, so the first row
  // gets a wait of its own.
  ASSERT_TRUE(settles([&] { return h->find("member0", page) != nullptr; }));
  EXPECT_EQ(textOf("clanName", page), "Walkers Guild");
  EXPECT_EQ(textOf("description", page), "Every screen, every night.");
  EXPECT_EQ(textOf("memberName", h->find("member0", page)), "Walker");
  EXPECT_TRUE(h->find("leaderLabel", h->find("member0", page))->isVisible());
  EXPECT_TRUE(h->find("settingsBtn", page)->isVisible());
  EXPECT_TRUE(h->find("leaveBtn", page)->isVisible());
  // Creating the clan must also update the app state and move the chat to the clan's channel,
  // without a pick in Change Chat.
  EXPECT_EQ(AppState::instance().clan().value("Name"), "Walkers Guild");
  EXPECT_TRUE(onChannel("Walkers Guild")) << qPrintable(home->chatLabel());
  shot("13-clan-page");
  closePopup(clanHome::group);
  EXPECT_EQ(textOf("chatLabel", scene()), "Chat: Walkers Guild");
  EXPECT_TRUE(inHome("stripShield")->isVisible());

  // Bob joins on his own device; the page, opened again from home's clan button, lists him.
  bool joined = false, answered = false;
  // The last argument sends the request through Bob's own client. The walker's client stays out of
  // it.
  joinBackendGroup::JoinGroup(
      {bobAccount.value("EntityToken").toObject().value("Entity").toObject().value("Id").toString(),
       bobAccount.value("SessionTicket").toString(), bobId, "Walkers Guild"},
      [&](const std::optional<QJsonObject>& r) { joined = r && r->value("success").toBool(); answered = true; },
      [&](const backend::Error&) { answered = true; }, {}, bob.get());
  ASSERT_TRUE(runUntil([&] { return answered; }, 15000));
  ASSERT_TRUE(joined);
  // The button that opened the directory now opens the clan page, because the app state holds a
  // clan. The old page was closed, so both `page` and `clanPage` are set again.
  tap("clanBtn", scene());
  page = opened(clanHome::group);
  ASSERT_NE(page, nullptr);
  clanPage = page->findChild<clanHome::PageController*>();
  // member0 is the leader, as seen above, so Bob's arrival shows as member1.
  ASSERT_TRUE(settles([&] { return clanPage->loaded() && h->find("member1", page); }));
  EXPECT_EQ(textOf("memberName", h->find("member1", page)), "Bob");

  // --- leader tools: the settings picker, the blocked list, the member menu ---
  QQuickItem* settings = openBy("settingsBtn", page, pickerScroll::group, "Settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->findChild<pickerScroll::PickerController*>()->options(), clanLeader::kSettingsOptions);
  for (const QString& o : clanLeader::kSettingsOptions) EXPECT_TRUE(seen(settings).contains(o)) << qPrintable(o);
  shot("14-leader-tools");
  clanTouch::pickIn(*h, settings, QStringLiteral("Blocked"));
  QQuickItem* blocked = opened(clanBlocked::group);
  ASSERT_NE(blocked, nullptr);
  EXPECT_EQ(titleOf(blocked), "Blocked");
  // The notice is looked up twice because find gives null until the item exists, and it may exist
  // before it is visible.
  ASSERT_TRUE(settles([&] { return h->find("empty", blocked) && h->find("empty", blocked)->isVisible(); }));
  EXPECT_EQ(h->find("row0", blocked), nullptr);
  shot("15-clan-blocked");
  closePopup(clanBlocked::group);
  // The member menu carries the member's name as its title, which confirms that the tap hit Bob's
  // row.
  QQuickItem* menu = openBy("member1", page, pickerScroll::group, "Bob");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->findChild<pickerScroll::PickerController*>()->options(), clanLeader::kMemberOptions);
  for (const QString& o : clanLeader::kMemberOptions) EXPECT_TRUE(seen(menu).contains(o)) << qPrintable(o);
  shot("16-member-menu");
  // Closed without choosing, so Bob remains a member and nothing in the clan changes.
  closePopup(pickerScroll::group);

  // --- notes: the empty inbox, a new note, the inbox with it, the reader ---
  QQuickItem* notes = openBy("inboxBtn", page, clanInbox::group, "Clan Inbox");
  ASSERT_NE(notes, nullptr);
  auto* noteList = notes->findChild<clanInbox::ClanInboxController*>();
  // Waits until the list is drawn and idle, so that "No Clan Notes" stands for a real empty
  // answer.
  ASSERT_TRUE(settles([&] { return noteList->drawn() && !noteList->busy(); }));
  EXPECT_TRUE(seen(notes).contains("No Clan Notes"));
  EXPECT_TRUE(h->find("addBtn", notes)->isVisible());
  QQuickItem* note = openBy("addBtn", notes, clanNewNote::group, "New Note");
  ASSERT_NE(note, nullptr);
  clanTouch::type(*h, note, "noteTitle", "Friday Practice");
  h->find("bodyInput", note)->setProperty("text", QStringLiteral("Practice night on Friday at eight, all welcome."));
  tap("icon3", note);
  shot("17-new-note");
  tap("submit", note);
  ASSERT_TRUE(runUntil([] { return clanNewNote::group() == nullptr; }, 15000)) << qPrintable(alertTexts().join(" / "));
  // The inbox stayed open under the form, so `notes` is still good and must gain the new note
  // without being reopened.
  ASSERT_TRUE(settles([&] { return h->find("note0", notes) != nullptr; }));
  EXPECT_EQ(textOf("title", h->find("note0", notes)), "Friday Practice");
  EXPECT_FALSE(seen(notes).contains("No Clan Notes"));
  shot("18-clan-notes");
  tap("note0", notes);
  // The reader's own title is the fixed "Clan Note", while the note's title sits in a separate
  // item, so the two are checked apart.
  QQuickItem* reader = opened(messageScroll::group);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(titleOf(reader), "Clan Note");
  EXPECT_EQ(textOf("noteTitle", reader), "Friday Practice");
  EXPECT_TRUE(seen(reader).contains("Practice night on Friday at eight, all welcome.")) << qPrintable(seen(reader).join(";"));
  EXPECT_EQ(textOf("sender", reader), "- Walker");
  EXPECT_TRUE(h->find("deleteBtn", reader)->isVisible());
  shot("19-note-reader");
  // Closed from the top down, reader, inbox, then page, so that nothing covers home's play button
  // for the next tap.
  closePopup(messageScroll::group);
  closePopup(clanInbox::group);
  closePopup(clanHome::group);

  // --- back to a table: Quick Play from the Game Center ---
  tap("playBtn", scene());
  center = opened(gameModes::group);
  ASSERT_NE(center, nullptr);
  tap("quickPlay", center);
  popupTest::flushDeletes();
  // There may be no scene for a moment during the change, hence the null check before the name is
  // read.
  ASSERT_TRUE(runUntil([&] { return scene() && scene()->objectName() == "game"; }, 15000));
  EXPECT_EQ(gameModes::group(), nullptr);
  // Home may already be deleted, which empties the QPointer, or still be waiting for deletion
  // after it has left; both count as gone.
  EXPECT_TRUE(home.isNull() || home->hasLeft());
  QQuickItem* table = scene();
  // The deal: the player's own hand is drawn, the three computer players sit around it.
  auto held = [&] {
    int n = 0;
    for (QQuickItem* c : h->find("hand", table)->childItems())
      // Face up: its frame is the card itself, not the back.
      if (c->objectName().startsWith("card") && c->isVisible() &&
          c->property("frame").toString() == c->objectName().mid(4))
        ++n;
    return n;
  };
  // Cards arrive one by one, so the count is polled until at least six lie face up.
  ASSERT_TRUE(runUntil([&] { return held() >= 6; }, 30000)) << held();
  QStringList seats;
  // Seat 1 is the player's own, so the computer players are read from seats 2 to 4. Each must have
  // a name on show, and none may carry the walker's.
  for (int seat = 2; seat <= 4; ++seat) {
    QQuickItem* name = h->find("badgeName", h->find(QStringLiteral("badge%1").arg(seat), table));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isVisible()) << seat;
    seats << name->property("text").toString();
  }
  EXPECT_FALSE(seats.contains("")) << qPrintable(seats.join(";"));
  EXPECT_FALSE(seats.contains("Walker"));
  EXPECT_TRUE(h->find("scoreboard", table)->isVisible());
  // The avatar chosen in the editor has followed the player to the table. The picture's address is
  // held by the parent of the named item, so it is read from there.
  EXPECT_EQ(h->find("badgeAvatar", h->find("badge1", table))->parentItem()->property("source").toString(),
            "image://sprite/avatars/7");
  // The deal's cards come to rest.
  pause(1000);
  shot("20-table");
}

}  // namespace e2e
