// The clan screens against a running corvane-services: devices in one process, each with
// its own account and clients, take turns at the real popups (the app state and the clan
// screens' links are switched to the device whose turn it is).
#include <QJsonArray>
#include <QTemporaryDir>

#include "clanTouch.h"
#include "popupTestSupport.h"
#include "quickHarness.h"
#include "realtime-app-info.h"
#include "servicesProcess.h"
#include "src/appState.h"
#include "src/cloud/editBackendGroup.h"
#include "src/cloud/joinBackendGroup.h"
#include "src/com/saveTable.h"
#include "src/keys.h"
#include "src/popup/alertMessage.h"
#include "src/popup/clan/clan.h"
#include "src/popup/clan/clanCreate.h"
#include "src/popup/clan/clanEdit.h"
#include "src/popup/clan/clanForm.h"
#include "src/popup/clan/clanHome.h"
#include "src/popup/clan/clanSearch.h"
#include "src/popup/clan/clanTagPicker.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/textEntry.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/chatClient.h"
#include "src/scripts/client.h"

using corvane::AppState;

namespace e2e {
namespace {

const QString kDescription = "We play every evening, all welcome.";

struct Device {
  QString name, backendId, titleId, ticket;
  std::unique_ptr<backend::BackendClient> client;
  std::unique_ptr<corvane::RoomClient> room;
  QVariantMap clan;  // the device's _Clan while another device has its turn
};

class ClansE2e : public BackendClientTest {
 public:
  void SetUp() override {
    BackendClientTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(data.isValid());
    saveTable::setFolder(data.path());
    h = std::make_unique<corvane::testing::QuickHarness>();
    host = h->load(QUrl::fromLocalFile(QStringLiteral(CLANS_HOST_QML)).toString());
    ASSERT_NE(host, nullptr) << qPrintable(h->lastError());
    host->setSize(h->view()->size());
    corvane::SceneManager::instance().setTopLayer(host);
  }
  void TearDown() override {
    for (auto remove : {clanHome::remove, clanSearch::remove, clanCreate::remove, clanEdit::remove, clanTagPicker::remove,
                        pickerScroll::remove, textEntry::remove, alertMessage::remove})
      remove();
    popupTest::flushDeletes();
    clan::setLinks({});
    corvane::SceneManager::instance().setTopLayer(nullptr);
    h.reset();
    for (auto& d : devices) {
      d->room->resetListners();
      d->room->disconnect();
    }
    devices.clear();
    AppState::instance().setClan({});
    saveTable::setFolder({});
  }

  // A registered player whose room client is in the lobby (and so online).
  Device& device(const QString& name) {
    auto d = std::make_unique<Device>();
    d->name = name;
    d->client = newClient();
    const QJsonObject reg = registerPlayer(*d->client, name);
    d->backendId = reg.value("BackendId").toString();
    d->titleId = reg.value("EntityToken").toObject().value("Entity").toObject().value("Id").toString();
    d->ticket = reg.value("SessionTicket").toString();
    d->client->setSessionTicket(d->ticket);
    d->room = std::make_unique<corvane::RoomClient>(corvane::RealtimeAppInfo{
        services->nameServer(), QString::fromUtf8(keys::RELAY_APP_ID), QString::fromUtf8(corvane::multiplayerVersion)});
    d->room->setUserId(d->backendId);
    d->room->setSessionTicket(d->ticket);
    d->room->setLocalActorName(name);
    d->room->connectToRegion(QString::fromUtf8(corvane::relayRegion));
    EXPECT_TRUE(runUntil([&] { return d->room->isInLobby(); }, 15000)) << qPrintable(name);
    devices.push_back(std::move(d));
    return *devices.back();
  }

  // The device's turn: its account in the app state, its clients behind the clan screens.
  void use(Device& d) {
    if (current) current->clan = AppState::instance().clan();
    current = &d;
    auto& app = AppState::instance();
    app.setBackendId(d.backendId);
    app.setTitlePlayerId(d.titleId);
    app.setSessionTicket(d.ticket);
    app.setUsername(d.name);
    app.setHighScore(0);
    app.setClan(d.clan);
    clan::Links links;
    links.backend = d.client.get();
    links.queryPresence = clan::presenceThrough(*d.room);
    clan::setLinks(links);
  }

