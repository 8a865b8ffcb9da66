#pragma once
// Driving the profile popups as a player does: taps on named items, the message box, the
// settings list, pictures loaded before a screenshot. Shared by the UI and end-to-end tests.
#include <QQuickItem>
#include <QString>
#include <QStringList>

#include "quickHarness.h"

namespace profileTest {

using corvane::testing::QuickHarness;

// Taps the visible item named `name` (under `from`), failing the test when there is none.
void tapNamed(QuickHarness& h, const QString& name, QQuickItem* from = nullptr);
// The live message box's texts (empty without one).
QStringList alertTexts(QuickHarness& h);
// Presses pill `which` of the message box.
void dismissAlert(QuickHarness& h, int which = 1);
// The options of the live picker list.
QStringList pickerOptions();
// Opens the profile's settings list and picks `option` in it.
void choose(QuickHarness& h, const QString& option);
// Waits until every picture under `g` has loaded, then writes the PNG (when asked for).
void shot(QuickHarness& h, const QString& name, QQuickItem* g);
// The drawn text of the item named `name`.
QString textOf(QuickHarness& h, const QString& name, QQuickItem* from = nullptr);

}  // namespace profileTest
