#pragma once
// Helpers shared by the popup UI tests: finish the entrance animation at once, flush
// deferred deletions, record the sounds played, drive touches by hand.
#include <QPointF>
#include <QQuickItem>
#include <QStringList>

#include "quickHarness.h"

namespace popupTest {

// Jumps the panel's entrance animation to its end, so that controls sit where they belong.
void finishEntrance(QQuickItem* group);
// Deletes what deleteLater() queued, so that destroyed popups are gone.
void flushDeletes();

// Records every sound played while it lives.
class SoundLog {
 public:
  SoundLog();
  ~SoundLog();
  QStringList names;
};

// A press at `from`, moves in small steps to `to`, a release there (window coordinates).
void drag(corvane::testing::QuickHarness& h, QPointF from, QPointF to);
// The centre of `item` in window coordinates.
QPointF centreOf(QQuickItem* item);
// Every visible text under `item`.
QStringList visibleTexts(corvane::testing::QuickHarness& h, QQuickItem* item);

}  // namespace popupTest
