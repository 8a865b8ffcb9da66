#pragma once
// The fixture of the clan screens' end-to-end tests: devices in one process, each with its
// own account and clients, take turns at the real popups against a running
// corvane-services (the app state and the clan screens' links are switched to the device
// whose turn it is).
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
#include "src/popup/clan/clanBlocked.h"
#include "src/popup/clan/clanCreate.h"
#include "src/popup/clan/clanEdit.h"
#include "src/popup/clan/clanForm.h"
#include "src/popup/clan/clanHome.h"
#include "src/popup/clan/clanInbox.h"
#include "src/popup/clan/clanLeader.h"
#include "src/popup/clan/clanNewNote.h"
#include "src/popup/clan/clanSearch.h"
#include "src/popup/clan/clanTagPicker.h"
#include "src/popup/messageScroll.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/textEntry.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/chatClient.h"
#include "src/scripts/client.h"

namespace e2e {

using corvane::AppState;

inline const QString kDescription = "We play every evening, all welcome.";

struct Device {
  QString name, backendId, titleId, ticket;
  std::unique_ptr<backend::BackendClient> client;
  std::unique_ptr<corvane::RoomClient> room;
  QVariantMap clan;  // the device's _Clan while another device has its turn
  std::unique_ptr<QTemporaryDir> store;  // the device's own stored values (read markers)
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
                        clanLeader::remove, clanBlocked::remove, clanInbox::remove, clanNewNote::remove,
                        messageScroll::remove, pickerScroll::remove, textEntry::remove, alertMessage::remove})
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
    d->store = std::make_unique<QTemporaryDir>();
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
    saveTable::setFolder(d.store->path());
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
    clanTouch::pickIn(*h, clanTagPicker::group() ? clanTagPicker::group() : pickerScroll::group(), option);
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
}  // namespace e2e
