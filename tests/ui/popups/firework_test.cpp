/*
 * Checks fireworks as items on screen: how many bursts appear, where they lie, and what happens to
 * the old ones when a new firework starts. The first test drives its own Fireworks object with a
 * hand-run clock and predictable draws; the second goes through the shared firework functions and
 * the scene manager's top layer.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickItem>

#include "popupTestSupport.h"
#include "quickHarness.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/firework.h"

using corvane::testing::QuickHarness;
using namespace popupTest;

namespace {
// Stands in for a timer: start() ignores the interval and stores the function, and the test calls
// tick itself, so no real time has to pass between bursts.
class ManualClock : public firework::BurstClock {
 public:
  std::function<void()> tick;
  bool running = false;
  void start(int, std::function<void()> t) override { tick = std::move(t); running = true; }
  void stop() override { running = false; }
};

int burstsIn(QQuickItem* group) {
  int n = 0;
  for (QQuickItem* child : group->childItems())
    if (child->objectName() == "fireworkBurst") ++n;
  return n;
}
}  // namespace

TEST(FireworkOnScreen, BurstsAreParticleEmittersAboveTheScreenAndANewFireworkReplacesThem) {
  QuickHarness h;
  firework::QuickStage stage(h.view());
  auto clock = std::make_unique<ManualClock>();
  // Ownership moves into fw below, so this plain pointer is good for as long as fw lives.
  ManualClock* c = clock.get();
  int draw = 0;
  firework::Fireworks fw(firework::burstArea(640, 960), &stage, std::move(clock),
                         [&draw](int lo, int hi) { return lo + (draw++ * 37) % (hi - lo + 1); });
  fw.emitFirework(3);
  QPointer<QQuickItem> first = stage.group();
  ASSERT_TRUE(first);
  EXPECT_EQ(burstsIn(first), 1);
  EXPECT_GT(first->z(), 1000);
  c->tick();
  c->tick();
  // One burst came at once and each tick added one.
  EXPECT_EQ(burstsIn(first), 3);
  for (QQuickItem* b : first->childItems()) {
    // The bounds are 20% and 80% of the 640 x 960 area.
    EXPECT_GE(b->x(), 128);
    EXPECT_LE(b->x(), 512);
    EXPECT_GE(b->y(), 192);
    EXPECT_LE(b->y(), 768);
    EXPECT_NE(b->findChild<QObject*>(), nullptr);
  }
  h.wait(350);  // let the particles fly for the picture
  h.screenshot("firework");

  fw.emitFirework(0);
  EXPECT_FALSE(first && first->isVisible() && first->parentItem());
  flushDeletes();
  EXPECT_TRUE(first.isNull());
  ASSERT_TRUE(stage.group());
  EXPECT_EQ(burstsIn(stage.group()), 1);
  EXPECT_FALSE(c->running);
}

TEST(FireworkOnScreen, TheAppsFireworkGoesAboveEveryScene) {
  corvane::SceneManager::instance().setTopLayer(nullptr);
  firework::setStage(nullptr);
  firework::emitFirework(3);  // nowhere to draw: a console message, no crash
  QuickHarness h;
  auto* top = new QQuickItem(h.view());
  top->setSize(h.view()->size());
  corvane::SceneManager::instance().setTopLayer(top);
  firework::emitFirework(0);
  ASSERT_EQ(top->childItems().size(), 1);
  EXPECT_EQ(top->childItems()[0]->objectName(), "fireworkGroup");
  corvane::SceneManager::instance().setTopLayer(nullptr);
  firework::setStage(h.view());
  firework::emitFirework(0);
  bool found = false;
  // Looks at direct children of the view, so the earlier group under top is not counted.
  for (QQuickItem* child : h.view()->childItems())
    if (child->objectName() == "fireworkGroup") found = burstsIn(child) == 1;
  EXPECT_TRUE(found);
  firework::setStage(nullptr);
  flushDeletes();
}
