// Two accounts on a running corvane-services; the test's device signs in as one or the
// other and drives the real profile popups through each account's own backend client.
//
// The profile is opened directly: the openers in the chat feed and the home scene, and the
// feed that drops a blocked player's texts, come with the home scene and the chat.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "accountStart.h"
#include "popupTestSupport.h"
#include "profileDriving.h"
#include "servicesProcess.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/profile/avatar.h"
#include "src/popup/profile/player.h"
#include "src/popup/profile/playerEdit.h"
#include "src/popup/profile/playerReport.h"

using corvane::AppState;
using namespace profileTest;

namespace e2e {
namespace {

// Each player keeps a client of its own, so the device can change hands in the middle of a test
// without registering anyone again. The unique_ptr makes the struct movable but not copyable.
struct Account {
  QString name;
  QString id;
  std::unique_ptr<backend::BackendClient> client;
};

// One row of the reports table. storedReports() fills it by position, so the order of the fields
// must match the columns of its SELECT.
struct StoredReport {
  QString reporter, reported, reason, comment;
};

class ProfileE2e : public BackendClientTest {
 protected:
  void SetUp() override {
    BackendClientTest::SetUp();
    ASSERT_TRUE(data.isValid());
    saveTable::setFolder(data.path());
    h = std::make_unique<QuickHarness>();
    ana = account("Ana");
    bea = account("Bea");
  }
  // The popups go first, while the harness that shows them still exists. AppState and the player
  // links outlive the fixture, so they are emptied here: the links hold a raw pointer to an
  // account's client and a callback that captures this fixture.
  void TearDown() override {
    for (auto remove : {&player::remove, &playerEdit::remove, &playerReport::remove, &avatar::remove,
                        &pickerScroll::remove, &alertMessage::remove})
      remove();
    popupTest::flushDeletes();
    player::setLinks({});
    auto& app = AppState::instance();
    app.clearAccount();
    app.setFriendList({});
    app.setBlockList({});
    h.reset();
    saveTable::setFolder({});
  }

  Account account(const QString& name) {
    Account a{name, {}, newClient()};
    a.id = registerPlayer(*a.client, name).value("BackendId").toString();
    return a;
  }

  // The device is signed in as `who`: the account slots and the profile popups' client.
  void signInAs(const Account& who) {
    auto& app = AppState::instance();
    app.setBackendId(who.id);
    app.setUsername(who.name);
    // Both lists start empty, whatever the backend holds for this player, so a test that needs a
    // friend or a blocked player on the device adds it after this call.
    app.setFriendList({});
    app.setBlockList({});
    saveTable::saveTable(who.name, "username.json");
    player::Links links;
    // Only the raw pointer is lent, so `who` has to outlive the links; ana and bea are members,
    // and TearDown clears the links before they go.
    links.backend = who.client.get();
    links.setActorAvatar = [this](int n) { actorAvatars << n; };
    player::setLinks(links);
  }

  // Opens the profile of `id` and waits until it is drawn.
  QQuickItem* open(const QString& id, bool own) {
    player::show(h->view(), id, own, [this](const player::ProfileAction& a) { actions << a; });
    QQuickItem* g = player::group();
    // profile() is asked again on each pass, as the controller may not exist yet. The wait ends
    // when loading is over, whether it worked or not; loaded() below tells the two apart, and a
    // failure prints the alert's texts.
    EXPECT_TRUE(runUntil([&] { return profile() && !profile()->busy(); }, 20000));
    popupTest::finishEntrance(g);
    EXPECT_TRUE(profile() && profile()->loaded()) << qPrintable(alertTexts(*h).join(" / "));
    return g;
  }
  player::PlayerController* profile() {
    return player::group() ? player::group()->findChild<player::PlayerController*>() : nullptr;
  }
  // A tap that sends a request: waits for the message its answer brings.
  QStringList answerTo(const std::function<void()>& tap) {
    // No alert may be open before the tap, or the wait would end at once with the old message.
    // That is why the alert is dismissed before returning, after its texts are read: title,
    // message and button.
    tap();
    EXPECT_TRUE(runUntil([] { return alertMessage::group() != nullptr; }, 20000));
    const QStringList texts = alertTexts(*h);
    dismissAlert(*h);
    return texts;
  }
  // Asks the server instead of AppState, so a test can tell a stored block from one that only the
  // device remembers.
  QStringList blockedOnTheBackend(const Account& who) {
    Catch k;
    who.client->callServerFunction("GetBlockedPlayerProfiles", {{"bkId", who.id}}, k.result(), k.failure());
    QStringList ids;
    for (const QJsonValue& v : k.wait().data.value("BlockedList").toArray()) ids << v.toString();
    return ids;
  }
  QList<StoredReport> storedReports() {
    QList<StoredReport> out;
    {
      // The braces around this part matter: the database handle and the query must be gone before
      // removeDatabase(), or Qt warns that the connection is still in use.
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "profile-e2e-reports");
      db.setDatabaseName(services->dataDir() + "/corvane.db");
      db.setConnectOptions("QSQLITE_OPEN_READONLY");
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec("SELECT reporter, reported, reason, comment FROM reports ORDER BY id"));
      while (q.next()) out << StoredReport{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    }
    QSqlDatabase::removeDatabase("profile-e2e-reports");
    return out;
  }

