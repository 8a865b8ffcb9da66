/*
 * Works the clan popups through the harness as a player would: find an item by name, scroll it
 * into view, then touch it. tap and drag share the wait in made and the scrolling in reveal;
 * pickIn and pressAlert first finish the popup's entrance and then go through tap. A failed assert
 * ends only the helper it is in, so the calling test runs on.
 */
#include "clanTouch.h"

#include <QCoreApplication>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "popupTestSupport.h"
#include "src/popup/alertMessage.h"
#include "src/popup/pickerScroll.h"

namespace clanTouch {

void reveal(QQuickItem* item) {
  // Positioners lay out their children when they are polished: before the next frame, an
  // item that just came into view may not stand where it will be drawn.
  QList<QQuickItem*> chain;
  for (QQuickItem* p = item; p; p = p->parentItem()) chain.prepend(p);
  // The chain starts at the root, so outer containers are laid out before the ones inside them.
  for (QQuickItem* p : chain) p->ensurePolished();
  for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
    if (!p->inherits("QQuickFlickable")) continue;
    auto* content = p->property("contentItem").value<QQuickItem*>();
    if (!content) continue;
    const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
    const qreal top = p->property("contentY").toReal();
    if (y >= top && y + item->height() <= top + p->height()) continue;
    const qreal origin = p->property("originY").toReal() - p->property("topMargin").toReal();
    const qreal end = p->property("originY").toReal() + p->property("contentHeight").toReal() +
                      p->property("bottomMargin").toReal() - p->height();
    // Aims to leave 20 pixels above the item, within the scroll range. With no margins, origin 0,
    // a 400 high view and 1000 of content, an item at 900 asks for 880 and gets 600. The inner max
    // covers content shorter than the view, where end falls below origin and std::clamp would be
    // undefined.
    p->setProperty("contentY", std::clamp(y - 20, origin, std::max(origin, end)));
    QCoreApplication::processEvents();
  }
}

namespace {
QQuickItem* made(corvane::testing::QuickHarness& h, const QString& name, QQuickItem* from) {
  QQuickItem* item = h.find(name, from);
  // The lambda assigns item on each try, so after a timeout it is null and the caller's assert
  // names what was missing.
  if (!item) h.waitFor([&] { return (item = h.find(name, from)) != nullptr; }, 2000);
  return item;
}
}  // namespace

void tap(corvane::testing::QuickHarness& h, const QString& name, QQuickItem* from) {
  QQuickItem* item = made(h, name, from);
  ASSERT_NE(item, nullptr) << qPrintable(name);
  ASSERT_TRUE(item->isVisible()) << qPrintable(name);
  reveal(item);
  h.tap(item);
}

void drag(corvane::testing::QuickHarness& h, const QString& name, QQuickItem* from, QPointF by) {
  QQuickItem* item = made(h, name, from);
  ASSERT_NE(item, nullptr) << qPrintable(name);
  reveal(item);
  const QPointF start = popupTest::centreOf(item);
  popupTest::drag(h, start, start + by);
}

void type(corvane::testing::QuickHarness& h, QQuickItem* g, const QString& field, const QString& text) {
  QQuickItem* input = h.find(field + "Input", g);
  ASSERT_NE(input, nullptr) << qPrintable(field);
  input->setProperty("text", text);
  // Setting text from code does not emit textEdited, which Qt Quick keeps for user edits, so the
  // signal is raised by hand for its handlers to run.
  QMetaObject::invokeMethod(input, "textEdited");
  QCoreApplication::processEvents();
}

bool imagesReady(corvane::testing::QuickHarness& h, QQuickItem* from) {
  return h.waitFor([&] {
    std::function<bool(QQuickItem*)> ready = [&](QQuickItem* i) {
      // Only loading holds up the wait: a hidden image or one that failed to load counts as ready.
      if (i->isVisible() && i->inherits("QQuickImage") && i->property("status").toInt() == 2) return false;  // Loading
      for (QQuickItem* c : i->childItems())
        if (!ready(c)) return false;
      return true;
    };
    return ready(from ? from : h.view());
  });
}

void pickIn(corvane::testing::QuickHarness& h, QQuickItem* picker, const std::optional<QString>& option) {
  ASSERT_NE(picker, nullptr);
  popupTest::finishEntrance(picker);
  if (!option) {
    tap(h, QStringLiteral("closeBtn"), picker);
    return;
  }
  // Rows are named by their index in the options, so the text is turned into its first matching
  // position; a missing option gives -1 and fails the next check.
  const int i = int(picker->findChild<pickerScroll::PickerController*>()->options().indexOf(*option));
  ASSERT_GE(i, 0) << qPrintable(*option);
  tap(h, QStringLiteral("option%1").arg(i), picker);
}

QStringList alertTexts(corvane::testing::QuickHarness& h) {
  QQuickItem* g = alertMessage::group();
  return g ? h.texts(g) : QStringList{};
}

void pressAlert(corvane::testing::QuickHarness& h, int which) {
  QQuickItem* g = alertMessage::group();
  ASSERT_NE(g, nullptr);
  popupTest::finishEntrance(g);
  tap(h, which == 0 ? QStringLiteral("closeBtn") : QStringLiteral("pill%1").arg(which), g);
}

}  // namespace clanTouch
