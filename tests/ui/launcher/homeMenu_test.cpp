/*
 * Drives the home menu popup and the popups opened from it through taps and typed text, then
 * checks the stored values, AppState, the recorded backend requests and the reported close values.
 * The fixture opens the menu, and its tapItem() leads on to the sound switch, the pickers, the
 * blocked list, the pages, logout and deletion. Where a step goes to the backend, the answer is
 * scripted first and the test waits for the request before it looks at the outcome. Request counts
 * add up over a test, so later waits ask for a higher number.
 */
#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

#include "credentialWait.h"
#include "launcherTestSupport.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/deck.h"
#include "src/popup/instructions.h"
#include "src/popup/playerBlocked.h"
#include "src/popup/settings.h"
#include "src/popup/textEntry.h"
#include "src/popup/wallpaper.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/sfx.h"

using namespace launcherTest;
using corvane::AppState;

namespace {
// Adds the menu's own steps to LauncherFixture. The list closes keeps what the menu reported on
// closing: true after a logout or deletion, false for the close button, and no value for a tap
// outside.
class HomeMenu : public LauncherFixture {
 protected:
  QList<std::optional<bool>> closes;
  // Finishes the entrance before returning, so that taps meet the menu in its final place.
  QQuickItem* open() {
    settings::show(h->view(), "Ana", [this](std::optional<bool> v) { closes << v; });
    popupTest::finishEntrance(settings::group());
    return settings::group();
  }
  // Taps an item, scrolling the list to its end first for the last ones.
  void tapItem(int index) {
    QQuickItem* list = h->find("list", settings::group());
    // The furthest scroll position: content 1000 high in a list of 600 with a bottom margin of 20
    // gives 1000 - 600 + 20 = 420.
    const qreal end = list->property("contentHeight").toReal() - list->height() + list->property("bottomMargin").toReal();
    // Items 7 to 9 are tapped from the end of the list, the others from its start, which lies at
    // minus the top margin. Setting the position both ways makes a tap independent of where the
    // previous one left the list.
    list->setProperty("contentY", index >= 7 ? end : -list->property("topMargin").toReal());
    QCoreApplication::processEvents();
    tapNamed(QStringLiteral("item%1").arg(index), settings::group());
  }
  settings::SettingsController* ctl() { return settings::group()->findChild<settings::SettingsController*>(); }
  // Fills both places an account lives in, the stored values and AppState, so that a logout can be
  // checked in each. The high score and block list are set to values that expectSignedOut()
  // expects to find unchanged.
  void signIn() {
    storeCredentials();
    saveTable::saveTable(QString("B5"), "bkId.json");
    saveTable::saveTable(QString("ticket-B5"), "sessionTicket.json");
    auto& app = AppState::instance();
    app.setBackendId("B5");
    app.setUsername("Ana");
    app.setSessionTicket("ticket-B5");
    app.setClan(QVariantMap{{"Name", "Owls"}});
    app.setHighScore(321);
    app.setBlockList({"Z1"});
  }
  // Looks at the id in both places and at the menu still being open, which is how a cancelled or
  // refused request has to leave things.
  void expectSignedIn() {
    EXPECT_EQ(saveTable::loadTable("bkId.json").toString(), "B5");
    EXPECT_EQ(AppState::instance().backendId(), "B5");
    EXPECT_NE(settings::group(), nullptr);
  }
  void expectSignedOut() {
    auto& app = AppState::instance();
    for (const char* f : {"username.json", "email.json", "bkId.json"}) EXPECT_FALSE(saveTable::loadTable(f).isValid()) << f;
    // The password is read back through credentialWait, not with loadTable like the three values
    // above.
    EXPECT_FALSE(credentialWait::read().password.isValid());
    EXPECT_TRUE(app.backendId().isEmpty());
    EXPECT_TRUE(app.username().isEmpty());
    EXPECT_TRUE(app.sessionTicket().isEmpty());
    EXPECT_TRUE(app.clan().isEmpty());
    // Kept until the next login.
    EXPECT_EQ(app.highScore(), 321);
    EXPECT_EQ(app.blockList(), QStringList{"Z1"});
    EXPECT_EQ(saveTable::loadTable("sessionTicket.json").toString(), "ticket-B5");
    EXPECT_EQ(settings::group(), nullptr);
    // Compares the whole list, so an earlier close in the same test, or a second report, fails
    // here.
    EXPECT_EQ(closes, QList<std::optional<bool>>{true});
  }
  // Enters the text and confirms it. The two signals are raised by hand, edit first and then
  // accept, in the order typing and Enter would give. A missing popup ends only this helper, not
  // the test that called it.
  void typeConfirmation(const QString& text) {
    QQuickItem* g = textEntry::group();
    ASSERT_NE(g, nullptr);
    popupTest::finishEntrance(g);
    QQuickItem* field = h->find("field", g);
    field->setProperty("text", text);
    QMetaObject::invokeMethod(field, "textEdited");
    QMetaObject::invokeMethod(field, "accepted");
    QCoreApplication::processEvents();
  }
};
}  // namespace

