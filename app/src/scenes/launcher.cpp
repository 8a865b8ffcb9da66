#include "src/scenes/launcher.h"

#include <QQmlEngine>

#include "src/qmlRegistry.h"

namespace corvane {

namespace {
void registerLauncher() { qmlRegisterType<LauncherScene>("Corvane", 1, 0, "LauncherScene"); }
CORVANE_QML_REGISTRAR(registerLauncher);
}  // namespace

LauncherSceneParams LauncherSceneParams::from(const QVariant& params) {
  LauncherSceneParams p;
  const QVariant reconnect = params.toMap().value(QStringLiteral("reconnect"));
  // Only a text names a room; false, nothing or any other value is a normal start.
  if (reconnect.typeId() == QMetaType::QString) p.reconnect = reconnect.toString();
  return p;
}

void LauncherScene::setParams(const QVariant& params) {
  params_ = params;
  parsed_ = LauncherSceneParams::from(params);
  emit paramsChanged();
}

}  // namespace corvane
