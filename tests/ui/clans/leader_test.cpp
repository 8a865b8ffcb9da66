// The leader's tools on the clan page: the settings picker, the member menu with its three
// confirmations and requests, what the page reports after each, the refusals, and the
// clan's blocked list filled, empty and unblocking.
#include <QJsonArray>

#include "clanFixture.h"
#include "clanTouch.h"
#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clanBlocked.h"
#include "src/popup/clan/clanEdit.h"
#include "src/popup/clan/clanHome.h"
#include "src/popup/clan/clanLeader.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/profile/player.h"

using namespace clanTest;
using corvane::AppState;

namespace {

// The tests open the page through open(), drive it with taps and picker choices, and read the
// outcome from two records: backend for what was sent and reports for what the page told its
// caller.
class LeaderTools : public ClanFixture {
 public:
  void SetUp() override {
    ClanFixture::SetUp();
    // The viewer leads "Night Owls": T1 is the leader, T2 and T3 members.
    AppState::instance().setTitlePlayerId("T1");
    QList<Member> ms;
    // Rows count from 0 and ids from 1: row member1 is T2 with B2. The T and B ids differ so that
    // a request can show which of the two it carries, as the profile test does with B3.
    for (int i = 1; i <= 3; ++i) ms << Member{QStringLiteral("T%1").arg(i), QStringLiteral("B%1").arg(i), i == 1};
    backend->function("GetClanFullDetails", pageResult("Night Owls", "G7", details(), ms, true));
    backend->functionHandler("GetPlayerProfiles", profilesOf({"T1", "T2", "T3"}));
  }
  // Starts a round with an empty report list, so later checks see only what this opening reported.
  // The entrance is finished and the details awaited before the group is handed back; a wait that
  // times out is noted by EXPECT, since ASSERT cannot be used in a function that returns a value.
  QQuickItem* open() {
    reports.got.clear();
    clanHome::show(view(), "Night Owls", reports.callback());
    QQuickItem* g = clanHome::group();
    popupTest::finishEntrance(g);
    EXPECT_TRUE(h->waitFor([&] { return ctl() && ctl()->loaded(); }));
    return g;
  }
  clanHome::PageController* ctl() {
    return clanHome::group() ? clanHome::group()->findChild<clanHome::PageController*>() : nullptr;
  }
  // The live picker, its entrance done; null when none is open.
  QQuickItem* picker() {
    QQuickItem* p = pickerScroll::group();
    if (p) popupTest::finishEntrance(p);
    return p;
  }
  void choose(const QString& option) { clanTouch::pickIn(*h, pickerScroll::group(), option); }
  // Needs an open picker: picker() is used without a null check here and in pickerTitle(), so the
  // tests assert it first.
  QStringList pickerOptions() { return picker()->findChild<pickerScroll::PickerController*>()->options(); }
  QString pickerTitle() { return picker()->findChild<pickerScroll::PickerController*>()->title(); }

