#pragma once
// The fixture of the rooms' UI tests: an offscreen window that is also the top level, a
// private stored-value folder, a sound log and the player's high score.
#include <QColor>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "platform/realtime/roomPeer.h"
#include "popupTestSupport.h"
#include "quickHarness.h"

namespace roomsTest {

QColor rgba(double r, double g, double b, double a);

// A room of the lobby as the relay lists it.
corvane::platform::realtime::RoomListEntry roomEntry(const QString& name, const QVariantMap& props, int count = 1,
                                                     int max = 4, bool open = true, bool visible = true);

class RoomsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The visible texts under the item named `name` inside `from`.
  QStringList textsOf(const QString& name, QQuickItem* from);
  // The title and text of the live message box (empty when none).
  QStringList alertTexts();
  // Types into the live text prompt and accepts it.
  void typeIntoPrompt(const QString& text);
  // Closes the live text prompt with its close button.
  void closePrompt();
  // A tap outside every panel (the backdrop's top edge).
  void tapOutside();
  void setHighScore(qint64 score);

  std::unique_ptr<corvane::testing::QuickHarness> h;
  std::unique_ptr<popupTest::SoundLog> sounds;
  QTemporaryDir dir;
};

}  // namespace roomsTest