TEST_F(HomeMenu, ListsTenItemsAndTheSoundSwitchTogglesTheStoredValue) {
  QQuickItem* g = open();
  ASSERT_NE(g, nullptr);
  const QStringList items = ctl()->items();
  EXPECT_EQ(items, (QStringList{"Sound: On", "Wallpaper", "Card Decks", "Blocked", "Support", "Rules", "Private Policy",
                                "Code of Conduct", "Logout", "Delete Account"}));
  EXPECT_TRUE(h->texts(g).contains("Home Menu"));
  h->screenshot("homeMenu");
  tapItem(0);
  // The switch has to agree in three places: the live volume, the stored text and the label. Off
  // is 0.0, "0" and "Sound: Off"; on is 0.4, ".4" and "Sound: On".
  EXPECT_EQ(sfx::volume(), 0.0);
  EXPECT_EQ(saveTable::loadTable("soundOff.json").toString(), "0");
  EXPECT_EQ(ctl()->items()[0], "Sound: Off");
  tapItem(0);
  EXPECT_EQ(sfx::volume(), 0.4);
  EXPECT_EQ(saveTable::loadTable("soundOff.json").toString(), ".4");
  EXPECT_EQ(ctl()->items()[0], "Sound: On");
  // Toggling must leave the menu open, so nothing has been reported.
  EXPECT_TRUE(closes.isEmpty());
}

TEST_F(HomeMenu, SupportMailCarriesVersionPlatformAndPlayerId) {
  QList<QUrl> mails;
  // Catches the mail address that would otherwise be opened, so the test can take it apart.
  settings::setMailOpener([&](const QUrl& u) { mails << u; });
  ASSERT_NE(open(), nullptr);
  tapItem(4);
  ASSERT_EQ(mails.size(), 1);
  EXPECT_EQ(mails[0].scheme(), "mailto");
  EXPECT_EQ(mails[0].path(), "support@corvane.example");
  const QUrlQuery q(mails[0]);
  const QString subject = q.queryItemValue("subject", QUrl::FullyDecoded);
  EXPECT_TRUE(subject.startsWith("Corvane Support - Version: 1.2.1, Platform:"));
  // No sign-in happened and the fixture emptied the backend id, so the subject names a guest.
  EXPECT_TRUE(subject.endsWith(", User ID: Guest")) << qPrintable(subject);
  EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), "Corvane Support, \n");
  // The opener refers to the local list, so it has to be replaced before that list goes away.
  settings::setMailOpener({});
}

TEST_F(HomeMenu, CloseButtonAndTapOutsideReportDifferentlyAndClearNothing) {
  signIn();
  QQuickItem* g = open();
  tapNamed("closeBtn", g);
  EXPECT_EQ(closes, QList<std::optional<bool>>{false});
  EXPECT_EQ(settings::group(), nullptr);
  closes.clear();
  open();
  // Cleared after opening, so that sounds from before the tap are not counted; the tap outside has
  // to be silent.
  sounds->names.clear();
  // Works out to (320, 840), a point the test relies on being outside the menu panel.
  h->tapAt(QPointF(320, 480 + 350 + 10));
  ASSERT_EQ(closes.size(), 1);
  EXPECT_FALSE(closes[0].has_value());
  EXPECT_TRUE(sounds->names.isEmpty());
  EXPECT_EQ(saveTable::loadTable("bkId.json").toString(), "B5");
}