  // Given the page's group function, it can also tell whether the page still stood when a report
  // came, which openDuringCallback holds.
  popupTest::Reports<clan::Report> reports{clanHome::group};
};

// Closing the picker, cancelling the form and saving share the first page; the blocked list and
// the search share a second one, opened after the save has been reported. Within a page,
// reports.got must therefore stay empty up to the step that is meant to report.
TEST_F(LeaderTools, TheSettingsPickerEditsListsTheBlockedOrGoesToTheSearch) {
  QQuickItem* g = open();
  EXPECT_EQ(h->find("searchBtn", g), nullptr) << "the settings button takes the search button's place";
  tap("settingsBtn", g);
  ASSERT_NE(picker(), nullptr);
  EXPECT_EQ(pickerTitle(), "Settings");
  EXPECT_EQ(pickerOptions(), (QStringList{"Edit Clan", "Blocked", "Clan Search"}));
  EXPECT_EQ(picker()->parentItem(), g);
  shot("leaderSettings");

  // Closed without a choice: nothing.
  tap("closeBtn", picker());
  popupTest::flushDeletes();
  EXPECT_EQ(picker(), nullptr);
  EXPECT_TRUE(reports.got.isEmpty());
  // These are GetClanFullDetails and GetPlayerProfiles from open(); a picker that sent anything
  // when opened or closed would raise the count.
  EXPECT_EQ(backend->requests.size(), 2) << "the page's own two requests";

  // "Edit Clan": the form on the page; closed without saving, the page stays.
  tap("settingsBtn", g);
  choose("Edit Clan");
  QQuickItem* form = clanEdit::group();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->parentItem(), g);
  popupTest::finishEntrance(form);
  tap("closeBtn", form);
  EXPECT_TRUE(reports.got.isEmpty());
  EXPECT_NE(clanHome::group(), nullptr);
  // Saved: "edited" with the name.
  backend->groups("groups/edit", QJsonObject{{"success", true}});
  tap("settingsBtn", g);
  choose("Edit Clan");
  popupTest::finishEntrance(clanEdit::group());
  tap("scoreButton", clanEdit::group());
  tap("submit", clanEdit::group());
  ASSERT_TRUE(h->waitFor([&] { return !reports.got.isEmpty(); }));
  EXPECT_EQ(reports.got, (QList<clan::Report>{{"edited", "Night Owls"}}));

  // "Blocked": the list on the page, which stays when it closes.
  g = open();
  backend->function("GetBlockedProfiles", QJsonObject{{"Profiles", QJsonArray{}}});
  tap("settingsBtn", g);
  choose("Blocked");
  ASSERT_NE(clanBlocked::group(), nullptr);
  EXPECT_EQ(clanBlocked::group()->parentItem(), g);
  popupTest::finishEntrance(clanBlocked::group());
  // Five calls in all: two for the first opening of the page, two for the second and one for the
  // blocked list. The edit went to groups/edit and is not among them.
  ASSERT_TRUE(waitRequests("ExecuteFunction", 5));
  tap("closeBtn", clanBlocked::group());
  EXPECT_EQ(clanBlocked::group(), nullptr);
  EXPECT_TRUE(reports.got.isEmpty());
  EXPECT_NE(clanHome::group(), nullptr);

  // "Clan Search": the page reports "search" and closes.
  tap("settingsBtn", g);
  choose("Clan Search");
  EXPECT_EQ(reports.got, (QList<clan::Report>{{"search", {}}}));
  EXPECT_EQ(clanHome::group(), nullptr);
  EXPECT_FALSE(reports.openDuringCallback);
}

