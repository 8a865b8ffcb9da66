/*
 * Tests the QML harness itself: one test taps a probe view twice, reads its label and checks a
 * pixel of the saved screenshot, the other expects a null item and an error text for a missing
 * view and no picture without CORVANE_SCREENSHOTS.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "quickHarness.h"

using corvane::testing::QuickHarness;

TEST(QuickHarness, LoadsTapsReadsAndSavesScreens) {
  QuickHarness h;
  QQuickItem* probe = h.load(QUrl::fromLocalFile(QStringLiteral(HARNESS_QML)).toString());
  ASSERT_NE(probe, nullptr) << h.lastError().toStdString();
  EXPECT_TRUE(h.texts().contains(QStringLiteral("taps 0")));
  h.tap(h.find(QStringLiteral("area")));
  h.tap(h.find(QStringLiteral("area")));
  EXPECT_EQ(h.find(QStringLiteral("label"))->property("text").toString(), QStringLiteral("taps 2"));

  QTemporaryDir dir;
  qputenv("CORVANE_SCREENSHOTS", dir.path().toUtf8());
  const QString path = h.screenshot(QStringLiteral("probe"));
  qunsetenv("CORVANE_SCREENSHOTS");
  ASSERT_FALSE(path.isEmpty());
  QImage shot(path);
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.pixelColor(10, 50), QColor("teal"));
}

TEST(QuickHarness, ReportsABadViewInsteadOfCrashing) {
  QuickHarness h;
  EXPECT_EQ(h.load(QStringLiteral("qrc:/no/such/View.qml")), nullptr);
  EXPECT_FALSE(h.lastError().isEmpty());
  // The variable is process-wide, so a value set for the whole run is put back for the tests that
  // follow.
  const QByteArray saved = qgetenv("CORVANE_SCREENSHOTS");
  qunsetenv("CORVANE_SCREENSHOTS");
  EXPECT_TRUE(h.screenshot(QStringLiteral("off")).isEmpty());  // screenshots are off
  if (!saved.isEmpty()) qputenv("CORVANE_SCREENSHOTS", saved);
}
