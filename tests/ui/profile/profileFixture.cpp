/*
 * Gives each profile test a fresh account folder, a window, a scripted backend and a sound log,
 * then takes them down again. A test signs in if it needs an account and opens the profile, which
 * scripts the reply, shows the popup and waits for the request to be answered. Profile actions and
 * actor avatar changes land in lists on the fixture for the test to read. The popups and the scene
 * manager are process-wide, so whatever SetUp hands them must be taken back in TearDown.
 */
#include "profileFixture.h"

#include <QCoreApplication>
#include <QDateTime>

#include "accountStart.h"
#include "credentialWait.h"
#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/frame.h"
#include "src/popup/kit/popupKit.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/playerBlocked.h"
#include "src/popup/profile/avatar.h"
#include "src/popup/profile/playerEdit.h"
#include "src/popup/profile/playerFrame.h"
#include "src/popup/profile/playerReport.h"
#include "src/scenes/sceneManager.h"

namespace profileTest {

QJsonObject fullRecord(const QJsonObject& overrides) {
  // Taken from the real clock, so the last login stays an hour old whenever the tests run.
  const QString hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODate);
  QJsonObject r{{"created", "2024-03-05T07:08:09Z"},
                {"displayName", "Bea"},
                {"avatarUrl", "17"},
                {"lastLogin", hourAgo},
                {"customData", QJsonObject{{"status", QJsonObject{{"Value", "Out for a good game."}}},
                                           {"avatarFrame", QJsonObject{{"Value", "4"}}},
                                           {"playerFrame", QJsonObject{{"Value", "2"}}}}},
                {"rank", QJsonObject{{"High Score", QJsonObject{{"rank", 1233}}}}},
                {"group", QJsonObject{{"GroupName", "Owls"}}},
                {"groupData", QJsonObject{{"frame", 3}, {"sprite", 6}}},
                {"statistics", QJsonObject{{"Games Played", 12}, {"aces Kicked", 3}, {"High Score", 1234567}, {"Beg", 0}}}};
  // Overrides replace whole top-level values and are not merged: passing customData with only a
  // status also drops both frames.
  for (auto it = overrides.begin(); it != overrides.end(); ++it) r.insert(it.key(), it.value());
  return r;
}

void ProfileFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  launcherTest::useFreshAccount(dir.path(), QStringLiteral("corvane-profile-ui-test"));
  h = std::make_unique<corvane::testing::QuickHarness>();
  corvane::SceneManager::instance().setTopLayer(h->view());
  backend = std::make_unique<launcherTest::FakeBackend>();
  ASSERT_TRUE(backend->ok());
  sounds = std::make_unique<popupTest::SoundLog>();
  player::Links links;
  // The link captures this fixture, which is why TearDown replaces the links with empty ones
  // before the fixture goes away.
  links.setActorAvatar = [this](int n) { actorAvatars << n; };
  player::setLinks(links);
}

void ProfileFixture::TearDown() {
  // Popups go first, and their deferred deletes are flushed while the window and backend still
  // exist. The scene manager then drops its pointer to the view before the harness that owns the
  // view is destroyed.
  for (auto remove : {&player::remove, &playerEdit::remove, &playerReport::remove, &avatar::remove, &playerFrame::remove,
                      &frame::remove, &pickerScroll::remove, &alertMessage::remove, &playerBlocked::remove})
    remove();
  popupTest::flushDeletes();
  player::setLinks({});
  sounds.reset();
  corvane::SceneManager::instance().setTopLayer(nullptr);
  h.reset();
  backend.reset();
  launcherTest::leaveFreshAccount();
}

void ProfileFixture::signIn() {
  saveTable::saveTable(QString("Ana"), "username.json");
  saveTable::saveTable(QString("ana@example.com"), "email.json");
  EXPECT_TRUE(credentialWait::save(QString("secret123")));
  saveTable::saveTable(QString("ME"), "bkId.json");
  saveTable::saveTable(QString("5"), "avatar.json");
  auto& app = corvane::AppState::instance();
  app.setBackendId("ME");
  app.setUsername("Ana");
  app.setSessionTicket("ticket-ME");
  app.setClan(QVariantMap{{"Name", "Owls"}});
}

QQuickItem* ProfileFixture::openProfile(const QString& id, bool own, const QJsonObject& record) {
  backend->function("GetPlayerInfoAndRelations", QJsonObject{{"data", record}});
  // Counted before the popup opens, so requests made earlier in the test cannot satisfy the wait:
  // with 2 already answered, it waits for a third.
  const int before = backend->count("ExecuteFunction");
  player::show(h->view(), id, own, [this](const player::ProfileAction& a) { actions << a; });
  QQuickItem* g = player::group();
  EXPECT_NE(g, nullptr);
  EXPECT_TRUE(waitRequests("ExecuteFunction", before + 1));
  popupTest::finishEntrance(g);
  return g;
}

player::PlayerController* ProfileFixture::profile() const {
  QQuickItem* g = player::group();
  return g ? g->findChild<player::PlayerController*>() : nullptr;
}

bool ProfileFixture::waitRequests(const QString& op, int n) {
  // Here n is the total since the backend was created, not a number of further requests. The
  // client must also have nothing pending, because the backend can count a request before the app
  // has taken its reply.
  const bool got =
      h->waitFor([&] { return backend->count(op) >= n && !backend::BackendClient::instance().pendingRequests(); }, 10000);
  QCoreApplication::processEvents();
  return got;
}

}  // namespace profileTest

