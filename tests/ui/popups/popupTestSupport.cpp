#include "popupTestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <QVariant>

#include "src/scripts/sfx.h"

// The app's resources sit in an object file of a static library that nothing else
// references, so the linker would drop them from this program; pull them in by name.
static int initAppResources() {
  Q_INIT_RESOURCE(corvane_resources);
  return 0;
}
static const int appResourcesReady = initAppResources();

namespace popupTest {

void finishEntrance(QQuickItem* group) {
  if (!group) return;
  for (QObject* anim : group->findChildren<QObject*>(QStringLiteral("entrance")))
    QMetaObject::invokeMethod(anim, "complete");
  QCoreApplication::processEvents();
}

void flushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

SoundLog::SoundLog() {
  sfx::setObserver([this](const QString& name, double) { names << name; });
}
SoundLog::~SoundLog() { sfx::setObserver({}); }

void drag(corvane::testing::QuickHarness& h, QPointF from, QPointF to) {
  QWindow* w = h.window();
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from.toPoint());
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) {
    const QPointF p = from + (to - from) * (double(i) / steps);
    QTest::mouseMove(w, p.toPoint(), 16);
  }
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to.toPoint(), 16);
  QCoreApplication::processEvents();
}

QPointF centreOf(QQuickItem* item) {
  return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

QStringList visibleTexts(corvane::testing::QuickHarness& h, QQuickItem* item) { return h.texts(item); }

}  // namespace popupTest
