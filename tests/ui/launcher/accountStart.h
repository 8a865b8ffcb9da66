#pragma once
// What every launcher test, the UI ones and the end-to-end ones, starts an account flow
// from: a private stored-value folder and credential service, no stored password, the
// account slots at their start values; and typing into the popups' text fields.
#include <QQuickItem>
#include <QString>

#include "quickHarness.h"

namespace launcherTest {

// Stored values in `folder`; the password credential under `service` and the process id.
void useFreshAccount(const QString& folder, const QString& service);
// Forgets the test's password and gives the stored values their default place again.
void leaveFreshAccount();

// Sets the text of the field `field` of popup `g` and reports it as an edit, as a
// keyboard does (the popups listen to edits).
void typeInto(corvane::testing::QuickHarness& h, QQuickItem* g, const QString& field, const QString& text);

}  // namespace launcherTest
