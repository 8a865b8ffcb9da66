// The leader's tools and the clan notes against a running corvane-services: promote, remove,
// block and unblock through the screens; what the services refuse of a member who is not
// the leader; notes written, read on another member's device, deleted and kept from
// visitors; and two leaders' devices racing for the last free slot.
#include "clansE2e.h"

#include "src/cloud/promotePlayerBackend.h"
#include "src/cloud/removePlayerBackend.h"
#include "src/scripts/helper.h"

namespace e2e {
namespace {

const QString kNoteBody = "Practice night on Friday at eight, all welcome to come.";

class LeaderE2e : public ClansE2e {
 public:
  // A's clan with the other devices joined; A's page is closed afterwards.
  void clanOf(Device& leader, const QString& name, std::initializer_list<Device*> members) {
    use(leader);
    ASSERT_EQ(create(name), name);
    for (Device* m : members) {
      use(*m);
      page(name);
      ASSERT_TRUE(joinAndReopen(name)->isMember());
    }
    closePage();
  }
  void closePage() {
    clanHome::remove();
    popupTest::flushDeletes();
  }
  // The page's row of the member with this name.
  QString rowOf(clanHome::PageController* p, const QString& name) {
    const QVariantList rows = p->memberRows();
    for (int i = 0; i < rows.size(); ++i)
      if (rows[i].toMap().value("name").toString() == name) return QStringLiteral("member%1").arg(i);
    ADD_FAILURE() << "no row for " << qPrintable(name);
    return {};
  }
  void choose(const QString& option) { clanTouch::pickIn(*h, pickerScroll::group(), option); }
  // The leader's member menu on `member`: the option, accepted; the page's report.
  clan::Report memberAction(const QString& clanName, const QString& member, const QString& option) {
    clanHome::PageController* p = page(clanName);
    EXPECT_TRUE(p->isAdmin());
    clanTouch::tap(*h, rowOf(p, member), clanHome::group());
    choose(option);
    clanTouch::pressAlert(*h, 1);
    EXPECT_TRUE(runUntil([&] { return !pageReports.got.isEmpty() || alertMessage::group(); }, 15000));
    return pageReports.got.isEmpty() ? clan::Report{} : pageReports.got.first();
  }
  QString joinRefusal(const QString& clanName) {
    page(clanName);
    acceptOnPage("joinBtn");
    const QStringList texts = clanTouch::alertTexts(*h);
    alertMessage::remove();
    closePage();
    return texts.value(1);
  }

