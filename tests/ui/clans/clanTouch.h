#pragma once
// Touches and readings of the clan screens that the UI tests and the end-to-end tests share.
#include <QPointF>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <optional>

#include "quickHarness.h"

namespace clanTouch {

// Lays out the item's positioners and scrolls its lists so that it is on show.
void reveal(QQuickItem* item);
// Taps the named item under `from`, waiting for it to be made and revealing it first.
void tap(corvane::testing::QuickHarness& h, const QString& name, QQuickItem* from);
// A touch from the centre of the named item moved by `by` before it ends.
void drag(corvane::testing::QuickHarness& h, const QString& name, QQuickItem* from, QPointF by);
// Sets the text of a field of `g` ("name" for the item "nameInput") and reports it as an edit.
void type(corvane::testing::QuickHarness& h, QQuickItem* g, const QString& field, const QString& text);
// Waits until no image under `from` is still loading.
bool imagesReady(corvane::testing::QuickHarness& h, QQuickItem* from);
// Taps `option` in the option picker `picker` (a pickerScroll or one over it), or its close
// button when there is no option.
void pickIn(corvane::testing::QuickHarness& h, QQuickItem* picker, const std::optional<QString>& option);
// The live message box's texts; empty when none is open.
QStringList alertTexts(corvane::testing::QuickHarness& h);
// Presses the live message box's first (1) or second (2) label, or its close button (0).
void pressAlert(corvane::testing::QuickHarness& h, int which);

}  // namespace clanTouch
