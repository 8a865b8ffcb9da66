/*
 * Reads the settings file at run time and compares six of its values with the constants in keys.
 * An entry that is missing or is not text reads as an empty string, so it shows up as a mismatch
 * with any constant that has content.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "src/keys.h"

// The build copies the settings file into the app; no key may drift from it.
TEST(Keys, MatchTheSettingsFileTheBuildRead) {
  QFile f(QStringLiteral(CORVANE_SETTINGS_FILE));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QJsonObject s = QJsonDocument::fromJson(f.readAll()).object();
  const std::pair<const char*, const char*> fields[] = {
      {"BACKEND_APP_ID", keys::BACKEND_APP_ID},
      {"CLOUD_FUNCTION_DELETE_ACCOUNT_KEY", keys::CLOUD_FUNCTION_DELETE_ACCOUNT_KEY},
      {"CLOUD_FUNCTION_KEY_GET_GROUPS", keys::CLOUD_FUNCTION_KEY_GET_GROUPS},
      {"RELAY_APP_ID", keys::RELAY_APP_ID},
      {"NAME_SERVER", keys::NAME_SERVER},
      {"AdNetSDKKey", keys::AdNetSDKKey},
  };
  for (const auto& [name, value] : fields)
    EXPECT_EQ(s.value(QLatin1String(name)).toString().toStdString(), value) << name;
}
