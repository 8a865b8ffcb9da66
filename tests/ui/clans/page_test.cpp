// The clan page for a visitor and for a member: what it draws, the member list with its
// online states and "Load More", joining and leaving with every reply's text, the load
// errors, `_Clan`, and what the page reports.
#include <QJsonArray>

#include "clanFixture.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clanEdit.h"
#include "src/popup/clan/clanHome.h"
#include "src/popup/clan/clanInbox.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/profile/player.h"

using namespace clanTest;
using corvane::AppState;

namespace {

// Drives the clan page the way a player does, with taps on named items, against replies scripted
// per backend call. A test scripts the page result first, then calls open(), then waits with
// drawn(), because rows, texts and buttons hold the result only once the controller says it is
// loaded. members() and titleIds() keep the two halves of a scenario in step: the member list in
// the page result and the ids that get a profile. What the page tells its caller collects in
// reports, which a looping test must clear before each turn.
class ClanPage : public ClanFixture {
 public:
  // Returns as soon as the entrance is finished, while the load may still be running. Anything
  // that depends on the reply has to wait for drawn() first.
  QQuickItem* open(const QString& name = "Night Owls") {
    clanHome::show(view(), name, reports.callback());
    popupTest::finishEntrance(clanHome::group());
    return clanHome::group();
  }
  // Looked up again on each call, so a test that reopens the page never holds the controller of a
  // removed one. The page must be open, since group() is dereferenced unchecked.
  clanHome::PageController* ctl() { return clanHome::group()->findChild<clanHome::PageController*>(); }
  // group() is tested before ctl() because ctl() dereferences it. A page that closes during the
  // wait therefore gives false at the timeout, not a crash.
  bool drawn() { return h->waitFor([&] { return clanHome::group() && ctl()->loaded(); }); }
  // Members T1..Tn with backend ids B1..Bn; the first is the leader.
  static QList<Member> members(int n, int from = 1) {
    // Only number 1 becomes leader, so a list that starts from 2 has none. members(3) gives T1/B1
    // as leader, then T2/B2 and T3/B3.
    QList<Member> out;
    for (int i = from; i < from + n; ++i) out << Member{QStringLiteral("T%1").arg(i), QStringLiteral("B%1").arg(i), i == 1};
    return out;
  }
  static QStringList titleIds(const QList<Member>& ms) {
    QStringList out;
    for (const Member& m : ms) out << m.titleId;
    return out;
  }
  QStringList rowNames() {
    // The names come back in row order, so one comparison checks both who is listed and how the
    // rows are sorted.
    QStringList out;
    for (const QVariant& r : ctl()->memberRows()) out << r.toMap().value("name").toString();
    return out;
  }
  void openClan(const QJsonObject& result) {
    backend->function("GetClanFullDetails", result);
  }

