/*
 * Checks how outside values are narrowed before the scenes use them: a scene name becomes the
 * address of its view, a stored number becomes a wallpaper tile, and launch parameters yield a
 * room to rejoin. Each function is static and gets all its input as arguments, and bad input gives
 * an empty result or tile 1.
 */
#include <gtest/gtest.h>

#include "src/scenes/launcher.h"
#include "src/scenes/sceneManager.h"

using corvane::SceneManager;

TEST(SceneNames, MapToTheirViews) {
  EXPECT_EQ(SceneManager::viewFor(QStringLiteral("src/scenes/launcher")),
            QUrl(QStringLiteral("qrc:/src/scenes/Launcher.qml")));
  EXPECT_EQ(SceneManager::viewFor(QStringLiteral("src/scenes/home")), QUrl(QStringLiteral("qrc:/src/scenes/Home.qml")));
  // Only the fixed prefix followed by a single plain name is accepted, so "../" or a further slash
  // cannot lead to another file.
  for (const char* bad : {"launcher", "src/scenes/", "src/scenes/../Main", "src/scenes/Launcher", "src/popup/frame",
                          "src/scenes/a/b", "src/scenes/launcher.qml", "qrc:/src/scenes/launcher"})
    EXPECT_TRUE(SceneManager::viewFor(QString::fromLatin1(bad)).isEmpty()) << bad;
}

TEST(Wallpaper, StoredValueGivesATileOneWhenAbsentOrNoTile) {
  // Tiles run from 1 to 9. A whole double such as 7.0 counts, but 2.5 is not rounded and the text
  // "3" is not converted.
  const std::pair<QVariant, int> cases[] = {
      {QVariant(), 1},       {QVariant(3), 3},      {QVariant(9), 9},       {QVariant(1.0), 1},
      {QVariant(7.0), 7},    {QVariant(0), 1},      {QVariant(10), 1},      {QVariant(2.5), 1},
      {QVariant(-4), 1},     {QVariant(QStringLiteral("3")), 1},            {QVariant(true), 1},
      {QVariant(QVariantList{4}), 1},               {QVariant(qint64(5)), 5},
  };
  for (const auto& [stored, tile] : cases)
    EXPECT_EQ(SceneManager::wallpaperFromStored(stored), tile) << stored.toString().toStdString();
}

TEST(LauncherParams, OnlyATextNamesARoomToRejoin) {
  using corvane::LauncherSceneParams;
  EXPECT_TRUE(LauncherSceneParams::from(QVariant()).reconnect.isEmpty());
  EXPECT_TRUE(LauncherSceneParams::from(QVariantMap{{"reconnect", false}}).reconnect.isEmpty());
  // QVariant would readily turn 5 into "5", so the type has to be checked before the text is
  // taken.
  EXPECT_TRUE(LauncherSceneParams::from(QVariantMap{{"reconnect", 5}}).reconnect.isEmpty());
  EXPECT_EQ(LauncherSceneParams::from(QVariantMap{{"reconnect", QStringLiteral("room-42")}}).reconnect,
            QStringLiteral("room-42"));
}