  // --- the notes ---
  clanInbox::ClanInboxController* inbox(const QString& clanName) {
    clanHome::PageController* p = page(clanName);
    clanTouch::tap(*h, "inboxBtn", clanHome::group());
    QQuickItem* g = clanInbox::group();
    EXPECT_NE(g, nullptr);
    popupTest::finishEntrance(g);
    auto* c = g->findChild<clanInbox::ClanInboxController*>();
    EXPECT_TRUE(runUntil([&] { return c->drawn() && !c->busy(); }, 15000));
    (void)p;
    return c;
  }
  QStringList titles(clanInbox::ClanInboxController* c) {
    QStringList out;
    for (const QVariant& r : c->rows()) out << r.toMap().value("title").toString();
    return out;
  }
  // Writes a note through the inbox's add button and the form; the form's message when refused.
  QString writeNote(const QString& title, int icon = 1) {
    clanTouch::tap(*h, "addBtn", clanInbox::group());
    QQuickItem* f = clanNewNote::group();
    if (!f) return clanTouch::alertTexts(*h).value(1);
    popupTest::finishEntrance(f);
    clanTouch::type(*h, f, "noteTitle", title);
    h->find("bodyInput", f)->setProperty("text", kNoteBody);
    clanTouch::tap(*h, QStringLiteral("icon%1").arg(icon), f);
    clanTouch::tap(*h, "submit", f);
    EXPECT_TRUE(runUntil([&] { return !clanNewNote::group() || alertMessage::group(); }, 15000));
    return clanNewNote::group() ? clanTouch::alertTexts(*h).value(1) : QString();
  }
  // The group's objects read straight from the service by `by`.
  struct Objects {
    std::optional<QJsonObject> data;
    backend::Error error;
  };
  Objects objectsAs(Device& by, const QString& groupId) {
    Objects o;
    bool done = false;
    by.client->fetchEntityObjects(
        groupId, [&](const QJsonObject& d) { o.data = d; done = true; },
        [&](const backend::Error& e) { o.error = e; done = true; });
    EXPECT_TRUE(runUntil([&] { return done; }));
    return o;
  }
  std::optional<backend::Error> writeAs(Device& by, const QString& groupId, const backend::EntityObject& object) {
    std::optional<backend::Error> failed;
    bool done = false;
    by.client->saveEntityObjects(
        groupId, {object}, [&](const QJsonObject&) { done = true; },
        [&](const backend::Error& e) { failed = e; done = true; });
    EXPECT_TRUE(runUntil([&] { return done; }));
    return failed;
  }
  static QJsonObject noteData(const QString& title, const QString& created = "2026-01-01T00:00:00Z") {
    return {{"title", title}, {"body", kNoteBody}, {"icon", 2}, {"created", created}};
  }
};

TEST_F(LeaderE2e, TheLeaderPromotesBWhoRemovesBlocksAndUnblocksC) {
  Device& a = device("CourtLead");
  Device& b = device("CourtHeir");
  Device& c = device("CourtGuest");
  clanOf(a, "Owl Court", {&b, &c});

  // A makes B the leader: the page is shown again with B as "Leader" and A a plain member.
  use(a);
  EXPECT_EQ(memberAction("Owl Court", "CourtHeir", "Promote"), (clan::Report{"promote", "Owl Court"}));
  clanHome::PageController* p = page("Owl Court");
  EXPECT_FALSE(p->isAdmin());
  EXPECT_NE(h->find("searchBtn", clanHome::group()), nullptr) << "the search button is back";
  EXPECT_TRUE(memberLines(p).contains("CourtHeir Online Leader")) << qPrintable(memberLines(p).join(" | "));
  clanTouch::tap(*h, rowOf(p, "CourtGuest"), clanHome::group());
  EXPECT_EQ(pickerScroll::group(), nullptr) << "no member menu for a plain member";
  closePage();

  // B removes C, who may join again.
  use(b);
  EXPECT_TRUE(page("Owl Court")->isAdmin());
  EXPECT_EQ(memberAction("Owl Court", "CourtGuest", "Remove"), (clan::Report{"remove", "Owl Court"}));
  EXPECT_EQ(page("Owl Court")->membersLine(), "Members: 2/50");
  closePage();
  use(c);
  page("Owl Court");
  ASSERT_TRUE(joinAndReopen("Owl Court")->isMember());
  closePage();

  // B blocks C: C is out and refused at the door.
  use(b);
  EXPECT_EQ(memberAction("Owl Court", "CourtGuest", "Block"), (clan::Report{"remove", "Owl Court"}));
  closePage();
  use(c);
  EXPECT_EQ(joinRefusal("Owl Court"), "Unable to JoinGroup Clan because you have been blocked by the Clan Leader.");

  // B's blocked list holds C; unblocking empties it, and C may join again.
  use(b);
  page("Owl Court");
  clanTouch::tap(*h, "settingsBtn", clanHome::group());
  choose("Blocked");
  QQuickItem* list = clanBlocked::group();
  ASSERT_NE(list, nullptr);
  popupTest::finishEntrance(list);
  auto* blocked = list->findChild<clanBlocked::ClanBlockedController*>();
  ASSERT_TRUE(runUntil([&] { return blocked->loaded() && !blocked->busy(); }, 15000));
  ASSERT_EQ(blocked->players().size(), 1);
  EXPECT_EQ(blocked->players()[0].name, "CourtGuest");
  EXPECT_TRUE(h->texts(list).contains("CourtGuest"));
  h->screenshot("clanBlockedE2e");
  clanTouch::tap(*h, "row0", list);
  clanTouch::pressAlert(*h, 1);
  ASSERT_TRUE(runUntil([&] { return !blocked->busy() && blocked->players().isEmpty(); }, 15000));
  EXPECT_TRUE(h->texts(list).contains("No Players Found"));
  EXPECT_EQ(alertMessage::group(), nullptr);
  closePage();
  use(c);
  page("Owl Court");
  EXPECT_TRUE(joinAndReopen("Owl Court")->isMember());
}

TEST_F(LeaderE2e, TheServicesRefuseANonLeadersRemoveBlockPromoteUnblockAndNoteWriteOrDelete) {
  Device& a = device("KeepLead");
  Device& b = device("KeepMate");
  clanOf(a, "Keep Hall", {&b});
  use(a);
  const QString groupId = page("Keep Hall")->view().id;
  closePage();

  use(b);
  struct Sent {
    const char* name;
    std::function<void(Answer&, bool&)> send;
  };
  auto remove = [&](const QString& admin, bool isBlock) {
    return [&, admin, isBlock](Answer& out, bool& done) {
      removePlayerBackend::RemovePlayer(
          {admin, a.titleId, isBlock, b.ticket, "Keep Hall"}, [&](const std::optional<QJsonObject>& r) { out.reply = r; done = true; },
          [&](const backend::Error& e) { out.failed = true; out.error = e; done = true; }, {}, b.client.get());
    };
  };
  const Sent cases[] = {
      {"remove", remove(b.titleId, false)},
      {"block", remove(b.titleId, true)},
      {"remove naming the leader", remove(a.titleId, false)},
      {"promote", [&](Answer& out, bool& done) {
         promotePlayerBackend::PromotePlayer(
             {b.titleId, b.titleId, b.ticket, "Keep Hall"}, [&](const std::optional<QJsonObject>& r) { out.reply = r; done = true; },
             [&](const backend::Error& e) { out.failed = true; out.error = e; done = true; }, {}, b.client.get());
       }},
  };
  for (const Sent& c : cases) {
    SCOPED_TRACE(c.name);
    Answer out;
    bool done = false;
    c.send(out, done);
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_FALSE(clanLeader::succeeded(out.reply));
    if (out.failed) {
      EXPECT_EQ(out.error.httpStatus, 403);
    }
  }
  // The group's own operations: unblock, the blocked list and a note write.
  bool done = false;
  std::optional<backend::Error> unblock;
  b.client->unblockFromGroup(groupId, a.titleId, [&](const QJsonObject&) { done = true; },
                             [&](const backend::Error& e) { unblock = e; done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }));
  ASSERT_TRUE(unblock.has_value());
  EXPECT_EQ(unblock->errorCode, backend::errorCodes::Forbidden);
  const std::optional<backend::Error> note = writeAs(b, groupId, {"note1", noteData("Took Over"), false});
  ASSERT_TRUE(note.has_value());
  EXPECT_EQ(note->errorCode, backend::errorCodes::Forbidden);
  EXPECT_EQ(note->httpStatus, 403);
  use(a);
  ASSERT_FALSE(writeAs(a, groupId, {"note2", noteData("Kept Note"), false}).has_value());
  use(b);
  const std::optional<backend::Error> deletion = writeAs(b, groupId, {"note2", {}, true});
  ASSERT_TRUE(deletion.has_value());
  EXPECT_EQ(deletion->errorCode, backend::errorCodes::Forbidden);
  const Objects left = objectsAs(b, groupId);
  ASSERT_TRUE(left.data.has_value());
  EXPECT_EQ(left.data->value("Objects").toObject().keys(), QStringList{"note2"}) << "only the leader's note, kept";

