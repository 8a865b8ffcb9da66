#include <gtest/gtest.h>

#include <QQuickItem>

#include "popupTestSupport.h"
#include "quickHarness.h"
#include "src/popup/frame.h"

using corvane::testing::QuickHarness;
using namespace popupTest;

namespace {
struct Picks : Reports<std::optional<int>> {
  Picks() : Reports(frame::group) {}
};
}  // namespace

TEST(Frame, SixBareCirclesInTwoRowsAndTheSixthIsSix) {
  QuickHarness h;
  SoundLog sounds;
  Picks picks;
  frame::show(h.view(), std::nullopt, std::nullopt, picks.callback());
  QQuickItem* g = frame::group();
  ASSERT_NE(g, nullptr);
  finishEntrance(g);
  EXPECT_TRUE(h.texts(g).contains("Frame Selection"));
  for (int i = 0; i < 6; ++i) {
    QQuickItem* c = h.find(QString("circle%1").arg(i), g);
    ASSERT_NE(c, nullptr) << i;
    EXPECT_FALSE(h.find("picture", c)->isVisible());
    // Columns 185 apart around the centre line, rows 175 apart.
    EXPECT_NEAR(centreOf(c).x(), 320 + ((i % 3) - 1) * 185, 0.5) << i;
    EXPECT_NEAR(centreOf(c).y() - centreOf(h.find("circle0", g)).y(), (i / 3) * 175, 0.5) << i;
  }
  EXPECT_EQ(h.find("circle6", g), nullptr);
  h.screenshot("frame");
  h.tap(h.find("circle5", g));
  ASSERT_EQ(picks.got.size(), 1);
  EXPECT_EQ(picks.got[0], std::optional<int>(6));
  // The frame popup closes before it calls back.
  EXPECT_FALSE(picks.openDuringCallback);
  EXPECT_EQ(sounds.names, QStringList{"button"});
  flushDeletes();
}

TEST(Frame, TouchesThatAreNoPick) {
  QuickHarness h;
  Picks picks;
  frame::show(h.view(), std::nullopt, std::nullopt, picks.callback());
  QQuickItem* g = frame::group();
  finishEntrance(g);
  QQuickItem* c = h.find("circle1", g);
  const QPointF centre = centreOf(c);
  // A drag that starts on a circle belongs to the grid.
  drag(h, centre, centre + QPointF(0, 40));
  // The corner of a circle's box is not on the circle.
  h.tapAt(c->mapToScene(QPointF(3, 3)));
  // On the title bar, inside the 600 x 700 test rectangle (y from 130 to 830).
  h.tapAt(QPointF(200, 140));
  EXPECT_TRUE(picks.got.isEmpty());
  ASSERT_NE(frame::group(), nullptr);
  h.tapAt(QPointF(320, 480 + 400));
  ASSERT_EQ(picks.got.size(), 1);
  EXPECT_EQ(picks.got[0], std::nullopt);
  EXPECT_FALSE(picks.openDuringCallback);
  flushDeletes();
}

TEST(Frame, CloseButtonCallsBackBeforeClosing) {
  QuickHarness h;
  Picks picks;
  frame::show(h.view(), 12, std::nullopt, picks.callback());
  QQuickItem* g = frame::group();
  finishEntrance(g);
  // Avatar 12 on every circle, at 0.8 of its frame.
  for (int i = 0; i < 6; ++i) {
    QQuickItem* picture = h.find("picture", h.find(QString("circle%1").arg(i), g));
    EXPECT_TRUE(picture->isVisible());
    EXPECT_DOUBLE_EQ(picture->width(), 0.8 * popupKit::sheetFrameSize("sprites/avatars").width());
    EXPECT_EQ(picture->property("sourceClipRect").toRectF(), popupKit::sheetFrame("sprites/avatars", 12));
  }
  EXPECT_FALSE(popupKit::sheetFrame("sprites/avatars", 12).isNull());
  h.screenshot("frame-avatar");
  h.tap(h.find("closeBtn", g));
  ASSERT_EQ(picks.got.size(), 1);
  EXPECT_EQ(picks.got[0], std::nullopt);
  EXPECT_TRUE(picks.openDuringCallback);
  EXPECT_EQ(frame::group(), nullptr);
  flushDeletes();
}
