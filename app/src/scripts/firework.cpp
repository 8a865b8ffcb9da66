/*
 * Times the bursts of a firework, draws a random place, template and colour for each, and passes
 * them to a Stage. QuickStage turns each burst into a QML item under one group, so removing the
 * group clears the whole firework. The app-wide emitFirework() builds stage and scheduler on first
 * use and then reuses them until setStage() discards them. Fireworks holds only a plain pointer to
 * its stage, so the stage must outlive it.
 */
#include "src/scripts/firework.h"

#include <QColor>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <cmath>

#include "src/popup/kit/popupKit.h"
#include "src/scenes/sceneManager.h"
#include "src/scripts/helper.h"

namespace firework {
namespace {

class QtClock : public BurstClock {
 public:
  // Any earlier timer is dropped first, so one clock never ticks twice. The timer is also the
  // connection's context, so the tick callback goes away with it.
  void start(int intervalMs, std::function<void()> tick) override {
    stop();
    timer_ = std::make_unique<QTimer>();
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), std::move(tick));
    timer_->start(intervalMs);
  }
  void stop() override {
    if (timer_) timer_->stop();
    timer_.reset();
  }

 private:
  std::unique_ptr<QTimer> timer_;
};

const QStringList kParticles = {QStringLiteral("glowdot"), QStringLiteral("star"), QStringLiteral("fuzzydot")};

}  // namespace

std::unique_ptr<BurstClock> makeQtClock() { return std::make_unique<QtClock>(); }

const VariantRange& variantRange(int variant) {
  static const VariantRange ranges[3] = {
      {{60, 100}, {20, 50}, {20, 50}},   // red
      {{20, 50}, {20, 50}, {60, 100}},   // blue
      {{60, 100}, {60, 100}, {20, 50}},  // yellow
  };
  // Out-of-range variants are clamped: 0 gives red and 5 gives yellow.
  return ranges[qBound(1, variant, 3) - 1];
}

// A height of 1334 gives y from 266 to 1067. Whole bounds matter because fireOne() converts them
// to int for the random draw.
QRectF burstArea(qreal width, qreal height) {
  const qreal x0 = std::floor(0.2 * width), x1 = std::floor(0.8 * width);
  const qreal y0 = std::floor(0.2 * height), y1 = std::floor(0.8 * height);
  return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// An empty map can stand for failure because a valid template holds at least "particle". Missing
// colour channels become 1.0, so a template without startColor is opaque white; the other fields
// pass through unchecked.
QVariantMap parseTemplate(const QByteArray& json, QString* error) {
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return QVariantMap();
  };
  if (err.error != QJsonParseError::NoError) return fail(err.errorString());
  if (!doc.isObject()) return fail(QStringLiteral("not a JSON object"));
  QVariantMap t = doc.object().toVariantMap();
  if (!kParticles.contains(t.value("particle").toString()))
    return fail(QStringLiteral("\"particle\" must be one of ") + kParticles.join(", "));
  const QVariantMap c = t.value("startColor").toMap();
  QVariantMap colour{{"red", c.value("red", 1.0)}, {"green", c.value("green", 1.0)},
                     {"blue", c.value("blue", 1.0)}, {"alpha", c.value("alpha", 1.0)}};
  t.insert("startColor", colour);
  return t;
}

const QList<QVariantMap>& templates() {
  static const QList<QVariantMap> loaded = [] {
    QList<QVariantMap> out;
    for (int n = 1; n <= 3; ++n) {
      const QString path = QStringLiteral(":/emitters/%1.json").arg(n);
      QFile file(path);
      QVariantMap t;
      if (!file.open(QIODevice::ReadOnly)) {
        qWarning("firework: emitter template emitters/%d.json is missing", n);
      } else {
        QString why;
        t = parseTemplate(file.readAll(), &why);
        if (t.isEmpty()) qWarning("firework: emitter template emitters/%d.json is invalid: %s", n, qPrintable(why));
      }
      // A failed template is appended as an empty map, so that index n - 1 still belongs to file
      // n.
      out << t;
    }
    return out;
  }();
  return loaded;
}

Fireworks::Fireworks(QRectF area, Stage* stage, std::unique_ptr<BurstClock> clock, Random random)
    : area_(area), stage_(stage), clock_(std::move(clock)), random_(std::move(random)) {}

Fireworks::~Fireworks() {
  if (clock_) clock_->stop();
}

void Fireworks::emitFirework(int repeats) {
  // The old clock stops before its group goes, so no late tick can add a burst of the previous
  // firework to the new group.
  clock_->stop();
  remaining_ = 0;
  stage_->removeGroup();
  stage_->newGroup();
  // With repeats = 2 one burst comes now, one at 500 ms and one at 1000 ms, when the count reaches
  // 0 and the clock stops. A negative number counts as 0 and leaves the single immediate burst.
  remaining_ = qMax(0, repeats);
  if (remaining_ > 0)
    clock_->start(500, [this] {
      if (remaining_ <= 0) return;
      if (--remaining_ == 0) clock_->stop();
      fireOne();
    });
  fireOne();
}

