#pragma once
// The fixture of the profile tests: a private stored-value folder, empty account slots, a
// scripted backend, the sounds recorded, and the profile's outside slots recorded.
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "fakeBackend.h"
#include "popupTestSupport.h"
#include "profileDriving.h"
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
  // The helpers of profileDriving.h on this fixture's harness.
  QStringList alertTexts() { return profileTest::alertTexts(*h); }
  void dismissAlert(int which = 1) { profileTest::dismissAlert(*h, which); }
  void tapNamed(const QString& name, QQuickItem* from = nullptr) { profileTest::tapNamed(*h, name, from); }
  void choose(const QString& option) { profileTest::choose(*h, option); }
  QStringList pickerOptions() { return profileTest::pickerOptions(); }
  void shot(const QString& name, QQuickItem* g) { profileTest::shot(*h, name, g); }
  QString textOf(const QString& name, QQuickItem* from = nullptr) { return profileTest::textOf(*h, name, from); }

  std::unique_ptr<corvane::testing::QuickHarness> h;
  std::unique_ptr<launcherTest::FakeBackend> backend;
  std::unique_ptr<popupTest::SoundLog> sounds;
  QList<player::ProfileAction> actions;
  QList<int> actorAvatars;
  QTemporaryDir dir;
};

}  // namespace profileTest
