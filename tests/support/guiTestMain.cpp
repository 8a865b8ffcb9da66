#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlEngine>

#include "quickHarness.h"
#include "src/qmlRegistry.h"

// GoogleTest main for tests that need a QGuiApplication (offscreen by default).
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  corvane::registerQmlTypes();
  ::testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  // Engines end while the application still runs: ended from its teardown, an engine whose
  // image loader thread has started waits for that thread for good.
  corvane::testing::releaseSharedEngine();
  for (QQmlEngine* engine : app.findChildren<QQmlEngine*>(Qt::FindDirectChildrenOnly)) delete engine;
  return failed;
}
