/*
 * Drives live popups from the tests by object name and synthetic input. The helpers find items,
 * invoke animations and signals through the meta-object system, then run pending events so that
 * the results are in place when the call returns. Sounds are observed through sfx, and the banner
 * is shown through the ad module and awaited on the AdMediation instance.
 */
#include "popupTestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <QVariant>
#include <gtest/gtest.h>

#include "platform/ads/adMediation.h"
#include "src/popup/textEntry.h"
#include "src/scripts/ad.h"
#include "src/scripts/sfx.h"

namespace popupTest {

void finishEntrance(QQuickItem* group) {
  if (!group) return;
  for (QObject* anim : group->findChildren<QObject*>(QStringLiteral("entrance")))
    QMetaObject::invokeMethod(anim, "complete");
  QCoreApplication::processEvents();
}

void flushDeletes() {
  // processEvents() called outside a running event loop leaves DeferredDelete events queued, so
  // they are sent explicitly; the null receiver covers the objects of this thread.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

QQuickItem* showBanner(corvane::testing::QuickHarness& h) {
  AdMediation& plugin = AdMediation::instance();
  plugin.setOverlayParent(h.view());
  plugin.setLoadDelay(0);
  ad::showBanner();
  if (!h.waitFor([&] { return plugin.bannerVisible(); })) return nullptr;
  return h.find(QStringLiteral("houseBanner"));
}

void hideBanner() {
  ad::hide();
  flushDeletes();
}

SoundLog::SoundLog() {
  sfx::setObserver([this](const QString& name, double) { names << name; });
}
// The observer holds `this`, so it is dropped before `names` is destroyed.
SoundLog::~SoundLog() { sfx::setObserver({}); }

void drag(corvane::testing::QuickHarness& h, QPointF from, QPointF to) {
  QWindow* w = h.window();
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from.toPoint());
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) {
    // Step i = 8 lands exactly on `to`. A drag of 80 advances 10 per step, which gives gradual
    // motion instead of one jump.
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

void typeIntoPrompt(corvane::testing::QuickHarness& h, const QString& text) {
  QQuickItem* g = textEntry::group();
  ASSERT_NE(g, nullptr);
  finishEntrance(g);
  QQuickItem* field = h.find(QStringLiteral("field"), g);
  ASSERT_NE(field, nullptr);
  field->setProperty("text", text);
  // Setting the property from code does not emit textEdited, so both signals are raised by hand,
  // the edit before the accept.
  QMetaObject::invokeMethod(field, "textEdited");
  QMetaObject::invokeMethod(field, "accepted");
  QCoreApplication::processEvents();
}

}  // namespace popupTest