  // A is still the leader of both members.
  use(a);
  clanHome::PageController* p = page("Keep Hall");
  EXPECT_TRUE(p->isAdmin());
  EXPECT_EQ(p->membersLine(), "Members: 2/50");
}

TEST_F(LeaderE2e, NotesAreWrittenReadOnAnotherDeviceWithTheBadgeDeletedAndKeptFromVisitors) {
  Device& a = device("NoteLead");
  Device& b = device("NoteMate");
  Device& v = device("NoteVisit");
  clanOf(a, "Note Den", {&b});

  // A writes two notes through the form.
  use(a);
  clanInbox::ClanInboxController* in = inbox("Note Den");
  EXPECT_TRUE(h->texts(clanInbox::group()).contains("No Clan Notes"));
  EXPECT_EQ(writeNote("First Word", 3), "");
  ASSERT_TRUE(runUntil([&] { return in->rows().size() == 1 && !in->busy(); }, 15000));
  // Written a second later, so that the order by time is certain.
  h->wait(1100);
  EXPECT_EQ(writeNote("Second Word", 5), "");
  ASSERT_TRUE(runUntil([&] { return in->rows().size() == 2 && !in->busy(); }, 15000));
  EXPECT_EQ(titles(in), (QStringList{"Second Word", "First Word"}));
  const QString groupId = page("Note Den")->view().id;
  closePage();

  // On B's device both are unread: the badge shows 2; B opens the newer one.
  use(b);
  saveTable::saveTable(3, "deck.json");
  clanHome::PageController* p = page("Note Den");
  EXPECT_EQ(p->badge(), 2);
  EXPECT_TRUE(h->find("badge", clanHome::group())->isVisible());
  in = inbox("Note Den");
  EXPECT_EQ(titles(in), (QStringList{"Second Word", "First Word"}));
  EXPECT_FALSE(in->isAdmin());
  EXPECT_FALSE(h->find("addBtn", clanInbox::group())->isVisible());
  for (const QVariant& r : in->rows()) EXPECT_TRUE(r.toMap().value("unread").toBool());
  h->screenshot("clanInboxE2e");
  clanTouch::tap(*h, "note0", clanInbox::group());
  QQuickItem* reader = messageScroll::group();
  ASSERT_NE(reader, nullptr);
  EXPECT_TRUE(h->texts(reader).contains("- NoteLead")) << "the services name the writer";
  EXPECT_FALSE(reader->findChild<messageScroll::ReaderController*>()->canDelete());
  closePage();
  EXPECT_EQ(page("Note Den")->badge(), 1);
  EXPECT_EQ(saveTable::loadTable("deck.json").toInt(), 3) << "no read marker overwrites another stored value";
  closePage();

  // A note's time is the services' own: a "created" of "deck" is not kept.
  use(a);
  h->wait(1100);
  ASSERT_FALSE(writeAs(a, groupId, {"note3", noteData("Odd Time", "deck"), false}).has_value());
  const Objects read = objectsAs(a, groupId);
  ASSERT_TRUE(read.data.has_value());
  const QJsonObject odd = read.data->value("Objects").toObject().value("note3").toObject().value("DataObject").toObject();
  EXPECT_TRUE(TimeStamp(odd.value("created").toString()).has_value()) << qPrintable(odd.value("created").toString());

  // A visitor reads no notes: none on the page, and the group's objects are refused.
  use(v);
  p = page("Note Den");
  EXPECT_FALSE(p->isMember());
  EXPECT_TRUE(p->view().notes.isEmpty());
  EXPECT_EQ(h->find("inboxBtn", clanHome::group())->isVisible(), false);
  const Objects refused = objectsAs(v, groupId);
  EXPECT_FALSE(refused.data.has_value());
  EXPECT_EQ(refused.error.errorCode, backend::errorCodes::Forbidden);
  EXPECT_EQ(refused.error.httpStatus, 403);
  closePage();

  // A deletes "Second Word" through the reader; B's inbox then holds the others.
  use(a);
  in = inbox("Note Den");
  ASSERT_EQ(titles(in), (QStringList{"Odd Time", "Second Word", "First Word"}));
  clanTouch::tap(*h, "note1", clanInbox::group());
  reader = messageScroll::group();
  ASSERT_NE(reader, nullptr);
  popupTest::finishEntrance(reader);
  clanTouch::tap(*h, "deleteBtn", reader);
  clanTouch::pressAlert(*h, 1);
  ASSERT_TRUE(runUntil([&] { return in->rows().size() == 2 && !in->busy(); }, 15000));
  closePage();
  use(b);
  EXPECT_EQ(titles(inbox("Note Den")), (QStringList{"Odd Time", "First Word"}));
}

TEST_F(LeaderE2e, TwoLeaderDevicesRacingForTheLastFreeSlotKeepTheFirstNoteAndRefuseTheSecondClearly) {
  Device& a = device("RaceLead");
  use(a);
  ASSERT_EQ(create("Race Track"), QString("Race Track"));
  const QString groupId = page("Race Track")->view().id;
  closePage();
  ASSERT_FALSE(writeAs(a, groupId, {"note1", noteData("One"), false}).has_value());
  ASSERT_FALSE(writeAs(a, groupId, {"note2", noteData("Two"), false}).has_value());

  // This device's inbox finds slot 3 free; meanwhile the leader's other device takes it.
  clanInbox::ClanInboxController* in = inbox("Race Track");
  ASSERT_EQ(in->notes().size(), 2);
  ASSERT_FALSE(writeAs(a, groupId, {"note3", noteData("Other Device"), false}).has_value());
  EXPECT_EQ(writeNote("This Device"), clanNewNote::kSlotTaken);
  ASSERT_NE(clanNewNote::group(), nullptr) << "the form stays with its texts";
  EXPECT_EQ(h->find("noteTitleInput", clanNewNote::group())->property("text").toString(), "This Device");

  // Nothing was lost in silence: the other device's note is whole.
  const Objects read = objectsAs(a, groupId);
  ASSERT_TRUE(read.data.has_value());
  const QJsonObject objects = read.data->value("Objects").toObject();
  EXPECT_EQ(objects.size(), 3);
  EXPECT_EQ(objects.value("note3").toObject().value("DataObject").toObject().value("title").toString(), "Other Device");
  // Read again, the inbox shows all three and the limit.
  closePage();
  in = inbox("Race Track");
  EXPECT_EQ(in->notes().size(), 3);
  EXPECT_EQ(writeNote("Again"), clanInbox::kNotesFull);
}

}  // namespace
}  // namespace e2e