  // Given the page's group function so that it can also record, in openDuringCallback, whether the
  // page was still open when the report came.
  popupTest::Reports<clan::Report> reports{clanHome::group};
};

TEST_F(ClanPage, AVisitorSeesTheClanWithJoinAndCostsOneRequest) {
  // A different clan is stored beforehand, so that a visitor's load that wrote to _Clan would show
  // up in the comparison further down.
  AppState::instance().setClan(QVariantMap{{"Name", "Other Clan"}});
  openClan(pageResult("Night Owls", "G7", details("Open", 10000, {"chill"}), members(2), false));
  QQuickItem* g = open();
  ASSERT_TRUE(drawn());
  const QStringList texts = h->texts(g);
  // The score 10000 is drawn with a thousands separator, and the two members are counted against a
  // limit of 50.
  for (const char* t : {"Night Owls", "A friendly clan for everyone who likes cards.", "Clan Status: Open", "Members: 2/50",
                        "Required Highscore: 10,000", "chill", "Social", "Active", "Join"})
    EXPECT_TRUE(texts.contains(t)) << t;
  for (const char* t : {"Clan Members", "Clan Inbox", "Leave"}) EXPECT_FALSE(texts.contains(t)) << t;
  // The tag arrives as "chill" and is drawn as sent, yet its chip has the colour filed under
  // "Chill", so the colour lookup must not depend on case.
  EXPECT_EQ(h->find("tag0", g)->property("chip").toMap().value("color").value<QColor>(), *clan::tagColor("Chill"));
  // The page result is the whole cost for a visitor: no profiles are fetched, and the next check
  // shows that no presence is asked for.
  EXPECT_EQ(backend->requests.size(), 1);
  EXPECT_TRUE(presenceAsked.isEmpty());
  EXPECT_EQ(AppState::instance().clan(), (QVariantMap{{"Name", "Other Clan"}})) << "a visitor's load leaves _Clan";
  EXPECT_EQ(ctl()->shield(), 3);
  EXPECT_EQ(ctl()->banner(), 2);
  EXPECT_EQ(h->find("searchBtn", g) != nullptr, true);
  shot("clanPageVisitor");
  // The page is opened again after each resize, so every shot shows one that was built at that
  // size.
  for (const Screen& s : kScreens) {
    resize(s.width, s.height);
    open();
    ASSERT_TRUE(drawn());
    shot(QStringLiteral("clanPageVisitor-%1").arg(s.name));
  }
}

TEST_F(ClanPage, AMemberSeesOnlineMembersFirstFromOneLookupAndTheFirstTwentyProfiles) {
  QList<Member> ms = members(3);
  // The own account goes last in the result, so its place among the online members can only come
  // from sorting.
  ms << Member{kMe, kMeBackend, false};
  openClan(pageResult("Night Owls", "G7", details("Closed", 0, {"Casual", "Social", "Active"}, 3, 2, 6), ms, true,
                      QJsonArray{QJsonObject{{"id", 1}, {"created", "2026-03-05T07:08:09Z"}},
                                 QJsonObject{{"id", 2}, {"created", "2026-03-06T07:08:09Z"}},
                                 QJsonObject{{"id", 3}, {"created", "2026-03-07T07:08:09Z"}}}));
  backend->functionHandler("GetPlayerProfiles", profilesOf(titleIds(ms)));
  // B3 and the own account are online, B1 is listed as offline, and B2 has no entry at all, which
  // must count as offline too.
  presence.insert("B3", {true, ""});
  presence.insert(kMeBackend, {true, "room1"});
  presence.insert("B1", {false, ""});
  // One note read on this device: the badge shows two.
  saveTable::saveTable(true, clan::noteReadMarker("G7", QJsonObject{{"id", 2}, {"created", "2026-03-06T07:08:09Z"}}));
  QQuickItem* g = open();
  ASSERT_TRUE(drawn());
  // One lookup carries the backend ids of all four members, in the order of the page result. A
  // lookup per member would give four lists here.
  EXPECT_EQ(presenceAsked, (QList<QStringList>{{"B1", "B2", "B3", kMeBackend}}));
  // In result order the members are Name0 to Name3. The online ones, Name2 (B3) and Name3 (the own
  // account), move to the front, and each half keeps its order, which gives 2, 3, 0, 1.
  EXPECT_EQ(rowNames(), (QStringList{"Name2", "Name3", "Name0", "Name1"})) << "online first";
  const QVariantList rows = ctl()->memberRows();
  EXPECT_TRUE(rows[0].toMap().value("online").toBool());
  EXPECT_TRUE(rows[1].toMap().value("own").toBool());
  EXPECT_TRUE(rows[2].toMap().value("leader").toBool());
  EXPECT_EQ(rows[2].toMap().value("sprite").toInt(), 1);
  const QStringList texts = h->texts(g);
  for (const char* t : {"Clan Members", "Clan Inbox", "Leave", "Clan Status: Closed", "Members: 4/50",
                        "Required Highscore: None", "Leader", "Online", "Offline"})
    EXPECT_TRUE(texts.contains(t)) << t;
  EXPECT_FALSE(texts.contains("Join"));
  EXPECT_EQ(ctl()->badge(), 2);
  EXPECT_TRUE(h->find("badge", g)->isVisible());
  // The arrow is searched for inside the row, because the name "arrow" alone does not say which
  // row it belongs to.
  EXPECT_FALSE(h->find("arrow", h->find("member1", g))->isVisible()) << "the own row has no arrow";
  // For a member the load does write _Clan: the name and id of the result, and the sprite 6 that
  // was passed to details().
  EXPECT_EQ(AppState::instance().clan(), (QVariantMap{{"Name", "Night Owls"}, {"Id", "G7"}, {"Sprite", 6}}));
  // The page load and the profile fetch both go through ExecuteFunction, so index 0 is the page
  // result and index 1 the profiles. Exactly two calls means that the four profiles came in one
  // batch.
  const QList<launcherTest::Request> profileCalls = backend->of("ExecuteFunction");
  ASSERT_EQ(profileCalls.size(), 2);
  EXPECT_EQ(profileCalls[1].body.value("FunctionParameter").toObject().value("TitlePlayerIds").toArray().size(), 4);
  shot("clanPageMember");
  for (const Screen& s : kScreens) {
    resize(s.width, s.height);
    open();
    ASSERT_TRUE(drawn());
    shot(QStringLiteral("clanPageMember-%1").arg(s.name));
  }

  // Another member's row opens the profile; the own row takes no taps.
  clanHome::remove();
  // Runs the pending deletions, so that lookups after the next open() cannot meet items of the
  // removed page.
  popupTest::flushDeletes();
  g = open();
  ASSERT_TRUE(drawn());
  // Row 1 is the own account in the online-first order checked above, and row 0 is Name2.
  tap("member1", g);
  EXPECT_EQ(player::group(), nullptr) << "the own row takes no taps";
  backend->function("GetPlayerInfoAndRelations", QJsonObject{{"data", QJsonObject{{"created", "2026-01-02T03:04:05Z"},
                                                                                  {"displayName", "Name2"}}}});
  // Counted before the tap, so the wait below is for the request of this tap and not for one from
  // the earlier loads.
  const int asks = backend->count("ExecuteFunction");
  tap("member0", g);
  QQuickItem* profile = player::group();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->parentItem(), g) << "the profile goes with the page";
  ASSERT_TRUE(waitRequests("ExecuteFunction", asks + 1));
  const QJsonObject asked = backend->of("ExecuteFunction").last().body;
  EXPECT_EQ(asked.value("FunctionName").toString(), "GetPlayerInfoAndRelations");
  // Row 0 is T3, whose backend id is B3. An index into the unsorted result would have asked for
  // B1.
  EXPECT_EQ(asked.value("FunctionParameter").toObject().value("targetBackendId").toString(), "B3");
  player::remove();
  popupTest::flushDeletes();
  // The inbox button hides the badge until the page is loaded again.
  backend->succeed("GetObjects", QJsonObject{{"Objects", QJsonObject{}}});
  tap("inboxBtn", g);
  ASSERT_NE(clanInbox::group(), nullptr);
  EXPECT_EQ(clanInbox::group()->parentItem(), g) << "the inbox goes with the page";
  EXPECT_FALSE(h->find("addBtn", clanInbox::group())->isVisible()) << "a plain member adds no notes";
  EXPECT_EQ(ctl()->badge(), 0);
  EXPECT_FALSE(h->find("badge", g)->isVisible());
  // Opening the profile and the inbox is the page's own business, so its caller has heard nothing
  // up to here.
  EXPECT_TRUE(reports.got.isEmpty());
}