TEST_F(HomeMenu, LogoutClearsTheAccountAndTheNextLauncherShowsItsMenu) {
  signIn();
  ASSERT_NE(open(), nullptr);
  tapItem(8);
  QStringList texts = alertTexts();
  EXPECT_TRUE(texts.contains("You are logged in as: Ana.\nDo you want to log out and return to the start menu?"));
  h->screenshot("logoutQuestion");
  // Cancel comes first to show that the question alone changes nothing; the same item is then
  // tapped again to log out.
  tapNamed("pill1", alertMessage::group());  // Cancel
  expectSignedIn();
  tapItem(8);
  tapNamed("pill2", alertMessage::group());  // Logout
  expectSignedOut();
  // Carries out the deferred deletions of the closed popups before a new scene is loaded into the
  // same view.
  popupTest::flushDeletes();
  corvane::LauncherScene* c = enterLauncher();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->menuVisible());
  // With the credentials gone the launcher has nothing to log in with, so it must show its menu
  // and send no login.
  EXPECT_FALSE(c->autoLoginSent());
}

TEST_F(HomeMenu, DeletionNeedsTheExactWordAndClearsOnlyWhenTheFunctionSaysSo) {
  signIn();
  ASSERT_NE(open(), nullptr);
  tapItem(9);
  EXPECT_TRUE(alertTexts().contains("Delete Account"));
  tapNamed("pill2", alertMessage::group());
  popupTest::finishEntrance(textEntry::group());
  h->screenshot("confirmDeletion");
  // Both words differ from "Delete" in case alone, which shows that the comparison is
  // case-sensitive. A wrong word gives the error sound and no request.
  for (const QString& wrong : {QString("delete"), QString("DELETE")}) {
    sounds->names.clear();
    typeConfirmation(wrong);
    EXPECT_EQ(sounds->names, QStringList{"error"});
    EXPECT_EQ(backend->count("account/delete"), 0);
    expectSignedIn();
    // Opens the entry box again for the next word. After the last round it stays open, and the
    // first real "Delete" is typed into it.
    tapItem(9);
    tapNamed("pill2", alertMessage::group());
  }
  // Refused by the function: the box, nothing cleared.
  backend->deletion(QJsonObject{{"success", false}});
  typeConfirmation("Delete");
  ASSERT_TRUE(waitRequests("account/delete"));
  // The request being answered does not mean the box is up yet, so its appearance is awaited
  // separately.
  ASSERT_TRUE(h->waitFor([&] { return alertMessage::group() != nullptr; }));
  EXPECT_TRUE(alertTexts().contains("Unable to process Delete Account request, please try again or contact support."));
  expectSignedIn();
  const QJsonObject body = backend->of("account/delete")[0].body;
  EXPECT_EQ(body.value("backendId").toString(), "B5");
  tapNamed("pill1", alertMessage::group());
  // A failed request: the same box.
  backend->deletion(QJsonObject{{"success", true}}, 500);
  tapItem(9);
  tapNamed("pill2", alertMessage::group());
  typeConfirmation("Delete");
  // The count includes the refused request before, so the second one is awaited with 2 and the
  // last with 3.
  ASSERT_TRUE(waitRequests("account/delete", 2));
  ASSERT_TRUE(h->waitFor([&] { return alertMessage::group() != nullptr; }));
  EXPECT_TRUE(alertTexts().contains("Unable to process Delete Account request, please try again or contact support."));
  expectSignedIn();
  tapNamed("pill1", alertMessage::group());
  // Deleted.
  backend->deletion(QJsonObject{{"success", true}});
  tapItem(9);
  tapNamed("pill2", alertMessage::group());
  typeConfirmation("Delete");
  ASSERT_TRUE(waitRequests("account/delete", 3));
  // The menu closes only once the reply has been handled, so its absence marks the moment when the
  // account can be checked.
  ASSERT_TRUE(h->waitFor([&] { return settings::group() == nullptr; }));
  expectSignedOut();
}

