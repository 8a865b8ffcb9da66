/*
 * Works the profile popups through a QuickHarness, finding items by object name and tapping them
 * like a player. Helpers that tap inside a popup take its live group, finish its entrance, tap,
 * and then flush deletes so a closed popup is gone before the next step. A failed ASSERT leaves
 * only the helper it is in, so the calling test runs on with the failure recorded.
 */
#include "profileDriving.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "popupTestSupport.h"
#include "src/popup/alertMessage.h"
#include "src/popup/pickerScroll.h"
#include "src/popup/profile/player.h"

namespace profileTest {

void tapNamed(QuickHarness& h, const QString& name, QQuickItem* from) {
  QQuickItem* item = h.find(name, from);
  ASSERT_NE(item, nullptr) << qPrintable(name);
  ASSERT_TRUE(item->isVisible()) << qPrintable(name);
  h.tap(item);
  QCoreApplication::processEvents();
}

QStringList alertTexts(QuickHarness& h) {
  QQuickItem* g = alertMessage::group();
  if (!g) return {};
  popupTest::finishEntrance(g);
  return h.texts(g);
}

void dismissAlert(QuickHarness& h, int which) {
  QQuickItem* g = alertMessage::group();
  ASSERT_NE(g, nullptr);
  popupTest::finishEntrance(g);
  tapNamed(h, QStringLiteral("pill%1").arg(which), g);
  popupTest::flushDeletes();
}

QStringList pickerOptions() {
  QQuickItem* g = pickerScroll::group();
  if (!g) return {};
  return g->findChild<pickerScroll::PickerController*>()->options();
}

// Options are tapped by position, not by text: with "Add Friend", "Block Player", "Report Player"
// in the list, "Report Player" has index 2 and the item tapped is "option2".
void choose(QuickHarness& h, const QString& option) {
  tapNamed(h, "settingsBtn", player::group());
  QQuickItem* g = pickerScroll::group();
  ASSERT_NE(g, nullptr);
  popupTest::finishEntrance(g);
  const int index = int(pickerOptions().indexOf(option));
  ASSERT_GE(index, 0) << qPrintable(option);
  tapNamed(h, QStringLiteral("option%1").arg(index), g);
  popupTest::flushDeletes();
}

void shot(QuickHarness& h, const QString& name, QQuickItem* g) {
  // The source check leaves out items that have a status property but load nothing.
  auto loading = [g] {
    for (QQuickItem* item : g->findChildren<QQuickItem*>())
      if (item->property("status").toInt() == 2 && item->property("source").isValid()) return true;
    return false;
  };
  EXPECT_TRUE(h.waitFor([&] { return !loading(); }, 5000)) << qPrintable(name);
  h.wait(30);
  h.screenshot(name);
}

QString textOf(QuickHarness& h, const QString& name, QQuickItem* from) {
  QQuickItem* item = h.find(name, from);
  return item ? item->property("text").toString() : QString();
}

}  // namespace profileTest