TEST_F(ClanPage, TheLeaderGetsTheSettingsButtonAndMemberMenuAndTheShieldOpensTheEditForm) {
  // The account becomes T1, the one that members() marks as leader. It has to be set before open()
  // for the page to load as the leader's.
  AppState::instance().setTitlePlayerId("T1");
  openClan(pageResult("Night Owls", "G7", details(), members(3), true));
  backend->functionHandler("GetPlayerProfiles", profilesOf(titleIds(members(3))));
  QQuickItem* g = open();
  ASSERT_TRUE(drawn());
  EXPECT_TRUE(ctl()->isAdmin());
  // The leader has no search button, while a visitor does. The settings button is there for the
  // leader instead.
  EXPECT_EQ(h->find("searchBtn", g), nullptr);
  tap("settingsBtn", g);
  ASSERT_NE(pickerScroll::group(), nullptr);
  EXPECT_EQ(pickerScroll::group()->parentItem(), g);
  // The settings and the member menu use the same picker. Without this removal the check after the
  // next tap could pass on the picker that is still open.
  pickerScroll::remove();
  // Nobody is online here, so the rows keep the result's order: member0 is the leader's own row
  // and member1 is T2, named Name1.
  tap("member1", g);
  ASSERT_NE(pickerScroll::group(), nullptr);
  EXPECT_TRUE(h->texts(pickerScroll::group()).contains("Name1")) << "the member menu, titled with the name";
  pickerScroll::remove();
  popupTest::flushDeletes();
  tap("shield", g);
  QQuickItem* form = clanEdit::group();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->parentItem(), g) << "the edit form goes with the page";
  // The reply has to be in place before the submit tap sends the request.
  backend->groups("groups/edit", QJsonObject{{"success", true}});
  popupTest::finishEntrance(form);
  tap("scoreButton", form);
  tap("submit", form);
  ASSERT_TRUE(h->waitFor([&] { return !reports.got.isEmpty(); }));
  // The form's success reaches the page's caller through the page's own callback, with the clan's
  // name. The page is already closed when that happens, as the next check shows.
  EXPECT_EQ(reports.got, (QList<clan::Report>{{"edited", "Night Owls"}}));
  EXPECT_FALSE(reports.openDuringCallback);
}

