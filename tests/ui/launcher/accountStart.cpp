/*
 * Resets the process-wide storage settings and the AppState account slots before a launcher test,
 * puts the storage settings back after it, and enters popup text as an edit.
 */
#include "accountStart.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "src/appState.h"
#include "src/com/saveTable.h"

namespace launcherTest {

void useFreshAccount(const QString& folder, const QString& service) {
  saveTable::setFolder(folder);
  // The process id keeps test processes that run at the same time on separate credentials: service
  // "x" in process 4711 gives "x-4711".
  saveTable::setCredentialService(QStringLiteral("%1-%2").arg(service).arg(QCoreApplication::applicationPid()));
  // Needs the service name set above, since the password is stored under it.
  saveTable::saveCredential(QVariant(), QStringLiteral("pwd.json"));
  auto& app = corvane::AppState::instance();
  app.setBackendId({});
  app.setTitlePlayerId({});
  app.setSessionTicket({});
  app.setUsername({});
  app.setHighScore(0);
  app.setShadowBan({});
  app.setClan({});
  app.setFriendList({});
  app.setBlockList({});
}

void leaveFreshAccount() {
  // Comes before the service name is reset, so that it still addresses the test's credential.
  saveTable::saveCredential(QVariant(), QStringLiteral("pwd.json"));
  saveTable::setFolder({});
  saveTable::setCredentialService({});
}

void typeInto(corvane::testing::QuickHarness& h, QQuickItem* g, const QString& field, const QString& text) {
  QQuickItem* input = h.find(field + "Input", g);
  ASSERT_NE(input, nullptr) << qPrintable(field);
  input->setProperty("text", text);
  // Setting the property from code does not emit textEdited, so the signal is raised by hand.
  QMetaObject::invokeMethod(input, "textEdited");
  QCoreApplication::processEvents();
}

}  // namespace launcherTest