void Fireworks::fireOne() {
  Burst b;
  b.at = QPointF(random_(int(area_.left()), int(area_.right())), random_(int(area_.top()), int(area_.bottom())));
  b.templateNumber = random_(1, 3);
  b.variant = random_(1, 3);
  // The draws are whole hundredths: for variant 2 a blue draw of 80 becomes 0.8, while red and
  // green stay between 0.2 and 0.5.
  const VariantRange& r = variantRange(b.variant);
  b.colour.red = random_(r.red[0], r.red[1]) / 100.0;
  b.colour.green = random_(r.green[0], r.green[1]) / 100.0;
  b.colour.blue = random_(r.blue[0], r.blue[1]) / 100.0;
  const QVariantMap& t = templates().value(b.templateNumber - 1);
  if (t.isEmpty()) return;  // already reported when the templates were read
  // The loaded template is shared by later bursts, so the colour goes into a copy. Its alpha is
  // kept.
  QVariantMap withColour = t;
  QVariantMap c = t.value("startColor").toMap();
  c.insert("red", b.colour.red);
  c.insert("green", b.colour.green);
  c.insert("blue", b.colour.blue);
  withColour.insert("startColor", c);
  stage_->burst(b, withColour);
}

// --- drawing on Qt Quick ---

QuickStage::~QuickStage() { removeGroup(); }

// Hiding and unparenting take the particles off the screen at once; the objects themselves are
// deleted later from the event loop. group_ is cleared immediately, so bursts are dropped until
// newGroup() makes another.
void QuickStage::removeGroup() {
  if (group_) {
    group_->setVisible(false);
    group_->setParentItem(nullptr);
    group_->deleteLater();
  }
  group_.clear();
}

void QuickStage::newGroup() {
  removeGroup();
  if (!top_) return;
  auto* g = new QQuickItem;
  g->setObjectName(QStringLiteral("fireworkGroup"));
  // The QObject parent decides when the group is deleted, the parent item where it is drawn; both
  // are needed.
  g->setParent(top_);
  g->setParentItem(top_);
  g->setSize(top_->size());
  // Above every scene and popup on the same item.
  g->setZ(1e6);
  group_ = g;
}

void QuickStage::burst(const Burst& b, const QVariantMap& emitterTemplate) {
  if (!group_) return;
  QQmlEngine* engine = popupKit::engineFor(top_);
  QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/src/scripts/FireworkBurst.qml")));
  if (component.isError()) {
    qWarning("firework: %s", qPrintable(component.errorString()));
    return;
  }
  QObject* object = component.beginCreate(engine->rootContext());
  auto* item = qobject_cast<QQuickItem*>(object);
  if (!item) {
    delete object;
    return;
  }
  // Keeps the QML garbage collector away from the item; its parent group deletes it if it has not
  // finished by itself.
  QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
  item->setParent(group_);
  item->setParentItem(group_);
  const QVariantMap c = emitterTemplate.value("startColor").toMap();
  // Set between beginCreate() and completeCreate(), so the item has its place, template and colour
  // when it completes. Without a window or renderer interface softwarePainter is false.
  component.setInitialProperties(
      item, {{"x", b.at.x()},
             {"y", b.at.y()},
             {"def", emitterTemplate},
             {"softwarePainter", top_->window() && top_->window()->rendererInterface() &&
                                     top_->window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software},
             {"startColor", QColor::fromRgbF(float(c.value("red").toDouble()), float(c.value("green").toDouble()),
                                             float(c.value("blue").toDouble()), float(c.value("alpha").toDouble()))}});
  component.completeCreate();
  // finished() is not a QQuickItem signal, so it can only be connected by name here.
  QObject::connect(item, SIGNAL(finished()), item, SLOT(deleteLater()));
}

// --- the app's firework ---

namespace {
// Members are destroyed in reverse order, so fireworks goes before the stage it points to; keep
// this order.
struct AppFirework {
  QPointer<QQuickItem> top;
  std::unique_ptr<QuickStage> stage;
  std::unique_ptr<Fireworks> fireworks;
};
AppFirework& app() {
  static AppFirework a;
  return a;
}
}  // namespace

// The scheduler is released before the stage for the same reason. The next emit builds both anew
// and measures the new item; passing null returns to the top level.
void setStage(QQuickItem* top) {
  AppFirework& a = app();
  a.fireworks.reset();
  a.stage.reset();
  a.top = top;
}

void emitFirework(int repeats) {
  AppFirework& a = app();
  // Without a stage of its own the firework goes on the top level, above every scene.
  if (!a.top) a.top = corvane::SceneManager::instance().topLayer();
  if (!a.top) {
    qWarning("firework: no stage to draw on");
    return;
  }
  if (!a.fireworks) {
    a.stage = std::make_unique<QuickStage>(a.top);
    // The burst area is measured here once, so the item needs its final size by the first emit.
    a.fireworks = std::make_unique<Fireworks>(burstArea(a.top->width(), a.top->height()), a.stage.get(),
                                              makeQtClock(), &appRandom::range);
  }
  a.fireworks->emitFirework(repeats);
}

}  // namespace firework
