#pragma once
// The service settings shared with the app's build (config/services.json by default).
#include <QCommandLineParser>
#include <QHash>
#include <QString>
#include <QUrl>

namespace corvane::services {

struct ServiceSettings {
  QString backendAppId;
  QString relayAppId;
  QString chatAppId;
  QUrl backendUrl;
  QUrl functionsUrl;
  QUrl nameServer;
  QString webSiteHost;
  // HTTP function access keys by setting name (CLOUD_FUNCTION_KEY_GET_GROUPS, ...).
  QHash<QString, QString> functionKeys;

  static bool load(const QString& path, ServiceSettings* out, QString* error);
};

// A command-line option of whole seconds, into *ms; false with *error when it is not from `least`
// to `most`. *ms stays as it was when the option is not given.
bool secondsOption(const QCommandLineParser& parser, const QString& name, qint64 least, qint64 most, qint64* ms,
                   QString* error);

}  // namespace corvane::services
