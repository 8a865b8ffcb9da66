// The clan notes: the order and slots read from the group's objects, the inbox with its
// unread looks, the reader with delete for leaders, the add button's free slot and limit,
// and the new-note form's checks (lengths before bad words), its note and its refusals.
#include <QJsonArray>
#include <QSignalSpy>

#include "clanFixture.h"
#include "clanTouch.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clanHome.h"
#include "src/popup/clan/clanInbox.h"
#include "src/popup/clan/clanNewNote.h"
#include "src/popup/messageScroll.h"

using namespace clanTest;
using corvane::AppState;

namespace {

// At 55 characters it lies within the 32 to 640 the form allows, so it can be both a stored note
// and a typed one.
const QString kBody = "Practice night on Friday at eight, all welcome to come.";

// Leaves out the slot: a note learns it on reading, as its id. The dates are ISO texts in UTC, and
// the tests set them apart so that the order of the notes is fixed.
QJsonObject note(const QString& title, const QString& created, int icon = 1, const QString& body = kBody) {
  return {{"title", title}, {"body", body}, {"icon", icon}, {"sender", "Ana"}, {"created", created}};
}
// A GetObjects answer with these notes by slot.
QJsonObject objects(const QList<std::pair<int, QJsonObject>>& bySlot) {
  QJsonObject o;
  for (const auto& [slot, n] : bySlot)
    o.insert(QStringLiteral("note%1").arg(slot), QJsonObject{{"ObjectName", QStringLiteral("note%1").arg(slot)}, {"DataObject", n}});
  return {{"Objects", o}};
}
QList<int> slotsOf(const QList<QJsonObject>& notes) {
  QList<int> out;
  for (const QJsonObject& n : notes) out << n.value("id").toInt();
  return out;
}

// The slot comes from the object's key and the order from created, so the two are independent:
// with slot 3 newer than slot 1 the order is 3, 1 and the free slot 2. The free slot is the lowest
// unused one of 1 to 3, or none when all three are held.
TEST(ClanNotes, NotesComeNewestFirstFromTheirSlotsAndTheFirstFreeSlotIsFound) {
  struct Case {
    const char* name;
    QJsonObject answer;
    QList<int> order;
    std::optional<int> free;
  };
  // Only note2 in this map counts. note1 has no DataObject and note3 holds a text, so the lowest
  // free slot is 1; note4 lies outside the three slots, though its date would put it first.
  QJsonObject oddObjects;
  QJsonObject withId = note("Two", "2026-03-05T07:00:00Z");
  // A stored id must give way to the slot: the note is expected as 2, not 7.
  withId.insert("id", 7);
  oddObjects.insert("note2", QJsonObject{{"DataObject", withId}});
  oddObjects.insert("note4", QJsonObject{{"DataObject", note("Four", "2027-01-01T00:00:00Z")}});
  oddObjects.insert("note1", QJsonObject{{"ObjectName", "note1"}});
  oddObjects.insert("note3", QJsonObject{{"DataObject", "not a note"}});
  const Case cases[] = {
      {"slots 1 and 3, 3 newer", objects({{1, note("One", "2026-03-05T07:08:09Z")}, {3, note("Three", "2026-03-06T01:00:00Z")}}),
       {3, 1}, 2},
      {"three notes", objects({{1, note("A", "2026-01-01T00:00:00Z")}, {2, note("B", "2026-03-01T00:00:00Z")},
                               {3, note("C", "2026-02-01T00:00:00Z")}}),
       {2, 3, 1}, std::nullopt},
      {"none", objects({}), {}, 1},
      {"no Objects", QJsonObject{}, {}, 1},
      {"a stored id, another name, an empty slot and a text are ignored", QJsonObject{{"Objects", oddObjects}}, {2}, 1},
      {"Objects that are no map", QJsonObject{{"Objects", QJsonArray{1, 2}}}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<QJsonObject> notes = clanInbox::readNotes(c.answer);
    EXPECT_EQ(slotsOf(notes), c.order);
    // Works on what readNotes returned and relies on the ids set there, not on the raw answer.
    EXPECT_EQ(clanInbox::firstFreeNoteSlot(notes), c.free);
  }
}

// The preview is cut after 90 characters: 120 become 90 and three dots, while exactly 90 stay
// whole. An icon that is missing or out of range falls back to 1, and a number held as text is
// still read.
TEST(ClanNotes, RowsShowTheIconAndTheBodysStart) {
  struct Case {
    const char* name;
    QJsonObject note;
    int icon;
    QString preview;
  };
  const QString b120 = QString(120, 'b');
  const Case cases[] = {
      {"icon 4, a short body", QJsonObject{{"icon", 4}, {"body", "Hello"}}, 4, "Hello"},
      {"no icon, 120 bytes", QJsonObject{{"body", b120}}, 1, QString(90, 'b') + "..."},
      {"icon 9, no body", QJsonObject{{"icon", 9}}, 1, "No message body"},
      {"icon as text, 90 bytes", QJsonObject{{"icon", "6"}, {"body", QString(90, 'b')}}, 6, QString(90, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(clanInbox::noteIcon(c.note), c.icon);
    EXPECT_EQ(clanInbox::preview(c.note), c.preview);
  }
}

// The checks run in a fixed order: the title's length and characters, then the body's length, then
// blocked words in the title and last in the body. The first one that fails decides, so a title
// with a blocked word and a body of 5 characters is refused for the body's length.
TEST(ClanNotes, LengthsAndCharactersAreCheckedBeforeBadWords) {
  const QString titleIssue =
      "Note Title Issue. Please choose a different note title that is between 3 and 16 characters. No special characters "
      "allowed.";
  const QString bodyIssue =
      "Note Body Issue. Please choose a different note body that is between 32 and 640 characters. No special characters "
      "allowed.";
  const QString titleWord = "Unable to set note title. Please enter a different title that does not contain blocked words.";
  const QString bodyWord = "Unable to set note body. Please enter a different body that does not contain blocked words.";
  struct Case {
    const char* name;
    QString title, body;
    // Empty when the note may be sent. Otherwise it holds the message and the name of the field it
    // concerns, "title" or "body".
    std::optional<clanNewNote::Refusal> refusal;
  };
  // The long passing body adds up to 640 with its line breaks counted: 600, then 13 for the middle
  // line and its two breaks, then 27.
  const QString b32(32, 'b'), b640(640, 'b');
  const Case cases[] = {
      {"3 and 32 bytes pass", "Hey", b32, std::nullopt},
      {"16 and 640 bytes pass, line breaks too", QString(16, 't'), b640.left(600) + "\nsecond line\n" + b640.left(27),
       std::nullopt},
      {"a title of 2 bytes", "Hi", b32, clanNewNote::Refusal{titleIssue, "title"}},
      {"a title of 17 bytes", QString(17, 't'), b32, clanNewNote::Refusal{titleIssue, "title"}},
      {"a title with a special character", "Meet @ 8", b32, clanNewNote::Refusal{titleIssue, "title"}},
      {"a body of 31 bytes", "Hey", QString(31, 'b'), clanNewNote::Refusal{bodyIssue, "body"}},
      {"a body of 641 bytes", "Hey", b640 + "b", clanNewNote::Refusal{bodyIssue, "body"}},
      {"a wrong title and body: the title", "x", "y", clanNewNote::Refusal{titleIssue, "title"}},
      {"a bad word in the title, a short body: the body length", "wanker", "short", clanNewNote::Refusal{bodyIssue, "body"}},
      {"a bad word in the title", "wanker", b32, clanNewNote::Refusal{titleWord, "title"}},
      {"a bad word in the body", "Hey", kBody + " wankers", clanNewNote::Refusal{bodyWord, "body"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(clanNewNote::noteRefusal(c.title, c.body), c.refusal);
  }
}

// Runs the inbox and the form against scripted GetObjects and SetObjects answers. Rows are named
// by position and not by slot: note0 is the newest note, whichever slot holds it.
class NotesScreens : public ClanFixture {
 public:
  QQuickItem* openInbox(bool isAdmin) {
    clan::ClanView v;
    v.name = "Night Owls";
    v.id = "G7";
    // The callback counts how often the inbox reports its close; tests compare closedByX to tell
    // the close button from the ways of closing that skip it.
    clanInbox::show(view(), v, isAdmin, [this] { ++closedByX; });
    QQuickItem* g = clanInbox::group();
    popupTest::finishEntrance(g);
    return g;
  }
  clanInbox::ClanInboxController* inbox() { return clanInbox::group()->findChild<clanInbox::ClanInboxController*>(); }
  // Checks the group first, since inbox() uses it without a null check. It cannot tell a first
  // drawing from a later one, so after an action that reads the list again the new request has to
  // be awaited before this.
  bool drawn() { return h->waitFor([&] { return clanInbox::group() && inbox()->drawn() && !inbox()->busy(); }, 10000); }
  QStringList titles() {
    QStringList out;
    for (const QVariant& r : inbox()->rows()) out << r.toMap().value("title").toString();
    return out;
  }
  QColor rowColor(int i) { return h->find(QStringLiteral("note%1").arg(i), clanInbox::group())->property("color").value<QColor>(); }
  QQuickItem* form() {
    QQuickItem* f = clanNewNote::group();
    if (f) popupTest::finishEntrance(f);
    return f;
  }
  void typeNote(const QString& title, const QString& body) {
    clanTouch::type(*h, form(), "noteTitle", title);
    h->find("bodyInput", form())->setProperty("text", body);
  }
  int closedByX = 0;
};

// Compared for equality, so both are built from fractions: an alpha of 0.35 is 89.25 of 255 and
// has no exact 8-bit value. The form marks its chosen icon with the same green.
const QColor kUnread = QColor::fromRgbF(0.2f, 1, 0.2f, 0.35f);
const QColor kRead = QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.15f);

TEST_F(NotesScreens, TheInboxListsNewestFirstUnreadGreenAndOpeningANoteMarksItRead) {
  const QJsonObject one = note("Welcome", "2026-03-05T12:08:09Z", 2, "Read the rules please, they are short and kind to all of us.");
  const QJsonObject three = note("Tournament", "2026-03-06T12:00:00Z", 5, QString(120, 'x'));
  backend->succeed("GetObjects", objects({{1, one}, {3, three}}));
  // The older note was opened on this device before.
  QJsonObject oneInSlot = one;
  // The marker is asked for with the slot in the note as its id, the form in which the inbox holds
  // its notes. It has to be stored before the inbox opens for the row to start grey.
  oneInSlot.insert("id", 1);
  saveTable::saveTable(true, clan::noteReadMarker("G7", oneInSlot));
  QQuickItem* g = openInbox(false);
  ASSERT_TRUE(drawn());
  EXPECT_EQ(backend->of("GetObjects").last().body, (QJsonObject{{"Entity", QJsonObject{{"Id", "G7"}, {"Type", "group"}}}}));
  EXPECT_EQ(titles(), (QStringList{"Tournament", "Welcome"}));
  const QStringList texts = h->texts(g);
  // Both times are close to noon UTC, so the day stays the same in time zones up to eleven hours
  // away. The long body shows as 90 characters and three dots here and whole in the reader.
  for (const QString& t : {QString("Clan Inbox"), QString("Created On: 03/06/2026"), QString("Created On: 03/05/2026"),
                           QString(90, 'x') + "..."})
    EXPECT_TRUE(texts.contains(t)) << qPrintable(t);
  EXPECT_EQ(h->find("noteIcon", h->find("note0", g))->property("source").toString(), "qrc:/icons/noteIcon5.png");
  // Row 0 is the note in slot 3, not opened yet; row 1 is slot 1, whose marker was stored above.
  EXPECT_EQ(rowColor(0), kUnread);
  EXPECT_EQ(rowColor(1), kRead);
  EXPECT_FALSE(h->find("addBtn", g)->isVisible()) << "a plain member adds nothing";
  shot("clanInbox");

  // A drag over a row scrolls and opens nothing.
  drag("note0", g, QPointF(0, 40));
  EXPECT_EQ(messageScroll::group(), nullptr);
  // Opening: the marker is stored, the row greys at once, the reader shows it whole.
  tap("note0", g);
  QJsonObject threeInSlot = three;
  threeInSlot.insert("id", 3);
  EXPECT_TRUE(saveTable::loadTable(clan::noteReadMarker("G7", threeInSlot)).toBool());
  EXPECT_EQ(rowColor(0), kRead);
  QQuickItem* reader = messageScroll::group();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->parentItem(), g);
  popupTest::finishEntrance(reader);
  const QStringList shown = h->texts(reader);
  for (const QString& t : {QString("Clan Note"), QString("Tournament"), QString(120, 'x'), QString("- Ana")})
    EXPECT_TRUE(shown.contains(t)) << qPrintable(t);
  EXPECT_FALSE(reader->findChild<messageScroll::ReaderController*>()->canDelete()) << "no delete for a plain member";
  shot("clanNoteReader");
  messageScroll::remove();
  popupTest::flushDeletes();
  // The page counts the note as read the next time it is drawn.
  clan::ClanView v;
  v.id = "G7";
  // The page's count goes by the same markers, so the notes need their ids here as well: one was
  // marked by hand, the other by the tap.
  v.notes = QJsonArray{oneInSlot, threeInSlot};
  EXPECT_EQ(clan::unreadNotes(v), 0);
  // The close button: onClose.
  tap("closeBtn", g);
  EXPECT_EQ(closedByX, 1);
  EXPECT_EQ(clanInbox::group(), nullptr);

  // No notes: "No Clan Notes"; a tap outside closes without the callback.
  backend->succeed("GetObjects", QJsonObject{});
  g = openInbox(true);
  ASSERT_TRUE(drawn());
  EXPECT_TRUE(h->texts(g).contains("No Clan Notes"));
  EXPECT_TRUE(h->find("addBtn", g)->isVisible());
  shot("clanInboxEmpty");
  h->tapAt(QPointF(4, 4));
  EXPECT_EQ(clanInbox::group(), nullptr);
  EXPECT_EQ(closedByX, 1);
}

// An empty note still has to become read: the tap shows a message in place of the reader, yet
// stores the marker, so the note does not stay unread for good.
TEST_F(NotesScreens, ANoteWithoutTitleOrBodyShowsNoContentAndCountsAsRead) {
  backend->succeed("GetObjects", objects({{2, QJsonObject{{"icon", "x"}, {"created", "2026-03-05T12:00:00Z"}}}}));
  QQuickItem* g = openInbox(true);
  ASSERT_TRUE(drawn());
  EXPECT_TRUE(h->texts(g).contains("No message body"));
  EXPECT_EQ(h->find("noteIcon", h->find("note0", g))->property("source").toString(), "qrc:/icons/noteIcon1.png");
  tap("note0", g);
  EXPECT_TRUE(alertTexts().contains("No content to display"));
  // id and created are enough to find the marker; the note's odd icon plays no part in it.
  EXPECT_TRUE(saveTable::loadTable(clan::noteReadMarker("G7", QJsonObject{{"id", 2}, {"created", "2026-03-05T12:00:00Z"}})).toBool());
  EXPECT_EQ(rowColor(0), kRead);
  pressAlert(1);
  EXPECT_NE(clanInbox::group(), nullptr);
}

TEST_F(NotesScreens, ALeaderDeletesTheOpenedNoteBySlotAndAFailureKeepsTheList) {
  backend->succeed("GetObjects", objects({{1, note("Old", "2026-03-05T12:00:00Z")}, {3, note("New", "2026-03-06T12:00:00Z")}}));
  QQuickItem* g = openInbox(true);
  ASSERT_TRUE(drawn());
  backend->succeed("SetObjects", {});
  tap("note0", g);
  QQuickItem* reader = messageScroll::group();
  ASSERT_NE(reader, nullptr);
  popupTest::finishEntrance(reader);
  EXPECT_TRUE(reader->findChild<messageScroll::ReaderController*>()->canDelete());
  // Changed only now, after the first list is drawn, so the next read is the one that shows the
  // note gone.
  backend->succeed("GetObjects", objects({{1, note("Old", "2026-03-05T12:00:00Z")}}));
  tap("deleteBtn", reader);
  pressAlert(1);
  // The old list is drawn already, so the second request is awaited first; drawn() alone could
  // return at once.
  ASSERT_TRUE(waitRequests("GetObjects", 2));
  ASSERT_TRUE(drawn());
  // Row 0 was "New" in slot 3, so the object named is note3; the place in the list does not
  // matter.
  EXPECT_EQ(backend->of("SetObjects").last().body,
            (QJsonObject{{"Entity", QJsonObject{{"Id", "G7"}, {"Type", "group"}}},
                         {"Objects", QJsonArray{QJsonObject{{"ObjectName", "note3"}, {"DeleteObject", true}}}}}));
  EXPECT_EQ(titles(), QStringList{"Old"});

  backend->fail("SetObjects", 1011);
  tap("note0", g);
  popupTest::finishEntrance(messageScroll::group());
  tap("deleteBtn", messageScroll::group());
  pressAlert(1);
  ASSERT_TRUE(h->waitFor([&] { return alertTexts().contains("There was an error deleting the note. Please try again later."); }));
  pressAlert(1);
  EXPECT_EQ(titles(), QStringList{"Old"});
  // A failed delete does not read the list again: the count stays at the first load and the one
  // after the successful delete.
  EXPECT_EQ(backend->count("GetObjects"), 2);

  // A failed load: its message, and dismissing it closes the inbox without onClose.
  clanInbox::remove();
  backend->fail("GetObjects", 1011);
  openInbox(true);
  ASSERT_TRUE(h->waitFor([&] { return alertTexts().contains("There was an error retrieving the clan notes. Please try again later."); }));
  pressAlert(1);
  EXPECT_EQ(clanInbox::group(), nullptr);
  EXPECT_EQ(closedByX, 0);
}

TEST_F(NotesScreens, TheAddButtonWritesTheFirstFreeSlotAndThreeNotesShowTheLimit) {
  AppState::instance().setUsername("Ana");
  // The two names differ so that the sender shows its source: it must be the stored one, not the
  // one in AppState.
  saveTable::saveTable(QStringLiteral("AnaStored"), "username.json");
  backend->succeed("GetObjects", objects({{1, note("One", "2026-03-05T12:00:00Z")}, {3, note("Three", "2026-03-06T12:00:00Z")}}));
  QQuickItem* g = openInbox(true);
  ASSERT_TRUE(drawn());
  tap("addBtn", g);
  ASSERT_NE(form(), nullptr);
  EXPECT_EQ(form()->parentItem(), g);
  for (const char* t : {"New Note", "Note Title...", "Note body...", "Tap items to change message details", "Submit"})
    EXPECT_TRUE(h->texts(form()).contains(t)) << t;
  EXPECT_EQ(form()->findChild<clanNewNote::NewNoteController*>()->icon(), 1);
  typeNote("Friday Night", kBody);
  tap("icon4", form());
  EXPECT_EQ(h->find("icon4", form())->property("color").value<QColor>(), kUnread);
  EXPECT_NE(h->find("icon1", form())->property("color").value<QColor>(), kUnread);
  shot("clanNewNote");
  backend->succeed("SetObjects", {});
  backend->succeed("GetObjects", objects({{1, note("One", "2026-03-05T12:00:00Z")}, {2, note("Friday Night", "2026-03-07T12:00:00Z", 4)},
                                          {3, note("Three", "2026-03-06T12:00:00Z")}}));
  // One second is taken off because created may hold whole seconds only: sent at 5.4 s it could
  // read 5, which is earlier than the true time but not than 4.4.
  const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
  tap("submit", form());
  ASSERT_TRUE(waitRequests("GetObjects", 2));
  ASSERT_TRUE(drawn());
  EXPECT_EQ(clanNewNote::group(), nullptr);
  const QJsonObject sent = backend->of("SetObjects").last().body.value("Objects").toArray()[0].toObject();
  EXPECT_EQ(sent.value("ObjectName").toString(), "note2");
  const QJsonObject data = sent.value("DataObject").toObject();
  EXPECT_EQ(data.value("title").toString(), "Friday Night");
  EXPECT_EQ(data.value("body").toString(), kBody);
  EXPECT_EQ(data.value("icon").toInt(), 4);
  EXPECT_EQ(data.value("sender").toString(), "AnaStored");
  EXPECT_EQ(data.value("id").toInt(), 2);
  const QDateTime created = QDateTime::fromString(data.value("created").toString(), Qt::ISODate);
  EXPECT_TRUE(data.value("created").toString().endsWith("Z"));
  EXPECT_GE(created, before);
  EXPECT_EQ(titles(), (QStringList{"Friday Night", "Three", "One"}));
  EXPECT_EQ(rowColor(0), kUnread) << "the leader's own note is unread until opened";

  // All three slots held: the limit, and no form.
  tap("addBtn", g);
  EXPECT_TRUE(alertTexts().contains(
      "You have reached the maximum number of clan notes: 3. Please delete an existing note before creating a new one."));
  EXPECT_EQ(clanNewNote::group(), nullptr);
}

TEST_F(NotesScreens, TheFormRefusesBadInputSendsNothingAndExplainsATakenSlot) {
  clan::ClanView v;
  v.id = "G7";
  // Records the form's end: std::nullopt when it is left without a note. Failed attempts must not
  // add an entry, since the form stays open.
  popupTest::Reports<std::optional<bool>> done(clanNewNote::group);
  clanNewNote::show(view(), v, 2, done.callback());
  // Attached before the first submit so no signal is missed. Each check takes its signal out, so
  // the next refusal is again expected to leave exactly one.
  QSignalSpy focus(form()->findChild<clanNewNote::NewNoteController*>(), &clanNewNote::NewNoteController::focusRequested);
  // No username.json: "unknown".
  typeNote("Hi", kBody);
  tap("submit", form());
  EXPECT_TRUE(alertTexts().contains(
      "Note Title Issue. Please choose a different note title that is between 3 and 16 characters. No special characters "
      "allowed."));
  EXPECT_FALSE(h->find("noteTitle", form())->isVisible()) << "the fields hide under the message";
  pressAlert(1);
  EXPECT_TRUE(h->find("noteTitle", form())->isVisible());
  ASSERT_EQ(focus.size(), 1);
  EXPECT_EQ(focus.takeFirst().at(0).toString(), "title") << "the keyboard goes back to the title";
  // Five words of 6 letters and 4 spaces make 34 characters, enough to pass the length check and
  // reach the word check.
  typeNote("Meeting", "wanker wanker wanker wanker wanker");
  tap("submit", form());
  EXPECT_TRUE(alertTexts().contains(
      "Unable to set note body. Please enter a different body that does not contain blocked words."));
  pressAlert(1);
  ASSERT_EQ(focus.size(), 1);
  EXPECT_EQ(focus.takeFirst().at(0).toString(), "body");
  EXPECT_EQ(backend->count("SetObjects"), 0);

  struct Case {
    const char* name;
    int code;
    QString text;
  };
  const Case cases[] = {
      {"the slot was taken meanwhile", 1024, clanNewNote::kSlotTaken},
      {"any other failure", 1500, "There was an error creating the note. Please try again later."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    typeNote("Meeting", kBody);
    backend->fail("SetObjects", c.code);
    // The requests pile up over the cases, 0 before the first and 1 before the second, so each
    // waits for its own.
    const int before = backend->count("SetObjects");
    tap("submit", form());
    ASSERT_TRUE(waitRequests("SetObjects", before + 1));
    ASSERT_TRUE(h->waitFor([&] { return alertTexts().contains(c.text); })) << qPrintable(alertTexts().join(" | "));
    pressAlert(1);
    ASSERT_NE(form(), nullptr) << "the form stays";
    EXPECT_EQ(h->find("noteTitleInput", form())->property("text").toString(), "Meeting") << "with its texts";
    EXPECT_EQ(h->find("bodyInput", form())->property("text").toString(), kBody);
    EXPECT_TRUE(h->find("noteTitle", form())->isVisible());
  }
  EXPECT_EQ(backend->of("SetObjects").last().body.value("Objects").toArray()[0].toObject().value("DataObject").toObject().value("sender"),
            "unknown");
  EXPECT_TRUE(done.got.isEmpty());
  tap("closeBtn", form());
  EXPECT_EQ(done.got, (QList<std::optional<bool>>{std::nullopt}));

  // Without a slot or a clan id only the message shows; its button ends the form.
  struct NoForm {
    const char* name;
    QString id;
    std::optional<int> slot;
  };
  // Both cases differ from a usable call in one value only: a clan id without a slot, and a slot
  // without a clan id.
  for (const NoForm& c : {NoForm{"no slot", "G7", std::nullopt}, NoForm{"no clan id", "", 1}}) {
    SCOPED_TRACE(c.name);
    done.got.clear();
    clan::ClanView w;
    w.id = c.id;
    clanNewNote::show(view(), w, c.slot, done.callback());
    EXPECT_FALSE(h->find("panel", clanNewNote::group())->isVisible());
    EXPECT_TRUE(alertTexts().contains("Unable to create a new Clan Note, please try again later"));
    pressAlert(1);
    EXPECT_EQ(clanNewNote::group(), nullptr);
    EXPECT_EQ(done.got, (QList<std::optional<bool>>{std::nullopt}));
  }
}

}  // namespace

namespace {

// Whether the item lies wholly inside the window.
bool onScreen(corvane::testing::QuickHarness& h, QQuickItem* item) {
  // Mapped to scene coordinates because an item's own position is relative to its parent.
  // contains() accepts touching edges, so a panel that fills the window passes.
  const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  return QRectF(QPointF(0, 0), h.window()->size()).contains(r);
}

// Each screen size gets a fresh inbox with the form over it, and both are removed before the next
// one, so no layout carries over.
TEST_F(NotesScreens, TheInboxAndTheFormFitEachScreen) {
  backend->succeed("GetObjects", objects({{1, note("One", "2026-03-05T12:00:00Z")}, {2, note("Two", "2026-03-06T12:00:00Z")},
                                          {3, note("Three", "2026-03-07T12:00:00Z")}}));
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.name);
    resize(s.width, s.height);
    QQuickItem* g = openInbox(true);
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(onScreen(*h, h->find("panel", g)));
    EXPECT_TRUE(onScreen(*h, h->find("note2", g))) << "the third note shows without scrolling";
    shot(QStringLiteral("clanInbox-%1").arg(s.name));
    clan::ClanView v;
    v.id = "G7";
    // The form takes the slot it is given; slot 1 is held by a note here, which does not matter as
    // nothing is submitted.
    clanNewNote::show(view(), v, 1, {});
    QQuickItem* f = form();
    for (const char* item : {"panel", "noteTitle", "bodyInput", "icon6", "submit"}) EXPECT_TRUE(onScreen(*h, h->find(item, f))) << item;
    shot(QStringLiteral("clanNewNote-%1").arg(s.name));
    clanNewNote::remove();
    clanInbox::remove();
    popupTest::flushDeletes();
  }
}

}  // namespace
