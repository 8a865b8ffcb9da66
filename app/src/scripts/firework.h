#pragma once
// Particle fireworks over the whole screen: `emitFirework(repeats)` throws 1 + repeats
// bursts, one at once and one every 500 ms, each from one of the three emitter templates
// ("emitters/1.json" .. "3.json") in a random red, blue or yellow. A new firework
// replaces the running one and its particles at once. (The module's emit is called
// emitFirework because Qt keeps `emit` as a macro.)
//
// Emitter template fields (our own format, all optional but "particle"):
//   particle        "glowdot", "star" or "fuzzydot" (the particle images of Qt Quick Particles)
//   count           particles per burst
//   emitDuration    ms over which they leave (0: all at once)
//   lifeSpan, lifeSpanVariation        ms
//   size, sizeVariation, endSize       units
//   speed, speedVariation              units per second
//   angle, angleVariation              degrees (0 = right, 90 = down)
//   gravity         units per second squared, downwards
//   startColor      {red, green, blue, alpha}, 0..1; a burst replaces red, green and blue
//   colorVariation  0..1
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace firework {

struct Colour {
  double red = 1, green = 1, blue = 1;
};

// One burst: where, which template (1..3), which colour variant (1 red, 2 blue, 3 yellow).
struct Burst {
  QPointF at;
  int templateNumber = 1;
  int variant = 1;
  Colour colour;
};

// A uniform whole number from lo to hi, both included.
using Random = std::function<int(int lo, int hi)>;

// The burst timer: a repeating timer that the firework starts and stops.
class BurstClock {
 public:
  virtual ~BurstClock() = default;
  virtual void start(int intervalMs, std::function<void()> tick) = 0;
  virtual void stop() = 0;
};
std::unique_ptr<BurstClock> makeQtClock();

// Where the bursts go: a fresh group for a new firework, the bursts in it, and the removal
// of the old group with everything in it.
class Stage {
 public:
  virtual ~Stage() = default;
  virtual void removeGroup() = 0;
  virtual void newGroup() = 0;
  virtual void burst(const Burst& burst, const QVariantMap& emitterTemplate) = 0;
};

// The colour ranges of a variant, in hundredths: {lo, hi} for red, green and blue.
struct VariantRange {
  int red[2], green[2], blue[2];
};
const VariantRange& variantRange(int variant);

// x from 0.2 to 0.8 of the width, y from 0.2 to 0.8 of the height, bounds rounded down.
QRectF burstArea(qreal width, qreal height);

// The three emitter templates from the resources (an invalid or missing one is an empty
// map, with a console message).
const QList<QVariantMap>& templates();
// One template from JSON text; an empty map (and `error` set) when it is not a template.
QVariantMap parseTemplate(const QByteArray& json, QString* error = nullptr);

class Fireworks {
 public:
  Fireworks(QRectF area, Stage* stage, std::unique_ptr<BurstClock> clock, Random random);
  ~Fireworks();
  void emitFirework(int repeats);
  // Bursts still to come from the running firework.
  int pending() const { return remaining_; }

 private:
  void fireOne();
  QRectF area_;
  Stage* stage_;
  std::unique_ptr<BurstClock> clock_;
  Random random_;
  int remaining_ = 0;
};

// The app's firework, drawn on `stage` (by default the scene layer's top level, above
// every scene); the burst area is fixed from the stage's size on the first emit.
void setStage(QQuickItem* stage);
void emitFirework(int repeats);

// A Stage that draws the bursts as Qt Quick particle emitters in a group on `top`.
class QuickStage : public Stage {
 public:
  explicit QuickStage(QQuickItem* top) : top_(top) {}
  ~QuickStage() override;
  void removeGroup() override;
  void newGroup() override;
  void burst(const Burst& burst, const QVariantMap& emitterTemplate) override;
  QQuickItem* group() const { return group_; }

 private:
  QPointer<QQuickItem> top_;
  QPointer<QQuickItem> group_;
};

}  // namespace firework
