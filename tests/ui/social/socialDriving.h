#pragma once
// Reading and driving the friends list, the leaderboards and the news inbox as a player
// sees them; shared by the UI and the end-to-end tests.
#include <QColor>
#include <QQuickItem>
#include <QString>
#include <QStringList>

#include "quickHarness.h"

namespace socialTest {

using corvane::testing::QuickHarness;

// One drawn row of a list: its item and the texts of its named parts.
struct DrawnRow {
  QQuickItem* item = nullptr;
  QString name, line;          // friends: name and second line
  QString place, value;        // boards: place text (empty under a medal), value
  int medal = 0;               // boards: the medal shown, 0 for none
  QColor ink;                  // boards: the colour of the name
  QString title, preview, created;  // inbox cards
  QColor fill;                 // inbox cards: the background
};

// Colours as drawn: equal within the precision a colour is kept with.
bool sameColour(const QColor& a, const QColor& b);

// Every row of the popup's list ("row<i>" or "card<i>"), each scrolled into view to be read.
QList<DrawnRow> drawnRows(QuickHarness& h, QQuickItem* group, const QString& prefix = QStringLiteral("row"));
// Scrolls row `index` of the popup's list into view and taps it.
void tapRow(QuickHarness& h, QQuickItem* group, int index, const QString& prefix = QStringLiteral("row"));
// The visible "No ... Found" line, or an empty text.
QString emptyLine(QuickHarness& h, QQuickItem* group);

}  // namespace socialTest
