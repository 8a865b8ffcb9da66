#pragma once
// The service settings shared with the app's build (config/services.json by default).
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

}  // namespace corvane::services
