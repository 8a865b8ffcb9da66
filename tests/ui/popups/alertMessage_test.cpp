#include <gtest/gtest.h>

#include <QQuickItem>

#include "popupTestSupport.h"
#include "quickHarness.h"
#include "src/popup/alertMessage.h"

using corvane::testing::QuickHarness;
using namespace popupTest;

namespace {
struct Outcome {
  int calls = 0;
  std::optional<QString> label;
  alertMessage::OnButton callback() {
    return [this](std::optional<QString> l) { ++calls; label = l; };
  }
};
}  // namespace

TEST(AlertMessage, DefaultsShowCloseOnlyAndCloseCallsNothing) {
  QuickHarness h;
  SoundLog sounds;
  alertMessage::show(h.view());
  QQuickItem* g = alertMessage::group();
  ASSERT_NE(g, nullptr);
  finishEntrance(g);
  const QStringList texts = h.texts(g);
  EXPECT_TRUE(texts.contains("Alert"));
  EXPECT_TRUE(texts.contains("Alert Message Missing"));
  EXPECT_FALSE(h.find("pill1", g)->isVisible());
  EXPECT_FALSE(h.find("pill2", g)->isVisible());
  ASSERT_TRUE(h.find("closeBtn", g)->isVisible());
  h.screenshot("alertMessage-defaults");
  h.tap(h.find("closeBtn", g));
  EXPECT_EQ(alertMessage::group(), nullptr);
  EXPECT_EQ(sounds.names, QStringList{"button"});
  flushDeletes();
}

TEST(AlertMessage, TwoPillsGreenLeftRedRightNoClose) {
  QuickHarness h;
  Outcome out;
  alertMessage::show(h.view(), "Delete Note", "Are you sure?", "Delete", "Cancel", out.callback());
  QQuickItem* g = alertMessage::group();
  finishEntrance(g);
  QQuickItem* green = h.find("pill1", g);
  QQuickItem* red = h.find("pill2", g);
  ASSERT_TRUE(green && red);
  EXPECT_TRUE(green->isVisible() && red->isVisible());
  EXPECT_FALSE(h.find("closeBtn", g)->isVisible());
  EXPECT_NEAR(centreOf(green).x(), 320 - 112, 0.5);
  EXPECT_NEAR(centreOf(red).x(), 320 + 112, 0.5);
  h.screenshot("alertMessage");
  // Taps elsewhere do nothing.
  h.tapAt(QPointF(20, 20));
  h.tap(h.find("message", g));
  EXPECT_EQ(out.calls, 0);
  ASSERT_NE(alertMessage::group(), nullptr);
  h.tap(red);
  EXPECT_EQ(out.calls, 1);
  EXPECT_EQ(out.label, std::optional<QString>("Cancel"));
  EXPECT_EQ(alertMessage::group(), nullptr);
  flushDeletes();
}