TEST_F(HomeMenu, DeckPickerMarksTheStoredDeckAndStoresEachPick) {
  ASSERT_NE(open(), nullptr);
  tapItem(2);
  QQuickItem* d = deck::group();
  ASSERT_NE(d, nullptr);
  popupTest::finishEntrance(d);
  auto* c = d->findChild<deck::DeckController*>();
  // The fixture starts with a new folder, so this is the choice without a stored one.
  EXPECT_EQ(c->selected(), 1) << "no deck.json: deck 1";
  EXPECT_TRUE(h->find("mark", h->find("deck1", d))->isVisible());
  h->screenshot("deckPicker");
  tapNamed("deck5", d);
  EXPECT_EQ(saveTable::loadTable("deck.json").toInt(), 5);
  EXPECT_TRUE(h->find("mark", h->find("deck5", d))->isVisible());
  EXPECT_FALSE(h->find("mark", h->find("deck1", d))->isVisible());
  // A drag that starts on the marked tile leaves it marked and stores nothing new.
  const QPointF from = popupTest::centreOf(h->find("deck5", d));
  popupTest::drag(*h, from, from + QPointF(0, 40));
  EXPECT_EQ(c->selected(), 5);
  EXPECT_TRUE(h->find("mark", h->find("deck5", d))->isVisible());
  EXPECT_EQ(saveTable::loadTable("deck.json").toInt(), 5);
  tapNamed("closeBtn", d);
  EXPECT_EQ(deck::group(), nullptr);
  EXPECT_NE(settings::group(), nullptr);
  // A newly opened picker must come up with deck 5, so the pick outlives the popup it was made in.
  deck::show(h->view(), [] {});
  EXPECT_EQ(deck::group()->findChild<deck::DeckController*>()->selected(), 5);
}

TEST_F(HomeMenu, WallpaperPickerRefillsTheBackgroundAtOnce) {
  ASSERT_NE(open(), nullptr);
  tapItem(1);
  QQuickItem* w = wallpaper::group();
  ASSERT_NE(w, nullptr);
  popupTest::finishEntrance(w);
  h->screenshot("wallpaperPicker");
  tapNamed("wallpaper3", w);
  EXPECT_EQ(saveTable::loadTable("wallpaper.json").toInt(), 3);
  // Checks the scene manager as well as the stored number, since the background has to change
  // without a restart or a scene change.
  EXPECT_EQ(corvane::SceneManager::instance().wallpaper(), 3);
  EXPECT_NE(wallpaper::group(), nullptr) << "the picker stays open";
  int closed = 0;
  // Shown again while the first picker is still open, this time with a callback that counts
  // closes. One tap outside must report once and leave no picker behind.
  wallpaper::show(h->view(), [&] { ++closed; });
  popupTest::finishEntrance(wallpaper::group());
  h->tapAt(QPointF(320, 480 + 350 + 10));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(wallpaper::group(), nullptr);
}

