// The clan screens against a running corvane-services: creating, finding, joining and
// leaving a clan, the names refused, what the services refuse of a changed app, and the
// hand-over when the last leader leaves.
#include "clansE2e.h"

namespace e2e {
namespace {

TEST_F(ClansE2e, ACreatesAClanBFindsItJoinsSeesTheLeaderOnlineAndLeaves) {
  Device& a = device("OwlChief");
  Device& b = device("OwlGuest");

  // A creates the clan; the form reports the name that the home scene opens and moves the chat to.
  use(a);
  const std::optional<QString> made = create("Night Owls Club", "Chill");
  ASSERT_EQ(made, QString("Night Owls Club"));
  clanHome::PageController* p = page(*made);
  ASSERT_TRUE(p->loaded());
  EXPECT_TRUE(p->isMember());
  EXPECT_TRUE(p->isAdmin());
  const QVariantMap own = AppState::instance().clan();
  EXPECT_EQ(own.value("Name").toString(), "Night Owls Club");
  EXPECT_FALSE(own.value("Id").toString().isEmpty());
  EXPECT_EQ(own.value("Sprite").toInt(), p->shield());
  // The clan's channel is the name the form reported: A's chat subscribes to it.
  corvane::ChatServiceClient chat(
      {services->nameServer(), QString::fromUtf8(keys::CHAT_APP_ID), QString::fromUtf8(corvane::multiplayerVersion)});
  chat.setSessionTicket(a.ticket);
  chat.start(a.backendId);
  ASSERT_TRUE(runUntil([&] { return chat.isChatConnected(); }, 15000));
  QMap<QString, bool> subscribed;
  chat.onSubscribed = [&](const QMap<QString, bool>& r) { subscribed = r; };
  chat.subscribe({*made});
  ASSERT_TRUE(runUntil([&] { return !subscribed.isEmpty(); }, 15000));
  EXPECT_EQ(subscribed.value(*made), true);
  chat.disconnect();
  clanHome::remove();
  popupTest::flushDeletes();

  // B finds it by part of its name, by its tag and by its status.
  use(b);
  clanSearch::SearchController* s = directory();
  EXPECT_TRUE(rowNames(s).contains("Night Owls Club"));
  s->nameEntered(QString("owls cl"));
  EXPECT_EQ(rowNames(s), QStringList{"Night Owls Club"});
  s->tagPicked(QString("Chill"));
  EXPECT_EQ(rowNames(s), QStringList{"Night Owls Club"});
  s->tagPicked(QString("Hardcore"));
  EXPECT_TRUE(rowNames(s).isEmpty());
  EXPECT_TRUE(s->emptyVisible());
  s->tagPicked(std::nullopt);
  EXPECT_TRUE(rowNames(s).contains("Night Owls Club"));
  s->statusPicked(QString("Closed"));
  EXPECT_TRUE(rowNames(s).isEmpty());
  s->statusPicked(QString("Open"));
  EXPECT_EQ(rowNames(s), QStringList{"Night Owls Club"});
  EXPECT_EQ(s->rows().at(0).value("members").toInt(), 1);
  clanTouch::tap(*h, "row0", clanSearch::group());
  ASSERT_EQ(searchReports.got, (QList<clan::Report>{{"show", "Night Owls Club"}}));

  // As a visitor: the clan with Join and no member list; joining reports the clan's name.
  p = page("Night Owls Club");
  ASSERT_TRUE(p->loaded());
  EXPECT_FALSE(p->isMember());
  EXPECT_TRUE(p->memberRows().isEmpty());
  EXPECT_TRUE(h->texts(clanHome::group()).contains("Join"));
  EXPECT_TRUE(AppState::instance().clan().isEmpty()) << "a visitor's page leaves _Clan";
  // Joined, B sees the page as a member, with A online and leader.
  p = joinAndReopen("Night Owls Club");
  ASSERT_TRUE(p->loaded());
  EXPECT_TRUE(p->isMember());
  EXPECT_FALSE(p->isAdmin());
  EXPECT_EQ(memberLines(p), (QStringList{"OwlChief Online Leader", "OwlGuest Online"}));
  EXPECT_EQ(p->membersLine(), "Members: 2/50");
  EXPECT_EQ(AppState::instance().clan().value("Id"), own.value("Id"));
  const QStringList texts = h->texts(clanHome::group());
  EXPECT_TRUE(texts.contains("OwlChief"));
  EXPECT_TRUE(texts.contains("Online"));
  h->screenshot("clanPageMemberE2e");

  // B leaves.
  acceptOnPage("leaveBtn");
  ASSERT_EQ(pageReports.got, (QList<clan::Report>{{"leave", {}}}));
  EXPECT_EQ(clanHome::group(), nullptr);
  p = page("Night Owls Club");
  EXPECT_FALSE(p->isMember());
  EXPECT_EQ(p->membersLine(), "Members: 1/50");
}

TEST_F(ClansE2e, AReservedNameAndOneTakenInAnotherCaseAreRefusedWithTheirTexts) {
  Device& holder = device("KingOne");
  Device& maker = device("KingTwo");
  use(holder);
  ASSERT_EQ(create("Red Kings"), QString("Red Kings"));

  use(maker);
  struct Case {
    const char* name;
    QString text;
  };
  const Case cases[] = {
      {"global", "Clan Name Not Allowed. The names of the chat channels and names with blocked words cannot be used. Please "
                 "choose a different clan name."},
      {"RED KINGS", "Clan Name Taken. A Clan with this name already exists. Please choose a different clan name."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(create(c.name).has_value());
    EXPECT_TRUE(clanTouch::alertTexts(*h).contains(c.text)) << qPrintable(clanTouch::alertTexts(*h).join(" | "));
    clanCreate::remove();
    alertMessage::remove();
    popupTest::flushDeletes();
  }
  // Nothing was made: the maker is in no clan and may still create one.
  ASSERT_EQ(create("Red Queens"), QString("Red Queens"));
}

TEST_F(ClansE2e, TheServicesRefuseWhatTheScreensWouldNotSend) {
  Device& leader = device("HallLead");
  Device& member = device("HallMate");
  Device& other = device("Outsider");
  use(leader);
  ASSERT_EQ(create("Quiet Hall", "", true), QString("Quiet Hall"));
  clanHome::PageController* p = page("Quiet Hall");
  const clan::ClanView hall = p->view();
  ASSERT_FALSE(hall.id.isEmpty());
  EXPECT_FALSE(p->joinEnabled());

  // A closed clan's Join is dimmed on the page; sent straight to the service it is refused.
  use(other);
  EXPECT_EQ(clanHome::joinOutcome(join(other, "Quiet Hall").reply).message, "Unable to join Clan because this Clan is closed.");

  // The leader opens the clan through the edit form.
  use(leader);
  page("Quiet Hall");
  clanTouch::tap(*h, "shield", clanHome::group());
  QQuickItem* form = clanEdit::group();
  ASSERT_NE(form, nullptr);
  popupTest::finishEntrance(form);
  clanTouch::tap(*h, "statusButton", form);
  clanTouch::tap(*h, "submit", form);
  ASSERT_TRUE(runUntil([&] { return !pageReports.got.isEmpty(); }, 15000));
  EXPECT_EQ(pageReports.got, (QList<clan::Report>{{"edited", "Quiet Hall"}}));

  // A member who is not the leader gets no edit on the page; sent straight, the edit is refused.
  use(member);
  page("Quiet Hall");
  p = joinAndReopen("Quiet Hall");
  ASSERT_TRUE(p->isMember());
  EXPECT_FALSE(p->isAdmin());
  EXPECT_NE(h->find("searchBtn", clanHome::group()), nullptr) << "no settings button for a member";
  editBackendGroup::ClanEditRequest takeover;
  takeover.name = "Quiet Hall";
  takeover.sprite = hall.details.sprite;
  takeover.description = "Taken over by a member who is not the leader.";
  takeover.frame = hall.details.frame;
  takeover.status = "Closed";
  takeover.iconFrame = hall.details.iconFrame;
  takeover.tag = clan::shownTags(hall.details.tag);
  const Answer own = edit(member, member.titleId, hall.id, takeover);
  ASSERT_TRUE(own.reply.has_value());
  EXPECT_EQ(own.reply->value("notLeader").toBool(), true);
  EXPECT_EQ(clanForm::editRefusal(own.reply), "Only the Clan Leader can change the clan details.");
  // Naming the leader with the member's session is refused before the function runs.
  const Answer spoofed = edit(member, leader.titleId, hall.id, takeover);
  EXPECT_TRUE(spoofed.failed);
  EXPECT_EQ(spoofed.error.httpStatus, 403);
  EXPECT_EQ(clanForm::editRefusal(spoofed.reply), clanForm::kEditFailed);
  clanHome::remove();
  popupTest::flushDeletes();
  p = page("Quiet Hall");
  EXPECT_TRUE(p->joinEnabled()) << "the clan is still open";
  EXPECT_EQ(p->description(), kDescription);
}

TEST_F(ClansE2e, TheLastLeaderLeavingHandsTheClanOver) {
  Device& a = device("FirstLead");
  Device& b = device("NextLead");
  use(a);
  ASSERT_EQ(create("Hand Over"), QString("Hand Over"));
  use(b);
  page("Hand Over");
  clanHome::PageController* p = joinAndReopen("Hand Over");
  EXPECT_TRUE(p->isMember());

  use(a);
  p = page("Hand Over");
  ASSERT_TRUE(p->isAdmin());
  acceptOnPage("leaveBtn");
  ASSERT_EQ(pageReports.got, (QList<clan::Report>{{"leave", {}}}));

  use(b);
  p = page("Hand Over");
  ASSERT_TRUE(p->loaded());
  EXPECT_TRUE(p->isAdmin());
  EXPECT_EQ(memberLines(p), QStringList{"NextLead Online Leader"});
  EXPECT_NE(h->find("settingsBtn", clanHome::group()), nullptr);
}

}  // namespace
}  // namespace e2e