TEST_F(ClanPage, MembersComeTwentyAtATimeAndLoadMoreStopsAtAMemberWithoutAProfile) {
  QList<Member> ms = members(21);
  // With the own account in front there are 22 members, so the first batch fills its 20 and the
  // second holds the last 2.
  ms.prepend(Member{kMe, kMeBackend, false});
  openClan(pageResult("Night Owls", "G7", details(), ms, true));
  backend->functionHandler("GetPlayerProfiles", profilesOf(titleIds(ms)));
  QQuickItem* g = open();
  ASSERT_TRUE(drawn());
  EXPECT_EQ(ctl()->memberRows().size(), 20);
  EXPECT_TRUE(ctl()->loadMoreVisible());
  EXPECT_TRUE(h->texts(g).contains("Load More"));
  QQuickItem* body = h->find("body", g);
  // Scrolls to the very end, since the button comes after 20 rows and a tap needs it in view.
  body->setProperty("contentY", body->property("contentHeight").toReal() - body->height());
  // Lets the new scroll position take effect before the tap works out where the button is.
  QCoreApplication::processEvents();
  tap("loadMore", g);
  ASSERT_TRUE(h->waitFor([&] { return ctl()->memberRows().size() == 22; }));
  EXPECT_FALSE(ctl()->loadMoreVisible());
  const QJsonArray second =
      backend->of("ExecuteFunction").last().body.value("FunctionParameter").toObject().value("TitlePlayerIds").toArray();
  // 22 members less the 20 already shown: the second request asks only for those still lacking a
  // row.
  EXPECT_EQ(second.size(), 2);

  // A member whose profile never comes: "Load More" stands in its place, and asks again from it.
  clanHome::remove();
  popupTest::flushDeletes();
  QStringList known = titleIds(ms);
  // T5 has five members before it, the own account and T1 to T4. It is the first gap in the list.
  known.removeAll("T5");
  backend->functionHandler("GetPlayerProfiles", profilesOf(known));
  open();
  ASSERT_TRUE(drawn());
  // The rows stop at the first gap: five are drawn, although T6 and those after it did get
  // profiles.
  EXPECT_EQ(ctl()->memberRows().size(), 5);
  const int before = backend->count("ExecuteFunction");
  ctl()->loadMorePressed();
  ASSERT_TRUE(waitRequests("ExecuteFunction", before + 1));
  // The profile is still unknown, so asking again adds no row. The request began with T5, which
  // the next check reads from its first id.
  EXPECT_EQ(ctl()->memberRows().size(), 5);
  EXPECT_EQ(backend->of("ExecuteFunction").last().body.value("FunctionParameter").toObject().value("TitlePlayerIds").toArray()[0],
            "T5");
  // A failed Load More: its message, and the button stays.
  backend->functionFails("GetPlayerProfiles", 1500);
  ctl()->loadMorePressed();
  ASSERT_TRUE(h->waitFor([&] { return alertMessage::group() != nullptr; }));
  EXPECT_TRUE(alertTexts().contains("Unable to retrive clan members, try again later."));
  EXPECT_TRUE(ctl()->loadMoreVisible());
}

