#include <gtest/gtest.h>

#include <QGuiApplication>

#include "src/qmlRegistry.h"

// GoogleTest main for tests that need a QGuiApplication (offscreen by default).
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  corvane::registerQmlTypes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
