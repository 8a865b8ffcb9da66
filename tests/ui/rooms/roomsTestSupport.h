#pragma once
// The fixture of the rooms' UI tests: an offscreen window that is also the top level, a
// private stored-value folder, a sound log and the player's high score.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "popupTestSupport.h"
#include "quickHarness.h"

namespace roomsTest {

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
