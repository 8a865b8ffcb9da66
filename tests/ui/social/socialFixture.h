#pragma once
// The fixture of the friends list, leaderboards and inbox tests: a private stored-value
// folder, empty account slots, the scripted backend, the sounds recorded, and a room client
// whose presence questions the test answers itself.
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "fakeBackend.h"
#include "platform/realtime/roomPeer.h"
#include "popupTestSupport.h"
#include "quickHarness.h"
#include "socialDriving.h"

namespace socialTest {

// An ISO 8601 UTC time `secondsAgo` before now.
QString ago(qint64 secondsAgo);

class SocialFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Signs the device in as "Ana" (backend id ME).
  void signIn();
  // Waits until the backend answered `n` requests of the operation and the app saw them.
  bool waitRequests(const QString& operation, int n = 1);
  QJsonObject lastBody(const QString& operation) { return backend->of(operation).last().body; }
  // The live message box's texts (empty without one), and pressing its first pill.
  QStringList alertTexts();
  void dismissAlert();
  // Writes the PNG (when asked for) once every picture under `g` has loaded; on the fixture's
  // window unless another is given.
  void shot(const QString& name, QQuickItem* g, corvane::testing::QuickHarness* on = nullptr);

  std::unique_ptr<corvane::testing::QuickHarness> h;
  std::unique_ptr<launcherTest::FakeBackend> backend;
  std::unique_ptr<popupTest::SoundLog> sounds;
  std::unique_ptr<corvane::platform::realtime::RoomPeer> room;
  // The presence questions asked, and whether the room client's slot was filled when each was.
  QList<QStringList> presenceAsked;
  QList<bool> slotFilledWhenAsked;
  QTemporaryDir dir;
};

}  // namespace socialTest
