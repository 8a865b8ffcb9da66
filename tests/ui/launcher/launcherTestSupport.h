#pragma once
// The fixture of the launcher's UI tests: a private stored-value folder and credential
// service, start values in the account slots, a scripted backend, and the launcher's
// outside world (clients, scene changes, fireworks) recorded instead of done.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "fakeBackend.h"
#include "popupTestSupport.h"
#include "quickHarness.h"
#include "src/scenes/launcher.h"

namespace launcherTest {

struct Recorded {
  struct Connect {
    QString id, name, ticket, region;
  };
  QList<Connect> rooms;
  QList<QString> chats;
  int roomDisconnects = 0, chatDisconnects = 0;
  QList<std::pair<QString, QVariant>> scenes;
  QList<int> fireworks;
  bool current = true;
  bool chatConnected = false;  // what the chat client says when it is started
};

class LauncherFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stores what the auto-login needs.
  void storeCredentials(const QString& email = "ana@example.com", const QString& password = "secret123",
                        const QString& username = "Ana");
  // Loads the launcher scene with its parameters; the controller.
  corvane::LauncherScene* enterLauncher(const QVariant& params = QVariant());
  // Waits until the backend has answered `n` requests of the operation and the app saw them.
  bool waitRequests(const QString& operation, int n = 1);
  // The live message box's title and text.
  QStringList alertTexts();
  void tapNamed(const QString& name, QQuickItem* from = nullptr);

  std::unique_ptr<corvane::testing::QuickHarness> h;
  std::unique_ptr<FakeBackend> backend;
  std::unique_ptr<popupTest::SoundLog> sounds;
  std::shared_ptr<Recorded> rec;
  QTemporaryDir dir;
  QQuickItem* scene = nullptr;
};

}  // namespace launcherTest
