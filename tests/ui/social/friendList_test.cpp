// The friends list against the scripted backend, with presence answered as the relay would:
// the rows, their order and second lines, the friends list kept in the app state, the
// search and its failures, the presence slot, and what each way of closing reports.
#include <QJsonArray>
#include <QTest>

#include "socialFixture.h"
#include "src/appState.h"
#include "src/popup/alertMessage.h"
#include "src/popup/social/friendList.h"
#include "src/popup/social/socialLinks.h"
#include "src/popup/textEntry.h"

using corvane::AppState;
using corvane::platform::realtime::PresenceEntry;
using namespace socialTest;

namespace {

// The id goes into both FriendPlayerId and the profile's PlayerId. An undefined argument leaves
// its key out of the profile, while a default QJsonValue() is null, so its key stays with a null
// value. The malformed rows below rely on that difference.
QJsonObject friendRow(const QJsonValue& id, const QJsonValue& name, const QJsonValue& avatar, const QJsonValue& lastLogin) {
  QJsonObject profile;
  if (!id.isUndefined()) profile.insert("PlayerId", id);
  if (!name.isUndefined()) profile.insert("DisplayName", name);
  if (!avatar.isUndefined()) profile.insert("AvatarUrl", avatar);
  if (!lastLogin.isUndefined()) profile.insert("LastLogin", lastLogin);
  return {{"FriendPlayerId", id}, {"Profile", profile}};
}

class Friends : public SocialFixture {
 protected:
  // Scripts the friends reply, opens the list and waits for the reply.
  QQuickItem* open(const std::optional<QJsonObject>& reply) {
    // The answer is scripted before show(), because the list sends its request as it opens.
    // Without a reply the request fails with code 1500.
    if (reply) backend->succeed("GetFriendsList", *reply);
    else backend->fail("GetFriendsList", 1500);
    // The count is taken before show(), so a test that opens the list a second time waits for its
    // own request and is not satisfied by an earlier one.
    const int before = backend->count("GetFriendsList");
    friendList::show(h->view(), [this](const player::ProfileAction& a) { actions << a; });
    QQuickItem* g = friendList::group();
    EXPECT_NE(g, nullptr);
    EXPECT_TRUE(waitRequests("GetFriendsList", before + 1));
    popupTest::finishEntrance(g);
    return g;
  }
  // The relay's answer to the last question.
  void answer(int code, const QMap<QString, PresenceEntry>& result) {
    // An empty slot is reported here and not called. ASSERT_TRUE returns from this helper alone,
    // so the calling test still runs on after the failure.
    ASSERT_TRUE(room->onPresenceResult) << "nobody waits for presence";
    // Code 0 is success and carries no message; another code carries "failed", and the entries are
    // handed over in both cases, so a test can check that they are ignored on failure.
    room->onPresenceResult(code, code ? "failed" : "", result);
    QCoreApplication::processEvents();
  }
  // Joins each row's name and second line in drawn order, so that one comparison checks the order,
  // the texts and the number of rows.
  QStringList lines(QQuickItem* g) {
    QStringList out;
    for (const DrawnRow& r : drawnRows(*h, g)) out << r.name + " | " + r.line;
    return out;
  }
  friendList::FriendListController* list() {
    return friendList::group() ? friendList::group()->findChild<friendList::FriendListController*>() : nullptr;
  }
  // Collects what the list reports to its opener. Tests that open the list several times clear it
  // themselves; a new test starts with it empty, since each TEST_F gets a fresh fixture.
  QList<player::ProfileAction> actions;
};

TEST_F(Friends, RowsComeMostRecentFirstWithPresenceOrTheOfflineLine) {
  signIn();
  struct Case {
    const char* name;
    // The expected lines round to the nearest unit: 12 hours is half a day and reads 1 day, 36
    // hours reads 2 days, 90 minutes reads 2 hours, and 89 minutes rounds to 1 hour, which reads
    // "less than 1 hour". Cases just under a half leave a minute to spare (11:29, 89 minutes), so
    // the time the test takes cannot tip them over.
    qint64 secondsAgo;
    // Without a value the relay's answer has no entry for this friend. An entry with true and a
    // room text reads "In Game", true with an empty text reads "Chat Lobby", and an entry with
    // false falls back to the offline line just as a missing one does.
    std::optional<PresenceEntry> presence;
    const char* line;
  };
  // In the order the service sends them; drawn by last login, the most recent first.
  const Case cases[] = {
      {"Half", 12 * 3600, std::nullopt, "Offline for 1 day"},
      {"Table", 5 * 86400, PresenceEntry{true, "Room 7"}, "In Game"},
      {"Elev", 11 * 3600 + 29 * 60, std::nullopt, "Offline for 11 hours"},
      {"Away", 40 * 86400, PresenceEntry{false, ""}, "Offline for 40 days"},
      {"Ninety", 90 * 60, std::nullopt, "Offline for 2 hours"},
      {"Long", 36 * 3600, std::nullopt, "Offline for 2 days"},
      {"Eighty", 89 * 60, std::nullopt, "Offline less than 1 hour"},
      {"Lobby", 3 * 86400, PresenceEntry{true, ""}, "Chat Lobby"},
      {"Ahead", -3600, std::nullopt, "Offline less than 1 hour"},
  };
  QJsonArray reply;
  QStringList ids;
  QMap<QString, PresenceEntry> presence{{"NOBODY", PresenceEntry{true, ""}}};  // an id not asked for
  for (const Case& c : cases) {
    const QString id = QStringLiteral("ID-") + c.name;
    ids << id;
    reply.append(friendRow(id, c.name, "17", ago(c.secondsAgo)));
    // Six of the nine friends get no entry, so the answer covers part of the list and the others
    // must still be drawn.
    if (c.presence) presence.insert(id, *c.presence);
  }
  // A friend left over from before shows that the reply replaces the stored list and does not add
  // to it.
  AppState::instance().setFriendList({QVariantMap{{"BackendId", "OLD"}}});
  QQuickItem* g = open(QJsonObject{{"Friends", reply}});

  // The slot is filled before the question, which names every friend in reply order; the
  // list stays empty until the answer.
  ASSERT_EQ(presenceAsked.size(), 1);
  EXPECT_EQ(presenceAsked[0], ids);
  EXPECT_TRUE(slotFilledWhenAsked[0]);
  EXPECT_TRUE(drawnRows(*h, g).isEmpty());
  // A list still waiting for presence must not claim that it is empty, so the "No Friends Found"
  // line is absent here too.
  EXPECT_EQ(emptyLine(*h, g), "");
  // The app's friends list follows the reply at once, in reply order.
  QVariantList expected;
  // The app state keeps the id and the display name under its own keys, BackendId and
  // TitleDisplayName. The last login and the avatar are not kept.
  for (const Case& c : cases) expected << QVariantMap{{"BackendId", QStringLiteral("ID-") + c.name}, {"TitleDisplayName", c.name}};
  EXPECT_EQ(AppState::instance().friendList(), expected);

  answer(0, presence);
  // Presence changes the second line but not the order: Lobby is online yet stays below Long,
  // since 3 days ago is older than 36 hours. Ahead, with a login an hour in the future, comes
  // first. The exact comparison also shows that the entry for NOBODY adds no tenth row.
  EXPECT_EQ(lines(g), (QStringList{"Ahead | Offline less than 1 hour", "Eighty | Offline less than 1 hour",
                                   "Ninety | Offline for 2 hours", "Elev | Offline for 11 hours", "Half | Offline for 1 day",
                                   "Long | Offline for 2 days", "Lobby | Chat Lobby", "Table | In Game",
                                   "Away | Offline for 40 days"}));
  EXPECT_FALSE(room->onPresenceResult) << "the answer came: the slot is given back";
  shot("friendList", g);
}

TEST_F(Friends, WithoutPresenceEveryRowShowsItsOfflineLine) {
  signIn();
  // Bea comes first in the reply but Cal logged in more recently (60 seconds against 3 hours), so
  // Cal must be drawn first even when presence fails.
  const QJsonObject reply{{"Friends", QJsonArray{friendRow("B1", "Bea", "3", ago(3 * 3600)), friendRow("C1", "Cal", "4", ago(60))}}};
  // The relay refuses, or the room client is not connected to matchmaking and answers at once.
  struct Case {
    const char* what;
    bool relayAnswersAtOnce;
  };
  // The order of the two cases matters: the second one changes the links, and they stay changed
  // for the rest of the test, so the case that needs the scripted question has to run first.
  for (const Case& c : {Case{"refused", false}, Case{"not connected", true}}) {
    SCOPED_TRACE(c.what);
    if (c.relayAnswersAtOnce) {
      // Copies the links in force and swaps one member, so the other links set up for the test
      // keep working.
      social::Links links = social::links();
      links.queryPresence = {};  // the room client's own, which answers 1001 without a connection
      social::setLinks(links);
    }
    QQuickItem* g = open(reply);
    // The refusal carries an entry that calls B1 online. With a code other than 0 that entry must
    // be ignored, so Bea still shows the offline line. The other case needs no answer from the
    // test, because the room client gives its own.
    if (!c.relayAnswersAtOnce) answer(1003, {{"B1", PresenceEntry{true, ""}}});
    EXPECT_EQ(lines(g), (QStringList{"Cal | Offline less than 1 hour", "Bea | Offline for 3 hours"}));
    // The list is taken down before the next pass, which opens a new one and looks it up through
    // group().
    friendList::remove();
    popupTest::flushDeletes();
  }
}

TEST_F(Friends, NoFriendsAnEmptyListAndAFailedLoad) {
  signIn();
  // A friend stored beforehand tells a list that was cleared from one that was left alone; with an
  // empty start the two would look the same.
  const QVariantList before{QVariantMap{{"BackendId", "OLD"}, {"TitleDisplayName", "Old"}}};
  struct Case {
    const char* what;
    // No value makes open() script a failing request.
    std::optional<QJsonObject> reply;
    QString emptyText;
    QStringList alert;
    QVariantList friendsAfter;
  };
  // The alert's title, text and button label, in the order alertTexts() returns them.
  const QStringList failure{"Error", "There was an issue trying to get your Friend List. Please try again later", "Okay"};
  // The first three cases look alike on screen, but only the real, empty array clears the app's
  // friends list. A missing "Friends" or one of the wrong type leaves the stored friends as they
  // were, and so does a failed request.
  const Case cases[] = {
      {"no friends list", QJsonObject{}, "No Friends Found", {}, before},
      {"friends list not a list", QJsonObject{{"Friends", "B1"}}, "No Friends Found", {}, before},
      {"an empty list", QJsonObject{{"Friends", QJsonArray{}}}, "No Friends Found", {}, {}},
      {"a failed request", std::nullopt, "", failure, before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set again on each pass, because the empty list clears it for the case that follows.
    AppState::instance().setFriendList(before);
    sounds->names.clear();
    presenceAsked.clear();
    QQuickItem* g = open(c.reply);
    EXPECT_EQ(emptyLine(*h, g), c.emptyText);
    EXPECT_TRUE(drawnRows(*h, g).isEmpty());
    EXPECT_EQ(alertTexts(), c.alert);
    EXPECT_EQ(AppState::instance().friendList(), c.friendsAfter);
    // With no friends to name there is no question for the relay, so these cases need no answer()
    // before the list is settled.
    EXPECT_TRUE(presenceAsked.isEmpty());
    // A failed load shows its alert without the error sound, unlike a failed search, which plays
    // it.
    EXPECT_FALSE(sounds->names.contains("error"));
    if (QString(c.what) == "an empty list") shot("friendListEmpty", g);
    if (!c.alert.isEmpty()) dismissAlert();
    // Dismissing the alert closes the alert alone. The test removes the list itself afterwards.
    EXPECT_NE(friendList::group(), nullptr) << "the list stays open";
    EXPECT_TRUE(actions.isEmpty());
    friendList::remove();
    popupTest::flushDeletes();
  }
}

TEST_F(Friends, RowsAndClosingReportToTheOpener) {
  signIn();
  // Bea logged in 60 seconds ago and Cal 7200 seconds ago, so row 1 is Cal and tapping it must
  // report C1.
  const QJsonObject reply{{"Friends", QJsonArray{friendRow("B1", "Bea", "3", ago(60)), friendRow("C1", "Cal", "4", ago(7200))}}};
  struct Case {
    const char* what;
    std::function<void(QQuickItem*)> act;
    // Both empty means that the list closed without a player being chosen; the opener is still
    // called.
    QString action, argument;
  };
  const Case cases[] = {
      {"the second row", [&](QQuickItem* g) { tapRow(*h, g, 1); }, "search", "C1"},
      {"the close button", [&](QQuickItem* g) { h->tap(h->find("closeBtn", g)); }, "", ""},
      {"a tap outside", [&](QQuickItem*) { h->tapAt(QPointF(20, 20)); }, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    actions.clear();
    sounds->names.clear();
    QQuickItem* g = open(reply);
    // Rows are not drawn until presence is answered, so the row case would find nothing to tap
    // without this. An empty result is enough.
    answer(0, {});
    c.act(g);
    popupTest::flushDeletes();
    EXPECT_EQ(friendList::group(), nullptr);
    // The opener hears exactly one action for each way of closing. The assertion also guards the
    // access to actions[0] below.
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0].action, c.action);
    EXPECT_EQ(actions[0].argument.toString(), c.argument);
    // The row and the close button play the button sound, while a tap outside closes the list
    // without it.
    EXPECT_EQ(sounds->names.contains("button"), QString(c.what) != "a tap outside");
  }
  // A drag that starts on a row scrolls and opens nothing.
  actions.clear();
  QQuickItem* g = open(reply);
  answer(0, {});
  QQuickItem* row = h->find("row0", g);
  popupTest::drag(*h, popupTest::centreOf(row), popupTest::centreOf(row) + QPointF(0, 40));
  EXPECT_NE(friendList::group(), nullptr);
  EXPECT_TRUE(actions.isEmpty());
}

TEST_F(Friends, ClosingBeforeThePresenceAnswerLeavesTheSlotAsItFoundIt) {
  signIn();
  const QJsonObject reply{{"Friends", QJsonArray{friendRow("B1", "Bea", "3", ago(60))}}};
  // Closed while the relay has not answered: the slot is emptied and a late answer finds no one.
  open(reply);
  // Confirms that the list did fill the slot; otherwise finding it empty after remove() would
  // prove nothing.
  ASSERT_TRUE(room->onPresenceResult);
  friendList::remove();
  // Checked before the deferred deletes run, so the slot has to be emptied by remove() itself and
  // not later by a destructor.
  EXPECT_FALSE(room->onPresenceResult);
  popupTest::flushDeletes();
  // Another screen filled the slot after the list asked: closing the list leaves its handler.
  QQuickItem* g = open(reply);
  int otherAnswers = 0;
  // Takes the place of the handler the list put in. On closing, the list must notice that the slot
  // no longer holds its own handler.
  room->onPresenceResult = [&](int, const QString&, const QMap<QString, PresenceEntry>&) { ++otherAnswers; };
  h->tap(h->find("closeBtn", g));
  popupTest::flushDeletes();
  ASSERT_TRUE(room->onPresenceResult);
  // A filled slot could still hold the wrong handler, so it is called to show that it is the one
  // from this test.
  room->onPresenceResult(0, "", {});
  EXPECT_EQ(otherAnswers, 1);
}

TEST_F(Friends, SearchOpensAnotherPlayerAndRefusesWhatItCannotFind) {
  signIn();
  struct Case {
    const char* what;
    std::optional<QJsonObject> reply;  // none: the backend refuses
    QString action, argument;          // what the opener hears, when the list closes
    QStringList alert;                 // the message, when the list stays
  };
  // ME is the signed-in player. Finding oneself closes the list with an empty action, the same
  // report as closing without a choice, and no alert appears. A reply without an id and a refused
  // request each give their own message and keep the list open.
  const Case cases[] = {
      {"another player", QJsonObject{{"AccountInfo", QJsonObject{{"BackendId", "Z9"}, {"TitleInfo", QJsonObject{{"DisplayName", "Zed"}}}}}},
       "search", "Z9", {}},
      {"the player's own name", QJsonObject{{"AccountInfo", QJsonObject{{"BackendId", "ME"}}}}, "", "", {}},
      {"a reply without an id", QJsonObject{{"AccountInfo", QJsonObject{}}}, "", "",
       {"Error", "There was an issue trying to retrieve the player information. Please try again later", "Okay"}},
      {"no such name", std::nullopt, "", "", {"Error", "The player: Zed\nwas not found.", "Okay"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    actions.clear();
    // An empty list asks no presence, so the search can begin without an answer().
    QQuickItem* g = open(QJsonObject{{"Friends", QJsonArray{}}});
    if (c.reply) backend->succeed("GetAccountInfo", *c.reply);
    else backend->fail("GetAccountInfo", 1001);
    // Cleared after the list has opened, so the error sound checked below can come only from the
    // search.
    sounds->names.clear();
    h->tap(h->find("searchBtn", g));
    QQuickItem* prompt = textEntry::group();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->parentItem(), g) << "the prompt lies on top of the list";
    auto* entry = prompt->findChild<textEntry::TextEntryController*>();
    EXPECT_EQ(entry->title(), "Player Search");
    EXPECT_EQ(entry->description(), "Search for a player by their Username");
    // The name typed below, "Zed", has exactly these 3 letters and so sits on the lower limit.
    EXPECT_EQ(entry->minLen(), 3);
    EXPECT_EQ(entry->maxLen(), 12);
    popupTest::finishEntrance(prompt);
    QQuickItem* field = h->find("field", prompt);
    ASSERT_NE(field, nullptr);
    field->setProperty("text", "Zed");
    // Setting the property from code does not emit textEdited, which Qt Quick keeps for edits by
    // the user, so the signal is raised by hand to let the prompt take in the text.
    QMetaObject::invokeMethod(field, "textEdited");
    // Counted before accepting, so each pass waits for the search it started itself.
    const int before = backend->count("GetAccountInfo");
    h->tap(h->find("acceptBtn", prompt));
    ASSERT_TRUE(waitRequests("GetAccountInfo", before + 1));
    EXPECT_EQ(lastBody("GetAccountInfo").value("TitleDisplayName").toString(), "Zed");
    popupTest::flushDeletes();
    EXPECT_EQ(alertTexts(), c.alert);
    // The error sound and the alert go together: a search that closes the list must play none.
    EXPECT_EQ(sounds->names.contains("error"), !c.alert.isEmpty());
    if (c.alert.isEmpty()) {
      EXPECT_EQ(friendList::group(), nullptr);
      ASSERT_EQ(actions.size(), 1);
      EXPECT_EQ(actions[0].action, c.action);
      EXPECT_EQ(actions[0].argument.toString(), c.argument);
    } else {
      if (QString(c.what) == "no such name") shot("friendSearchNotFound", g);
      dismissAlert();
      EXPECT_NE(friendList::group(), nullptr) << "the list stays open for another search";
      EXPECT_TRUE(actions.isEmpty());
      friendList::remove();
      popupTest::flushDeletes();
    }
  }
}

TEST_F(Friends, MalformedRowsShowWhatTheyCan) {
  signIn();
  const QString longName = QString(60, QChar('W'));
  // The rows go wrong in turn: not an object, no profile, a null name, a last login that is no
  // date, an id that is a number, and a name that is empty with a list for an avatar. Each is
  // still expected as a drawn row, six in all.
  QJsonArray reply{
      QJsonValue("not a friend"),
      QJsonObject{{"FriendPlayerId", "X"}},  // no profile at all
      friendRow("N1", QJsonValue(), "abc", ago(120)),
      friendRow("N2", longName, "9999", "yesterday"),
      friendRow(QJsonValue(42), "<b>Bold</b>", QJsonValue(-3), ago(30)),
      friendRow("N3", "", QJsonValue(QJsonArray{1}), ago(7 * 86400)),
  };
  QQuickItem* g = open(QJsonObject{{"Friends", reply}});
  // Only the rows that name a player are asked about and kept as friends.
  ASSERT_EQ(presenceAsked.size(), 1);
  // X is missing although its row has a FriendPlayerId: without a profile it does not count as
  // naming a player. The numeric id 42 is left out as well, since it is not text.
  EXPECT_EQ(presenceAsked[0], (QStringList{"N1", "N2", "N3"}));
  // The stored names are the raw ones: the long name keeps its 60 letters and a missing name is
  // empty. The cut and the word "Friend" belong to the drawn rows alone.
  EXPECT_EQ(AppState::instance().friendList(),
            (QVariantList{QVariantMap{{"BackendId", "N1"}, {"TitleDisplayName", ""}},
                          QVariantMap{{"BackendId", "N2"}, {"TitleDisplayName", longName}},
                          QVariantMap{{"BackendId", "N3"}, {"TitleDisplayName", ""}}}));
  answer(0, {});
  const QList<DrawnRow> rows = drawnRows(*h, g);
  QStringList drawn;
  for (const DrawnRow& r : rows) drawn << r.name + " | " + r.line;
  // Unreadable last logins sort last; unnamed friends read "Friend"; long names are cut.
  EXPECT_EQ(drawn, (QStringList{"<b>Bold</b> | Offline less than 1 hour", "Friend | Offline less than 1 hour",
                                "Friend | Offline for 7 days", "Friend | Offline", "Friend | Offline",
                                QString(32, QChar('W')) + "... | Offline"}));
  // The avatars "abc", "9999", -3, a list and a missing one all fall back to the first picture.
  for (const DrawnRow& r : rows)
    EXPECT_EQ(h->find("avatarPicture", r.item)->property("source").toUrl().toString(), "image://sprite/avatars/1");
  // The rows without a player id open nothing.
  tapRow(*h, g, 0);
  // Row 0 is the friend with the numeric id and row 3 is one of the two rows without a usable
  // profile.
  tapRow(*h, g, 3);
  EXPECT_NE(friendList::group(), nullptr);
  EXPECT_TRUE(actions.isEmpty());
}

}  // namespace
