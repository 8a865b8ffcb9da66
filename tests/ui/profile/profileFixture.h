#pragma once
// The fixture of the profile tests: a private stored-value folder, empty account slots, a
// scripted backend, the sounds recorded, and the profile's outside slots recorded.
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "fakeBackend.h"
#include "popupTestSupport.h"
#include "quickHarness.h"
#include "src/popup/profile/player.h"

namespace profileTest {

// A PlayerInfo record with every field; `overrides` replace or add top-level fields.
QJsonObject fullRecord(const QJsonObject& overrides = {});

class ProfileFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Signs the device in as "Ana" (backend id ME) with a stored avatar.
  void signIn();
  // Scripts the profile reply, opens the profile and waits for it to be drawn.
  QQuickItem* openProfile(const QString& id, bool own, const QJsonObject& record = fullRecord());
  player::PlayerController* profile() const;
  // Waits until the backend answered `n` requests of the operation and the app saw them.
  bool waitRequests(const QString& operation, int n = 1);
  // The live message box's texts (empty without one).
  QStringList alertTexts();
  // Presses the message box's only pill (or the one numbered `which`).
  void dismissAlert(int which = 1);
  void tapNamed(const QString& name, QQuickItem* from = nullptr);
  // Opens the settings list and picks `option` in it.
  void choose(const QString& option);
  // The options of the live picker list.
  QStringList pickerOptions();
  // Waits until every picture under `g` has loaded, then writes the PNG.
  void shot(const QString& name, QQuickItem* g);
  // The drawn text of the item named `name`.
  QString textOf(const QString& name, QQuickItem* from = nullptr);

  std::unique_ptr<corvane::testing::QuickHarness> h;
  std::unique_ptr<launcherTest::FakeBackend> backend;
  std::unique_ptr<popupTest::SoundLog> sounds;
  QList<player::ProfileAction> actions;
  QList<int> actorAvatars;
  QTemporaryDir dir;
};

}  // namespace profileTest