TEST_F(LeaderTools, EachMemberActionAsksWithItsTextSendsItsRequestAndEndsThePage) {
  struct Case {
    const char* option;
    QString title, text, operation;
    QJsonObject body;
    clan::Report report;
  };
  // Remove and Block go to the same operation and end in the same report; what tells them apart is
  // isBlock in the body. Row member1 is T2 and shown as Name1, so the texts use the name and the
  // bodies the id.
  const Case cases[] = {
      {"Remove", "Remove Member", "Do you want to remove Name1 from the clan?", "groups/remove",
       {{"adminPlayerId", "T1"}, {"targetPlayerId", "T2"}, {"groupName", "Night Owls"}}, {"remove", "Night Owls"}},
      {"Block", "Block Member", "Do you want to block and remove Name1 from the clan?", "groups/remove",
       {{"adminPlayerId", "T1"}, {"targetPlayerId", "T2"}, {"groupName", "Night Owls"}, {"isBlock", true}},
       {"remove", "Night Owls"}},
      {"Promote", "Promote Member",
       "Do you want to promote Name1 to be the Leader? You will no longer be Leader if you promote someone else.",
       "groups/promote", {{"adminPlayerId", "T1"}, {"targetPlayerId", "T2"}, {"groupName", "Night Owls"}},
       {"promote", "Night Owls"}},
  };
  backend->groups("groups/remove", QJsonObject{{"success", true}});
  backend->groups("groups/promote", QJsonObject{{"success", true}});
  bool menuShot = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    QQuickItem* g = open();
    // The leader's own row has no menu.
    tap("member0", g);
    EXPECT_EQ(picker(), nullptr);
    tap("member1", g);
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(pickerTitle(), "Name1");
    EXPECT_EQ(pickerOptions(), (QStringList{"Profile", "Remove", "Block", "Promote"}));
    if (!menuShot) shot("memberMenu");
    menuShot = true;
    choose(c.option);
    QStringList asked = alertTexts();
    EXPECT_TRUE(asked.contains(c.title)) << qPrintable(asked.join(" | "));
    EXPECT_TRUE(asked.contains(c.text)) << qPrintable(asked.join(" | "));
    EXPECT_TRUE(asked.contains("Accept") && asked.contains("Cancel"));
    popupTest::finishEntrance(alertMessage::group());
    shot(QStringLiteral("confirm%1").arg(c.option));
    // Cancel sends nothing.
    pressAlert(2);
    EXPECT_EQ(backend->count(c.operation), 0);
    EXPECT_TRUE(reports.got.isEmpty());
    // The first choice used up the menu, so it is opened again from the row before the accepting
    // run.
    tap("member1", g);
    choose(c.option);
    pressAlert(1);
    EXPECT_NE(clanLeader::group(), nullptr) << "the activity indicator stands while the request runs";
    ASSERT_TRUE(h->waitFor([&] { return !reports.got.isEmpty(); }));
    EXPECT_EQ(reports.got, QList<clan::Report>{c.report});
    EXPECT_FALSE(reports.openDuringCallback) << "the page closes; its caller shows it again";
    ASSERT_EQ(backend->count(c.operation), 1);
    // The whole body is compared, so an extra key counts as a failure as much as a missing one:
    // Remove must not carry isBlock.
    EXPECT_EQ(backend->of(c.operation).last().body, c.body);
    EXPECT_EQ(backend->groupHeaders.last().value("x-sessionticket"), kTicket.toUtf8());
    // Counts start from zero again for the next case. Block uses the same operation as Remove, so
    // without this its check after Cancel would find 1 where 0 is expected.
    backend->requests.clear();
  }
}

// Two viewers tap the same row, member2. For T1, the leader, the menu comes between the tap and
// the profile; for T2 the same tap leads straight to it.
TEST_F(LeaderTools, ProfileOpensTheMemberAndAPlainMemberGetsNoMenu) {
  backend->function("GetPlayerInfoAndRelations", QJsonObject{{"data", QJsonObject{{"displayName", "Name2"}}}});
  QQuickItem* g = open();
  tap("member2", g);
  choose("Profile");
  ASSERT_NE(player::group(), nullptr);
  EXPECT_EQ(player::group()->parentItem(), g);
  ASSERT_TRUE(h->waitFor([&] { return backend->count("ExecuteFunction") == 3; }));
  // The page made two calls, so the third is the profile's own. Row member2 is T3, whose second id
  // is B3; the profile is asked for by that one, not by the title id.
  EXPECT_EQ(backend->of("ExecuteFunction").last().body.value("FunctionParameter").toObject().value("targetBackendId"), "B3");
  player::remove();
  clanHome::remove();
  popupTest::flushDeletes();

  // A plain member's tap on another member opens the profile at once.
  AppState::instance().setTitlePlayerId("T2");
  g = open();
  EXPECT_FALSE(ctl()->isAdmin());
  EXPECT_NE(h->find("searchBtn", g), nullptr);
  tap("member2", g);
  EXPECT_EQ(picker(), nullptr);
  EXPECT_NE(player::group(), nullptr);
}