  QTemporaryDir data;
  std::unique_ptr<QuickHarness> h;
  Account ana, bea;
  QList<player::ProfileAction> actions;
  QList<int> actorAvatars;
};

TEST_F(ProfileE2e, BefriendBlockReportAndSeeTheOtherPlayersEdits) {
  signInAs(ana);
  QQuickItem* g = open(bea.id, false);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(textOf(*h, "displayName", g), "Bea");
  EXPECT_EQ(textOf(*h, "rank", g), "Game Rank: 0");
  EXPECT_EQ(textOf(*h, "lastLogin", g), "Last Login: Today");
  EXPECT_EQ(textOf(*h, "about", g), "I am a Quillmere player!");
  EXPECT_EQ(textOf(*h, "clanName", g), "No Clan");
  EXPECT_TRUE(textOf(*h, "joined", g).startsWith("Joined: "));

  // Befriend; a second add, from a device that did not know, is told they are friends.
  EXPECT_EQ(answerTo([&] { tapNamed(*h, "addFriend", g); }),
            (QStringList{"Success", "You will now see this player in your friends list.", "Okay"}));
  EXPECT_EQ(profile()->friendArea(), "friends");
  // Only the device forgets the friendship; the backend still holds it. The profile is then opened
  // again so that it offers the add button and the refusal comes from the server.
  AppState::instance().setFriendList({});
  g = open(bea.id, false);
  EXPECT_EQ(answerTo([&] { tapNamed(*h, "addFriend", g); }),
            (QStringList{"Error", "You are already friends with this player.", "Okay"}));

  // A friend cannot be blocked: remove first, then block and unblock.
  AppState::instance().setFriendList({QVariantMap{{"BackendId", bea.id}}});
  g = open(bea.id, false);
  EXPECT_EQ(answerTo([&] { choose(*h, "Remove Friend"); }),
            (QStringList{"Success", "This player has been removed from your friends list.", "Okay"}));
  EXPECT_EQ(answerTo([&] { choose(*h, "Block Player"); }),
            (QStringList{"Success", "You will no longer receive messages from this player.", "Okay"}));
  EXPECT_EQ(AppState::instance().blockList(), QStringList{bea.id});
  EXPECT_EQ(blockedOnTheBackend(ana), QStringList{bea.id});
  EXPECT_EQ(profile()->friendArea(), "blocked");
  EXPECT_EQ(answerTo([&] { choose(*h, "Unblock Player"); }),
            (QStringList{"Success", "You will now receive messages from this player.", "Okay"}));
  EXPECT_TRUE(AppState::instance().blockList().isEmpty());
  EXPECT_TRUE(blockedOnTheBackend(ana).isEmpty());

  // Report.
  choose(*h, "Report Player");
  QQuickItem* form = playerReport::group();
  ASSERT_NE(form, nullptr);
  popupTest::finishEntrance(form);
  tapNamed(*h, "reason", form);
  popupTest::finishEntrance(pickerScroll::group());
  tapNamed(*h, "option4", pickerScroll::group());  // "Cheating"
  popupTest::flushDeletes();
  launcherTest::typeInto(*h, form, "comment", "Plays with a second device.");
  EXPECT_EQ(answerTo([&] { tapNamed(*h, "submit", form); }),
            (QStringList{"Thank You", "Your report has been submitted. We will review it as soon as possible.", "Okay"}));
  EXPECT_EQ(playerReport::group(), nullptr);
  const QList<StoredReport> reports = storedReports();
  ASSERT_EQ(reports.size(), 1);
  EXPECT_EQ(reports[0].reporter, ana.id);
  EXPECT_EQ(reports[0].reported, bea.id);
  EXPECT_EQ(reports[0].reason, "Cheating");
  EXPECT_EQ(reports[0].comment, "Plays with a second device.");
  player::remove();
  popupTest::flushDeletes();

  // Bea edits her status and avatar on her own profile.
  signInAs(bea);
  g = open(bea.id, true);
  // On one's own profile the avatar circle opens the editor, and the circle inside the editor
  // opens the avatar picker.
  tapNamed(*h, "avatarCircle", g);
  QQuickItem* editor = playerEdit::group();
  ASSERT_NE(editor, nullptr);
  popupTest::finishEntrance(editor);
  tapNamed(*h, "avatarCircle", editor);
  popupTest::finishEntrance(avatar::group());
  tapNamed(*h, "avatar7", avatar::group());
  popupTest::flushDeletes();
  launcherTest::typeInto(*h, editor, "about", "Fresh from the table.");
  tapNamed(*h, "submit", editor);
  // A successful edit is awaited by the closing of the profile, not by an alert, so answerTo()
  // does not fit here. If the wait fails, the texts of an open alert explain why.
  ASSERT_TRUE(runUntil([] { return player::group() == nullptr; }, 20000)) << qPrintable(alertTexts(*h).join(" / "));
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0].action, "update");
  // The chosen 7 must reach three receivers: the action's argument, avatar.json and the
  // setActorAvatar link. `actions` is not emptied between opens, so the size check above also
  // shows that nothing Ana did raised an action.
  EXPECT_EQ(actions[0].argument, QVariant(7));
  EXPECT_EQ(saveTable::loadTable("avatar.json").toString(), "7");
  EXPECT_EQ(actorAvatars, QList<int>{7});

  // Ana's next open of Bea's profile shows them.
  signInAs(ana);
  // Ana's client loads the profile anew, so what she sees must have reached the backend and not
  // just Bea's device.
  g = open(bea.id, false);
  EXPECT_EQ(textOf(*h, "about", g), "Fresh from the table.");
  EXPECT_EQ(h->find("avatarCircle", g)->property("avatar").toInt(), 7);
}

}  // namespace
}  // namespace e2e
