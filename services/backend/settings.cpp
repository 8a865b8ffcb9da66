/*
 * Reads the service settings from a JSON file and turns command-line options given in seconds into
 * milliseconds. Loading goes in steps: the file is read and parsed, the required names are
 * checked, then a struct is filled and handed over. Both functions return false with a message in
 * *error when they refuse their input, and the caller's value is then left as it was.
 */
#include "settings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane::services {

bool ServiceSettings::load(const QString& path, ServiceSettings* out, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read the settings file %1").arg(path);
    return false;
  }
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
  if (!doc.isObject()) {
    *error = QStringLiteral("the settings file %1 is not a JSON object: %2").arg(path, pe.errorString());
    return false;
  }
  const QJsonObject o = doc.object();
  const char* required[] = {"BACKEND_APP_ID", "RELAY_APP_ID", "CHAT_APP_ID", "BACKEND_URL", "FUNCTIONS_URL",
                            "NAME_SERVER", "WEB_SITE_HOST", "CLOUD_FUNCTION_DELETE_ACCOUNT_KEY",
                            "CLOUD_FUNCTION_KEY_GET_GROUPS", "CLOUD_FUNCTION_KEY_CREATE_GROUP",
                            "CLOUD_FUNCTION_KEY_EDIT_GROUP", "CLOUD_FUNCTION_KEY_JOIN_GROUP",
                            "CLOUD_FUNCTION_KEY_LEAVE_GROUP", "CLOUD_FUNCTION_KEY_REMOVE_PLAYER",
                            "CLOUD_FUNCTION_KEY_PROMOTE_PLAYER"};
  // A name that is absent, holds something other than a string, or holds an empty string is
  // refused with the same message, and the first such name ends the check.
  for (const char* k : required) {
    if (!o.value(QLatin1String(k)).isString() || o.value(QLatin1String(k)).toString().isEmpty()) {
      *error = QStringLiteral("the settings file %1 lacks \"%2\"").arg(path, QLatin1String(k));
      return false;
    }
  }
  // Filled apart from *out, which is assigned only once everything has passed.
  ServiceSettings s;
  s.backendAppId = o.value("BACKEND_APP_ID").toString();
  s.relayAppId = o.value("RELAY_APP_ID").toString();
  s.chatAppId = o.value("CHAT_APP_ID").toString();
  s.backendUrl = QUrl(o.value("BACKEND_URL").toString());
  s.functionsUrl = QUrl(o.value("FUNCTIONS_URL").toString());
  s.nameServer = QUrl(o.value("NAME_SERVER").toString());
  s.webSiteHost = o.value("WEB_SITE_HOST").toString();
  // Takes in every string under this prefix, so a key beyond the eight required ones is kept too.
  for (auto it = o.begin(); it != o.end(); ++it)
    if (it.key().startsWith(QLatin1String("CLOUD_FUNCTION_")) && it.value().isString())
      s.functionKeys.insert(it.key(), it.value().toString());
  *out = s;
  return true;
}

bool secondsOption(const QCommandLineParser& parser, const QString& name, qint64 least, qint64 most, qint64* ms,
                   QString* error) {
  if (!parser.isSet(name)) return true;
  bool ok = false;
  const qint64 s = parser.value(name).toLongLong(&ok);
  // The bounds are in seconds and both are allowed: with 1 to 60, "60" passes and gives 60000 ms,
  // while "61" and "abc" fail.
  if (!ok || s < least || s > most) {
    *error = QStringLiteral("--%1 needs a number of seconds from %2 to %3").arg(name).arg(least).arg(most);
    return false;
  }
  *ms = s * 1000;
  return true;
}

}  // namespace corvane::services