TEST_F(ClanPage, WithoutPresenceOrProfilesThePageIsDrawnOnceAllOffline) {
  const QList<Member> ms = members(3);
  openClan(pageResult("Night Owls", "G7", details(), ms, true));
  backend->functionHandler("GetPlayerProfiles", profilesOf(titleIds(ms)));
  // With this code set the presence lookup fails, so the entry that says B3 is online must have no
  // effect.
  presenceCode = 1001;
  presence.insert("B3", {true, ""});
  open();
  ASSERT_TRUE(drawn());
  // Had B3 counted as online, Name2 would stand first.
  EXPECT_EQ(rowNames(), (QStringList{"Name0", "Name1", "Name2"})) << "the result's order";
  for (const QVariant& r : ctl()->memberRows()) EXPECT_FALSE(r.toMap().value("online").toBool());
  // The first profile fetch fails: drawn all the same, the list begins with "Load More".
  clanHome::remove();
  popupTest::flushDeletes();
  backend->functionFails("GetPlayerProfiles", 1500);
  open();
  ASSERT_TRUE(drawn());
  EXPECT_TRUE(ctl()->memberRows().isEmpty());
  EXPECT_TRUE(ctl()->loadMoreVisible());
  EXPECT_EQ(alertMessage::group(), nullptr) << "no message for the first fetch";
}

TEST_F(ClanPage, EveryJoinReplyHasItsText) {
  // A reply of nullopt stands for an empty answer. When joined is set the page must report that
  // name. Otherwise message is the text expected in the error box.
  struct Case {
    const char* name;
    std::optional<QJsonObject> reply;
    int status;
    std::optional<QString> joined;
    QString message;
  };
  const QString failed = "There was an error joining the Clan. Please try again later.";
  // Success alone does not mean joined: a full clan, another clan and a low score all come with
  // success true and are still refusals. An inGroup that is present but empty refuses as well,
  // with a text that leaves out the name. A missing playerScore reads as 0.
  const Case cases[] = {
      {"joined", QJsonObject{{"success", true}, {"groupName", "Night Owls"}}, 200, QString("Night Owls"), ""},
      {"full", QJsonObject{{"success", true}, {"groupFull", true}}, 200, std::nullopt,
       "Unable to join Clan because this Clan is full."},
      {"in another clan", QJsonObject{{"success", true}, {"inGroup", "Bats"}}, 200, std::nullopt,
       "Unable to join Clan because you are already in another Clan called: Bats."},
      {"in another clan without a name", QJsonObject{{"success", true}, {"inGroup", ""}}, 200, std::nullopt,
       "Unable to join Clan because you are already in another Clan."},
      {"score", QJsonObject{{"success", true}, {"score", QJsonObject{{"playerScore", 4250}, {"clanScore", 10000}}}}, 200,
       std::nullopt, "Unable to join Clan because your High Score: 4,250 is below the Clan requirement of: 10,000."},
      {"score without the player's", QJsonObject{{"success", true}, {"score", QJsonObject{{"clanScore", 1000}}}}, 200,
       std::nullopt, "Unable to join Clan because your High Score: 0 is below the Clan requirement of: 1,000."},
      {"blocked, without success", QJsonObject{{"success", false}, {"isBlocked", true}}, 200, std::nullopt,
       "Unable to JoinGroup Clan because you have been blocked by the Clan Leader."},
      {"closed", QJsonObject{{"success", false}, {"isClosed", true}}, 200, std::nullopt,
       "Unable to join Clan because this Clan is closed."},
      {"no such clan", QJsonObject{{"success", false}, {"errorCode", 1298}}, 200, std::nullopt, failed},
      {"an empty reply", std::nullopt, 200, std::nullopt, failed},
      {"a failed request", QJsonObject{}, 401, std::nullopt, failed},
  };
  openClan(pageResult("Night Owls", "G7", details(), members(2), false));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copied so that the handler owns its reply and does not refer back into the table.
    const auto reply = c.reply;
    backend->groups("groups/join", [reply](const QJsonObject&) { return reply; }, c.status);
    reports.got.clear();
    QQuickItem* g = open();
    ASSERT_TRUE(drawn());
    tap("joinBtn", g);
    EXPECT_TRUE(alertTexts().contains("Do you want to join Night Owls?"));
    // Requests from earlier cases stay in the count, so each turn waits for one more than it
    // found.
    const int before = backend->count("groups/join");
    // Button 1 confirms the question. Nothing is sent before that.
    pressAlert(1);
    ASSERT_TRUE(waitRequests("groups/join", before + 1));
    if (c.joined) {
      ASSERT_TRUE(h->waitFor([&] { return !reports.got.isEmpty(); }));
      // The reported name is the groupName of the reply.
      EXPECT_EQ(reports.got, (QList<clan::Report>{{"joined", *c.joined}}));
      EXPECT_NE(clanHome::group(), nullptr) << "the page stays until its caller shows it again";
    } else {
      ASSERT_TRUE(h->waitFor([&] { return alertMessage::group() != nullptr; }));
      EXPECT_TRUE(alertTexts().contains(c.message)) << qPrintable(alertTexts().join(" | "));
      EXPECT_TRUE(alertTexts().contains("Error"));
      EXPECT_TRUE(reports.got.isEmpty());
      // Closes the error box, so that the next case cannot mistake it for its own.
      pressAlert(1);
    }
    clanHome::remove();
    popupTest::flushDeletes();
  }
  // The first case's request. The whole body is compared, so an extra field would fail as much as
  // a missing one.
  const QJsonObject body = backend->of("groups/join")[0].body;
  EXPECT_EQ(body, (QJsonObject{{"titlePlayerId", kMe}, {"backendId", kMeBackend}, {"groupName", "Night Owls"}}));
}

