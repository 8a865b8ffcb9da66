#pragma once
// Helpers shared by the popup UI tests: finish the entrance animation at once, flush
// deferred deletions, record the sounds played, drive touches by hand.
#include <QPointF>
#include <QQuickItem>
#include <QStringList>
#include <functional>

#include "quickHarness.h"

namespace popupTest {

// Jumps the panel's entrance animation to its end, so that controls sit where they belong.
void finishEntrance(QQuickItem* group);
// Deletes what deleteLater() queued, so that destroyed popups are gone.
void flushDeletes();

// Shows the house banner at the bottom of `h`'s window, as the home scene does, and returns
// it (null when it did not come up); hideBanner() takes it away again.
QQuickItem* showBanner(corvane::testing::QuickHarness& h);
void hideBanner();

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
// Types `text` into the live text prompt, as a keyboard does, and accepts it.
void typeIntoPrompt(corvane::testing::QuickHarness& h, const QString& text);

// Records what a popup reports through its callback, and whether the popup (its module's
// group()) was still open while it reported.
template <class Outcome>
class Reports {
 public:
  explicit Reports(QQuickItem* (*group)()) : group_(group) {}
  std::function<void(Outcome)> callback() {
    return [this](Outcome o) {
      got << o;
      openDuringCallback = group_() != nullptr;
    };
  }
  QList<Outcome> got;
  bool openDuringCallback = false;

 private:
  QQuickItem* (*group_)();
};

}  // namespace popupTest
