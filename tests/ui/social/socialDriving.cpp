/*
 * Turns a popup's scrolling list into plain values a test can compare, and taps its rows. A list
 * view need not hold items for rows out of view, so reading and tapping share one path: scroll to
 * the index, let events run, then look the row up by prefix and number under the popup's group.
 * Texts of hidden parts read as empty, the same as absent ones.
 */
#include "socialDriving.h"

#include <QCoreApplication>
#include <cmath>
#include <gtest/gtest.h>

namespace socialTest {
namespace {

QString textIn(QuickHarness& h, const char* name, QQuickItem* row) {
  QQuickItem* item = h.find(QLatin1String(name), row);
  return item && item->isVisible() ? item->property("text").toString() : QString();
}

QQuickItem* rowAt(QuickHarness& h, QQuickItem* group, int index, const QString& prefix) {
  QQuickItem* list = h.find(QStringLiteral("list"), group);
  if (!list) return nullptr;
  QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0 /* ListView.Beginning */));
  QCoreApplication::processEvents();
  return h.find(prefix + QString::number(index), group);
}

}  // namespace

bool sameColour(const QColor& a, const QColor& b) {
  // Channels run from 0 to 1, so one 8-bit step is about 0.004: two steps apart (0.008) still
  // count as equal, three (0.012) do not.
  return std::abs(a.redF() - b.redF()) < 0.01 && std::abs(a.greenF() - b.greenF()) < 0.01 &&
         std::abs(a.blueF() - b.blueF()) < 0.01 && std::abs(a.alphaF() - b.alphaF()) < 0.01;
}

QList<DrawnRow> drawnRows(QuickHarness& h, QQuickItem* group, const QString& prefix) {
  QList<DrawnRow> rows;
  QQuickItem* list = group ? h.find(QStringLiteral("list"), group) : nullptr;
  if (!list || !list->isVisible()) return rows;
  const int count = list->property("count").toInt();
  for (int i = 0; i < count; ++i) {
    DrawnRow r;
    r.item = rowAt(h, group, i, prefix);
    // A missing row fails the test but is left out, so the result can be shorter than the count
    // and later entries move up.
    if (!r.item) {
      ADD_FAILURE() << "row " << i << " not drawn";
      continue;
    }
    r.name = textIn(h, "name", r.item);
    r.line = textIn(h, "line", r.item);
    r.place = textIn(h, "place", r.item);
    r.value = textIn(h, "value", r.item);
    QQuickItem* medal = h.find(QStringLiteral("medal"), r.item);
    if (medal && medal->isVisible()) {
      const QString source = medal->property("source").toUrl().toString();
      // The number sits between the last underscore and the following dot: "x_2.png" gives
      // "2.png", then 2. Text that is no number gives 0, like no medal.
      r.medal = source.mid(source.lastIndexOf('_') + 1).section('.', 0, 0).toInt();
    }
    if (QQuickItem* name = h.find(QStringLiteral("name"), r.item)) r.ink = name->property("color").value<QColor>();
    r.title = textIn(h, "title", r.item);
    r.preview = textIn(h, "preview", r.item);
    r.created = textIn(h, "created", r.item);
    r.fill = r.item->property("color").value<QColor>();
    rows << r;
  }
  QMetaObject::invokeMethod(list, "positionViewAtBeginning");
  QCoreApplication::processEvents();
  return rows;
}

void tapRow(QuickHarness& h, QQuickItem* group, int index, const QString& prefix) {
  QQuickItem* row = rowAt(h, group, index, prefix);
  // A fatal assertion leaves this helper alone; the calling test runs on.
  ASSERT_NE(row, nullptr) << qPrintable(prefix) << index;
  h.tap(row);
  QCoreApplication::processEvents();
}

QString emptyLine(QuickHarness& h, QQuickItem* group) {
  QQuickItem* line = group ? h.find(QStringLiteral("empty"), group) : nullptr;
  return line && line->isVisible() ? line->property("text").toString() : QString();
}

}  // namespace socialTest
