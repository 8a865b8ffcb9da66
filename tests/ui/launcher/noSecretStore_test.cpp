#include <QJsonArray>

#include "accountStart.h"
#include "busWithoutServices.h"
#include "launcherTestSupport.h"
#include "src/appState.h"
#include "src/com/saveTable.h"
#include "src/popup/alertMessage.h"
#include "src/popup/login.h"
#include "src/popup/settings.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/loader.h"

// The launcher and the login popup on a device without a protected credential store:
// this program runs on a D-Bus session of its own on which no Secret Service can start.
using namespace launcherTest;
using corvane::LauncherScene;

namespace {
[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new BusWithoutServicesEnvironment);

const QString kTitle = QStringLiteral("Password");

class WithoutStore : public LauncherFixture {
 protected:
  void SetUp() override {
    LauncherFixture::SetUp();
    login::resetPasswordNotice();  // each test is a fresh run of the app
  }
  void logInThroughThePopup(const QString& id) {
    backend->succeed("LoginWithEmail", loginReply(id, QJsonObject{{"PlayerProfile", QJsonObject{{"DisplayName", "Nia"}}}}));
    backend->function("GetClientClanDetails", std::nullopt);
    tapNamed("loginBtn", scene);
    QQuickItem* g = login::group();
    ASSERT_NE(g, nullptr);
    popupTest::finishEntrance(g);
    typeInto(*h, g, "email", "nia@example.com");
    typeInto(*h, g, "password", "pass1234");
    tapNamed("acceptBtn", g);
  }
  // The notice's texts when it is drawn in the top level, else nothing.
  QStringList noticeTexts() {
    QQuickItem* box = alertMessage::group();
    if (!box || box->parentItem() != corvane::SceneManager::instance().topLayer() || !box->isVisible()) return {};
    const QStringList texts = alertTexts();
    return texts.contains(kTitle) ? texts : QStringList();
  }
};
}  // namespace

TEST_F(WithoutStore, ALoginTellsOnceThatThePasswordCannotBeRememberedAndThisRunStillLogsInAgain) {
  LauncherScene* c = enterLauncher();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->menuVisible());
  logInThroughThePopup("N1");
  ASSERT_TRUE(h->waitFor([&] { return !noticeTexts().isEmpty(); }));
  const QStringList texts = noticeTexts();
  EXPECT_TRUE(texts.contains("This device has no secure storage for passwords, so your password cannot be "
                             "remembered. You will need to log in again the next time you open Corvane."))
      << qPrintable(texts.join(" | "));
  EXPECT_TRUE(texts.contains("Okay"));
  ASSERT_TRUE(h->waitFor([&] { return rec->rooms.size() == 1; })) << "the login goes on behind the notice";
  h->screenshot("passwordNotKept");
  tapNamed("pill1", alertMessage::group());
  EXPECT_EQ(alertMessage::group(), nullptr);

  // The launcher after the next game: the automatic login starts with the password of this run.
  backend->succeed("LoginWithEmail", loginReply("N1", QJsonObject{{"PlayerProfile", QJsonObject{{"DisplayName", "Nia"}}}}));
  scene->deleteLater();
  scene = nullptr;
  popupTest::flushDeletes();
  c = enterLauncher();
  ASSERT_TRUE(h->waitFor([&] { return c->autoLoginSent(); }));
  ASSERT_TRUE(waitRequests("LoginWithEmail", 2));
  EXPECT_EQ(backend->of("LoginWithEmail")[1].body.value("Password").toString(), "pass1234");
  EXPECT_FALSE(c->menuVisible());

  // Logged out and in again by hand: the player was told already.
  settings::clearSignedIn();
  scene->deleteLater();
  scene = nullptr;
  popupTest::flushDeletes();
  c = enterLauncher();
  ASSERT_TRUE(c->menuVisible());
  logInThroughThePopup("N1");
  ASSERT_TRUE(h->waitFor([&] { return rec->rooms.size() == 3; }));
  h->wait(100);
  EXPECT_TRUE(noticeTexts().isEmpty());
}

TEST_F(WithoutStore, ANewRunShowsTheStartMenuAndSaysWhyInsteadOfNeverLoggingIn) {
  // What the last run left: the account's e-mail and name, no password anywhere.
  saveTable::saveTable(QString("nia@example.com"), "email.json");
  saveTable::saveTable(QString("Nia"), "username.json");
  LauncherScene* c = enterLauncher();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(h->waitFor([&] { return c->menuVisible(); }));
  ASSERT_TRUE(h->waitFor([&] { return !noticeTexts().isEmpty(); }));
  EXPECT_EQ(loader::group(), nullptr);
  EXPECT_FALSE(c->autoLoginSent());
  EXPECT_TRUE(h->texts(scene).contains(corvane::AppState::instance().text("Login")));
  h->screenshot("passwordNotKeptAtStart");
  tapNamed("pill1", alertMessage::group());
  h->wait(100);
  EXPECT_TRUE(backend->requests.isEmpty());
}