TEST_F(ClanPage, AFullClanIsRefusedBeforeSendingAndAClosedOnesJoinDoesNothing) {
  // 50 members is exactly the limit. The question still appears, and the refusal comes after it is
  // confirmed.
  openClan(pageResult("Night Owls", "G7", details(), members(50), false));
  QQuickItem* g = open();
  ASSERT_TRUE(drawn());
  tap("joinBtn", g);
  pressAlert(1);
  // Checked without waiting, because the page decides this from the member list it already has.
  EXPECT_TRUE(alertTexts().contains("Unable to join Clan because this Clan is full."));
  pressAlert(1);
  // Cancel sends nothing either.
  tap("joinBtn", g);
  pressAlert(2);
  EXPECT_EQ(backend->count("groups/join"), 0);

  clanHome::remove();
  popupTest::flushDeletes();
  // The status is in lower case here and must still count as closed.
  openClan(pageResult("Night Owls", "G7", details("closed"), members(2), false));
  g = open();
  ASSERT_TRUE(drawn());
  EXPECT_EQ(h->find("joinBtn", g)->opacity(), 0.3);
  // Cleared after loading, so the silence checked below is about this tap alone.
  sounds->names.clear();
  tap("joinBtn", g);
  EXPECT_EQ(alertMessage::group(), nullptr);
  EXPECT_TRUE(sounds->names.isEmpty());
}

