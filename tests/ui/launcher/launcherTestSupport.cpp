/*
 * Builds the surroundings of a launcher test and takes them down again: a fresh account, a view, a
 * scripted backend, a sound log and launcher links that record calls in place of acting. Tests
 * then load the launcher scene, tap items by name and wait for requests through the helpers here.
 * SetUp and TearDown mirror each other, and their order matters because the scene manager, the
 * links and the storage settings are shared by the process.
 */
#include "launcherTestSupport.h"

#include "accountStart.h"
#include "credentialWait.h"

#include <QCoreApplication>

#include "platform/backend/backendClient.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/loader.h"

namespace launcherTest {

void LauncherFixture::SetUp() {
  useFreshAccount(dir.path(), QStringLiteral("corvane-launcher-ui-test"));
  h = std::make_unique<corvane::testing::QuickHarness>();
  corvane::SceneManager::instance().setTopLayer(h->view());
  backend = std::make_unique<FakeBackend>();
  ASSERT_TRUE(backend->ok());
  sounds = std::make_unique<popupTest::SoundLog>();
  rec = std::make_shared<Recorded>();
  // The links hold their own shared pointer, so the record stays alive as long as a link does,
  // even if the fixture drops its own.
  auto r = rec;
  corvane::LauncherLinks links;
  links.installHandlers = [](corvane::LauncherScene*) {};
  links.connectRoom = [r](const QString& id, const QString& name, const QString& ticket, const QString& region) {
    r->rooms << Recorded::Connect{id, name, ticket, region};
  };
  links.startChat = [r](const QString& id, const QString&) { r->chats << id; };
  links.chatConnected = [r] { return r->chatConnected; };
  links.disconnectRoom = [r] { ++r->roomDisconnects; };
  links.disconnectChat = [r] { ++r->chatDisconnects; };
  links.enterScene = [r](const QString& s, const QVariant& p) {
    r->scenes << std::make_pair(s, p);
    return true;
  };
  links.isCurrent = [r](const corvane::LauncherScene*) { return r->current; };
  links.firework = [r](int n) { r->fireworks << n; };
  corvane::LauncherScene::setLinks(links);
}

void LauncherFixture::TearDown() {
  corvane::LauncherScene::setLinks({});
  loader::remove();
  alertMessage::remove();
  // Queued first and carried out by flushDeletes(), so the scene is gone before its view is
  // destroyed.
  if (scene) scene->deleteLater();
  popupTest::flushDeletes();
  sounds.reset();
  // The scene manager must let go of the view before h.reset() destroys it.
  corvane::SceneManager::instance().setTopLayer(nullptr);
  h.reset();
  backend.reset();
  leaveFreshAccount();
}

void LauncherFixture::storeCredentials(const QString& email, const QString& password, const QString& username) {
  saveTable::saveTable(email, "email.json");
  ASSERT_TRUE(credentialWait::save(password));
  saveTable::saveTable(username, "username.json");
}

corvane::LauncherScene* LauncherFixture::enterLauncher(const QVariant& params) {
  // Without valid params the property is not set, and the scene keeps its own default.
  QVariantMap props;
  if (params.isValid()) props.insert("params", params);
  scene = h->load("qrc:/src/scenes/Launcher.qml", props);
  // An ASSERT cannot be used in a function that returns a value, so the failure is noted here and
  // null returned below.
  EXPECT_NE(scene, nullptr) << qPrintable(h->lastError());
  if (!scene) return nullptr;
  scene->setSize(h->view()->size());
  return scene->property("controller").value<corvane::LauncherScene*>();
}

bool LauncherFixture::waitRequests(const QString& op, int n) {
  // Waits for the client to have nothing pending as well as for the count, because the server
  // records a request before its reply has reached the app.
  const bool got = h->waitFor([&] { return backend->count(op) >= n && !backend::BackendClient::instance().pendingRequests(); }, 10000);
  QCoreApplication::processEvents();
  return got;
}

QStringList LauncherFixture::alertTexts() {
  QQuickItem* g = alertMessage::group();
  // No open alert gives an empty list, so a contains() check fails cleanly and does not crash.
  if (!g) return {};
  popupTest::finishEntrance(g);
  return h->texts(g);
}

void LauncherFixture::tapNamed(const QString& name, QQuickItem* from) {
  QQuickItem* item = h->find(name, from);
  ASSERT_NE(item, nullptr) << qPrintable(name);
  h->tap(item);
  QCoreApplication::processEvents();
}

}  // namespace launcherTest
