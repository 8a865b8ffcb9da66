#pragma once
// The fixture of the clan screens' UI tests: a private stored-value folder, a signed-in
// player, the scripted backend, a recorded presence lookup and the sounds played.
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "fakeBackend.h"
#include "popupTestSupport.h"
#include "quickHarness.h"
#include "src/popup/clan/clan.h"

namespace clanTest {

// The player every test signs in as.
inline const QString kMe = QStringLiteral("T0ME");
inline const QString kMeBackend = QStringLiteral("B0ME");
inline const QString kTicket = QStringLiteral("ticket-me");

// The content areas of 640x960, 1080x1920 and 1536x2048 screens.
struct Screen {
  const char* name;
  int width, height;
};
inline constexpr Screen kScreens[] = {{"640x960", 640, 960}, {"1080x1920", 640, 1138}, {"1536x2048", 768, 1024}};

class ClanFixture : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;
  // A fresh harness window of this size (the popups go with the old one).
  void resize(int width, int height);
  void makeHost();

  // Waits until `n` requests of the operation were answered and the app saw the answers.
  bool waitRequests(const QString& operation, int n = 1);
  // The live message box's texts (title, message, labels); empty when none is open.
  QStringList alertTexts();
  // Presses a pill or button of the live message box: 1 the first label, 2 the second, 0 its close button.
  void pressAlert(int which);
  // Taps the named item (waiting for it to be made), scrolling its lists to show it first.
  void tap(const QString& objectName, QQuickItem* from);
  // A screenshot once no image is still loading.
  void shot(const QString& name, QQuickItem* from = nullptr);
  // A touch from the centre of the item moved by (dx, dy) before it ends.
  void drag(const QString& objectName, QQuickItem* from, QPointF by);

  // What the presence lookup was asked, and its scripted answer.
  QList<QStringList> presenceAsked;
  int presenceCode = 0;
  clan::PresenceMap presence;

  // The view the popups open in (an item of the harness's engine).
  QQuickItem* view() const { return host; }
  QQuickItem* host = nullptr;
  std::unique_ptr<corvane::testing::QuickHarness> h;
  std::unique_ptr<launcherTest::FakeBackend> backend;
  std::unique_ptr<popupTest::SoundLog> sounds;
  QTemporaryDir dir;
};

// A GetClanFullDetails result.
struct Member {
  QString titleId, backendId;
  bool leader = false;
};
QJsonObject pageResult(const QString& name, const QString& id, const QJsonObject& details, const QList<Member>& members,
                       bool isMember, const QJsonArray& notes = {});
QJsonObject details(const QString& status = "Open", int score = 0, const QJsonArray& tags = {"Casual", "Chill", "All Ages"},
                    int frame = 2, int iconFrame = 4, int sprite = 3,
                    const QString& description = "A friendly clan for everyone who likes cards.");
// A GetPlayerProfiles handler that knows every member whose title id is in `named`, as
// "Name<n>" with avatar n + 1.
launcherTest::FakeBackend::FunctionHandler profilesOf(const QStringList& named);

}  // namespace clanTest