TEST_F(ClanPage, LeavingReportsLeaveAndARefusalKeepsThePage) {
  QList<Member> ms = members(1);
  ms << Member{kMe, kMeBackend, false};
  openClan(pageResult("Night Owls", "G7", details("Closed"), ms, true));
  backend->functionHandler("GetPlayerProfiles", profilesOf(titleIds(ms)));
  struct Case {
    const char* name;
    QJsonObject reply;
    int status;
    bool left;
  };
  // A reply of isNotMember counts as having left even though success is false, because the player
  // is out of the clan either way. A plain refusal and a failed request share one error text.
  const Case cases[] = {{"refused", {{"success", false}}, 200, false},
                        {"failed", {}, 500, false},
                        {"not a member any more", {{"success", false}, {"isNotMember", true}}, 200, true},
                        {"left", {{"success", true}}, 200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend->groups("groups/leave", c.reply, c.status);
    reports.got.clear();
    QQuickItem* g = open();
    ASSERT_TRUE(drawn());
    tap("leaveBtn", g);
    EXPECT_TRUE(alertTexts().contains("Do you want to leave Night Owls?"));
    const int before = backend->count("groups/leave");
    pressAlert(1);
    ASSERT_TRUE(waitRequests("groups/leave", before + 1));
    if (c.left) {
      ASSERT_TRUE(h->waitFor([&] { return !reports.got.isEmpty(); }));
      EXPECT_EQ(reports.got, (QList<clan::Report>{{"leave", {}}}));
      // Unlike a join, leaving closes the page itself, so only the refused cases have to remove
      // it.
      EXPECT_EQ(clanHome::group(), nullptr);
    } else {
      ASSERT_TRUE(h->waitFor([&] { return alertMessage::group() != nullptr; }));
      EXPECT_TRUE(alertTexts().contains("There was an error leaving the clan. Please try again later."));
      pressAlert(1);
      EXPECT_NE(clanHome::group(), nullptr);
      clanHome::remove();
      popupTest::flushDeletes();
    }
  }
  // Leaving sends the title id and the clan's name but no backend id, which joining does send.
  EXPECT_EQ(backend->of("groups/leave")[0].body, (QJsonObject{{"titlePlayerId", kMe}, {"groupName", "Night Owls"}}));
}

TEST_F(ClanPage, LoadErrorsReportSearchLeaveOrBanned) {
  struct Case {
    const char* name;
    // The script gets the fixture as an argument because these lambdas capture nothing. The loop
    // passes this.
    std::function<void(ClanPage*)> script;
    QVariantMap clan;
    std::optional<clan::Report> report;  // after the box closes; nothing: no box, report at once
    QString immediate;
  };
  // Code 1298 leads to "leave" only when the stored clan has the requested name, "Night Owls".
  // With "Bats" stored, or with code 1500 for the own clan, the page sends the player to "search".
  // Code 1002 skips the box and reports "banned" at once.
  const Case cases[] = {
      {"the own clan is gone", [](ClanPage* t) { t->openClan(QJsonObject{{"errorCode", 1298}}); }, {{"Name", "Night Owls"}},
       clan::Report{"leave", {}}, ""},
      {"another clan that does not exist", [](ClanPage* t) { t->openClan(QJsonObject{{"errorCode", 1298}}); },
       {{"Name", "Bats"}}, clan::Report{"search", {}}, ""},
      {"another code for the own clan", [](ClanPage* t) { t->openClan(QJsonObject{{"errorCode", 1500}}); },
       {{"Name", "Night Owls"}}, clan::Report{"search", {}}, ""},
      {"a failed call", [](ClanPage* t) { t->backend->functionFails("GetClanFullDetails", 1500); }, {},
       clan::Report{"search", {}}, ""},
      {"no function result", [](ClanPage* t) { t->backend->function("GetClanFullDetails", std::nullopt); }, {},
       clan::Report{"search", {}}, ""},
      {"a banned account", [](ClanPage* t) { t->backend->functionFails("GetClanFullDetails", 1002); }, {}, std::nullopt,
       "banned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.script(this);
    // Set before open(), because the error is judged by the clan stored on the device.
    AppState::instance().setClan(c.clan);
    reports.got.clear();
    open();
    // Waits for either outcome, so that a case taking the wrong path fails at the checks below and
    // not by a timeout.
    ASSERT_TRUE(h->waitFor([&] { return alertMessage::group() != nullptr || !reports.got.isEmpty(); }));
    if (!c.report) {
      EXPECT_EQ(reports.got, (QList<clan::Report>{{c.immediate, {}}}));
      EXPECT_EQ(alertMessage::group(), nullptr);
      EXPECT_NE(clanHome::group(), nullptr) << "banned: the page stays while its caller leaves";
    } else {
      const QStringList texts = alertTexts();
      EXPECT_TRUE(texts.contains("Unable to retrieve Clan details, please try again later"));
      EXPECT_FALSE(texts.contains("Okay")) << "the box has no buttons";
      // The report is held back until the box is closed, and pressAlert(0) closes it without a
      // button.
      EXPECT_TRUE(reports.got.isEmpty());
      pressAlert(0);
      EXPECT_EQ(reports.got, (QList<clan::Report>{*c.report}));
      EXPECT_EQ(clanHome::group(), nullptr);
    }
    clanHome::remove();
    popupTest::flushDeletes();
    EXPECT_EQ(AppState::instance().clan(), c.clan) << "no error changes _Clan";
  }
}

TEST_F(ClanPage, LongDescriptionsAndTagsAreCutAtWholeCharacters) {
  struct Case {
    const char* name;
    QString description, shown;
    QString tag, label;
  };
  const QString d128(128, 'd');
  // The limits count UTF-8 bytes: 128 for the description and 12 for a tag. In the last case 127
  // letters and a two-byte character make 129 bytes. A cut at 128 would split that character, so
  // it is dropped whole and 127 letters remain before the dots.
  const Case cases[] = {
      {"128 bytes, 12 bytes", d128, d128, "Twelve bytes", "Twelve bytes"},
      {"129 bytes, 13 bytes", d128 + "e", d128 + "...", "Thirteen byte", "Thirteen byt..."},
      {"a character of two bytes across 128", QString(127, 'd') + QString::fromUtf8("\xc3\xa9"), QString(127, 'd') + "...",
       "<i>tag</i>", "<i>tag</i>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject d = details();
    d.insert("description", c.description);
    d.insert("tag", QJsonArray{c.tag});
    openClan(pageResult("Night Owls", "G7", d, members(1), false));
    QQuickItem* g = open();
    ASSERT_TRUE(drawn());
    const QStringList texts = h->texts(g);
    EXPECT_TRUE(texts.contains(c.shown));
    EXPECT_TRUE(texts.contains(c.label));
    // The displayed string looks the same whether or not markup would be rendered, so the format
    // itself is checked.
    EXPECT_EQ(h->find("description", g)->property("textFormat").toInt(), int(Qt::PlainText));
    clanHome::remove();
    popupTest::flushDeletes();
  }
}

TEST_F(ClanPage, WhileLoadingSearchAndATapOutsideWorkAndALateReplyIsDropped) {
  openClan(pageResult("Night Owls", "G7", details(), members(2), false));
  QQuickItem* g = open();
  EXPECT_FALSE(ctl()->loaded());
  EXPECT_FALSE(h->find("closeBtn", g)->isVisible()) << "the close button comes with the drawn page";
  tap("searchBtn", g);
  EXPECT_EQ(reports.got, (QList<clan::Report>{{"search", {}}}));
  // The request must have gone out, and the short wait then gives its reply time to arrive. A
  // second report or an error box would mean that the late reply was still handled.
  ASSERT_TRUE(waitRequests("ExecuteFunction"));
  h->wait(30);
  EXPECT_EQ(reports.got.size(), 1);
  EXPECT_EQ(alertMessage::group(), nullptr);

  reports.got.clear();
  open();
  // A point near the window's corner, outside the page. Closing this way reports an empty action,
  // not "search".
  h->tapAt(QPointF(4, 4));
  EXPECT_EQ(reports.got, (QList<clan::Report>{{}}));
  EXPECT_EQ(clanHome::group(), nullptr);
  // Lets the dropped load send its request before the reply is changed, so the new result is not
  // spent on it.
  ASSERT_TRUE(waitRequests("ExecuteFunction", 2));

  // A result that lacks group and details draws the requested name with the defaults.
  openClan(QJsonObject{{"members", "none"}, {"details", 7}});
  g = open("Asked For");
  ASSERT_TRUE(drawn());
  const QStringList texts = h->texts(g);
  for (const char* t : {"Asked For", "No Description", "Clan Status: Closed", "Members: 0/50", "Required Highscore: None"})
    EXPECT_TRUE(texts.contains(t)) << t;
}

}  // namespace
