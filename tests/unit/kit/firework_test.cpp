/*
 * Drives Fireworks without real time, graphics or chance: ManualClock ticks when a test calls
 * advance, Log records the calls made on the stage, and edge stands in for the random source. The
 * first burst comes straight from emitFirework, and the repeats come from the tick it hands to the
 * clock. The last two tests check the burst area, the colour ranges and the parsing of particle
 * templates.
 */
#include <gtest/gtest.h>

#include <deque>

#include "src/scripts/firework.h"

using namespace firework;

namespace {

// A burst timer driven by hand.
class ManualClock : public BurstClock {
 public:
  int interval = 0;
  bool running = false;
  int starts = 0;
  std::function<void()> tick;
  void start(int ms, std::function<void()> t) override {
    interval = ms;
    running = true;
    ++starts;
    tick = std::move(t);
  }
  void stop() override { running = false; }
  // Advances by one interval; answers whether the timer was running.
  bool advance() {
    if (!running) return false;
    // The tick may call stop() itself; this call still answers true, and the next advance answers
    // false.
    tick();
    return true;
  }
};

struct Log : Stage {
  QStringList events;
  QList<Burst> bursts;
  QList<QVariantMap> used;
  void removeGroup() override { events << "remove"; }
  void newGroup() override { events << "new"; }
  void burst(const Burst& b, const QVariantMap& t) override {
    events << "burst";
    bursts << b;
    used << t;
  }
};

// Answers each range's low end, or its high end.
Random edge(bool high) {
  // Fixed answers make a burst predictable: the low end gives template 1, variant 1 and the top
  // left corner, the high end template 3, variant 3 and the bottom right.
  return [high](int lo, int hi) { return high ? hi : lo; };
}

}  // namespace

TEST(Firework, RepeatsThreeGivesFourBurstsAtOnceAndEvery500ms) {
  Log stage;
  auto clock = std::make_unique<ManualClock>();
  // The clock moves into Fireworks below, so the test keeps a plain pointer, good for as long as
  // fw lives.
  ManualClock* c = clock.get();
  Fireworks fw(burstArea(640, 960), &stage, std::move(clock), edge(false));
  fw.emitFirework(3);
  EXPECT_EQ(stage.events, (QStringList{"remove", "new", "burst"}));
  EXPECT_EQ(c->interval, 500);
  int ticks = 0;
  while (c->advance()) ++ticks;
  // One burst came at once and three from ticks; the third tick also stopped the clock, or the
  // loop would not end.
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(stage.bursts.size(), 4);
  EXPECT_EQ(fw.pending(), 0);
}

TEST(Firework, NoRepeatsIsOneBurstAndNoTimer) {
  Log stage;
  auto clock = std::make_unique<ManualClock>();
  ManualClock* c = clock.get();
  Fireworks fw(burstArea(640, 960), &stage, std::move(clock), edge(true));
  fw.emitFirework(0);
  EXPECT_EQ(stage.bursts.size(), 1);
  EXPECT_FALSE(c->running);
}

TEST(Firework, ASecondEmitStopsTheOldBurstsAndRemovesTheirGroup) {
  Log stage;
  auto clock = std::make_unique<ManualClock>();
  ManualClock* c = clock.get();
  Fireworks fw(burstArea(640, 960), &stage, std::move(clock), edge(false));
  fw.emitFirework(7);
  c->advance();
  c->advance();
  EXPECT_EQ(stage.bursts.size(), 3);
  stage.events.clear();
  fw.emitFirework(1);
  EXPECT_EQ(stage.events, (QStringList{"remove", "new", "burst"}));
  int ticks = 0;
  while (c->advance()) ++ticks;
  EXPECT_EQ(ticks, 1);  // only the new firework's one repeat
  // Three bursts from the first firework (one at once, two ticks), then two from the second.
  EXPECT_EQ(stage.bursts.size(), 5);
}

TEST(Firework, BurstsStayInTheAreaAndTheVariantsColours) {
  // The area runs from one fifth to four fifths of each side: 642 gives 128.4 and 513.6, so 128
  // and 513.
  const QRectF area = burstArea(642, 1389);  // bounds rounded down
  EXPECT_EQ(area.left(), 128);
  EXPECT_EQ(area.right(), 513);
  EXPECT_EQ(area.top(), 277);
  EXPECT_EQ(area.bottom(), 1111);
  for (bool high : {false, true}) {
    Log stage;
    Fireworks fw(area, &stage, std::make_unique<ManualClock>(), edge(high));
    fw.emitFirework(0);
    ASSERT_EQ(stage.bursts.size(), 1);
    const Burst& b = stage.bursts[0];
    EXPECT_EQ(b.at, high ? QPointF(513, 1111) : QPointF(128, 277));
    EXPECT_EQ(b.templateNumber, high ? 3 : 1);
    EXPECT_EQ(b.variant, high ? 3 : 1);
    const VariantRange& r = variantRange(b.variant);
    // The ranges are in percent and the burst's colour in fractions: 60 becomes 0.6.
    EXPECT_DOUBLE_EQ(b.colour.red, (high ? r.red[1] : r.red[0]) / 100.0);
    EXPECT_DOUBLE_EQ(b.colour.green, (high ? r.green[1] : r.green[0]) / 100.0);
    EXPECT_DOUBLE_EQ(b.colour.blue, (high ? r.blue[1] : r.blue[0]) / 100.0);
    // The burst changes only the template's start colour, alpha included.
    const QVariantMap& original = templates()[b.templateNumber - 1];
    QVariantMap expected = original;
    // toMap gives a copy, so the changed colour has to be put back into expected.
    QVariantMap colour = original["startColor"].toMap();
    colour["red"] = b.colour.red;
    colour["green"] = b.colour.green;
    colour["blue"] = b.colour.blue;
    expected["startColor"] = colour;
    EXPECT_EQ(stage.used[0], expected);
  }
  // Red: red high, green and blue low; blue: blue high; yellow: red and green high.
  EXPECT_EQ(variantRange(1).red[0], 60);
  EXPECT_EQ(variantRange(1).green[1], 50);
  EXPECT_EQ(variantRange(2).blue[0], 60);
  EXPECT_EQ(variantRange(3).green[0], 60);
  EXPECT_EQ(variantRange(3).blue[1], 50);
}

TEST(Firework, OurThreeTemplatesAreValidAndBadOnesAreRefused) {
  ASSERT_EQ(templates().size(), 3);
  for (const QVariantMap& t : templates()) {
    EXPECT_FALSE(t.isEmpty());
    // A missing key reads as 0 and fails here.
    EXPECT_GT(t["count"].toInt(), 0);
    EXPECT_GT(t["lifeSpan"].toInt(), 0);
  }
  QString why;
  EXPECT_TRUE(parseTemplate("not json", &why).isEmpty());
  EXPECT_FALSE(why.isEmpty());
  // Valid JSON that is not an object is refused too, and the reason pointer may be left out.
  EXPECT_TRUE(parseTemplate("[1,2]").isEmpty());
  EXPECT_TRUE(parseTemplate(R"({"particle":"nosuch"})").isEmpty());
  const QVariantMap minimal = parseTemplate(R"({"particle":"star"})");
  ASSERT_FALSE(minimal.isEmpty());
  EXPECT_EQ(minimal["startColor"].toMap()["alpha"].toDouble(), 1.0);
}