TEST_F(HomeMenu, BlockedListLoadsUnblocksAndPutsTheListBackWhenTheSaveFails) {
  AppState::instance().setBackendId("B5");
  // A value the reply does not contain, so the check below proves that the loaded list replaces
  // the old one and is not added to it.
  AppState::instance().setBlockList({"OLD"});
  // B comes without a DisplayName on purpose: its row has to read "Player", and so does the
  // question when it is unblocked.
  backend->function("GetBlockedPlayerProfiles",
                    QJsonObject{{"Profiles", QJsonArray{QJsonObject{{"BackendId", "A"}, {"DisplayName", "Al"}},
                                                        QJsonObject{{"BackendId", "B"}},
                                                        QJsonObject{{"BackendId", "C"}, {"DisplayName", "Cy"}}}},
                                {"BlockedList", QJsonArray{"A", "B", "C"}}});
  ASSERT_NE(open(), nullptr);
  tapItem(3);
  QQuickItem* b = playerBlocked::group();
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(waitRequests("ExecuteFunction"));
  popupTest::finishEntrance(b);
  EXPECT_EQ(backend->of("ExecuteFunction")[0].body.value("FunctionParameter").toObject().value("bkId").toString(), "B5");
  EXPECT_EQ(AppState::instance().blockList(), (QStringList{"A", "B", "C"}));
  QStringList texts = h->texts(b);
  EXPECT_TRUE(texts.contains("Al"));
  EXPECT_TRUE(texts.contains("Player"));
  h->screenshot("blockedPlayers");
  // Unblock the middle one.
  backend->succeed("UpdateUserData", {});
  // Rows count from 0, so row1 is B. Taking it out of A, B, C leaves A, C, which is saved as the
  // single string "A,C".
  tapNamed("row1", b);
  EXPECT_TRUE(alertTexts().contains("Do you want to unblock Player?"));
  tapNamed("pill1", alertMessage::group());
  ASSERT_TRUE(waitRequests("UpdateUserData"));
  EXPECT_EQ(backend->of("UpdateUserData")[0].body.value("Data").toObject().value("blocked").toString(), "A,C");
  EXPECT_EQ(AppState::instance().blockList(), (QStringList{"A", "C"}));
  // The row goes after the save has been answered, so the row count is awaited, not read at once.
  ASSERT_TRUE(h->waitFor([&] { return b->findChild<playerBlocked::BlockedController*>()->rows().size() == 2; }));
  // A failed save puts the list back and keeps the row.
  backend->fail("UpdateUserData", 1500);
  tapNamed("row0", b);
  tapNamed("pill1", alertMessage::group());
  ASSERT_TRUE(waitRequests("UpdateUserData", 2));
  // The alert shows that the failure has been handled; before that the block list might not be
  // back to A, C yet.
  ASSERT_TRUE(h->waitFor([&] { return alertMessage::group() != nullptr; }));
  EXPECT_TRUE(alertTexts().contains("Unable to remove player: Al from Blocked List. Please try again later"));
  EXPECT_EQ(AppState::instance().blockList(), (QStringList{"A", "C"}));
  EXPECT_EQ(b->findChild<playerBlocked::BlockedController*>()->rows().size(), 2);
}

TEST_F(HomeMenu, BlockedListWithoutProfilesOrWithAFailedLoad) {
  AppState::instance().setBlockList({"K"});
  // An empty result is neither an error nor a list: the popup shows its empty line and the block
  // list in AppState stays as it was.
  backend->function("GetBlockedPlayerProfiles", QJsonObject{});
  playerBlocked::show(h->view(), {});
  ASSERT_TRUE(waitRequests("ExecuteFunction"));
  popupTest::finishEntrance(playerBlocked::group());
  EXPECT_TRUE(h->find("empty", playerBlocked::group())->isVisible());
  EXPECT_EQ(AppState::instance().blockList(), QStringList{"K"});
  // The request itself succeeds here; the "error" key inside the function result is what makes it
  // a failed load.
  backend->function("GetBlockedPlayerProfiles", QJsonObject{{"error", "boom"}});
  playerBlocked::show(h->view(), {});
  ASSERT_TRUE(waitRequests("ExecuteFunction", 2));
  ASSERT_TRUE(h->waitFor([&] { return alertMessage::group() != nullptr; }));
  EXPECT_TRUE(alertTexts().contains("Unable load Blocked Players list."));
  EXPECT_FALSE(h->find("empty", playerBlocked::group())->isVisible()) << "a failed load shows no rows, not the empty line";
  EXPECT_EQ(playerBlocked::joined({"A", "B", "C"}), "A,B,C");
  // An empty list gives an empty string, with no stray comma.
  EXPECT_EQ(playerBlocked::joined({}), "");
}

TEST_F(HomeMenu, ThePagesOpenInsideTheMenu) {
  QQuickItem* g = open();
  struct Case {
    int item;
    const char* page;
  };
  // Pairs the menu index with the page it has to open; the trace names the page when a round
  // fails.
  for (const Case& k : {Case{5, "instructions.html"}, Case{6, "privatePolicy.html"}, Case{7, "coc.html"}}) {
    SCOPED_TRACE(k.page);
    tapItem(k.item);
    QQuickItem* viewer = instructions::group();
    ASSERT_NE(viewer, nullptr);
    // The viewer has to be a child of the menu, not of the view, and the menu must not report a
    // close while pages open and go.
    EXPECT_EQ(viewer->parentItem(), g);
    auto* vc = viewer->findChild<instructions::ViewerController*>();
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->page(), k.page);
    instructions::remove();
    // Lets the removed viewer really go before the next round looks for a new one.
    popupTest::flushDeletes();
  }
  EXPECT_TRUE(closes.isEmpty());
}