  // --- the create form ---
  std::optional<QString> create(const QString& name, const QString& thirdTag = {}, bool closed = false) {
    popupTest::Reports<std::optional<QString>> made(clanCreate::group);
    clanCreate::show(host, made.callback());
    QQuickItem* g = clanCreate::group();
    popupTest::finishEntrance(g);
    clanTouch::type(*h, g, "name", name);
    clanTouch::type(*h, g, "description", kDescription);
    if (!thirdTag.isEmpty()) pick(g, "tag2", thirdTag);
    if (closed) clanTouch::tap(*h, "statusButton", g);
    clanTouch::tap(*h, "submit", g);
    EXPECT_TRUE(runUntil([&] { return !made.got.isEmpty() || alertMessage::group(); }, 15000));
    return made.got.isEmpty() ? std::nullopt : made.got.first();
  }
  // Opens the picker of `control` and taps `option` in it.
  void pick(QQuickItem* g, const QString& control, const QString& option) {
    clanTouch::tap(*h, control, g);
    QQuickItem* p = clanTagPicker::group() ? clanTagPicker::group() : pickerScroll::group();
    ASSERT_NE(p, nullptr);
    popupTest::finishEntrance(p);
    const int i = int(p->findChild<pickerScroll::PickerController*>()->options().indexOf(option));
    ASSERT_GE(i, 0) << qPrintable(option);
    clanTouch::tap(*h, QStringLiteral("option%1").arg(i), p);
  }

  // --- the clan page, as the home scene opens it ---
  clanHome::PageController* page(const QString& name) {
    pageReports.got.clear();
    clanHome::show(host, name, pageReports.callback());
    popupTest::finishEntrance(clanHome::group());
    auto* c = clanHome::group()->findChild<clanHome::PageController*>();
    EXPECT_TRUE(runUntil([&] { return c->loaded() || alertMessage::group(); }, 15000));
    return c;
  }
  // Asks the page's question of `button` and accepts it; waits for the page's report or a message.
  void acceptOnPage(const QString& button) {
    clanTouch::tap(*h, button, clanHome::group());
    clanTouch::pressAlert(*h, 1);
    EXPECT_TRUE(runUntil([&] { return !pageReports.got.isEmpty() || alertMessage::group(); }, 15000));
  }
  // Joins from the visitor's page open on show and, as the home scene does on "joined", notes
  // the clan and shows its page again; that page.
  clanHome::PageController* joinAndReopen(const QString& name) {
    acceptOnPage("joinBtn");
    EXPECT_EQ(pageReports.got, (QList<clan::Report>{{"joined", name}}));
    AppState::instance().setClan({{"Name", name}});
    return page(name);
  }
  QStringList memberLines(clanHome::PageController* c) {
    QStringList out;
    for (const QVariant& r : c->memberRows()) {
      const QVariantMap m = r.toMap();
      out << QStringLiteral("%1 %2%3").arg(m.value("name").toString(), m.value("online").toBool() ? "Online" : "Offline",
                                             m.value("leader").toBool() ? " Leader" : "");
    }
    return out;
  }

  // --- the directory ---
  clanSearch::SearchController* directory() {
    clanSearch::show(host, searchReports.callback());
    popupTest::finishEntrance(clanSearch::group());
    auto* c = clanSearch::group()->findChild<clanSearch::SearchController*>();
    EXPECT_TRUE(runUntil([&] { return !c->busy(); }, 15000));
    return c;
  }
  // Requests sent straight to the service, as a changed app could send them.
  struct Answer {
    std::optional<QJsonObject> reply;
    bool failed = false;
    backend::Error error;
  };
  Answer join(Device& by, const QString& clanName) {
    Answer a;
    bool done = false;
    joinBackendGroup::JoinGroup(
        {by.titleId, by.ticket, by.backendId, clanName},
        [&](const std::optional<QJsonObject>& r) { a.reply = r; done = true; },
        [&](const backend::Error& e) { a.failed = true; a.error = e; done = true; }, {}, by.client.get());
    EXPECT_TRUE(runUntil([&] { return done; }));
    return a;
  }
  Answer edit(Device& by, const QString& titleId, const QString& groupId, const editBackendGroup::ClanEditRequest& r) {
    Answer a;
    bool done = false;
    editBackendGroup::editGroup(
        titleId, by.ticket, by.backendId, groupId, r,
        [&](const std::optional<QJsonObject>& reply) { a.reply = reply; done = true; },
        [&](const backend::Error& e) { a.failed = true; a.error = e; done = true; }, {}, by.client.get());
    EXPECT_TRUE(runUntil([&] { return done; }));
    return a;
  }

  QStringList rowNames(clanSearch::SearchController* c) {
    EXPECT_TRUE(runUntil([&] { return !c->busy(); }, 15000));
    QStringList out;
    for (int i = 0; i < c->rows().size(); ++i) out << c->rows().at(i).value("name").toString();
    return out;
  }

  QTemporaryDir data;
  std::unique_ptr<corvane::testing::QuickHarness> h;
  QQuickItem* host = nullptr;
  std::vector<std::unique_ptr<Device>> devices;
  Device* current = nullptr;
  popupTest::Reports<clan::Report> pageReports{clanHome::group};
  popupTest::Reports<clan::Report> searchReports{clanSearch::group};
};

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
