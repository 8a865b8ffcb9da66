/*
 * Puts QML on a real window and lets a test act on it as a user would. load builds an item with
 * one shared engine and hangs it under view(), find and texts walk the item tree from there, and
 * the tap calls send mouse events to the window. Animations, timers and deferred deletes advance
 * while a wait call turns the event loop.
 */
#include "quickHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

#include "src/popup/kit/spriteImages.h"

namespace corvane::testing {

namespace {
QQmlEngine* sharedEngine() {
  // Never deleted, so it outlives every harness and the items made with it.
  static QQmlEngine* engine = [] {
    auto* e = new QQmlEngine;
    popupKit::installSpriteImages(e);
    return e;
  }();
  return engine;
}

void collectTexts(QQuickItem* item, QStringList& out) {
  // A hidden item ends the walk for its whole branch, as its children are not visible either.
  if (!item || !item->isVisible()) return;
  const QVariant t = item->property("text");
  if (t.isValid() && !t.toString().isEmpty()) out << t.toString();
  for (QQuickItem* child : item->childItems()) collectTexts(child, out);
}

QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (!item) return nullptr;
  // The parent is tested before its children, so with duplicate names the outermost on the first
  // branch wins, hidden or not.
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* hit = findIn(child, name)) return hit;
  return nullptr;
}
}  // namespace

QuickHarness::QuickHarness(int width, int height) : window_(std::make_unique<QQuickWindow>()) {
  window_->resize(width, height);
  window_->setColor(Qt::black);
  window_->show();
  if (!QTest::qWaitForWindowExposed(window_.get())) qWarning("test window was not exposed");
}

QuickHarness::~QuickHarness() {
  // setParentItem in load gives no ownership, so the items are deleted here. childItems() returns
  // a copy, which the deletes cannot disturb.
  for (QQuickItem* child : view()->childItems()) delete child;
}

QQuickItem* QuickHarness::load(const QString& url, const QVariantMap& properties) {
  QQmlComponent component(sharedEngine(), QUrl(url));
  if (component.isError()) {
    lastError_ = component.errorString();
    return nullptr;
  }
  QObject* object = component.createWithInitialProperties(properties);
  auto* item = qobject_cast<QQuickItem*>(object);
  if (!item) {
    lastError_ = component.errorString();
    delete object;
    return nullptr;
  }
  item->setParentItem(view());
  return item;
}

QQuickItem* QuickHarness::find(const QString& objectName, QQuickItem* from) const {
  return findIn(from ? from : view(), objectName);
}

QStringList QuickHarness::texts(QQuickItem* from) const {
  QStringList out;
  collectTexts(from ? from : view(), out);
  return out;
}

void QuickHarness::tap(QQuickItem* item) {
  if (!item) return;
  tapAt(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
}

void QuickHarness::tapAt(QPointF pos) {
  QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, pos.toPoint());
  QCoreApplication::processEvents();
}

bool QuickHarness::waitFor(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  // The condition is tested before the clock, so it gets a last try after the final pause.
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QTest::qWait(10);
  }
  return true;
}

void QuickHarness::wait(int ms) { QTest::qWait(ms); }

QImage QuickHarness::grab() { return window_->grabWindow(); }

QString QuickHarness::screenshot(const QString& name) {
  const QString dir = qEnvironmentVariable("CORVANE_SCREENSHOTS");
  if (dir.isEmpty()) return {};
  QDir().mkpath(dir);
  const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
  return grab().save(path) ? path : QString();
}

}  // namespace corvane::testing