TEST_F(LeaderTools, ARefusedOrFailedActionShowsItsTextAndThePageStays) {
  // reply and status vary apart, because a refusal can come with status 200 and success false, or
  // with no reply at all, as well as with a failing status such as 403. All of these lead to the
  // same text for their operation.
  struct Case {
    const char* name;
    const char* option;
    QString operation;
    std::optional<QJsonObject> reply;
    int status;
    QString text;
  };
  const QString removeFailed = "There was an error removing player from the clan. Please try again later.";
  const QString promoteFailed = "There was an error promoting player to clan leader. Please try again later.";
  const Case cases[] = {
      {"remove refused", "Remove", "groups/remove", QJsonObject{{"success", false}, {"notLeader", true}}, 200, removeFailed},
      {"block with an empty reply", "Block", "groups/remove", std::nullopt, 200, removeFailed},
      {"remove failed", "Remove", "groups/remove", QJsonObject{}, 403, removeFailed},
      {"promote refused", "Promote", "groups/promote", QJsonObject{{"success", false}, {"isNotMember", true}}, 200,
       promoteFailed},
      {"promote failed", "Promote", "groups/promote", QJsonObject{}, 500, promoteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copied into the handler, which returns it as the answer; std::nullopt stands for an empty
    // reply. A plain object could not express that case, since QJsonObject{} is still an object.
    const auto reply = c.reply;
    backend->groups(c.operation, [reply](const QJsonObject&) { return reply; }, c.status);
    QQuickItem* g = open();
    tap("member1", g);
    choose(c.option);
    pressAlert(1);
    ASSERT_TRUE(h->waitFor([&] { return alertTexts().contains(c.text); }, 10000)) << qPrintable(alertTexts().join(" | "));
    EXPECT_TRUE(alertTexts().contains("Error"));
    EXPECT_TRUE(alertTexts().contains("Okay"));
    EXPECT_EQ(clanLeader::group(), nullptr);
    pressAlert(1);
    EXPECT_TRUE(reports.got.isEmpty());
    EXPECT_NE(clanHome::group(), nullptr);
    // Nothing was reported and the page stayed, so it is taken down by hand before the next case
    // opens its own.
    clanHome::remove();
    popupTest::flushDeletes();
  }
}

TEST_F(LeaderTools, TheBlockedListDrawsItsRowsOrNoneAndUnblocksAfterAsking) {
  QQuickItem* g = open();
  const QJsonObject two{{"Profiles", QJsonArray{QJsonObject{{"Id", "T8"}, {"DisplayName", "Grumpy"}}, QJsonObject{{"Id", "T9"}}}}};
  struct Case {
    const char* name;
    std::function<void()> script;
    QStringList rows;
    bool empty;  // "No Players Found"
    QString message;
    const char* png;
  };
  const Case cases[] = {
      {"two blocked players", [&] { backend->function("GetBlockedProfiles", two); }, {"Grumpy", "Player"}, false, "",
       "clanBlocked"},
      {"none", [&] { backend->function("GetBlockedProfiles", QJsonObject{}); }, {}, true, "", "clanBlockedEmpty"},
      {"an error with two profiles",
       [&] {
         // An answer may carry both an error and profiles: the message is shown and the rows that
         // came are drawn all the same.
         QJsonObject r = two;
         r.insert("error", "partly read");
         backend->function("GetBlockedProfiles", r);
       },
       {"Grumpy", "Player"}, false, "Unable load Blocked Players list.", nullptr},
      {"a failed call", [&] { backend->functionFails("GetBlockedProfiles", 1500); }, {}, false,
       "Unable load Blocked Players list.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.script();
    // Taken for each case because the count keeps growing: the page made 2 calls, so the first
    // list waits for 3 and the second for 4.
    const int before = backend->count("ExecuteFunction");
    clanBlocked::show(g, ctl()->view(), {});
    QQuickItem* list = clanBlocked::group();
    popupTest::finishEntrance(list);
    ASSERT_TRUE(waitRequests("ExecuteFunction", before + 1));
    EXPECT_EQ(backend->of("ExecuteFunction").last().body.value("FunctionParameter").toObject(),
              (QJsonObject{{"GroupId", "G7"}}));
    // A failed call has neither rows nor this text, so a list that could not be read is not passed
    // off as an empty one.
    EXPECT_EQ(h->texts(list).contains("No Players Found"), c.empty);
    for (int i = 0; i < c.rows.size(); ++i) EXPECT_EQ(h->texts(h->find(QStringLiteral("row%1").arg(i), list)), QStringList{c.rows[i]});
    // The row just past the last must be missing: row2 after two players, row0 when there are
    // none.
    EXPECT_EQ(h->find(QStringLiteral("row%1").arg(c.rows.size()), list), nullptr);
    if (c.message.isEmpty()) {
      EXPECT_EQ(alertMessage::group(), nullptr);
    } else {
      EXPECT_TRUE(alertTexts().contains(c.message));
      pressAlert(1);
    }
    if (c.png) shot(c.png);
    clanBlocked::remove();
    popupTest::flushDeletes();
  }

  // Unblocking asks; Cancel sends nothing; Unblock lifts the block and reads the list again.
  backend->function("GetBlockedProfiles", two);
  popupTest::Reports<bool> closed(clanBlocked::group);
  // The list's callback takes no argument while closed records a bool, so the lambda passes true;
  // only the number of entries is checked.
  clanBlocked::show(g, ctl()->view(), [&] { closed.callback()(true); });
  QQuickItem* list = clanBlocked::group();
  popupTest::finishEntrance(list);
  ASSERT_TRUE(h->waitFor([&] { return h->find("row1", list) != nullptr; }));
  tap("row1", list);
  EXPECT_TRUE(alertTexts().contains("Do you want to unblock Player?"));
  EXPECT_TRUE(alertTexts().contains("Unblock"));
  pressAlert(2);
  EXPECT_EQ(backend->count("UnblockFromGroup"), 0);
  // A failed unblock: its text, the rows stay.
  backend->fail("UnblockFromGroup", 1011);
  tap("row1", list);
  pressAlert(1);
  ASSERT_TRUE(h->waitFor([&] { return alertTexts().contains("Unable to unblock player, please try again later."); }));
  pressAlert(1);
  EXPECT_NE(h->find("row1", list), nullptr);
  backend->succeed("UnblockFromGroup", {});
  backend->function("GetBlockedProfiles", QJsonObject{{"Profiles", QJsonArray{two["Profiles"].toArray()[0]}}});
  const int loads = backend->count("ExecuteFunction");
  tap("row1", list);
  pressAlert(1);
  ASSERT_TRUE(waitRequests("ExecuteFunction", loads + 1));
  EXPECT_EQ(backend->of("UnblockFromGroup").last().body,
            (QJsonObject{{"Group", QJsonObject{{"Id", "G7"}, {"Type", "group"}}},
                         {"Entity", QJsonObject{{"Id", "T9"}, {"Type", "title_player_account"}}}}));
  // The request count rises when the read is sent; the row goes only once its answer is drawn,
  // hence a second wait.
  ASSERT_TRUE(h->waitFor([&] { return h->find("row1", list) == nullptr; }));
  EXPECT_NE(h->find("row0", list), nullptr);
  // A tap outside closes the list with its callback; the page stays as it was.
  h->tapAt(QPointF(4, 4));
  EXPECT_EQ(closed.got.size(), 1);
  EXPECT_EQ(clanBlocked::group(), nullptr);
  EXPECT_NE(clanHome::group(), nullptr);
  int pageLoads = 0;
  for (const launcherTest::Request& r : backend->of("ExecuteFunction"))
    pageLoads += r.body.value("FunctionName") == "GetClanFullDetails";
  EXPECT_EQ(pageLoads, 1) << "the page is not read again after unblocking";
}

}  // namespace
